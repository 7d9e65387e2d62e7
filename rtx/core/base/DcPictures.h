// Pictures (RTXCOM3 records) drawn on device contexts.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// A device-independent bitmap header for the picture: 1-bit pictures black and white,
// 8-bit pictures the palette's 256 colours, 24-bit none. Allocated with AllocZeroed; the
// caller frees it with FreeBlock. Null when memory is short.
BITMAPINFO* MakeBitmapInfo(const Colorpctldef* picture, const PalletDef* palette);
// At 1:1 with its top row at y.
void DrawPicture(HDC dc, int32_t x, int32_t y, const Colorpctldef* picture,
                 const PalletDef* palette);
// Rows of 24-bit pixels (blue, green, red; top row first, each row brought up to a multiple
// of 4 bytes) at 1:1 with the top row at y.
void DrawRgbRows(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, const void* rows);
// Stretched into (x, y, w, h). A picture with a mask plane clears the destination under
// the mask first and is then combined with it (destination OR source).
void DrawPictureStretched(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h,
                          const Colorpctldef* picture, const PalletDef* palette);
