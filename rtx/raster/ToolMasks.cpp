/*
 * Grows and shrinks 1-bit masks by a disc, using a table of the disc's row widths in place of a
 * distance test for each pixel. Growing reads the source plane and writes the image's mask;
 * shrinking reads the image's mask and writes the given plane. In both, the plane read and the
 * plane written must be separate memory, or a pass would act on bits it had just changed itself.
 */
#include "rtx/raster/ToolMasks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/base/BitRows.h"

namespace {

// The offsets of a disc of radius r, one run {dy, half width} a row.
std::vector<int32_t> DiscHalfWidths(int32_t r) {
  // Radius 2 gives {0, 1, 2, 1, 0}: at dy = 1, 1 + 1 <= 4 accepts width 1 and 4 + 1 > 4 stops
  // there.
  std::vector<int32_t> half((size_t)(2 * r + 1));
  for (int32_t dy = -r; dy <= r; ++dy) {
    int32_t w = 0;
    while ((w + 1) * (w + 1) + dy * dy <= r * r) ++w;
    half[(size_t)(dy + r)] = w;
  }
  return half;
}

}  // namespace

bool GrowFloatMask(const Colorpctldef* source, Colorpctldef* image, int32_t r) {
  if (!source || !image || !image->mask || r < 0) return false;
  const int32_t w = (int32_t)image->width, h = (int32_t)image->height;
  const std::vector<int32_t> half = DiscHalfWidths(r);
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* from = source->pixels + (size_t)y * (uint32_t)source->rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      if (!GetBit(from, x)) continue;
      for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t ty = y + dy;
        if (ty < 0 || ty >= h) continue;
        unsigned char* to = image->mask + (size_t)ty * (uint32_t)image->maskRowBytes;
        const int32_t hw = half[(size_t)(dy + r)];
        // The run is cut to 0..w - 1, so no bit is written outside the row.
        for (int32_t tx = std::max(0, x - hw); tx <= std::min(w - 1, x + hw); ++tx) PutBit(to, tx, 1);
      }
    }
  }
  return true;
}

bool ShrinkFloatMask(const Colorpctldef* image, unsigned char* plane, int32_t r) {
  if (!image || !image->mask || !plane || r < 0) return false;
  const int32_t w = (int32_t)image->width, h = (int32_t)image->height;
  // A radius of half a side or more would leave nothing: refused.
  if (2 * r >= w || 2 * r >= h) return false;
  const int32_t stride = image->maskRowBytes;
  const std::vector<int32_t> half = DiscHalfWidths(r);
  auto unset = [&](int32_t x, int32_t y) {
    // The range tests come first, so that GetBit is not called for a pixel outside the mask.
    return x < 0 || y < 0 || x >= w || y >= h || !GetBit(image->mask + (size_t)y * (uint32_t)stride, x);
  };
  for (int32_t y = 0; y < h; ++y) {
    unsigned char* row = plane + (size_t)y * (uint32_t)stride;
    for (int32_t x = 0; x < w; ++x) {
      if (!GetBit(row, x)) continue;
      bool reached = false;
      for (int32_t dy = -r; dy <= r && !reached; ++dy) {
        const int32_t hw = half[(size_t)(dy + r)];
        for (int32_t dx = -hw; dx <= hw && !reached; ++dx) reached = unset(x + dx, y + dy);
      }
      if (reached) PutBit(row, x, 0);
    }
  }
  return true;
}
