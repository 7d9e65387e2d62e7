// The ordered-dither tables both writers share: the fixed 16-colour palette (dithering
// produces its first eight entries only) and the 4 × 4 and 8 × 8 Bayer thresholds.
#pragma once
#include <cstdint>

namespace xtd {

// {red, green, blue}
extern const uint8_t kFixed16[16][3];
// 16 × B4 + 8, row-major.
extern const uint8_t kBayer4[16];
// 4 × B8 + 2, row-major.
extern const uint8_t kBayer8[64];

// Index into kFixed16 for a colour at threshold t: one bit per channel.
inline uint8_t Dither8(uint8_t red, uint8_t green, uint8_t blue, uint8_t t) {
  return (uint8_t)(4 * (blue >= t) + 2 * (green >= t) + (red >= t));
}

// Weighted brightness for dithering to black and white. The blue weight is 32 as the
// files written so far used it; it keeps written files comparable.
inline int MonoLevel(int red, int green, int blue) { return (19 * red + 38 * green + 32 * blue) / 64; }

}  // namespace xtd
