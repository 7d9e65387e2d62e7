/*
 * Scales integers, matches and reorders colours, queries the processor and computes single pixels
 * of a convolution. The routines keep no state; ConvolvePixelMmx reads what it needs from the
 * caller's kernel and uses the two saturating helpers, one before its sums and one after.
 */
#include "rtx/core/base/Arithmetic.h"

#include <cpuid.h>

int32_t Abs(int32_t value) { return value < 0 ? -value : value; }

uint32_t MulDivU(uint32_t a, uint32_t b, uint32_t c) {
  return static_cast<uint32_t>(static_cast<uint64_t>(a) * b / c);
}

uint32_t MulDiv1024(uint32_t a, uint32_t b, uint32_t c) {
  // 22 bits shifted by 10 still fit 32, so the product with b cannot overflow 64 bits. c must not
  // be 0.
  const uint64_t scaled = static_cast<uint64_t>(a & 0x3FFFFF) << 10;
  return static_cast<uint32_t>(scaled * b / c);
}

int32_t PercentToSixteenths(int32_t percent) {
  return static_cast<int32_t>(static_cast<int64_t>(percent) * 16 / 100);
}

int32_t SixteenthsToPercent(int32_t sixteenths) {
  return static_cast<int32_t>(static_cast<int64_t>(sixteenths) * 100 / 16);
}

int32_t NearestColorIndex(int32_t count, const PalletDef* palette, int32_t red, int32_t green,
                          int32_t blue) {
  // Also the answer when count is 0 or less; the palette is not read then.
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t dr = palette[i].red - red, dg = palette[i].green - green,
                  db = palette[i].blue - blue;
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t SwapRedBlue(uint32_t value) {
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

bool HasMMX() {
  unsigned eax, ebx, ecx, edx;
  // Leaf 1 may be queried only if the processor reports it; bit 23 of its EDX is the MMX flag.
  if (__get_cpuid_max(0, nullptr) < 1) return false;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx & (1u << 23)) != 0;
}

namespace {

int32_t Saturate16(int32_t w) { return w < -32768 ? -32768 : (w > 32767 ? 32767 : w); }
uint32_t SaturateByte(int32_t v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v)); }

}  // namespace

// Plain code: the fixed arithmetic (16-bit saturated weights, 32-bit sums) is what the
// callers rely on, not the instructions.
uint32_t ConvolvePixelMmx(const ConvolutionKernel* kernel, int32_t x, int32_t y) {
  const int32_t n = kernel->n;
  const int32_t half = n / 2;
  // A saturated weight times 255 is at most 8355840 in size, so windows up to 16 by 16 cannot
  // overflow these sums.
  int32_t sum[3] = {0, 0, 0};
  for (int32_t j = 0; j < n; ++j) {
    const unsigned char* row = kernel->source +
                               static_cast<intptr_t>(y - half + j) * kernel->sourceRowBytes +
                               static_cast<intptr_t>(x - half) * 3;
    const int32_t* w = kernel->weights + static_cast<intptr_t>(j) * n;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t weight = Saturate16(w[i]);
      if (!weight) continue;
      const unsigned char* p = row + i * 3;
      sum[0] += weight * p[0];
      sum[1] += weight * p[1];
      sum[2] += weight * p[2];
    }
  }
  uint32_t result = 0;
  for (int k = 0; k < 3; ++k) {
    int32_t v = sum[k];
    // Truncates toward zero; a divisor of 0 or below counts as 1.
    if (kernel->divisor > 1) v /= kernel->divisor;
    v += kernel->offset;
    result |= SaturateByte(v) << (8 * k);
  }
  return result;
}

void EndMmx() {
#if defined(__i386__) || defined(__x86_64__)
  // Frees the x87 registers, which MMX instructions share, for floating-point use.
  __asm__ __volatile__("emms");
#endif
}
