// Picture and view coordinates. A zoom is held in sixteenths (16 = 100 %); the views use
// 2, 4, 8, 16, 32, 64, 96, 128 and 256. gViewScale is the zoom of the current view, set by
// the view code; the conversions that take a scale accept any positive value.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/core/base/Angles.h"

extern int32_t gViewScale;

// Picture -> view at gViewScale: 2, 4, 8 shift right by 3, 2, 1; 32 .. 256 multiply by
// scale / 16; any other scale leaves the values.
void PictureToView(int32_t x, int32_t y, int32_t* viewX, int32_t* viewY);
// View -> picture at gViewScale: v * 16 / scale, truncated toward zero.
void ViewToPicture(int32_t x, int32_t y, int32_t* pictureX, int32_t* pictureY);
void PicturePointToView(LongPoint* out, const LongPoint* point, int32_t scale);
// Platform-order rectangles; the far edges round outward where the scale divides.
void RectViewToPicture(RECT* out, const RECT* rect, int32_t scale);
void RectPictureToView(RECT* out, const RECT* rect, int32_t scale);

// A pixel value of the current picture as a platform colour: 24-bit values come back as
// they are, palette indices as red + 256 green + 65536 blue of their entry.
uint32_t PaletteColorOfTarget(uint32_t value);
