#include "rtx/filters/tones/ToneTables.h"

#include <cstring>
#include <vector>

#include "rtx/core/base/Blend.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/raster/RowBands.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TONE_HAVE_VECTORS 1
#ifdef __i386__
#define VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define VECTOR_LOOP __attribute__((target("ssse3")))
#endif
#define WIDE_LOOP __attribute__((target("avx2")))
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
// Two 16-byte loads as the low and high halves.
WIDE_LOOP inline __m256i LoadHalves(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}
WIDE_LOOP inline __m256i WideSums(__m256i blueGreen, __m256i redOne, __m256i wBG, __m256i wR) {
  return _mm256_add_epi32(_mm256_madd_epi16(blueGreen, wBG), _mm256_madd_epi16(redOne, wR));
}
WIDE_LOOP inline __m256i WideTowardsZero(__m256i v) {
  return _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_and_si256(_mm256_srai_epi32(v, 31), _mm256_set1_epi32(1023))),
                           10);
}
WIDE_LOOP inline __m256i WideOffsets(__m256i a, __m256i b, __m256i w) {
  const __m256i half = _mm256_set1_epi32(512);
  const __m256i lo = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w), half);
  const __m256i hi = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w), half);
  return _mm256_packs_epi32(_mm256_srai_epi32(lo, 10), _mm256_srai_epi32(hi, 10));
}

