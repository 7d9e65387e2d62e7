// Reading and writing single pixels of a picture of any kind, for the filters that move
// pixels instead of combining planes: bits (most significant first), bytes (grey or
// palette index) and three-byte colours, and a source point in 1/1024 pixel read
// bilinearly or as its nearest pixel, always inside the picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rtx/raster/PixelEngines.h"
#include "rtxcom3/rtxcom3.h"

namespace filterpixels {

inline bool GetBit(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void PutBit(uint8_t* row, int32_t x, bool on) {
  const uint8_t bit = (uint8_t)(0x80 >> (x & 7));
  row[x >> 3] = on ? (uint8_t)(row[x >> 3] | bit) : (uint8_t)(row[x >> 3] & ~bit);
}
inline const uint8_t* RowOf(const Colorpctldef* p, int32_t y) { return p->pixels + (size_t)y * (uint32_t)p->rowBytes; }
inline uint8_t* RowOf(Colorpctldef* p, int32_t y) { return p->pixels + (size_t)y * (uint32_t)p->rowBytes; }
// A grey 8-bit picture is marked with 0x100000.
inline bool IsGrey(const Colorpctldef* p) { return p->bits == 8 && (p->flags & 0x100000); }

inline void CopyPixel(const Colorpctldef* s, int32_t sx, int32_t sy, Colorpctldef* d, int32_t dx, int32_t dy) {
  const uint8_t* in = RowOf(s, sy);
  uint8_t* out = RowOf(d, dy);
  if (s->bits == 1) PutBit(out, dx, GetBit(in, sx));
  else if (s->bits == 8) out[dx] = in[sx];
  else std::memcpy(out + 3 * dx, in + 3 * sx, 3);
}

// The source at (sx, sy) in 1/1024 pixel, held inside the picture (a point on the far edge
// or beyond takes the last row or column), into destination pixel (dx, dy): bilinear for
// 24-bit pictures and, with interpolate, for 8-bit ones; the nearest pixel otherwise.
inline void SamplePixel(const Colorpctldef* s, int32_t sx, int32_t sy, bool interpolate, Colorpctldef* d, int32_t dx,
                        int32_t dy) {
  sx = std::clamp(sx, 0, ((int32_t)s->width - 1) * 1024);
  sy = std::clamp(sy, 0, ((int32_t)s->height - 1) * 1024);
  if (s->bits == 24) {
    SampleBilinear24(s, sx, sy, RowOf(d, dy) + 3 * dx);
  } else if (s->bits == 8 && interpolate) {
    RowOf(d, dy)[dx] = (uint8_t)SampleBilinear(s, sx, sy);
  } else {
    CopyPixel(s, sx >> 10, sy >> 10, d, dx, dy);
  }
}

}  // namespace filterpixels
