// The rows of a picture plane. Every plane of the retouch program (pixels, masks, alpha and
// work planes, and the bitmaps drawn from them) keeps its rows padded to whole 32-bit words,
// as a device-independent bitmap does, so one row size serves them all; a plane's row y
// starts at pixels + (size_t)y * PlaneRowBytes(width, bits).
#pragma once
#include <cstdint>

// The bytes of one row of width pixels at 1, 4, 8 or 24 bits a pixel; 0 for any other depth
// and for a width below 1.
constexpr uint32_t PlaneRowBytes(int32_t width, int32_t bits) {
  if (width < 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) return 0;
  return static_cast<uint32_t>((static_cast<uint64_t>(width) * static_cast<uint32_t>(bits) + 31) / 32 * 4);
}
