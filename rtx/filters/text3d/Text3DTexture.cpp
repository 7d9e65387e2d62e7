#include <cstring>
#include <vector>

#include "rtx/core/base/Memory.h"
#include "rtx/filters/text3d/Text3D.h"

namespace {

// The opacity of a part pixel: its 8-bit mask byte, a 1-bit mask bit made 0 or 255
// (read as bytes it would be no opacity at all), or opaque without a mask.
int Opacity(const Colorpctldef& p, uint32_t x, uint32_t y) {
  if (!(p.flags & CPF_MASK) || !p.mask) return 255;
  const uint8_t* row = p.mask + size_t(y) * p.maskRowBytes;
  if (p.flags & CPF_MASK8) return row[x];
  return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

}  // namespace

bool MakeText3DTexture(const Colorpctldef& part, uint32_t fill, Colorpctldef* texture) {
  *texture = Colorpctldef{};
  if (part.bits != 24 || !part.pixels || part.width == 0 || part.height == 0) return false;
  const uint32_t tw = static_cast<uint32_t>(FloorPowerOfTwo(static_cast<int32_t>(part.width)));
  const uint32_t th = static_cast<uint32_t>(FloorPowerOfTwo(static_cast<int32_t>(part.height)));
  const uint32_t stride = (tw * 3 + 3) & ~3u;
  uint8_t* pixels = static_cast<uint8_t*>(AllocZeroed(stride * th));
  if (!pixels) return false;
  const int fillRgb[3] = {static_cast<int>((fill >> 16) & 0xFF), static_cast<int>((fill >> 8) & 0xFF),
                          static_cast<int>(fill & 0xFF)};
  for (uint32_t ty = 0; ty < th; ++ty) {
    // area average over the part's box of this texture pixel
    const uint32_t y0 = ty * part.height / th, y1 = (ty + 1) * part.height / th;
    uint8_t* out = pixels + size_t(th - 1 - ty) * stride;  // bottom row first
    for (uint32_t tx = 0; tx < tw; ++tx) {
      const uint32_t x0 = tx * part.width / tw, x1 = (tx + 1) * part.width / tw;
      uint64_t sum[3] = {0, 0, 0}, alpha = 0, n = 0;
      for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t* row = part.pixels + size_t(y) * part.rowBytes;
        for (uint32_t x = x0; x < x1; ++x, ++n) {
          sum[0] += row[3 * x + 2], sum[1] += row[3 * x + 1], sum[2] += row[3 * x];
          alpha += Opacity(part, x, y);
        }
      }
      const int a = static_cast<int>(alpha / n);
      for (int k = 0; k < 3; ++k) {
        const int colour = static_cast<int>(sum[k] / n);
        out[3 * tx + k] = static_cast<uint8_t>((colour * a + fillRgb[k] * (255 - a) + 127) / 255);
      }
    }
  }
  texture->bits = 24;
  texture->width = tw;
  texture->height = th;
  texture->rowBytes = static_cast<int32_t>(stride);
  texture->planeSize = stride * th;
  texture->pixels = pixels;
  return true;
}
