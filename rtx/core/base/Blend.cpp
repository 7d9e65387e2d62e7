#include "rtx/core/base/Blend.h"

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
