/*
 * Checks the block allocator with its byte counters, the byte-range routines and the bit-row
 * helpers against small hand-worked rows. Many cases place a marker byte just past the range and
 * expect it unchanged, which catches a routine that writes too far. The counter test compares with
 * the count at its start, because the counters are shared by the whole process and may not begin
 * at zero.
 */
#include "rtx/core/base/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/base/BitRows.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(Memory, AllocZeroedGivesFourSpareZeroBytes) {
  for (uint32_t n : {0u, 1u, 7u, 4096u}) {
    auto* p = static_cast<unsigned char*>(AllocZeroed(n));
    ASSERT_NE(p, nullptr) << n;
    // Reading up to n + 4 takes in the spare bytes; for n = 0 they are all there is to read.
    for (uint32_t i = 0; i < n + 4; ++i) ASSERT_EQ(p[i], 0) << n << " byte " << i;
    EXPECT_EQ(FreeBlock(p), 0);
  }
  EXPECT_EQ(FreeBlock(nullptr), 0);
  EXPECT_EQ(AllocZeroed(0xFFFFFFFEu), nullptr);  // n + 4 does not fit
}

// The count follows each block in and out, and the peak keeps the most until reset.
TEST(Memory, BytesInUseFollowBlocksAndThePeakKeepsTheMost) {
  const int64_t start = BytesInUse();
  ResetPeakBytesInUse();
  void* a = AllocZeroed(100000);
  void* b = AllocZeroed(50000);
  // The two requests come to 100004 + 50004 bytes; the heap may size blocks larger, so the upper
  // bound leaves some slack.
  EXPECT_GE(BytesInUse() - start, 150008);
  EXPECT_LT(BytesInUse() - start, 150008 + 256);
  FreeBlock(a);
  EXPECT_GE(BytesInUse() - start, 50004);
  EXPECT_LT(BytesInUse() - start, 50004 + 128);
  EXPECT_GE(PeakBytesInUse() - start, 150008);
  ResetPeakBytesInUse();
  EXPECT_EQ(PeakBytesInUse(), BytesInUse());
  FreeBlock(b);
  // Exact equality holds because each block is subtracted by the same measure it was added with.
  EXPECT_EQ(BytesInUse(), start);
}

