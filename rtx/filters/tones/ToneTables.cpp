#include "rtx/filters/tones/ToneTables.h"

#include <cstring>
#include <vector>

#include "rtx/core/base/Blend.h"
#include "rtx/core/base/ColorModels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TONE_HAVE_VECTORS 1
#ifdef __i386__
#define VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define VECTOR_LOOP __attribute__((target("ssse3")))
#endif
#endif

namespace {

// One 24-bit pixel the plain way: its channel tables, the luminance of the result through
// the luminance table, and back to RGB.
inline void MapPixel(const ToneTable* tables, const uint8_t* s, uint8_t* d) {
  int32_t t[3] = {tables[0][s[2]], tables[1][s[1]], tables[2][s[0]]};
  RgbToYCbCr(t);
  t[0] = tables[3][t[0] < 0 ? 0 : t[0] > 255 ? 255 : t[0]];
  YCbCrToRgb(t);
  d[0] = (uint8_t)t[2];
  d[1] = (uint8_t)t[1];
  d[2] = (uint8_t)t[0];
}

bool IsIdentity(const ToneTable table) {
  for (int i = 0; i < 256; ++i)
    if (table[i] != i) return false;
  return true;
}

#ifdef TONE_HAVE_VECTORS
// Four pixels (the first 12 bytes of v) as (blue, green) and (red, 1) word pairs.
struct PixelPairs {
  __m128i blueGreen, redOne;
};
VECTOR_LOOP inline PixelPairs SplitPixels(__m128i v) {
  const __m128i bg = _mm_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m128i r = _mm_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  const __m128i ones = _mm_setr_epi16(0, 1, 0, 1, 0, 1, 0, 1);
  return PixelPairs{_mm_shuffle_epi8(v, bg), _mm_or_si128(_mm_shuffle_epi8(v, r), ones)};
}

// Per pixel: blue wb + green wg + red wr + k.
VECTOR_LOOP inline __m128i PixelSums(const PixelPairs& p, __m128i blueGreenWeights, __m128i redWeights) {
  return _mm_add_epi32(_mm_madd_epi16(p.blueGreen, blueGreenWeights), _mm_madd_epi16(p.redOne, redWeights));
}

// s / 1024 truncated towards zero.
VECTOR_LOOP inline __m128i DivideTowardsZero(__m128i s) {
  return _mm_srai_epi32(_mm_add_epi32(s, _mm_and_si128(_mm_srai_epi32(s, 31), _mm_set1_epi32(1023))), 10);
}

// Eight words (a[i] w0 + b[i] w1 + rounding) >> 10, rounded down.
VECTOR_LOOP inline __m128i Offsets(__m128i a, __m128i b, __m128i w, __m128i rounding) {
  const __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), w), rounding);
  const __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), w), rounding);
  return _mm_packs_epi32(_mm_srai_epi32(lo, 10), _mm_srai_epi32(hi, 10));
}

