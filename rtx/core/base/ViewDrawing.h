// Drawing on the current view: the view's window and drawing context while a tool draws,
// the current point, the pixel cells of high zooms, pictures at the view scale, and the
// track cursor (the cross-hair drawn by inversion that follows the pointer) with the
// snapping of the pointer to the grid and to straight directions.
//
// The view code sets gViewWindow and gViewDC (and gViewScale) when a view starts drawing
// and clears them afterwards; every routine here does nothing without a view dc.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/Angles.h"
#include "rtxcom3/rtxcom3.h"

extern HWND gViewWindow;
extern HDC gViewDC;

// The pointer: in picture coordinates (snapping may move it), as the view reported it in
// picture coordinates (never snapped), and in view coordinates; and the Shift state of the
// last pointer message.
extern LongPoint gCurrentPoint;
extern LongPoint gRawPoint;
extern LongPoint gViewPointerPoint;
extern bool gShiftDown;

// SetDrawColor on the view dc with colour + mode * 2^24.
int32_t SetViewDrawColor(uint32_t colour, uint32_t mode);
// A line with the invert raster operation.
void DrawXorLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Inclusive rectangle: mode 1 inverts the destination, any other mode paints the colour.
void FillViewRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t mode);

// Screen pixels per picture pixel from gViewScale: 32 -> 2, 64 -> 4, 96 -> 6, 128 -> 8,
// 256 -> 16, any other -> 1.
void SetPixelCellSize();
int32_t PixelCellSize();
// One cell at view position (x, y) with the selected brush and the cell raster operation.
void PaintPixelCell(int32_t x, int32_t y);

// Pictures on the view dc at the view scale: a picture with the current picture's palette,
// and a 1-bit picture by its display kind (0 set bits in its key colour over the view, 1
// inverted against light grey, 2 black, else opaque).
void DrawPictureZoomed(const Colorpctldef* picture, int32_t x, int32_t y);
void DrawMonoPicture(const Colorpctldef* picture, int32_t x, int32_t y);

// SetWindowCursorByCode on the view window.
void SetViewCursorCode(int32_t code);

// The pen-tip (or stamp) picture of the pen engine, whose ghost follows the pointer while
// the view cursor carries it; null when there is none.
extern const Colorpctldef* gPenTipPicture;

// The ghost of the pen tip: where it is drawn (view coordinates of its top-left corner),
// its hot spot, its size and monochrome bitmap, and whether the bitmap is at picture size
// and stretched by the view scale when drawn.
struct GhostImage {
  int32_t x;
  int32_t y;
  int32_t hotX;
  int32_t hotY;
  int32_t width;
  int32_t height;
  HBITMAP bitmap;
  uint8_t stretched;
};
// The ghost while the view cursor carries one, else null.
const GhostImage* CurrentGhost();
// Builds the ghost bitmap of a 1-bit pen tip; nothing without a ghost or a pen tip.
void BuildGhostImage();
// Inverts the ghost at its position on the view dc.
void DrawGhost();
void DestroyGhostImage();
// Records the cursor mode and returns the previous one. Bit 7 carries the ghost (built
// once); the cursor code is then the low 7 bits, or the arrow for 0. Without bit 7 the
// ghost is erased and destroyed and the code is the mode itself.
int32_t SetViewCursor(int32_t mode);

// Track cursor.
void EnableTrackCursor();
void ShowTrackCursor();
bool HideTrackCursor();
void EraseTrackCursor();
void XorTrackCursor();
void MoveTrackCursor(int32_t x, int32_t y);
void SetCrossHairCursor(bool on);
bool CrossHairCursorOn();
void DrawCrossHair(int32_t x, int32_t y);
bool TrackCursorDrawn();

// current point = view pointer position * 16 / scale, also kept as the raw point.
void SetTrackPointFromView();

// The grid settings: unit in bits 0-1 (0 pixels, 1 tenths of a millimetre, 2 hundredths of
// an inch), snap x (bit 4), snap y (bit 5), snapping on (bit 6); steps in that unit.
struct GridSettings {
  uint32_t flags;
  int32_t stepX;
  int32_t stepY;
};
// Snaps the current point to the grid when snapping is on and the point lies in the current
// picture, then moves the track cursor to it.
void SnapTrackPointToGrid(const GridSettings& grid);
// With Shift held: mode 1 locks the current point to the 45-degree diagonal from the anchor,
// any other mode to the nearer axis. 1, or 0 (nothing changed) when Shift is up.
int32_t ShiftLockPoint(int32_t mode, int32_t anchorX, int32_t anchorY);
