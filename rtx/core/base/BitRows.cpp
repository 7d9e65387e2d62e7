/*
 * Reads, writes, shifts, mirrors and scans packed bits through plain pointers, with no bounds
 * checks and no state kept between calls, so the caller must guarantee the row lengths.
 */
#include "rtx/core/base/BitRows.h"

int32_t GetBit(const unsigned char* row, int32_t i) {
  return (row[i >> 3] >> (7 - (i & 7))) & 1;
}

void PutBit(unsigned char* row, int32_t i, int32_t value) {
  const unsigned char bit = static_cast<unsigned char>(0x80 >> (i & 7));
  if (value & 0xFF)
    row[i >> 3] |= bit;
  else
    row[i >> 3] &= static_cast<unsigned char>(~bit);
}

void ShiftBitRowLeft(int32_t shift, int32_t n, const unsigned char* source,
                     unsigned char* destination) {
  if (n <= 0) return;
  const int s = shift & 7;
  // Stopping one short keeps source[k + 1] inside the row. A shift of 0 copies, as a byte >> 8 is
  // 0.
  for (int32_t k = 0; k + 1 < n; ++k)
    destination[k] = static_cast<unsigned char>((source[k] << s) | (source[k + 1] >> (8 - s)));
  destination[n - 1] = static_cast<unsigned char>(source[n - 1] << s);
}

bool FindSetBitRange(const unsigned char* row, int32_t* first, int32_t* last, int32_t n) {
  int32_t lo = -1, hi = -1;
  for (int32_t byte = 0; byte * 8 < n; ++byte) {
    if (!row[byte]) continue;  // whole empty bytes are skipped without a per-bit test
    // The end is clipped to n so that padding bits never count: with n = 10, byte 1 tests only
    // bits 8 and 9.
    const int32_t end = byte * 8 + 8 < n ? byte * 8 + 8 : n;
    for (int32_t i = byte * 8; i < end; ++i) {
      if (GetBit(row, i)) {
        if (lo < 0) lo = i;
        hi = i;
      }
    }
  }
  if (lo < 0) return false;
  *first = lo;
  *last = hi;
  return true;
}

void MirrorBitRow(const unsigned char* source, unsigned char* destination, int32_t n) {
  if (n <= 0) return;
  const int32_t bytes = (n + 7) / 8;
  // The loop below only sets bits, so the bytes are cleared first; source and destination must
  // therefore not overlap.
  for (int32_t k = 0; k < bytes; ++k) destination[k] = 0;
  for (int32_t j = 0; j < n; ++j)
    if (GetBit(source, n - 1 - j)) destination[j >> 3] |= static_cast<unsigned char>(0x80 >> (j & 7));
}

int32_t RotatePattern16(uint16_t* pattern) {
  const uint16_t p = *pattern;
  *pattern = static_cast<uint16_t>((p << 1) | (p >> 15));
  return (*pattern & 0x8000) != 0;
}

void AdvanceBitCursor(int32_t n, BitCursor* cursor) {
  for (int32_t i = 0; i < n; ++i) {
    // Mask 0x01 is the last pixel of a byte: the pointer steps on and the mask wraps to 0x80.
    if (cursor->mask & 1) ++cursor->byte;
    cursor->mask = static_cast<uint8_t>((cursor->mask >> 1) | ((cursor->mask & 1) << 7));
  }
}
