// The pixel blends of the pens, the compositing code and the filters, and the program's one
// pseudo-random generator. A 24-bit colour is a 32-bit value whose three low bytes are in
// pixel order; a byte pixel is a palette index or a grey level. An opacity a is 0-255; a mask
// value m is 0 (paint fully) to 255 (protected): paint is weighted by (255 - m) * a, taken in
// one product so that neither factor loses precision before the division by 65025.
#pragma once

#include <cstdint>

uint32_t BlendRgbValueWeighted(uint32_t base, uint32_t m, uint32_t colour, uint32_t a);
void BlendRgbPixelWeighted(unsigned char* pixel, uint32_t m, uint32_t colour, uint32_t a);
uint32_t BlendByteValueWeighted(uint32_t base, uint32_t m, uint32_t value, uint32_t a);
void BlendBytePixelWeighted(unsigned char* pixel, uint32_t m, uint32_t value, uint32_t a);
void BlendBytePixel(unsigned char* pixel, uint32_t value, uint32_t a);
void BlendRgbPixel(unsigned char* pixel, uint32_t colour, uint32_t a);
void CopyRgbPixel(unsigned char* destination, const unsigned char* source);
void CopyBytePixel(unsigned char* destination, const unsigned char* source);
// A 24-bit value from three pixel bytes and back.
inline uint32_t ReadRgb(const unsigned char* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16; }
inline void WriteRgb(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
}

// The generator: seed := seed * 22695477 + 1 kept to 31 bits; the result is (seed >> 16)
// divided by the divisor (327 at start: 0-100). Every run gives the same sequence.
int32_t NextRandom();
// The mean of five results: bunched toward the middle of the range.
int32_t NextRandomAveraged();
// Sets the divisor (values below 1 are taken as 1); answers the old one.
int32_t SetNextRandomDivisor(int32_t divisor);
// Back to the state at program start (seed 108673833, divisor 327).
void ResetNextRandom();
