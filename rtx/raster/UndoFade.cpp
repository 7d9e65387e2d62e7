/*
 * Blends each pixel of a target between two images of the same layout in whole-number arithmetic.
 */
#include "rtx/raster/UndoFade.h"

int32_t FadeBrightness(uint8_t blue, uint8_t green, uint8_t red) {
  return (299 * red + 587 * green + 114 * blue + 5) / 1000;
}

void FadeImage(const UndoFadeSettings& s, const Colorpctldef& t, const uint8_t* after,
               const uint8_t* before) {
  // 50 percent becomes 127, and 100 percent becomes 255, the value tested for the plain copy
  // below.
  const int32_t c = s.amount * 255 / 100;
  const int32_t bpp = t.bits == 24 ? 3 : 1;
  for (uint32_t y = 0; y < t.height; ++y) {
    uint8_t* row = t.pixels + size_t(y) * t.rowBytes;
    const uint8_t* a = after + size_t(y) * t.rowBytes;
    const uint8_t* b = before + size_t(y) * t.rowBytes;
    const uint8_t* m = t.mask ? t.mask + size_t(y) * t.maskRowBytes : nullptr;
    for (uint32_t x = 0; x < t.width; ++x) {
      const int32_t weight = m ? m[x] : 0;
      if (weight == 255) continue;
      const size_t o = size_t(x) * bpp;
      // Starting again from the after-image keeps repeated fades from adding up, and leaves pixels
      // outside the range at their after value.
      for (int32_t k = 0; k < bpp; ++k) row[o + k] = a[o + k];
      if (c <= 0) continue;
      if (s.limitRange) {
        const uint8_t* j = s.judgeBefore ? b + o : a + o;
        const int32_t level = bpp == 3 ? FadeBrightness(j[0], j[1], j[2]) : j[0];
        if (s.brighterPart ? level < s.reference : level > s.reference) continue;
      }
      const int64_t e = int64_t(c) * (255 - weight);
      for (int32_t k = 0; k < bpp; ++k) {
        if (weight == 0 && c == 255)
          row[o + k] = b[o + k];
        else
          row[o + k] = uint8_t(((65025 - e) * row[o + k] + e * b[o + k]) / 65025);
      }
    }
  }
}
