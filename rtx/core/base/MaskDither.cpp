/*
 * Turns each row of grey levels into bits by comparing every pixel with one of sixteen repeating
 * thresholds, after checking the depth ahead of the first write.
 */
#include "rtx/core/base/MaskDither.h"

#include <cstring>

#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

// The 4 x 4 Bayer order; a level reaches cell (x, y) from 16 M + 8.
constexpr uint8_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

bool ConvertMaskToCurrentPalette(const Colorpctldef* s, unsigned char* out) {
  const int32_t w = static_cast<int32_t>(s->width), h = static_cast<int32_t>(s->height);
  const uint32_t outRow = PlaneRowBytes(w, 1);
  if (s->bits != 8) return false;
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* in = s->pixels + static_cast<size_t>(y) * s->rowBytes;
    unsigned char* row = out + static_cast<size_t>(y) * outRow;
    // The loop below only sets bits, so the row starts at zero; a flat level of 128 makes 0xAA of
    // row 0, whose thresholds are 8, 136, 40 and 168.
    std::memset(row, 0, outRow);
    const uint8_t* thresholds = kBayer4[y & 3];
    for (int32_t x = 0; x < w; ++x)
      if (in[x] >= 16 * thresholds[x & 3] + 8) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
  }
  return true;
}
