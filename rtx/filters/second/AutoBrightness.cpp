/*
 * Brightens or darkens a picture until its mean level is near 90. RunDialog counts the levels of
 * the target into two histograms; Apply then searches for a gamma percentage on midRange and maps
 * the picture's luminance through the resulting table. RunDialog therefore has to run before
 * Apply. Only 8-bit and 24-bit pictures are handled; for others both return 1 without changing
 * pixels.
 */
#include "rtx/filters/second/AutoBrightness.h"

#include <cmath>
#include <cstring>

#include "rtx/filters/tones/ToneTables.h"

namespace {

// Pixels are stored blue, green, red. The weights add up to 1000, so white gives 255005 / 1000 =
// 255 and the result stays a valid histogram index.
int32_t LevelOf(const uint8_t* px, bool rgb) {
  return rgb ? (299 * px[2] + 587 * px[1] + 114 * px[0] + 5) / 1000 : px[0];
}

}  // namespace

// Keeps the sum in 32 bits by moving full parts of 2147483647 into a counter, and divides both
// separately. Each division drops its fraction: 12,000,000 pixels of level 200 give 21 + 178 =
// 199. An empty histogram gives 0.
int32_t HistogramMean(const uint32_t histogram[256]) {
  constexpr uint32_t kPart = 2147483647u;
  uint32_t sum = 0, total = 0, parts = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    const uint64_t product = (uint64_t)i * histogram[i];
    uint64_t s = (uint64_t)sum + product;
    while (s > kPart) {
      s -= kPart;
      ++parts;
    }
    sum = (uint32_t)s;
    total += histogram[i];
  }
  if (!total) return 0;
  return (int32_t)(sum / total + parts * (kPart / total));
}

// 100 leaves the levels as they are and more brightens: at 200 the exponent is 0.5 and level 64
// becomes 128. Zero is taken as 1 to avoid dividing by it.
void BuildGammaTable(uint8_t table[256], int32_t percentage) {
  const double exponent = 100.0 / (percentage ? percentage : 1);
  for (int i = 0; i < 256; ++i) {
    const double v = 256.0 * std::pow(i / 256.0, exponent);
    table[i] = (uint8_t)(v > 255.0 ? 255 : (int32_t)v);
  }
}

// Halves the range 0 to 400, starting at 100: a dark picture tries 250 next, a bright one 50. It
// stops at a mean of 85 to 95, when the midpoint no longer moves, or after ten tables. The loop
// ends before p changes, so the table left behind belongs to the returned percentage.
int32_t SearchGammaPercentage(const uint32_t histogram[256], uint8_t table[256], int32_t* tables) {
  int32_t p = 100, passes = 0, low = 0, high = 400, built = 0;
  for (;;) {
    BuildGammaTable(table, p);
    ++built;
    uint32_t mapped[256]{};
    for (int i = 0; i < 256; ++i) mapped[table[i]] += histogram[i];
    const int32_t m = HistogramMean(mapped);
    if (m >= 85 && m <= 95) break;
    if (passes == 0) {
      if (m < 90) low = p, high = 400;
      else low = 0, high = p;
    }
    int32_t next;
    if (m < 90) {
      next = (p + high) / 2;
      low = p;
    } else {
      next = (p + low) / 2;
      high = p;
    }
    if (next == p || ++passes >= 10) break;
    p = next;
  }
  if (tables) *tables = built;
  return p;
}

int32_t AutoBrightness::RunDialog(HWND) {
  std::memset(whole, 0, sizeof whole);
  std::memset(midRange, 0, sizeof midRange);
  const bool rgb = target->bits == 24;
  if (target->bits != 8 && !rgb) return 1;
  const int32_t step = rgb ? 3 : 1;
  bool any = false;
  for (uint32_t y = 0; y < target->height; ++y) {
    const uint8_t* px = target->pixels + (size_t)y * (uint32_t)target->rowBytes;
    for (uint32_t x = 0; x < target->width; ++x, px += step) {
      const int32_t level = LevelOf(px, rgb);
      ++whole[level];
      if (level >= low && level <= high) {
        ++midRange[level];
        any = true;
      }
    }
  }
  // With no pixel between low and high, the search falls back to the whole picture instead of an
  // empty histogram.
  if (!any) std::memcpy(midRange, whole, sizeof whole);
  return 1;
}

int32_t AutoBrightness::Apply(FilterProgress progress) {
  if (target->bits != 8 && target->bits != 24) return 1;
  // The luminance alone through the table: the tone filters' lookup engine with the three
  // colour tables left as they are.
  ToneTable tables[4];
  for (int c = 0; c < 3; ++c) IdentityToneTable(tables[c]);
  SearchGammaPercentage(midRange, tables[3], nullptr);
  return MapToneTables(tables, target, backup, (int32_t)target->rowBytes, progress);
}
