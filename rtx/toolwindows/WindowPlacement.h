// Where the retouch program puts a dialog or tool window: at the mouse cursor, centred,
// in the bottom-right corner, or at a given position kept inside the usable area.
#pragma once
#include <windows.h>

// Position codes passed as x.
constexpr int kPlaceAtCursor = 0x20000000;
constexpr int kPlaceCentred = 0x40000000;
constexpr int kPlaceInCorner = 0x4000000;

// The arithmetic on its own: area is the usable area (work area), cursor null when the
// cursor position cannot be had. A window may stand out by up to 8 pixels to the right and
// bottom of the area before it is pulled back.
void PlaceWindowInArea(int& x, int& y, int width, int height, const RECT& area,
                       const POINT* cursor);

// The same with the system's work area and the current cursor position.
void ComputeWindowPlacement(int& x, int& y, int width, int height);

// Moves a tool window by (dx, dy) without activating it or changing its size; with
// keepInWorkArea the new place is kept inside the work area as ComputeWindowPlacement
// keeps any window.
void MoveToolWindowBy(HWND window, int dx, int dy, bool keepInWorkArea);

