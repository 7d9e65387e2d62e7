#include <string.h>

#include <vector>

#include <gtest/gtest.h>

#include "rtxcom3/rtxcom3.h"

namespace {

struct Rgb {
  int r, g, b;
};

// One builder per test: made, fed, built; deleted at the end.
class Builder {
 public:
  Builder() { EXPECT_EQ(1, CreateColorRect()); }
  ~Builder() { DeleteColorRect(); }
  void Count(Rgb c, int times = 1) {
    const unsigned char bgr[3] = {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r};
    for (int i = 0; i < times; ++i) SetColorList(bgr);
  }
  int Index(Rgb c) {
    const unsigned char bgr[3] = {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r};
    return ColorToIndex(bgr);
  }
};

TEST(ColorRect, OnlyOneBuilderAtATime) {
  Builder b;
  EXPECT_EQ(0, CreateColorRect());
  DeleteColorRect();
  DeleteColorRect();  // nothing left to free
  EXPECT_EQ(1, CreateColorRect());
}

TEST(ColorRect, NothingCountedLeavesThePaletteAlone) {
  Builder b;
  unsigned char pal[6];
  memset(pal, 0x55, sizeof pal);
  BuildPalette(pal, 2);
  EXPECT_EQ(0x55, pal[0]);
}

TEST(ColorRect, SingleColourGoesFirstAndTheRestIsBlack) {
  Builder b;
  b.Count({12, 34, 56}, 1000);
  unsigned char pal[256 * 3];
  memset(pal, 0x77, sizeof pal);
  BuildPalette(pal, 256);
  EXPECT_EQ(12, pal[0]);
  EXPECT_EQ(34, pal[1]);
  EXPECT_EQ(56, pal[2]);
  for (int i = 3; i < 256 * 3; ++i) ASSERT_EQ(0, pal[i]) << i;
  EXPECT_EQ(0, b.Index({12, 34, 56}));
}

TEST(ColorRect, FewerColoursThanEntriesGiveOneEntryEach) {
  Builder b;
  const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {200, 200, 200}};
  int times = 1;
  for (const Rgb& c : colours) b.Count(c, times++);
  unsigned char pal[16 * 3];
  BuildPalette(pal, 16);
  std::vector<bool> used(16, false);
  for (const Rgb& c : colours) {
    const int i = b.Index(c);
    ASSERT_LT(i, 5);
    EXPECT_FALSE(used[i]);
    used[i] = true;
    EXPECT_EQ(c.r, pal[i * 3]);
    EXPECT_EQ(c.g, pal[i * 3 + 1]);
    EXPECT_EQ(c.b, pal[i * 3 + 2]);
  }
  for (int i = 5 * 3; i < 16 * 3; ++i) EXPECT_EQ(0, pal[i]);
  // The box of the most pixels comes first: (200,200,200) was counted 5 times.
  EXPECT_EQ(0, b.Index({200, 200, 200}));
  EXPECT_EQ(0, b.Index({1, 2, 3}));  // never counted
}

TEST(ColorRect, MedianCutSplitsAtHalfThePixels) {
  Builder b;
  b.Count({10, 0, 0}, 5);
  b.Count({20, 0, 0}, 1);
  b.Count({200, 0, 0}, 1);
  unsigned char pal[2 * 3];
  BuildPalette(pal, 2);
  const unsigned char expect[] = {10, 0, 0, 110, 0, 0};
  EXPECT_EQ(0, memcmp(expect, pal, sizeof expect));
  EXPECT_EQ(0, b.Index({10, 0, 0}));
  EXPECT_EQ(1, b.Index({20, 0, 0}));
  EXPECT_EQ(1, b.Index({200, 0, 0}));
}

TEST(ColorRect, SplitAxisIsTheWidestComponent) {
  Builder b;
  // Green spreads widest: the first cut is on green.
  b.Count({0, 0, 0}, 2);
  b.Count({10, 0, 5}, 2);
  b.Count({0, 100, 0}, 2);
  b.Count({10, 100, 5}, 2);
  unsigned char pal[2 * 3];
  BuildPalette(pal, 2);
  EXPECT_EQ(b.Index({0, 0, 0}), b.Index({10, 0, 5}));
  EXPECT_EQ(b.Index({0, 100, 0}), b.Index({10, 100, 5}));
  EXPECT_NE(b.Index({0, 0, 0}), b.Index({0, 100, 0}));
  EXPECT_EQ(5, pal[0]);  // mean red of each box
  EXPECT_EQ(5, pal[3]);
}

TEST(ColorRect, The4097thColourFoldsToFourBitsAComponent) {
  Builder b;
  // 4096 distinct colours, every one of them in a bucket of its own except pairs.
  int n = 0;
  for (int r = 0; r < 256 && n < 4096; r += 8)
    for (int g = 0; g < 256 && n < 4096; g += 8)
      for (int bl = 0; bl < 256 && n < 4096; bl += 64, ++n) b.Count({r, g, bl});
  ASSERT_EQ(4096, n);
  b.Count({255, 255, 255});  // the 4097th
  unsigned char pal[256 * 3];
  BuildPalette(pal, 256);
  // After folding a colour is answered by its 4-bit bucket: colours that share the upper
  // four bits of each component share an index, counted or not.
  EXPECT_EQ(b.Index({0, 0, 0}), b.Index({15, 15, 15}));
  EXPECT_EQ(b.Index({8, 8, 0}), b.Index({1, 2, 3}));
  EXPECT_EQ(b.Index({255, 255, 255}), b.Index({240, 250, 241}));
  // Every palette colour is a mean of reduced colours c / 16 * 17.
  int distinct = 0;
  for (int i = 0; i < 256; ++i) distinct += (pal[i * 3] | pal[i * 3 + 1] | pal[i * 3 + 2]) != 0;
  EXPECT_GT(distinct, 200);
}

}  // namespace
