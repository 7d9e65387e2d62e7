// Scaling a picture to any size by nearest-neighbour choice of rows and columns, into the
// caller's buffers. The choice is made once per direction into a map of target position
// to source position; each target row is then one pass over that map.
#include "rtxcom3/ComInternal.h"

namespace {

enum class Reduce { First, Last };

// map[t] = source position for target position t, for source size s and target size t.
// Reduction keeps the first or the last source position that falls on a target position;
// enlargement repeats source position p over [p * T / S, (p + 1) * T / S).
void BuildMap(uint32_t S, uint32_t T, Reduce rule, uint32_t* map) {
  if (T == S) {
    for (uint32_t t = 0; t < T; ++t) map[t] = t;
  } else if (T < S) {
    if (rule == Reduce::First)
      for (uint32_t p = S; p-- > 0;) map[(uint64_t)p * T / S] = p;
    else
      for (uint32_t p = 0; p < S; ++p) map[(uint64_t)p * T / S] = p;
  } else {
    for (uint32_t p = 0; p < S; ++p) {
      const uint32_t end = (uint32_t)((uint64_t)(p + 1) * T / S);
      for (uint32_t t = (uint32_t)((uint64_t)p * T / S); t < end; ++t) map[t] = p;
    }
  }
}

// Copies one row through the column map at 1, 8 or 24 bits a pixel.
void MapRow(const unsigned char* in, unsigned char* out, uint32_t width, int bits,
            const uint32_t* cols) {
  if (bits == 1) {
    for (uint32_t x = 0; x < width; ++x) SetBit(out, x, GetBit(in, cols[x]));
  } else if (bits == 8) {
    for (uint32_t x = 0; x < width; ++x) out[x] = in[cols[x]];
  } else {
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = in + (size_t)cols[x] * 3;
      out[x * 3] = p[0];
      out[x * 3 + 1] = p[1];
      out[x * 3 + 2] = p[2];
    }
  }
}

void MapPlane(const unsigned char* src, int32_t srcRow, unsigned char* dst, uint32_t dstRow,
              uint32_t width, uint32_t height, int bits, const uint32_t* rows,
              const uint32_t* cols) {
  for (uint32_t y = 0; y < height; ++y)
    MapRow(src + (size_t)rows[y] * srcRow, dst + (size_t)y * dstRow, width, bits, cols);
}

}  // namespace

extern "C" int ExptoMEM(const Colorpctldef* source, int width, int height, char* pixels,
                        char* mask) {
  if (!source || !source->pixels || !pixels || width <= 0 || height <= 0) return 0;
  const Colorpctldef& s = *source;
  if (s.bits != 1 && s.bits != 8 && s.bits != 24) return 0;
  if (s.width == 0 || s.height == 0) return 0;
  const uint32_t W = (uint32_t)width, H = (uint32_t)height;
  uint32_t* rows = static_cast<uint32_t*>(ComAllocChecked(4ull * H));
  uint32_t* cols = static_cast<uint32_t*>(ComAllocChecked(4ull * W));
  int result = 0;
  if (rows && cols) {
    BuildMap(s.height, H, Reduce::First, rows);
    BuildMap(s.width, W, s.bits == 24 ? Reduce::First : Reduce::Last, cols);
    MapPlane(s.pixels, s.rowBytes, reinterpret_cast<unsigned char*>(pixels),
             (uint32_t)ComRowBytes(W, s.bits), W, H, s.bits, rows, cols);
    if (mask && (s.flags & CPF_MASK) && s.mask) {
      const bool eight = (s.flags & CPF_MASK8) != 0;
      BuildMap(s.height, H, Reduce::Last, rows);
      BuildMap(s.width, W, Reduce::Last, cols);
      MapPlane(s.mask, s.maskRowBytes, reinterpret_cast<unsigned char*>(mask),
               (uint32_t)ComMaskRowBytes(W, eight), W, H, eight ? 8 : 1, rows, cols);
    }
    result = 1;
  }
  ComFree(rows);
  ComFree(cols);
  return result;
}
