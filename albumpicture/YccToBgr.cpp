// The vector paths convert 32 pixels (AVX2) or 16 pixels (SSSE3) a step in 16-bit lanes
// and interleave the three results with byte shuffles. Y × 1024 is a whole multiple of 1024, so each result is
// Y + floor((term + 512) / 1024) before the cut: for red and blue the term is one product,
// and the rounding multiply gives floor((a × b + 2^14) / 2^15) exactly, with a = 32 × (Cb or
// Cr - 128) and b the constant; green's two products are summed exactly in 32 bits by a
// multiply-add. Packing with saturation then cuts Y + floor(...) to 0..255 just as the
// plain form cuts the whole sum (negative exactly when the sum is, 256 or more exactly when
// the sum is 256 × 1024 or more).
#include "albumpicture/YccToBgr.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define YCC_HAVE_X86 1
#endif

namespace {

constexpr int kRed = 1436, kGreenCb = -352, kGreenCr = -731, kBlue = 1815;
constexpr int kHalf = 512;

struct YccTables {
  int red[256], greenCb[256], greenCr[256], blue[256];
  YccTables() {
    for (int i = 0; i < 256; ++i) {
      red[i] = kRed * (i - 128);
      greenCb[i] = kGreenCb * (i - 128);
      greenCr[i] = kGreenCr * (i - 128);
      blue[i] = kBlue * (i - 128);
    }
  }
};
const YccTables kYcc;

inline uint8_t Fixed10(int sum) { return sum < 0 ? 0 : sum >= 256 * 1024 ? 255 : uint8_t(sum >> 10); }

#ifdef YCC_HAVE_X86

// Shuffle masks putting channel c of 16 pixels into output register r. -128 (bit 7 set)
// gives a zero.
struct ShuffleMasks {
  alignas(16) int8_t scatter[3][3][16];  // [output register][channel][byte]
  ShuffleMasks() {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 16; ++j) {
          const int k = 16 * r + j;
          scatter[r][c][j] = int8_t(k % 3 == c ? k / 3 : -128);
        }
  }
};
const ShuffleMasks kMasks;

__attribute__((target("ssse3"))) inline __m128i Mask(const int8_t* m) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

__attribute__((target("ssse3"))) inline __m128i Scatter(int r, __m128i blue, __m128i green,
                                                        __m128i red) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(blue, Mask(kMasks.scatter[r][0])),
                                   _mm_shuffle_epi8(green, Mask(kMasks.scatter[r][1]))),
                      _mm_shuffle_epi8(red, Mask(kMasks.scatter[r][2])));
}

constexpr int kGreenPair = int((uint32_t(kGreenCr) << 16) | (kGreenCb & 0xFFFF));

// Eight pixels of 16-bit samples (Cb and Cr already less 128) to eight 16-bit results.
struct Eight {
  __m128i blue, green, red;
};

__attribute__((target("ssse3"))) inline Eight Convert8(__m128i y, __m128i cb, __m128i cr) {
  const __m128i greenK = _mm_set1_epi32(kGreenPair);
  const __m128i half = _mm_set1_epi32(kHalf);
  Eight e;
  e.red = _mm_add_epi16(y, _mm_mulhrs_epi16(_mm_slli_epi16(cr, 5), _mm_set1_epi16(kRed)));
  e.blue = _mm_add_epi16(y, _mm_mulhrs_epi16(_mm_slli_epi16(cb, 5), _mm_set1_epi16(kBlue)));
  const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), greenK);
  const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), greenK);
  e.green = _mm_add_epi16(y, _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, half), 10),
                                             _mm_srai_epi32(_mm_add_epi32(hi, half), 10)));
  return e;
}

// The whole 16-pixel steps of a row; returns the pixels done.
__attribute__((target("ssse3"))) uint32_t YccRowSsse3(const uint8_t* yRow, const uint8_t* cbRow,
                                                      const uint8_t* crRow, uint8_t* out,
                                                      uint32_t width) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(128);
  uint32_t x = 0;
  for (; x + 16 <= width; x += 16, out += 48) {
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yRow + x));
    const __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cbRow + x));
    const __m128i cr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(crRow + x));
    const Eight lo = Convert8(_mm_unpacklo_epi8(y, zero),
                              _mm_sub_epi16(_mm_unpacklo_epi8(cb, zero), bias),
                              _mm_sub_epi16(_mm_unpacklo_epi8(cr, zero), bias));
    const Eight hi = Convert8(_mm_unpackhi_epi8(y, zero),
                              _mm_sub_epi16(_mm_unpackhi_epi8(cb, zero), bias),
                              _mm_sub_epi16(_mm_unpackhi_epi8(cr, zero), bias));
    const __m128i blue = _mm_packus_epi16(lo.blue, hi.blue);
    const __m128i green = _mm_packus_epi16(lo.green, hi.green);
    const __m128i red = _mm_packus_epi16(lo.red, hi.red);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), Scatter(0, blue, green, red));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), Scatter(1, blue, green, red));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), Scatter(2, blue, green, red));
  }
  return x;
}

