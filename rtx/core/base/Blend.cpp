#include "rtx/core/base/Blend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BLEND_HAVE_VECTORS 1
// 32-bit Windows keeps the stack to 4 bytes only: the vector loops align their own frames
#ifdef __i386__
#define VECTOR_LOOP __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define VECTOR_LOOP __attribute__((target("ssse3")))
#endif
#endif

void BlendRow24(const BlendRowContext& row) {
  const unsigned char* s = row.source;
  unsigned char* d = row.destination;
  const unsigned char* prot = row.protection;
  const unsigned char* cov = row.coverage;
  for (int32_t i = 0; i < row.count; ++i, s += row.sourceStep, d += 3) {
    const uint32_t c = cov ? *cov : 255;
    if (prot) {
      BlendPixel24Protected(d, s, *prot, c);
      prot += row.planeStep;
    } else {
      BlendPixel24(d, s, c);
    }
    if (cov) cov += row.planeStep;
  }
}

void BlendRow24Gated(const BlendRowContext& row) {
  const unsigned char* s = row.source;
  unsigned char* d = row.destination;
  const unsigned char* prot = row.protection;
  const unsigned char* opa = row.opacity;
  const unsigned char* sel = row.coverage;
  for (int32_t i = 0; i < row.count; ++i, s += row.sourceStep, d += 3) {
    uint32_t c = *opa;
    opa += row.planeStep;
    if (sel) {
      if (*sel == 0) c = 0;
      sel += row.planeStep;
    }
    if (prot) {
      BlendPixel24Protected(d, s, *prot, c);
      prot += row.planeStep;
    } else {
      BlendPixel24(d, s, c);
    }
  }
}

namespace {

bool gVectorsAllowed = true;

bool VectorsAvailable() {
#ifdef BLEND_HAVE_VECTORS
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return available;
#else
  return false;
#endif
}

// The processor has the 32-byte forms (checked once; the system saves their registers).
bool WideVectorsAvailable() {
#ifdef BLEND_HAVE_VECTORS
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
#else
  return false;
#endif
}


// The plain loops: each pixel's coverage spread over its bytes, a chunk at a time, then one
// BlendBytes over the chunk.
void BlendPixels24Plain(unsigned char* d, const unsigned char* s, const unsigned char* cov,
                        const unsigned char* gate, const unsigned char* alpha, int32_t n) {
  constexpr int32_t kChunk = 1024;
  unsigned char spread[kChunk * 3];
  for (int32_t start = 0; start < n; start += kChunk) {
    const int32_t m = n - start < kChunk ? n - start : kChunk;
    for (int32_t i = 0; i < m; ++i) {
      unsigned char c = cov[start + i];
      if (gate && gate[start + i] == 0) c = 0;
      if (alpha && alpha[start + i] == 0) c = 255;
      spread[i * 3] = spread[i * 3 + 1] = spread[i * 3 + 2] = c;
    }
    BlendBytes(d + (size_t)start * 3, s + (size_t)start * 3, spread, m * 3);
  }
}

#ifdef BLEND_HAVE_VECTORS
// Eight bytes of d and s blended by the weight pairs w = (255 - c, c), as sixteen-bit lanes.
// With d and s moved to signed bytes (v - 128) one multiply-add gives
// (255 - c)(d - 128) + c(s - 128) = x - 32640, which never leaves the signed sixteen bits
// (the weights sum to 255); x / 255 for every x up to 255 * 255 is (x + 1) * 257 >> 16.
__attribute__((target("ssse3"))) inline __m128i BlendHalf(__m128i ds, __m128i w) {
  const __m128i x1 = _mm_add_epi16(_mm_maddubs_epi16(w, ds), _mm_set1_epi16(32641));
  return _mm_mulhi_epu16(x1, _mm_set1_epi16(257));
}

// Sixteen bytes of d blended towards s, the low eight by the weight pairs low, the high
// eight by high.
__attribute__((target("ssse3"))) inline __m128i Blend16(__m128i d, __m128i s, __m128i low, __m128i high) {
  const __m128i bias = _mm_set1_epi8((char)0x80);
  d = _mm_xor_si128(d, bias);
  s = _mm_xor_si128(s, bias);
  return _mm_packus_epi16(BlendHalf(_mm_unpacklo_epi8(d, s), low), BlendHalf(_mm_unpackhi_epi8(d, s), high));
}

// Sixteen pixels (48 bytes) blended by their sixteen coverage bytes: the weight pairs
// (255 - c, c) of pixels 0-7 and 8-15, each spread over the bytes of its pixel.
__attribute__((target("ssse3"))) inline void Blend48(unsigned char* d, const unsigned char* s, __m128i c) {
  const __m128i first = _mm_setr_epi8(0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5);
  const __m128i second = _mm_setr_epi8(4, 5, 6, 7, 6, 7, 6, 7, 8, 9, 8, 9, 8, 9, 10, 11);
  const __m128i third = _mm_setr_epi8(10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15);
  const __m128i keep = _mm_xor_si128(c, _mm_set1_epi8((char)0xFF));
  const __m128i lo = _mm_unpacklo_epi8(keep, c), hi = _mm_unpackhi_epi8(keep, c);
  const __m128i* dv = reinterpret_cast<const __m128i*>(d);
  const __m128i* sv = reinterpret_cast<const __m128i*>(s);
  const __m128i r0 = Blend16(_mm_loadu_si128(dv), _mm_loadu_si128(sv), _mm_shuffle_epi8(lo, first),
                             _mm_shuffle_epi8(lo, second));
  const __m128i r1 = Blend16(_mm_loadu_si128(dv + 1), _mm_loadu_si128(sv + 1), _mm_shuffle_epi8(lo, third),
                             _mm_shuffle_epi8(hi, first));
  const __m128i r2 = Blend16(_mm_loadu_si128(dv + 2), _mm_loadu_si128(sv + 2), _mm_shuffle_epi8(hi, second),
                             _mm_shuffle_epi8(hi, third));
  __m128i* out = reinterpret_cast<__m128i*>(d);
  _mm_storeu_si128(out, r0);
  _mm_storeu_si128(out + 1, r1);
  _mm_storeu_si128(out + 2, r2);
}

VECTOR_LOOP int32_t BlendPixels24Vector(unsigned char* d, const unsigned char* s,
                                                            const unsigned char* cov,
                                                            const unsigned char* gate, int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + i));
    if (gate) c = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(gate + i)), zero), c);
    Blend48(d + (size_t)i * 3, s + (size_t)i * 3, c);
  }
  return i;
}

