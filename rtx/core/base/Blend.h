// The 24-bit row blend kernels of the compositing engine. Coverage and protection are
// bytes: coverage 0 leaves a pixel, 255 replaces it; protection 0 paints fully, 255 leaves
// the pixel alone.
#pragma once

#include <cstdint>

// One row of compositing work, filled by the compositing engine. Each plane gives one byte
// a pixel and advances by planeStep; the destination is 3 bytes a pixel.
struct BlendRowContext {
  const unsigned char* source;
  int32_t sourceStep;                 // bytes from one source pixel to the next
  unsigned char* destination;
  const unsigned char* protection;    // optional
  const unsigned char* opacity;
  const unsigned char* coverage;      // optional: coverage plane, or the selection gate
  int32_t planeStep;
  int32_t count;                      // pixels; 0 does nothing
};

// d = (d * (255 - c) + s * c) / 255 per byte; c = 0 unchanged, c = 255 copied.
// With w = (255 - p) * c, the protected form: d = (d * (65025 - w) + s * w) / 65025 per byte.
// Both are inline: the compositing loops call them once a pixel.
inline void BlendPixel24(unsigned char* destination, const unsigned char* source, uint32_t coverage) {
  const uint32_t c = coverage & 0xFF;
  if (c == 0) return;
  if (c == 255) {
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
    return;
  }
  for (int k = 0; k < 3; ++k)
    destination[k] = static_cast<unsigned char>((destination[k] * (255 - c) + source[k] * c) / 255);
}

inline void BlendPixel24Protected(unsigned char* destination, const unsigned char* source,
                                  uint32_t protection, uint32_t coverage) {
  const uint32_t p = protection & 0xFF, c = coverage & 0xFF;
  if (p == 255 || c == 0) return;
  if (p == 0 && c == 255) {
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
    return;
  }
  const uint32_t w = (255 - p) * c;
  for (int k = 0; k < 3; ++k)
    destination[k] =
        static_cast<unsigned char>((destination[k] * (65025 - w) + source[k] * w) / 65025);
}

// Blends n bytes of d towards s, each by its own coverage byte c[j] (BlendBytes) or all by
// one (BlendBytesUniform): exactly (d * (255 - c) + s * c) / 255, in sixteen-bit steps that
// the compiler turns into vector code (x / 255 = (x + 1 + (x >> 8)) >> 8 for every x up to
// 255 * 255). The sum with w = 255 * c over 65025 is the same value.
inline void BlendBytes(unsigned char* d, const unsigned char* s, const unsigned char* c, int32_t n) {
  for (int32_t j = 0; j < n; ++j) {
    const uint16_t x = (uint16_t)(d[j] * (255 - c[j]) + s[j] * c[j]);
    d[j] = (unsigned char)((x + 1 + (x >> 8)) >> 8);
  }
}
inline void BlendBytesUniform(unsigned char* d, const unsigned char* s, uint32_t c, int32_t n) {
  const uint16_t keep = (uint16_t)(255 - c), take = (uint16_t)c;
  for (int32_t j = 0; j < n; ++j) {
    const uint16_t x = (uint16_t)(d[j] * keep + s[j] * take);
    d[j] = (unsigned char)((x + 1 + (x >> 8)) >> 8);
  }
}

// Coverage from the coverage plane (or a plain copy / full coverage without one).
void BlendRow24(const BlendRowContext& row);
// Coverage from the opacity plane, 0 where a selection plane is given and its byte is 0.
void BlendRow24Gated(const BlendRowContext& row);

// Whole rows of 24-bit pixels, each pixel blended by its own coverage byte spread over its
// three bytes, with exactly the arithmetic of BlendBytes. Where the processor has byte
// shuffles these run sixteen pixels a step; the results are the same byte for byte.
// BlendPixels24: coverage cov[i]; with a gate, 0 wherever gate[i] is 0.
void BlendPixels24(unsigned char* d, const unsigned char* s, const unsigned char* cov,
                   const unsigned char* gate, int32_t n);
// A layer's row: a pixel whose alpha is 0 takes the source whole, the others blend by cov[i];
// then alpha[i] becomes the larger of itself and cov[i].
void BlendPixels24OverAlpha(unsigned char* d, const unsigned char* s, const unsigned char* cov,
                            unsigned char* alpha, int32_t n);
// BlendBytesUniform over a whole row, sixteen bytes a step where the processor allows; the
// same bytes either way.
void BlendBytesUniformRow(unsigned char* d, const unsigned char* s, uint32_t c, int32_t n);
// Whether the raster loops may take their vector forms (the processor has SSSE3's byte
// shuffles and no test has turned them off). Tests compare both forms: false keeps every
// row to the plain loops.
bool UseVectorLoops();
void AllowVectorLoops(bool allowed);
// Whether the raster loops may also take their 32-byte forms (the vector loops are allowed
// and the processor has AVX2). The same switch turns both off, so a test comparing the plain
// loops with the vector ones covers every width.
bool UseWideVectorLoops();
