// What the selection tools lend the raster engine for floating masks: drawing a shape's
// outline into a 1-bit image, and growing or shrinking a floating image's mask by a radius.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "rtx/raster/Geometry.h"
#include "rtxcom3/rtxcom3.h"

// Visits every point of the straight line from (x1, y1) to (x2, y2), both ends included, in
// order from the first (Bresenham's steps, so diagonal neighbours are not both visited).
template <typename Visit>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
  const int32_t dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int32_t error = dx + dy;
  for (;;) {
    visit(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    const int32_t e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// Sets the floating image's mask bits within radius r (Euclidean) of a set bit of the 1-bit
// source plane, which has the image's size. False when memory is short.
bool GrowFloatMask(const Colorpctldef* source, Colorpctldef* image, int32_t r);

// Clears the plane's bits within radius r of an unset bit of the image's 1-bit mask (pixels
// outside the image count as unset). The plane has the image's size and mask stride. False,
// nothing done, when 2r is at least the image's width or height or memory is short.
bool ShrinkFloatMask(const Colorpctldef* image, unsigned char* plane, int32_t r);