TEST(Memory, MemMoveOverlapsWithoutSmearing) {
  Bytes up{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  // A plain forward byte copy would spread the first 1 over the whole range.
  MemMove(up.data() + 1, up.data(), 9);
  EXPECT_EQ(up, (Bytes{1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  Bytes down{1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  MemMove(down.data(), down.data() + 1, 9);
  EXPECT_EQ(down, (Bytes{2, 3, 4, 5, 6, 7, 8, 9, 0, 0}));
}

TEST(Memory, SetZeroSwap) {
  Bytes b(6, 9);
  EXPECT_EQ(MemSet(b.data(), 0x1AB, 5), 0x1AB);
  EXPECT_EQ(b, (Bytes{0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 9}));
  EXPECT_EQ(MemZero(b.data() + 1, 3), 0);
  EXPECT_EQ(b, (Bytes{0xAB, 0, 0, 0, 0xAB, 9}));

  Bytes a{1, 2, 3, 4, 5, 6, 7, 99}, c{11, 12, 13, 14, 15, 16, 17, 98};
  // Seven bytes are less than one 64-byte round, so the byte loop does the work; 99 and 98 past
  // the end must stay.
  SwapMemory(a.data(), c.data(), 7);  // one word and three bytes
  EXPECT_EQ(a, (Bytes{11, 12, 13, 14, 15, 16, 17, 99}));
  EXPECT_EQ(c, (Bytes{1, 2, 3, 4, 5, 6, 7, 98}));

  int32_t x = 3, y = -4;
  SwapInts(&x, &y);
  EXPECT_EQ(x, -4);
  EXPECT_EQ(y, 3);
}

TEST(Memory, ByteLogicTable) {
  const Bytes source{0xF0, 0x0F, 0xFF};
  struct Case {
    const char* name;
    void (*op)(const void*, void*, uint32_t);
    Bytes expected;
  } cases[] = {
      {"and-not", AndNotBytes, {0x0C, 0xA0, 0x00}},
      {"and", AndBytes, {0xA0, 0x0C, 0xAC}},
      {"xor", XorBytes, {0x5C, 0xA3, 0x53}},
      {"or", OrBytes, {0xFC, 0xAF, 0xFF}},
  };
  for (const Case& c : cases) {
    // The fourth byte lies past n = 3 and must keep 0x77. For and-not the first byte becomes 0xAC
    // & ~0xF0 = 0x0C.
    Bytes d{0xAC, 0xAC, 0xAC, 0x77};
    c.op(source.data(), d.data(), 3);
    Bytes expected = c.expected;
    expected.push_back(0x77);
    EXPECT_EQ(d, expected) << c.name;
    Bytes untouched{0xAC};
    c.op(source.data(), untouched.data(), 0);
    EXPECT_EQ(untouched, Bytes{0xAC}) << c.name;
  }
  Bytes inv{0x00, 0x5A, 0xFF};
  InvertBytes(inv.data(), 2);
  EXPECT_EQ(inv, (Bytes{0xFF, 0xA5, 0xFF}));
}

TEST(BitRows, GetPutMostSignificantFirst) {
  Bytes row{0, 0};
  PutBit(row.data(), 0, 1);
  PutBit(row.data(), 9, 0x100);  // only the low byte counts: clears
  PutBit(row.data(), 10, 0x101);
  EXPECT_EQ(row, (Bytes{0x80, 0x20}));
  EXPECT_EQ(GetBit(row.data(), 0), 1);
  EXPECT_EQ(GetBit(row.data(), 10), 1);
  EXPECT_EQ(GetBit(row.data(), 9), 0);
  PutBit(row.data(), 0, 0);
  EXPECT_EQ(row[0], 0);
}

TEST(BitRows, ShiftLeftTakesTheNextByte) {
  const Bytes source{0x81, 0xC3, 0xFF};
  Bytes d(4, 0xEE);
  ShiftBitRowLeft(3, 3, source.data(), d.data());
  // The first byte joins 0x81 << 3, cut to 0x08, with 0xC3 >> 5 = 0x06 to 0x0E; the last one takes
  // in zeros and becomes 0xF8.
  EXPECT_EQ(d, (Bytes{0x0E, 0x1F, 0xF8, 0xEE}));
  ShiftBitRowLeft(0, 2, source.data(), d.data());
  EXPECT_EQ(d, (Bytes{0x81, 0xC3, 0xF8, 0xEE}));
  Bytes none{0x55};
  ShiftBitRowLeft(2, 0, source.data(), none.data());
  EXPECT_EQ(none[0], 0x55);
}

TEST(BitRows, FindSetBitRange) {
  // The odd start values show that a row without set bits leaves both results alone.
  int32_t first = -7, last = -8;
  const Bytes zeros(4, 0);
  EXPECT_FALSE(FindSetBitRange(zeros.data(), &first, &last, 32));
  EXPECT_EQ(first, -7);
  EXPECT_EQ(last, -8);
  const Bytes one{0, 0x10, 0};
  EXPECT_TRUE(FindSetBitRange(one.data(), &first, &last, 24));
  // Mask 0x10 in byte 1 is index 8 + 3.
  EXPECT_EQ(first, 11);
  EXPECT_EQ(last, 11);
  const Bytes spread{0x20, 0x00, 0x03};  // bits 2, 22, 23
  EXPECT_TRUE(FindSetBitRange(spread.data(), &first, &last, 23));  // bit 23 not scanned
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 22);
}

TEST(BitRows, MirrorOfTenBitsClearsTheTail) {
  const Bytes source{0xC0, 0x40};  // bits 0, 1, 9
  Bytes d{0xFF, 0xFF, 0x77};
  MirrorBitRow(source.data(), d.data(), 10);
  // bit j = source bit 9 - j: bits 0, 8, 9
  EXPECT_EQ(d, (Bytes{0x80, 0xC0, 0x77}));
}

TEST(BitRows, RotatePatternAndAdvanceCursor) {
  uint16_t p = 0xC001;
  EXPECT_NE(RotatePattern16(&p), 0);
  EXPECT_EQ(p, 0x8003);
  // The result follows the top bit after the rotation: 0x8003 has it set, 0x0007 has not.
  EXPECT_EQ(RotatePattern16(&p), 0);
  EXPECT_EQ(p, 0x0007);

  unsigned char plane[3] = {};
  BitCursor c{plane, 0x02};
  // Mask 0x02 is bit 6, so three steps reach bit 9, which is mask 0x40 of the next byte.
  AdvanceBitCursor(3, &c);
  EXPECT_EQ(c.mask, 0x40);
  EXPECT_EQ(c.byte, plane + 1);
  AdvanceBitCursor(1, &c);
  EXPECT_EQ(c.mask, 0x20);
  EXPECT_EQ(c.byte, plane + 1);
}

}  // namespace
