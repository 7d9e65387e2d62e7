#include "rtx/core/base/Blend.h"

void BlendPixel24(unsigned char* destination, const unsigned char* source, uint32_t coverage) {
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

void BlendPixel24Protected(unsigned char* destination, const unsigned char* source,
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
