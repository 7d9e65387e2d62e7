/*
 * Blends colours and bytes by opacity and mask, and produces a repeatable pseudo-random sequence.
 * The weighted pixel functions read a pixel, pass it to the matching value function and write the
 * result back. The random functions share one seed and one divisor, so each call, from whichever
 * caller, moves the sequence on for all.
 */
#include "rtx/core/base/PixelBlend.h"

namespace {

constexpr uint32_t kStartSeed = 108673833;
constexpr int32_t kStartDivisor = 327;
constexpr int32_t kSampleCount = 5;

uint32_t gSeed = kStartSeed;
int32_t gDivisor = kStartDivisor;

// The weights sum to 65025 (255 * 255), so the total is at most 255 * 65025 and fits 32 bits. With
// m = 0 and a = 128, w is 32640, and 100 mixed with 200 gives 150.
uint32_t MixWeighted(uint32_t base, uint32_t value, uint32_t w) { return (base * (65025 - w) + value * w) / 65025; }

}  // namespace

uint32_t BlendRgbValueWeighted(uint32_t base, uint32_t m, uint32_t colour, uint32_t a) {
  if (a == 0) return base;
  if (m == 0 && a == 255) return (base & 0xFF000000u) | (colour & 0xFFFFFF);
  const uint32_t w = (255 - m) * a;
  uint32_t out = base & 0xFF000000u;
  // Mixes each of the three low bytes by itself; the top byte is kept from base.
  for (int k = 0; k < 24; k += 8) out |= MixWeighted(base >> k & 0xFF, colour >> k & 0xFF, w) << k;
  return out;
}

void BlendRgbPixelWeighted(unsigned char* pixel, uint32_t m, uint32_t colour, uint32_t a) {
  if (a == 0) return;
  WriteRgb(pixel, BlendRgbValueWeighted(ReadRgb(pixel), m, colour, a));
}

uint32_t BlendByteValueWeighted(uint32_t base, uint32_t m, uint32_t value, uint32_t a) {
  if (m == 255 || a == 0) return base & 0xFF;
  if (m == 0 && a == 255) return value & 0xFF;
  return MixWeighted(base & 0xFF, value & 0xFF, (255 - m) * a);
}

void BlendBytePixelWeighted(unsigned char* pixel, uint32_t m, uint32_t value, uint32_t a) {
  *pixel = (unsigned char)BlendByteValueWeighted(*pixel, m, value, a);
}

void BlendBytePixel(unsigned char* pixel, uint32_t value, uint32_t a) {
  // Also catches an opacity above 255, for which the unsigned 255 - a would wrap.
  if (a >= 255) *pixel = (unsigned char)value;
  else *pixel = (unsigned char)((a * (value & 0xFF) + (255 - a) * *pixel) / 255);
}

void BlendRgbPixel(unsigned char* pixel, uint32_t colour, uint32_t a) {
  if (a >= 255) {
    WriteRgb(pixel, colour);
    return;
  }
  for (int k = 0; k < 3; ++k) pixel[k] = (unsigned char)(((255 - a) * pixel[k] + a * (colour >> (8 * k) & 0xFF)) / 255);
}

void CopyRgbPixel(unsigned char* destination, const unsigned char* source) {
  destination[0] = source[0];
  destination[1] = source[1];
  destination[2] = source[2];
}

void CopyBytePixel(unsigned char* destination, const unsigned char* source) { *destination = *source; }

int32_t NextRandom() {
  // The product may wrap at 32 bits without harm, since only the low 31 bits are kept.
  gSeed = (gSeed * 22695477u + 1u) & 0x7FFFFFFFu;
  return (int32_t)(gSeed >> 16) / gDivisor;
}

int32_t NextRandomAveraged() {
  int32_t sum = 0;
  for (int i = 0; i < kSampleCount; ++i) sum += NextRandom();
  return sum / kSampleCount;
}

int32_t SetNextRandomDivisor(int32_t divisor) {
  const int32_t old = gDivisor;
  // Keeps NextRandom from dividing by zero.
  gDivisor = divisor < 1 ? 1 : divisor;
  return old;
}

void ResetNextRandom() {
  gSeed = kStartSeed;
  gDivisor = kStartDivisor;
}