// MapRowVector's arithmetic sixteen pixels a step: each 32-byte register holds eight pixels
// in its low half and the eight after them in its high half, so that every in-lane shuffle
// and pack of the 16-byte form does the same work on both halves; the luminance lookups are
// gathered from a table widened to 32-bit entries. The same bytes as MapRowVector; answers
// the pixels done (the rest is left to it and the plain loop).
WIDE_LOOP int32_t MapRowWide(const uint8_t* in, uint8_t* out, int32_t width, const int32_t* lum) {
  const __m256i yBG = _mm256_setr_epi16(116, 601, 116, 601, 116, 601, 116, 601, 116, 601, 116, 601, 116, 601, 116, 601);
  const __m256i yR = _mm256_setr_epi16(306, 512, 306, 512, 306, 512, 306, 512, 306, 512, 306, 512, 306, 512, 306, 512);
  const __m256i cbBG = _mm256_setr_epi16(512, -338, 512, -338, 512, -338, 512, -338, 512, -338, 512, -338, 512, -338,
                                         512, -338);
  const __m256i cbR = _mm256_setr_epi16(-172, 512, -172, 512, -172, 512, -172, 512, -172, 512, -172, 512, -172, 512,
                                        -172, 512);
  const __m256i crBG = _mm256_setr_epi16(-82, -429, -82, -429, -82, -429, -82, -429, -82, -429, -82, -429, -82, -429,
                                         -82, -429);
  const __m256i crR = _mm256_set1_epi16(512);
  const __m256i redWeight = _mm256_set1_epi16(1435);
  const __m256i wG = _mm256_setr_epi16(-353, -731, -353, -731, -353, -731, -353, -731, -353, -731, -353, -731, -353,
                                       -731, -353, -731);
  const __m256i wB = _mm256_setr_epi16(1814, -1, 1814, -1, 1814, -1, 1814, -1, 1814, -1, 1814, -1, 1814, -1, 1814, -1);
  const __m256i splitBG = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1, 0, -1, 1, -1, 3,
                                           -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
  const __m256i splitR = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1, 5,
                                          -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
  const __m256i ones = _mm256_setr_epi16(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1);
  const __m256i bg0 = _mm256_setr_epi8(0, 8, -1, 1, 9, -1, 2, 10, -1, 3, 11, -1, 4, 12, -1, 5, 0, 8, -1, 1, 9, -1, 2,
                                       10, -1, 3, 11, -1, 4, 12, -1, 5);
  const __m256i r0 = _mm256_setr_epi8(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, -1, 0, -1, -1, 1,
                                      -1, -1, 2, -1, -1, 3, -1, -1, 4, -1);
  const __m256i bg1 = _mm256_setr_epi8(13, -1, 6, 14, -1, 7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, 13, -1, 6, 14, -1,
                                       7, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m256i r1 = _mm256_setr_epi8(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, 5, -1, -1, 6,
                                      -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  int32_t x = 0;
  for (; x + 18 <= width; x += 16, in += 48, out += 48) {
    // pixels 0-3 | 8-11 and 4-7 | 12-15: the packs below put 0-7 in the low half, 8-15 in
    // the high one
    const __m256i a = LoadHalves(in, in + 24), b = LoadHalves(in + 12, in + 36);
    const __m256i aBG = _mm256_shuffle_epi8(a, splitBG), aR = _mm256_or_si256(_mm256_shuffle_epi8(a, splitR), ones);
    const __m256i bBG = _mm256_shuffle_epi8(b, splitBG), bR = _mm256_or_si256(_mm256_shuffle_epi8(b, splitR), ones);
    const __m256i ya = _mm256_srli_epi32(WideSums(aBG, aR, yBG, yR), 10), yb = _mm256_srli_epi32(WideSums(bBG, bR, yBG, yR), 10);
    const __m256i cb = _mm256_packs_epi32(WideTowardsZero(WideSums(aBG, aR, cbBG, cbR)), WideTowardsZero(WideSums(bBG, bR, cbBG, cbR)));
    const __m256i cr = _mm256_packs_epi32(WideTowardsZero(WideSums(aBG, aR, crBG, crR)), WideTowardsZero(WideSums(bBG, bR, crBG, crR)));
    const __m256i yy = _mm256_packs_epi32(_mm256_i32gather_epi32(lum, ya, 4), _mm256_i32gather_epi32(lum, yb, 4));
    const __m256i r = _mm256_adds_epi16(yy, _mm256_mulhrs_epi16(_mm256_slli_epi16(cr, 5), redWeight));
    const __m256i g = _mm256_adds_epi16(yy, WideOffsets(cb, cr, wG));
    const __m256i bl = _mm256_adds_epi16(yy, WideOffsets(cb, cr, wB));
    const __m256i blueGreen = _mm256_packus_epi16(bl, g);
    const __m256i red = _mm256_packus_epi16(r, r);
    const __m256i first = _mm256_or_si256(_mm256_shuffle_epi8(blueGreen, bg0), _mm256_shuffle_epi8(red, r0));
    const __m256i last = _mm256_or_si256(_mm256_shuffle_epi8(blueGreen, bg1), _mm256_shuffle_epi8(red, r1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_castsi256_si128(last));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(first, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 40), _mm256_extracti128_si256(last, 1));
  }
  return x;
}
#endif

}  // namespace

int32_t MapToneTables(const ToneTable* tables, const Colorpctldef* picture, const uint8_t* source,
                      int32_t sourceRowBytes, FilterProgress progress) {
  const int32_t width = (int32_t)picture->width, height = (int32_t)picture->height;
  const uint8_t* lum = tables[3];
  // The channel tables go first, into a row of their own, unless all three change nothing.
  const bool channels = !IsIdentity(tables[0]) || !IsIdentity(tables[1]) || !IsIdentity(tables[2]);
  // A luminance table that changes nothing skips the trip through YCbCr and back, whose
  // rounding would move a colour pixel by a few levels: neutral settings leave the picture
  // as it was.
  const bool luminance = !IsIdentity(lum);
  ToneTable identity[4];
  for (int c = 0; c < 3; ++c) IdentityToneTable(identity[c]);
  std::memcpy(identity[3], lum, 256);
#ifdef TONE_HAVE_VECTORS
  const bool vectors = UseVectorLoops();
  const bool wide = picture->bits == 24 && UseWideVectorLoops();
  int32_t wideLum[256];
  for (int i = 0; i < 256; ++i) wideLum[i] = lum[i];
#endif
  const auto rows = [&](int32_t top, int32_t bottom) {
    std::vector<uint8_t> mapped;
    if (picture->bits == 24 && channels) mapped.resize((size_t)width * 3);
    for (int32_t y = top; y < bottom; ++y) {
      const uint8_t* s = source + (size_t)y * sourceRowBytes;
      uint8_t* d = picture->pixels + (size_t)y * picture->rowBytes;
      if (picture->bits == 24) {
        const ToneTable* rest = tables;
        if (!luminance) {
          if (channels) {
            for (int32_t x = 0; x < width; ++x) {
              d[3 * x] = tables[2][s[3 * x]];
              d[3 * x + 1] = tables[1][s[3 * x + 1]];
              d[3 * x + 2] = tables[0][s[3 * x + 2]];
            }
          } else if (s != d) {
            std::memcpy(d, s, (size_t)width * 3);
          }
          continue;
        }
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
        if (wide) x = MapRowWide(s, d, width, wideLum);
        if (vectors) x += MapRowVector(s + 3 * x, d + 3 * x, width - x, lum);
#endif
        for (; x < width; ++x) MapPixel(rest, s + 3 * x, d + 3 * x);
      } else if (picture->bits == 8) {
        for (int32_t x = 0; x < width; ++x) d[x] = lum[s[x]];
      }
    }
  };
  return RunRowBands(height, (int64_t)picture->rowBytes, progress, rows);
}

void PreviewToneTables(const ToneTable* tables, const Colorpctldef* source, const FilterRect* visible,
                       Colorpctldef* preview, int32_t zoom) {
  CopyPreviewRect(source, visible, preview, zoom);
  MapToneTables(tables, preview, preview->pixels, preview->rowBytes, nullptr);
}

void IdentityToneTable(ToneTable table) {
  for (int i = 0; i < 256; ++i) table[i] = (uint8_t)i;
}
