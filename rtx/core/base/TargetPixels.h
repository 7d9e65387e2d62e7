// Pixel and block access on the current picture (gCurrentPicture): its depth, size, row
// stride and palette, with gCurrentPlane as the plane read and written. Coordinates are
// picture pixels; nothing clips except where said.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// 24-bit: the three bytes as a value (byte 0 lowest); 8-bit: the byte; else the bit.
uint32_t GetTargetPixel(int32_t x, int32_t y);
void SetTargetPixel(int32_t x, int32_t y, uint32_t value);
// The brightest of red, green and blue is below 128 (below 24 bits through the palette).
bool IsTargetPixelDark(int32_t x, int32_t y);
// The w x h block at (x, y) to or from a buffer whose rows are padded to 4 bytes: 8-bit
// w bytes a row, 24-bit 3w, 1-bit a byte a pixel (7 for a set bit, 0 for a clear one).
// Nothing without a current picture or for a non-positive w or h. Returns 0.
int32_t ReadTargetBlock(unsigned char* buffer, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t WriteTargetBlock(const unsigned char* buffer, int32_t x, int32_t y, int32_t w, int32_t h);
// A block of the current 1-bit plane as bit rows from bit 0, each (w + 31) / 32 * 4 bytes;
// clipped at the right and bottom edges; nothing when (x, y) lies outside.
void CopyBitsFromTarget(unsigned char* buffer, int32_t x, int32_t y, int32_t w, int32_t h);

// The operations of BlitBitRows.
enum : int32_t {
  kBlitSet = 0,          // set where the source is set
  kBlitClear = 2,        // clear where the source is set
  kBlitCopy = 50,
  kBlitCopyMasked = 55,  // copy where the picture's mask is set
};
// Puts a 1-bit picture's rows into a 1-bit plane of the current picture's size and stride
// at (x, y), clipped to the plane.
void BlitBitRows(int32_t operation, const Colorpctldef* picture, int32_t x, int32_t y,
                 unsigned char* plane);

// Draws the rectangle from (x, y) to (x + w, y + h), both edges inclusive, of the current
// picture's window again at the view scale, into the tools' drawing context: what a tool
// changed in the plane shows at once, without waiting for a paint. Nothing without a
// current picture.
void RedrawTargetRect(int32_t x, int32_t y, int32_t w, int32_t h);
