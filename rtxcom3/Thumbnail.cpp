// Reducing a picture into a smaller one the caller set up: levels (grey and 24-bit
// pixels) are averaged over each block of source pixels, palette indices, bits and masks
// are sampled (the last source pixel of a block decides).
#include "rtxcom3/ComInternal.h"

namespace {

// Source position of the last pixel of each block: block i holds the source positions p
// with p * small / large == i.
void LastOfBlocks(uint32_t large, uint32_t small, uint32_t* last) {
  for (uint32_t p = 0; p < large; ++p) last[(uint64_t)p * small / large] = p;
}

template <int Channels>
void AverageBlocks(const Colorpctldef& src, Colorpctldef& dst, const uint32_t* lastRow,
                   const uint32_t* lastCol) {
  uint32_t rowStart = 0;
  for (uint32_t i = 0; i < dst.height; ++i) {
    const uint32_t rowEnd = lastRow[i] + 1;
    unsigned char* out = dst.pixels + (size_t)i * dst.rowBytes;
    uint32_t colStart = 0;
    for (uint32_t j = 0; j < dst.width; ++j) {
      const uint32_t colEnd = lastCol[j] + 1;
      uint64_t sum[Channels] = {};
      for (uint32_t y = rowStart; y < rowEnd; ++y) {
        const unsigned char* in = src.pixels + (size_t)y * src.rowBytes + (size_t)colStart * Channels;
        for (uint32_t x = colStart; x < colEnd; ++x, in += Channels)
          for (int c = 0; c < Channels; ++c) sum[c] += in[c];
      }
      const uint64_t n = (uint64_t)(rowEnd - rowStart) * (colEnd - colStart);
      for (int c = 0; c < Channels; ++c) out[(size_t)j * Channels + c] = (unsigned char)(sum[c] / n);
      colStart = colEnd;
    }
    rowStart = rowEnd;
  }
}

// Sampling: thumbnail pixel (j, i) takes the source pixel at (lastCol[j], lastRow[i]).
void SamplePlane(const unsigned char* src, int32_t srcRow, unsigned char* dst, int32_t dstRow,
                 uint32_t width, uint32_t height, bool oneBit, const uint32_t* lastRow,
                 const uint32_t* lastCol) {
  for (uint32_t i = 0; i < height; ++i) {
    const unsigned char* in = src + (size_t)lastRow[i] * srcRow;
    unsigned char* out = dst + (size_t)i * dstRow;
    if (oneBit)
      for (uint32_t j = 0; j < width; ++j) SetBit(out, j, GetBit(in, lastCol[j]));
    else
      for (uint32_t j = 0; j < width; ++j) out[j] = in[lastCol[j]];
  }
}

}  // namespace

extern "C" void CreateThumbnail(const Colorpctldef* source, Colorpctldef* thumbnail) {
  if (!source || !thumbnail || !source->pixels || !thumbnail->pixels) return;
  const Colorpctldef& s = *source;
  Colorpctldef& t = *thumbnail;
  if (t.width > s.width || t.height > s.height || t.width == 0 || t.height == 0) return;
  if (t.bits != s.bits || (s.bits != 1 && s.bits != 8 && s.bits != 24)) return;
  uint32_t* lastRow = static_cast<uint32_t*>(ComAllocChecked(4ull * t.height));
  uint32_t* lastCol = static_cast<uint32_t*>(ComAllocChecked(4ull * t.width));
  if (lastRow && lastCol) {
    LastOfBlocks(s.height, t.height, lastRow);
    LastOfBlocks(s.width, t.width, lastCol);
    if (s.bits == 24)
      AverageBlocks<3>(s, t, lastRow, lastCol);
    else if (s.bits == 8 && (s.flags & CPF_GREY))
      AverageBlocks<1>(s, t, lastRow, lastCol);
    else
      SamplePlane(s.pixels, s.rowBytes, t.pixels, t.rowBytes, t.width, t.height, s.bits == 1,
                  lastRow, lastCol);
    const bool bothMasks = (s.flags & CPF_MASK) && (t.flags & CPF_MASK) && s.mask && t.mask;
    if (bothMasks && (s.flags & CPF_MASK8) == (t.flags & CPF_MASK8))
      SamplePlane(s.mask, s.maskRowBytes, t.mask, t.maskRowBytes, t.width, t.height,
                  (s.flags & CPF_MASK8) == 0, lastRow, lastCol);
  }
  ComFree(lastRow);
  ComFree(lastCol);
}