// Eight pixels (24 bytes) a step from two 16-byte loads; the pixels the last loads would
// pass are left to the plain loop. Each pixel becomes the word pairs (blue, green) and
// (red, 1), so two pmaddwd and an add give a sum with its rounding term: the luminance is that
// sum >> 10 (never negative), the two colour differences the sum divided by 1024 towards
// zero, as the plain routine divides. Back to RGB, (1024 y' + k + 512) / 1024 clamped to
// 0..255 equals y' + ((k + 512) >> 10) clamped, since a negative numerator clamps to 0
// either way; the clamping is the saturating pack. Answers the pixels done.
VECTOR_LOOP int32_t MapRowVector(const uint8_t* in, uint8_t* out, int32_t width, const uint8_t* lum) {
  const __m128i yBG = _mm_setr_epi16(116, 601, 116, 601, 116, 601, 116, 601);
  const __m128i yR = _mm_setr_epi16(306, 512, 306, 512, 306, 512, 306, 512);
  const __m128i cbBG = _mm_setr_epi16(512, -338, 512, -338, 512, -338, 512, -338);
  const __m128i cbR = _mm_setr_epi16(-172, 512, -172, 512, -172, 512, -172, 512);
  const __m128i crBG = _mm_setr_epi16(-82, -429, -82, -429, -82, -429, -82, -429);
  const __m128i crR = _mm_setr_epi16(512, 512, 512, 512, 512, 512, 512, 512);
  const __m128i redWeight = _mm_set1_epi16(1435);
  const __m128i wG = _mm_setr_epi16(-353, -731, -353, -731, -353, -731, -353, -731);
  const __m128i wB = _mm_setr_epi16(1814, -1, 1814, -1, 1814, -1, 1814, -1);
  const __m128i half = _mm_set1_epi32(512), none = _mm_setzero_si128();
  const __m128i bg0 = _mm_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5);
  const __m128i r0 = _mm_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m128i bg1 = _mm_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i r1 = _mm_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  int32_t x = 0;
  for (; x + 10 <= width; x += 8, in += 24, out += 24) {
    const PixelPairs p0 = SplitPixels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    const PixelPairs p1 = SplitPixels(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)));
    const __m128i y =
        _mm_packs_epi32(_mm_srli_epi32(PixelSums(p0, yBG, yR), 10), _mm_srli_epi32(PixelSums(p1, yBG, yR), 10));
    const __m128i cb = _mm_packs_epi32(DivideTowardsZero(PixelSums(p0, cbBG, cbR)),
                                       DivideTowardsZero(PixelSums(p1, cbBG, cbR)));
    const __m128i cr = _mm_packs_epi32(DivideTowardsZero(PixelSums(p0, crBG, crR)),
                                       DivideTowardsZero(PixelSums(p1, crBG, crR)));
    // the new luminance: eight lookups gathered into one word of bytes
    alignas(16) uint16_t ys[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y);
    uint64_t looked = 0;
    for (int i = 0; i < 8; ++i) looked |= (uint64_t)lum[ys[i]] << (8 * i);
    const __m128i yy = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&looked)), none);
    // (1435 cr + 512) >> 10 is pmulhrsw's (32 cr x 1435 + 2^14) >> 15
    const __m128i r = _mm_adds_epi16(yy, _mm_mulhrs_epi16(_mm_slli_epi16(cr, 5), redWeight));
    const __m128i g = _mm_adds_epi16(yy, Offsets(cb, cr, wG, half));
    const __m128i b = _mm_adds_epi16(yy, Offsets(cb, cr, wB, half));
    const __m128i blueGreen = _mm_packus_epi16(b, g);
    const __m128i red = _mm_packus_epi16(r, r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_shuffle_epi8(blueGreen, bg0), _mm_shuffle_epi8(red, r0)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                     _mm_or_si128(_mm_shuffle_epi8(blueGreen, bg1), _mm_shuffle_epi8(red, r1)));
  }
  return x;
}
#endif

}  // namespace

int32_t MapToneTables(const ToneTable* tables, const Colorpctldef* picture, const uint8_t* source,
                      int32_t sourceRowBytes, FilterProgress progress) {
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  if (ReportFilterProgress(progress, 0, height)) return 0;
  const uint8_t* lum = tables[3];
  // The channel tables go first, into a row of their own, unless all three change nothing.
  const bool channels = !IsIdentity(tables[0]) || !IsIdentity(tables[1]) || !IsIdentity(tables[2]);
  std::vector<uint8_t> mapped;
  if (picture->bits == 24 && channels) mapped.resize((size_t)width * 3);
  ToneTable identity[4];
  for (int c = 0; c < 3; ++c) IdentityToneTable(identity[c]);
  std::memcpy(identity[3], lum, 256);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = source + (size_t)y * sourceRowBytes;
    uint8_t* d = picture->pixels + (size_t)y * picture->rowBytes;
    if (picture->bits == 24) {
      const ToneTable* rest = tables;
      if (channels) {
        uint8_t* m = mapped.data();
        for (int32_t x = 0; x < width; ++x) {
          m[3 * x] = tables[2][s[3 * x]];
          m[3 * x + 1] = tables[1][s[3 * x + 1]];
          m[3 * x + 2] = tables[0][s[3 * x + 2]];
        }
        s = m;
        rest = identity;
      }
      int32_t x = 0;
#ifdef TONE_HAVE_VECTORS
      if (UseVectorLoops()) x = MapRowVector(s, d, width, lum);
#endif
      for (; x < width; ++x) MapPixel(rest, s + 3 * x, d + 3 * x);
    } else if (picture->bits == 8) {
      for (int32_t x = 0; x < width; ++x) d[x] = lum[s[x]];
    }
    if (ReportFilterProgress(progress, y, height)) return 0;
  }
  return 1;
}

void PreviewToneTables(const ToneTable* tables, const Colorpctldef* source, const FilterRect* visible,
                       Colorpctldef* preview, int32_t zoom) {
  CopyPreviewRect(source, visible, preview, zoom);
  MapToneTables(tables, preview, preview->pixels, preview->rowBytes, nullptr);
}

void IdentityToneTable(ToneTable table) {
  for (int i = 0; i < 256; ++i) table[i] = (uint8_t)i;
}
