/*
 * Checks CreateThumbnail on pictures small enough to work out by hand: averaging for grey and
 * 24-bit pixels, sampling for palette indices, bits and masks, and the cases it must leave alone.
 * Each test fills a source, makes a smaller target of the same depth, and compares single bytes.
 * The fixture keeps the pictures and hands them back to the test host when the test ends.
 */
#include <string.h>

#include <gtest/gtest.h>

#include "rtxcom3/TestHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// Pictures made through the host allocator and given back at the end of each test.
class Pictures : public ::testing::Test {
 protected:
  ~Pictures() override {
    for (Colorpctldef* p : made_) testhost::Free(p);
  }
  Colorpctldef* Make(int w, int h, int arg) {
    Colorpctldef* p = AllocPicMem(nullptr, w, h, arg);
    // A null result is stored too, which is harmless because HostFree ignores null.
    made_.push_back(p);
    return p;
  }
  static void SetRow(Colorpctldef* p, int y, std::initializer_list<int> values) {
    int x = 0;
    for (int v : values) p->pixels[(size_t)y * p->rowBytes + x++] = (unsigned char)v;
  }
  std::vector<Colorpctldef*> made_;
};

using CreateThumbnailTest = Pictures;

TEST_F(CreateThumbnailTest, GreyBlocksAreAveraged) {
  Colorpctldef* s = Make(4, 4, 8);
  // This flag selects averaging; 8-bit pictures without it are sampled as palette indices.
  s->flags |= CPF_GREY;
  SetRow(s, 0, {0, 0, 0, 0});
  SetRow(s, 1, {0, 0, 0, 0});
  SetRow(s, 2, {100, 100, 100, 100});
  SetRow(s, 3, {100, 100, 100, 100});
  Colorpctldef* t = Make(2, 2, 8);
  CreateThumbnail(s, t);
  EXPECT_EQ(0, t->pixels[0]);
  EXPECT_EQ(0, t->pixels[1]);
  EXPECT_EQ(100, t->pixels[t->rowBytes]);
  EXPECT_EQ(100, t->pixels[t->rowBytes + 1]);
}

// With p * 2 / 3, source positions 0, 1, 2 fall into blocks 0, 0, 1, so the first block is the
// larger one.
TEST_F(CreateThumbnailTest, ThreeIntoTwoCoversRowsZeroAndOneThenTwo) {
  Colorpctldef* s = Make(3, 3, 8);
  s->flags |= CPF_GREY;
  SetRow(s, 0, {10, 20, 30});
  SetRow(s, 1, {40, 50, 61});
  SetRow(s, 2, {70, 80, 90});
  Colorpctldef* t = Make(2, 2, 8);
  CreateThumbnail(s, t);
  // Columns 0-1 and 2, rows 0-1 and 2; sums truncated.
  EXPECT_EQ((10 + 20 + 40 + 50) / 4, t->pixels[0]);
  // 91 / 2 gives 45; rounding up would fail here.
  EXPECT_EQ((30 + 61) / 2, t->pixels[1]);
  EXPECT_EQ((70 + 80) / 2, t->pixels[t->rowBytes]);
  EXPECT_EQ(90, t->pixels[t->rowBytes + 1]);
}

TEST_F(CreateThumbnailTest, TwentyFourBitAveragesEachComponent) {
  Colorpctldef* s = Make(2, 1, 24);
  const unsigned char px[] = {10, 20, 30, 11, 41, 255};
  memcpy(s->pixels, px, 6);
  Colorpctldef* t = Make(1, 1, 24);
  CreateThumbnail(s, t);
  // The components average separately: 21 / 2 = 10, 61 / 2 = 30 and 285 / 2 = 142. The last sum no
  // longer fits a byte, so sums need a wider type.
  EXPECT_EQ(10, t->pixels[0]);
  EXPECT_EQ(30, t->pixels[1]);
  EXPECT_EQ(142, t->pixels[2]);
}

TEST_F(CreateThumbnailTest, PaletteAndBitsAreSampledLastPixelWins) {
  Colorpctldef* s = Make(4, 2, 8);
  SetRow(s, 0, {1, 2, 3, 4});
  SetRow(s, 1, {5, 6, 7, 8});
  Colorpctldef* t = Make(2, 1, 8);
  CreateThumbnail(s, t);
  // Blocks end at columns 1 and 3 of row 1, which hold 6 and 8.
  EXPECT_EQ(6, t->pixels[0]);
  EXPECT_EQ(8, t->pixels[1]);

  Colorpctldef* b = Make(4, 2, 1 | CPF_MASK);
  // The highest bit is the leftmost pixel. Sampling row 0 by mistake would give 0xC0 for both
  // pixels and mask, so the results below also prove the row.
  b->pixels[0] = 0x50;       // row 0: 0 1 0 1
  b->pixels[b->rowBytes] = 0x60;  // row 1: 0 1 1 0
  b->mask[0] = 0xF0;
  b->mask[b->maskRowBytes] = 0x10;  // row 1: 0 0 0 1
  Colorpctldef* tb = Make(2, 1, 1 | CPF_MASK);
  CreateThumbnail(b, tb);
  EXPECT_EQ(0x80, tb->pixels[0]);  // source (1,1)=1 and (3,1)=0
  EXPECT_EQ(0x40, tb->mask[0]);    // mask (1,1)=0 and (3,1)=1
}

// A one-bit and an 8-bit mask are not converted into each other; the target's mask keeps its
// initial zeros. Matching kinds are copied.
TEST_F(CreateThumbnailTest, MasksOfDifferentKindsAreLeftAlone) {
  Colorpctldef* s = Make(2, 2, 24 | CPF_MASK | CPF_MASK8);
  memset(s->mask, 0xFF, 2 * s->maskRowBytes);
  Colorpctldef* t = Make(1, 1, 24 | CPF_MASK);
  CreateThumbnail(s, t);
  EXPECT_EQ(0, t->mask[0]);
  Colorpctldef* t8 = Make(1, 1, 24 | CPF_MASK | CPF_MASK8);
  CreateThumbnail(s, t8);
  EXPECT_EQ(0xFF, t8->mask[0]);
}

TEST_F(CreateThumbnailTest, LargerThumbnailIsUntouched) {
  Colorpctldef* s = Make(3, 3, 24);
  memset(s->pixels, 9, s->planeSize);
  // Each size is too large in one direction only, so the width and height checks are both
  // exercised.
  for (auto size : {std::pair<int, int>{4, 2}, {2, 4}}) {
    Colorpctldef* t = Make(size.first, size.second, 24);
    memset(t->pixels, 0x77, t->planeSize);
    CreateThumbnail(s, t);
    for (uint32_t i = 0; i < t->planeSize; ++i) ASSERT_EQ(0x77, t->pixels[i]);
  }
}

}  // namespace