// The same on sixteen pixels in each 128-bit half of the registers.
struct Sixteen {
  __m256i blue, green, red;
};

__attribute__((target("avx2"))) inline Sixteen Convert16(__m256i y, __m256i cb, __m256i cr) {
  const __m256i greenK = _mm256_set1_epi32(kGreenPair);
  const __m256i half = _mm256_set1_epi32(kHalf);
  Sixteen e;
  e.red = _mm256_add_epi16(y, _mm256_mulhrs_epi16(_mm256_slli_epi16(cr, 5),
                                                  _mm256_set1_epi16(kRed)));
  e.blue = _mm256_add_epi16(y, _mm256_mulhrs_epi16(_mm256_slli_epi16(cb, 5),
                                                   _mm256_set1_epi16(kBlue)));
  const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(cb, cr), greenK);
  const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(cb, cr), greenK);
  e.green = _mm256_add_epi16(
      y, _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(lo, half), 10),
                            _mm256_srai_epi32(_mm256_add_epi32(hi, half), 10)));
  return e;
}

// A mask of the 16-pixel shuffles in both halves.
__attribute__((target("avx2"))) inline __m256i Mask2(const int8_t* m) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(m)));
}

__attribute__((target("avx2"))) inline __m256i Scatter2(int r, __m256i blue, __m256i green,
                                                        __m256i red) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(blue, Mask2(kMasks.scatter[r][0])),
                                         _mm256_shuffle_epi8(green, Mask2(kMasks.scatter[r][1]))),
                         _mm256_shuffle_epi8(red, Mask2(kMasks.scatter[r][2])));
}

// The whole 32-pixel steps of a row; returns the pixels done. Unpacking and packing work
// within each half of a register, so the halves hold pixels 0-15 and 16-31 throughout, and
// each shuffled register holds a third of the first 48 output bytes in its low half and a
// third of the next 48 in its high half.
__attribute__((target("avx2"))) uint32_t YccRowAvx2(const uint8_t* yRow, const uint8_t* cbRow,
                                                    const uint8_t* crRow, uint8_t* out,
                                                    uint32_t width) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bias = _mm256_set1_epi16(128);
  uint32_t x = 0;
  for (; x + 32 <= width; x += 32, out += 96) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(yRow + x));
    const __m256i cb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cbRow + x));
    const __m256i cr = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(crRow + x));
    const Sixteen lo = Convert16(_mm256_unpacklo_epi8(y, zero),
                                 _mm256_sub_epi16(_mm256_unpacklo_epi8(cb, zero), bias),
                                 _mm256_sub_epi16(_mm256_unpacklo_epi8(cr, zero), bias));
    const Sixteen hi = Convert16(_mm256_unpackhi_epi8(y, zero),
                                 _mm256_sub_epi16(_mm256_unpackhi_epi8(cb, zero), bias),
                                 _mm256_sub_epi16(_mm256_unpackhi_epi8(cr, zero), bias));
    const __m256i blue = _mm256_packus_epi16(lo.blue, hi.blue);
    const __m256i green = _mm256_packus_epi16(lo.green, hi.green);
    const __m256i red = _mm256_packus_epi16(lo.red, hi.red);
    const __m256i s0 = Scatter2(0, blue, green, red);
    const __m256i s1 = Scatter2(1, blue, green, red);
    const __m256i s2 = Scatter2(2, blue, green, red);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(s0, s1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                        _mm256_permute2x128_si256(s2, s0, 0x30));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64),
                        _mm256_permute2x128_si256(s1, s2, 0x31));
  }
  return x;
}

int DetectVectorPath() {
  __builtin_cpu_init();  // this may run before the run-time library's own initialisation
  return __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
}
const int kVectorPath = DetectVectorPath();

#endif

}  // namespace

void YccRowToBgrPlain(const uint8_t* __restrict y, const uint8_t* __restrict cb,
                      const uint8_t* __restrict cr, uint8_t* __restrict out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, out += 3) {
    const int l = y[x] << 10;
    out[0] = Fixed10(l + kYcc.blue[cb[x]] + kHalf);
    out[1] = Fixed10(l + kYcc.greenCb[cb[x]] + kYcc.greenCr[cr[x]] + kHalf);
    out[2] = Fixed10(l + kYcc.red[cr[x]] + kHalf);
  }
}

const char* YccRowVectorPath() {
#ifdef YCC_HAVE_X86
  return kVectorPath == 2 ? "AVX2" : kVectorPath == 1 ? "SSSE3" : nullptr;
#else
  return nullptr;
#endif
}

void YccRowToBgr(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out,
                 uint32_t width) {
  uint32_t done = 0;
#ifdef YCC_HAVE_X86
  if (kVectorPath == 2) done = YccRowAvx2(y, cb, cr, out, width);
  if (kVectorPath >= 1)
    done += YccRowSsse3(y + done, cb + done, cr + done, out + 3 * size_t(done), width - done);
#endif
  YccRowToBgrPlain(y + done, cb + done, cr + done, out + 3 * size_t(done), width - done);
}
