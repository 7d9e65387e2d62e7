/*
 * Checks ExptoMEM on pictures small enough to work out by hand. Each test allocates a source
 * through the fixture, fills it with recognisable bytes, scales it into a local buffer and
 * compares single bytes. Together they pin down which source row or column survives a reduction,
 * which differs between pixels and mask and between depths. Target rows are padded to 4 bytes, so
 * the buffers and indexes allow for that.
 */
#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "rtxcom3/TestHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

class ExptoMEMTest : public ::testing::Test {
 protected:
  // Frees the pictures here so that they go even when an assertion ends a test early.
  ~ExptoMEMTest() override {
    for (Colorpctldef* p : made_) testhost::Free(p);
  }
  Colorpctldef* Make(int w, int h, int arg) {
    Colorpctldef* p = AllocPicMem(nullptr, w, h, arg);
    made_.push_back(p);
    return p;
  }
  std::vector<Colorpctldef*> made_;
};

TEST_F(ExptoMEMTest, EnlargingTwoToFiveRepeatsTwoThenThree) {
  Colorpctldef* s = Make(2, 1, 8);
  s->pixels[0] = 'a';
  s->pixels[1] = 'b';
  char out[8] = {};
  ExptoMEM(s, 5, 1, out, nullptr);
  EXPECT_EQ(0, memcmp(out, "aabbb", 5));
}

// With 4 columns going to 2, columns 0 and 1 fall on target 0, and 2 and 3 on target 1. The first
// of each pair gives A and C, the last gives b and d.
TEST_F(ExptoMEMTest, ReducingTakesFirstPixelAt24BitsLastAtEight) {
  Colorpctldef* s24 = Make(4, 1, 24);
  for (int i = 0; i < 12; ++i) s24->pixels[i] = (unsigned char)('A' + i / 3);
  char out[8] = {};
  ExptoMEM(s24, 2, 1, out, nullptr);
  EXPECT_EQ(0, memcmp(out, "AAACCC", 6));

  Colorpctldef* s8 = Make(4, 1, 8);
  memcpy(s8->pixels, "abcd", 4);
  char out8[4] = {};
  ExptoMEM(s8, 2, 1, out8, nullptr);
  EXPECT_EQ(0, memcmp(out8, "bd", 2));
}

TEST_F(ExptoMEMTest, RowsReduceToTheFirstAndMaskRowsToTheLast) {
  Colorpctldef* s = Make(1, 4, 8 | CPF_MASK | CPF_MASK8);
  for (int y = 0; y < 4; ++y) {
    s->pixels[y * s->rowBytes] = (unsigned char)(10 + y);
    s->mask[y * s->maskRowBytes] = (unsigned char)(20 + y);
  }
  // A target row holds one byte and is padded to 4, so the second row starts at index 4.
  char pixels[8] = {}, mask[8] = {};
  ExptoMEM(s, 1, 2, pixels, mask);
  EXPECT_EQ(10, pixels[0]);
  EXPECT_EQ(12, pixels[4]);
  EXPECT_EQ(21, mask[0]);
  EXPECT_EQ(23, mask[4]);
}

TEST_F(ExptoMEMTest, OneBitRowsBitByBit) {
  Colorpctldef* s = Make(3, 2, 1 | CPF_MASK);
  s->pixels[0] = 0xA0;            // 1 0 1
  s->pixels[s->rowBytes] = 0x40;  // 0 1 0
  s->mask[0] = 0xE0;
  unsigned char out[4 * 4] = {}, mask[4 * 4] = {};
  ExptoMEM(s, 6, 4, reinterpret_cast<char*>(out), reinterpret_cast<char*>(mask));
  // Row bytes of the target: (6 + 7) / 8 rounded to 4.
  EXPECT_EQ(0xCC, out[0]);   // 11 00 11
  EXPECT_EQ(0xCC, out[4]);
  EXPECT_EQ(0x30, out[8]);   // 00 11 00
  EXPECT_EQ(0x30, out[12]);
  EXPECT_EQ(0xFC, mask[0]);
  EXPECT_EQ(0x00, mask[8]);
}

TEST_F(ExptoMEMTest, SameSizeCopiesAndNullMaskWritesPixelsOnly) {
  Colorpctldef* s = Make(3, 2, 24 | CPF_MASK);
  for (uint32_t i = 0; i < s->planeSize; ++i) s->pixels[i] = (unsigned char)i;
  std::vector<char> out(s->planeSize, 0);
  ExptoMEM(s, 3, 2, out.data(), nullptr);
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(0, memcmp(out.data() + y * 12, s->pixels + y * s->rowBytes, 9));
}

// A depth of 4 bits returns before anything is written, so the fill byte survives.
TEST_F(ExptoMEMTest, OtherDepthsAreLeftAlone) {
  Colorpctldef* s = Make(2, 2, 4);
  char out[8];
  memset(out, 0x33, sizeof out);
  ExptoMEM(s, 2, 2, out, nullptr);
  EXPECT_EQ(0x33, out[0]);
}

}  // namespace