VECTOR_LOOP int32_t BlendPixels24OverAlphaVector(unsigned char* d, const unsigned char* s,
                                                                     const unsigned char* cov,
                                                                     unsigned char* alpha, int32_t n) {
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + i));
    __m128i* a = reinterpret_cast<__m128i*>(alpha + i);
    const __m128i old = _mm_loadu_si128(a);
    // coverage 255 copies: the transparent pixels take the source whole
    Blend48(d + (size_t)i * 3, s + (size_t)i * 3, _mm_or_si128(o, _mm_cmpeq_epi8(old, zero)));
    _mm_storeu_si128(a, _mm_max_epu8(old, o));
  }
  return i;
}

VECTOR_LOOP int32_t BlendBytesUniformVector(unsigned char* d, const unsigned char* s, uint32_t c, int32_t n) {
  const __m128i w = _mm_set1_epi16((short)(c << 8 | (255 - c)));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     Blend16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), w, w));
  }
  return i;
}
#endif

}  // namespace

void AllowVectorLoops(bool allowed) { gVectorsAllowed = allowed; }
bool UseVectorLoops() { return gVectorsAllowed && VectorsAvailable(); }
bool UseWideVectorLoops() { return UseVectorLoops() && WideVectorsAvailable(); }

void BlendPixels24(unsigned char* d, const unsigned char* s, const unsigned char* cov,
                   const unsigned char* gate, int32_t n) {
  int32_t done = 0;
#ifdef BLEND_HAVE_VECTORS
  if (UseVectorLoops()) done = BlendPixels24Vector(d, s, cov, gate, n);
#endif
  if (done < n)
    BlendPixels24Plain(d + (size_t)done * 3, s + (size_t)done * 3, cov + done, gate ? gate + done : nullptr,
                       nullptr, n - done);
}

void BlendPixels24OverAlpha(unsigned char* d, const unsigned char* s, const unsigned char* cov,
                            unsigned char* alpha, int32_t n) {
  int32_t done = 0;
#ifdef BLEND_HAVE_VECTORS
  if (UseVectorLoops()) done = BlendPixels24OverAlphaVector(d, s, cov, alpha, n);
#endif
  if (done < n) {
    BlendPixels24Plain(d + (size_t)done * 3, s + (size_t)done * 3, cov + done, nullptr, alpha + done, n - done);
    for (int32_t i = done; i < n; ++i) alpha[i] = alpha[i] < cov[i] ? cov[i] : alpha[i];
  }
}

void BlendBytesUniformRow(unsigned char* d, const unsigned char* s, uint32_t c, int32_t n) {
  int32_t done = 0;
#ifdef BLEND_HAVE_VECTORS
  if (UseVectorLoops()) done = BlendBytesUniformVector(d, s, c & 0xFF, n);
#endif
  if (done < n) BlendBytesUniform(d + done, s + done, c, n - done);
}
