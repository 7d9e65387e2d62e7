// Bit rows: 1-bit pixels and 1-bit mask planes, eight pixels a byte, most significant bit
// first (pixel i is bit 7 - i % 8 of byte i / 8).
#pragma once

#include <cstdint>

// A position in a 1-bit plane: the byte and a mask with the one bit of the pixel set
// (0x80 is the first pixel of the byte).
struct BitCursor {
  unsigned char* byte;
  uint8_t mask;
};

int32_t GetBit(const unsigned char* row, int32_t i);
// Sets bit i when the low byte of value is non-zero, else clears it.
void PutBit(unsigned char* row, int32_t i, int32_t value);
// destination[k] = source[k] << s | source[k + 1] >> (8 - s) for k < n; the last byte
// takes only source[n - 1] (its low s bits zero). shift 0..7.
void ShiftBitRowLeft(int32_t shift, int32_t n, const unsigned char* source,
                     unsigned char* destination);
// Scans bits 0 .. n - 1; true with the first and last set bit, false with both outputs
// left as they were when none is set.
bool FindSetBitRange(const unsigned char* row, int32_t* first, int32_t* last, int32_t n);
// destination bit j = source bit n - 1 - j; the bits past n in the last byte become 0.
void MirrorBitRow(const unsigned char* source, unsigned char* destination, int32_t n);
// Rotates a 16-bit line pattern left by one (the top bit moves to bit 0); non-zero when
// the new top bit is set.
int32_t RotatePattern16(uint16_t* pattern);
// Moves the cursor n pixels on (n >= 1).
void AdvanceBitCursor(int32_t n, BitCursor* cursor);
