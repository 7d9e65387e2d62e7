#include <vector>

#include <gtest/gtest.h>

#include "rtxcom3/PartsInternal.h"

namespace {

std::vector<unsigned char> Pack(const std::vector<unsigned char>& in) {
  std::vector<unsigned char> out(2 * in.size() + 2);
  out.resize(PackBitsEncode(in.data(), (uint32_t)in.size(), out.data(), (uint32_t)out.size()));
  return out;
}

TEST(PackBits, ThousandZerosAreEightRepeats) {
  const auto packed = Pack(std::vector<unsigned char>(1000, 0));
  ASSERT_EQ(16u, packed.size());
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ((unsigned char)(1 - 128), packed[2 * i]);
    EXPECT_EQ(0, packed[2 * i + 1]);
  }
  EXPECT_EQ((unsigned char)(1 - 104), packed[14]);
}

TEST(PackBits, LiteralsAndRepeatsRoundTrip) {
  const std::vector<std::vector<unsigned char>> cases = {
      {1}, {1, 2, 3}, {1, 1}, {1, 2, 2, 3}, std::vector<unsigned char>(300, 7)};
  for (const auto& in : cases) {
    const auto packed = Pack(in);
    std::vector<unsigned char> back(in.size());
    ASSERT_TRUE(PackBitsDecode(packed.data(), (uint32_t)packed.size(), back.data(), (uint32_t)back.size()));
    EXPECT_EQ(in, back);
  }
  // A pair is a repeat, a single byte a literal: {1, 2, 2, 3} is 00 01 FF 02 00 03.
  EXPECT_EQ((std::vector<unsigned char>{0, 1, 0xFF, 2, 0, 3}), Pack({1, 2, 2, 3}));
  std::vector<unsigned char> lit(200);
  for (int i = 0; i < 200; ++i) lit[i] = (unsigned char)i;
  const auto packed = Pack(lit);
  EXPECT_EQ(127, packed[0]);  // literal runs hold at most 128 bytes
  EXPECT_EQ(202u, packed.size());
}

// Rows of one 24-bit colour with two equal channels ("00 00 FF" for red) pack into four
// bytes for every three: the encoder writes no further than the room it is given.
TEST(PackBits, DataThatGrowsStopsAtTheRoom) {
  std::vector<unsigned char> red;
  for (int i = 0; i < 24; ++i) red.insert(red.end(), {0, 0, 0xFF});
  ASSERT_EQ(96u, Pack(red).size());
  const struct {
    uint32_t room;
    uint32_t result;
  } cases[] = {{96, 96}, {95, 96}, {71, 72}, {0, 1}};
  for (const auto& c : cases) {
    std::vector<unsigned char> out(c.room + 8, 0xEE);
    EXPECT_EQ(c.result, PackBitsEncode(red.data(), (uint32_t)red.size(), out.data(), c.room)) << c.room;
    for (size_t k = c.room; k < out.size(); ++k) ASSERT_EQ(0xEE, out[k]) << c.room << " byte " << k;
  }
}

TEST(PackBits, DecoderRefusesRunsPastEitherEnd) {
  unsigned char out[4];
  const unsigned char longLiteral[] = {5, 1, 2, 3, 4, 5, 6};  // six bytes into four
  EXPECT_FALSE(PackBitsDecode(longLiteral, sizeof longLiteral, out, 4));
  const unsigned char shortData[] = {3, 1, 2};  // four promised, two there
  EXPECT_FALSE(PackBitsDecode(shortData, sizeof shortData, out, 4));
  const unsigned char repeat[] = {0x80, 0xFD, 9};  // -128 skipped, then 9 four times
  ASSERT_TRUE(PackBitsDecode(repeat, sizeof repeat, out, 4));
  EXPECT_EQ(9, out[3]);
}

}  // namespace
