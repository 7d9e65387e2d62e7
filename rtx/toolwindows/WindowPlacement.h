// Where the retouch program puts a dialog or tool window: at the mouse cursor, centred,
// in the bottom-right corner, or at a given position kept inside the usable area.
#pragma once
#include <windows.h>

// Position codes passed as x.
constexpr int kPlaceAtCursor = 0x20000000;
constexpr int kPlaceCentred = 0x40000000;
constexpr int kPlaceInCorner = 0x4000000;

// The arithmetic on its own: area is the usable area (work area), cursor null when the
// cursor position cannot be had. A place at the cursor or a given place that would cross an
// edge of the area moves the least way in, so the window lies wholly inside.
void PlaceWindowInArea(int& x, int& y, int width, int height, const RECT& area,
                       const POINT* cursor);

// The same with the system's work area and the current cursor position.
void ComputeWindowPlacement(int& x, int& y, int width, int height);

// A window at r that covers the client area of one of the obstacles (windows[i], with its
// client area clients[i], both on the screen) moves to the nearest place that lies wholly
// inside bounds and covers no client area: r brought inside bounds, or from there beside
// one of the obstacles (left, right, above or below); it stays where it is when no such
// place exists. Touching a caption or frame does not count: palettes stacked by the default
// arrangement may share an edge. Whether it moved.
bool PlaceClearOf(RECT& r, const RECT* windows, const RECT* clients, int count, const RECT& bounds);

// Moves a tool window by (dx, dy) without activating it or changing its size; with
// keepInWorkArea the new place is kept inside the work area as ComputeWindowPlacement
// keeps any window.
void MoveToolWindowBy(HWND window, int dx, int dy, bool keepInWorkArea);

