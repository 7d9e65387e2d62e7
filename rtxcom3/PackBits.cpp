// PackBits as the own parts library stores pixel and mask planes: a header byte n of 0 to
// 127 is followed by n + 1 literal bytes, -1 to -127 by one byte repeated 1 - n times;
// -128 is skipped. The packer writes every run of two or more equal bytes as a repeat.
#include "rtxcom3/PartsInternal.h"

uint32_t PackBitsEncode(const unsigned char* in, uint32_t n, unsigned char* out, uint32_t room) {
  // Every pair becomes a repeat, so a plane like "A A B A A B ..." grows by a third: the
  // output is bounded by the room given, not by the input's length.
  uint32_t o = 0;
  uint32_t i = 0;
  while (i < n) {
    uint32_t run = 1;
    while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
    if (run >= 2) {
      if (room - o < 2) return room + 1;
      out[o++] = (unsigned char)(1 - (int)run);
      out[o++] = in[i];
      i += run;
      continue;
    }
    // Literal bytes up to the next pair of equal bytes.
    uint32_t lit = 1;
    while (i + lit < n && lit < 128 && !(i + lit + 1 < n && in[i + lit] == in[i + lit + 1])) ++lit;
    if (room - o < lit + 1) return room + 1;
    out[o++] = (unsigned char)(lit - 1);
    for (uint32_t k = 0; k < lit; ++k) out[o++] = in[i + k];
    i += lit;
  }
  return o;
}

bool PackBitsDecode(const unsigned char* in, uint32_t stored, unsigned char* out, uint32_t want) {
  uint32_t i = 0;
  uint32_t o = 0;
  while (o < want) {
    if (i >= stored) return false;
    const int n = (signed char)in[i++];
    if (n >= 0) {
      const uint32_t count = (uint32_t)n + 1;
      if (i + count > stored || o + count > want) return false;
      for (uint32_t k = 0; k < count; ++k) out[o++] = in[i++];
    } else if (n != -128) {
      const uint32_t count = (uint32_t)(1 - n);
      if (i >= stored || o + count > want) return false;
      const unsigned char b = in[i++];
      for (uint32_t k = 0; k < count; ++k) out[o++] = b;
    }
  }
  return true;
}
