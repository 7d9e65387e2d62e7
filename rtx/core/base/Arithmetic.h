// Small arithmetic, colour-value and processor routines shared by the whole retouch
// program, and the convolution kernel the filter engines run per pixel.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

int32_t Abs(int32_t value);
// a * b / c with a 64-bit product, truncated; the quotient must fit 32 bits.
uint32_t MulDivU(uint32_t a, uint32_t b, uint32_t c);
// (a mod 2^22) * 1024 * b / c: a value scaled to 10-bit fixed point.
uint32_t MulDiv1024(uint32_t a, uint32_t b, uint32_t c);
// Zoom percentages and sixteenths (16 = 100 %), truncated toward zero.
int32_t PercentToSixteenths(int32_t percent);
int32_t SixteenthsToPercent(int32_t sixteenths);

// The entry with the smallest squared distance to the colour; ties keep the lower index.
int32_t NearestColorIndex(int32_t count, const PalletDef* palette, int32_t red, int32_t green,
                          int32_t blue);
// Exchanges bytes 0 and 2 of a 24-bit value (top byte 0): pixel byte order <-> COLORREF.
uint32_t SwapRedBlue(uint32_t value);

bool HasMMX();

// What a filter engine fills for ConvolvePixelMmx. The two leading words belong to the
// engine and are not read here.
struct ConvolutionKernel {
  int32_t reserved[2];
  int32_t sourceRowBytes;
  const unsigned char* source;  // first byte of the 24-bit source plane
  const int32_t* weights;       // n * n, row by row
  int32_t n;
  int32_t divisor;
  int32_t offset;               // added after the division
};

// The kernel applied at (x, y) of the 24-bit plane: weights saturated to 16 bits, 32-bit
// sums per byte, divided (when divisor > 1), offset added, saturated to 0..255; the result
// is byte0 + 256 * byte1 + 65536 * byte2. The whole window must lie inside the plane.
uint32_t ConvolvePixelMmx(const ConvolutionKernel* kernel, int32_t x, int32_t y);
// Ends a run of ConvolvePixelMmx calls before floating-point work.
void EndMmx();
