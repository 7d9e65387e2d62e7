/*
 * Checks the simple filters on small pictures built in memory. Each test fills a Fixture, runs a
 * filter by id and compares the changed pixels with values worked out by hand, with the plain
 * formula or with tables of ImageMagick's results. Run takes a fresh backup each time, so a second
 * run filters the outcome of the first. The vector loops are a global switch, which the width test
 * turns off and on again.
 */
#include "rtx/filters/effects/SimpleFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "rtx/core/base/Blend.h"

namespace {

// A picture with its own planes, and its unfiltered copy as the filter's backup.
struct Fixture {
  // Holds raw pointers into the vectors below, so a copied Fixture would still point at the first
  // one's planes, and the vectors must not be resized after setup.
  Colorpctldef record{};
  std::vector<uint8_t> pixels, backup, mask;
  PalletDef palette[256];
  Fixture(int bits, int width, int height, uint32_t flags = 0) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    // Rows are padded to 4 bytes: 13 pixels of 24 bits are 39 bytes and take 40.
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)(record.rowBytes * height);
    record.flags = flags;
    pixels.assign(record.planeSize, 0);
    record.pixels = pixels.data();
    // A grey ramp: entry i is the grey i, so the inverse of any entry is itself in the palette.
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  }
  void AddMask() {
    // One byte a pixel, with its own stride: 3 pixels take 4 bytes here, while a 24-bit row takes
    // 12.
    record.maskRowBytes = (int32_t)((record.width + 3) & ~3u);
    mask.assign((size_t)record.maskRowBytes * record.height, 0);
    record.mask = mask.data();
    record.flags |= 0x1000 | 0x200;
  }
  // Not for 1-bit pictures: bits / 8 is 0 there, so x would have no effect.
  uint8_t* At(int x, int y) { return pixels.data() + y * record.rowBytes + x * (record.bits / 8); }
  // Runs the filter of an id as the driver does; the result of Apply.
  int32_t Run(int32_t id, bool grey = false) {
    // The filter writes into pixels through the record, so the untouched copy must be taken first.
    backup = pixels;
    std::unique_ptr<FilterClass> f(MakeSimpleFilter(id, &record, palette, backup.data()));
    // The filters read this member and not the picture's flag, so a grey test has to pass both.
    f->grey = grey ? 1 : 0;
    f->paletteCount = 256;
    return ApplyFilter(f.get(), nullptr);
  }
};

TEST(SimpleFilters, MonotoneWeighsTheChannels) {
  // The greys come from the weights 299, 587 and 114: pure green is 149685 + 5 = 149690, cut to
  // 149, and pure blue 29075, cut to 29.
  struct Case {
    uint8_t blue, green, red, grey;
  } const cases[] = {{255, 255, 255, 255}, {0, 0, 255, 76}, {0, 255, 0, 149}, {255, 0, 0, 29}};
  for (const Case& c : cases) {
    Fixture f(24, 2, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) {
        f.At(x, y)[0] = c.blue;
        f.At(x, y)[1] = c.green;
        f.At(x, y)[2] = c.red;
      }
    ASSERT_EQ(f.Run(kFilterMonotone), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.At(1, 1)[i], c.grey) << int(c.red) << "," << int(c.green);
  }
}

// The grey and the horizontal mirror take 16-byte blocks where the processor allows: every
// width up to 40 (blocks, their ends and the pixels left over) gives the plain formula's
// bytes, with and without the blocks.
TEST(SimpleFilters, GreyAndMirrorBlocksGiveThePlainBytesAtEveryWidth) {
  for (bool vectors : {true, false}) {
    AllowVectorLoops(vectors);
    for (int width = 1; width <= 40; ++width)
      for (int bits : {8, 24}) {
        Fixture f(bits, width, 2);
        // The bytes vary from place to place and with the width, so a pixel that lands in the
        // wrong place is likely to show.
        for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = (uint8_t)(i * 97 + width * 13 + (i >> 3));
        const std::vector<uint8_t> start = f.pixels;
        const int bpp = bits / 8;
        ASSERT_EQ(f.Run(kFilterFlipHorz), 2);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < width; ++x)
            ASSERT_EQ(0, std::memcmp(f.At(x, y), &start[(size_t)y * f.record.rowBytes + (size_t)(width - 1 - x) * bpp], bpp))
                << width << " " << bits << " " << x << " " << vectors;
        // Monotone leaves 8-bit pictures alone, so there is nothing to compare.
        if (bits != 24) continue;
        // The mirror has changed the pixels. The sizes are equal, so the vector keeps its buffer
        // and the record's pointer stays good.
        f.pixels = start;
        ASSERT_EQ(f.Run(kFilterMonotone), 1);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < width; ++x) {
            const uint8_t* in = &start[(size_t)y * f.record.rowBytes + (size_t)x * 3];
            const int grey = (299 * in[2] + 587 * in[1] + 114 * in[0] + 5) / 1000;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(grey, f.At(x, y)[k]) << width << " " << x << " " << vectors;
          }
      }
  }
  // The switch outlives this test, so it is set back for the code below and for later tests.
  AllowVectorLoops(true);
  // The sums where s / 1000 turns: all-white and just below each step.
  Fixture f(24, 16, 1);
  // In the order blue, green, red. At width 16 one block does pixels 0 to 7 and the plain loop the
  // other 8, so all seven colours pass through both. For {200, 100, 50} the sum is 22800 + 58700 +
  // 14950 + 5 = 96455, so 96.
  const uint8_t colours[][3] = {{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}, {200, 100, 50}};
  for (int x = 0; x < 16; ++x) std::memcpy(f.At(x, 0), colours[x % 7], 3);
  ASSERT_EQ(f.Run(kFilterMonotone), 1);
  const uint8_t expected[7] = {255, 0, 29, 149, 76, 2, 96};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(expected[x % 7], f.At(x, 0)[0]) << x;
}

TEST(SimpleFilters, MedianPicksTheFourthSmallestOfNine) {
  Fixture f(8, 3, 3, 0x100000);
  for (int i = 0; i < 9; ++i) f.At(i % 3, i / 3)[0] = (uint8_t)(i + 1);
  ASSERT_EQ(f.Run(kFilterMedian, true), 1);
  // Sorted downwards the window is 9, 8, 7, 6, 5, 4, and index 5 holds the 4, one below the true
  // middle.
  EXPECT_EQ(*f.At(1, 1), 4);
  // a corner has 4 values {1, 2, 4, 5}: the lower middle one
  EXPECT_EQ(*f.At(0, 0), 2);
  // Six values are what a window on an edge has: index 3 of 6, 5, 4, 3, 2, 1 is 3.
  uint8_t six[6] = {6, 1, 5, 2, 4, 3};
  EXPECT_EQ(MedianOfWindow(six, 6), 3);
}

TEST(SimpleFilters, EdgesOfAFlatPictureAreWhite) {
  for (int bits : {8, 24}) {
    Fixture f(bits, 5, 4, bits == 8 ? 0x100000 : 0);
    std::memset(f.pixels.data(), 90, f.pixels.size());
    ASSERT_EQ(f.Run(kFilterFindEdges, bits == 8), 1);
    // The border pixels are checked as well, so the convolution must not make an edge out of the
    // picture's own rim.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(*f.At(x, y), 255) << bits << ":" << x << "," << y;
  }
}

TEST(SimpleFilters, InvertTwiceGivesThePictureBack) {
  // 8-bit pictures are left out, since they go through the nearest palette entry and need not come
  // back in general.
  for (int bits : {1, 24}) {
    Fixture f(bits, 13, 3);
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = (uint8_t)(i * 37 + 5);
    const std::vector<uint8_t> start = f.pixels;
    ASSERT_EQ(f.Run(kFilterInvert), 1);
    EXPECT_NE(f.pixels, start);
    EXPECT_EQ(f.pixels[0], (uint8_t)(255 - start[0]));
    ASSERT_EQ(f.Run(kFilterInvert), 1);
    // Whole buffers are compared, padding included.
    EXPECT_EQ(f.pixels, start) << bits;
  }
}

TEST(SimpleFilters, FragmentNeedsACentreThreePixelsFromEachEdge) {
  for (int side : {6, 7}) {
    Fixture f(24, side, side);
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = (uint8_t)(i * 11);
    const std::vector<uint8_t> start = f.pixels;
    ASSERT_EQ(f.Run(kFilterFragment), 1);
    if (side == 6) {
      // With side 6 the loop from 3 to below 3 is empty: the run still counts as done and changes
      // nothing.
      EXPECT_EQ(f.pixels, start);
    } else {
      // the one centre (3, 3) writes the average of its four neighbours at distance 3 to them
      const int v = (start[3 * 3 + 0] + start[3 * 3 + 6 * f.record.rowBytes] + start[3 * f.record.rowBytes] +
                     start[3 * f.record.rowBytes + 6 * 3]) / 4;
      // Two of the four written neighbours are checked, in their first byte, which is blue.
      EXPECT_EQ(*f.At(3, 0), v);
      EXPECT_EQ(*f.At(0, 3), v);
    }
  }
}

TEST(SimpleFilters, MirrorsMoveTheMaskAndAreNotMaskedAfterwards) {
  for (int32_t id : {kFilterFlipHorz, kFilterFlipVert}) {
    Fixture f(24, 3, 2);
    f.AddMask();
    f.At(0, 0)[0] = 50;
    f.mask[0] = 255;  // only the top-left pixel selected
    ASSERT_EQ(f.Run(id), 2);
    // Where the top-left pixel must land: (2, 0) after the horizontal mirror, (0, 1) after the
    // vertical one.
    const int x = id == kFilterFlipHorz ? 2 : 0, y = id == kFilterFlipHorz ? 0 : 1;
    // This place was not selected before the run, yet it receives the pixel, so the mask did not
    // hold the mirror back.
    EXPECT_EQ(f.At(x, y)[0], 50);
    EXPECT_EQ(f.At(0, 0)[0], 0);
    EXPECT_EQ(f.mask[y * f.record.maskRowBytes + x], 255);
    EXPECT_EQ(f.mask[0], 0);
  }
}

}  // namespace

#include "MagickOracle.inc"

namespace {

// Compares against tables from ImageMagick, whose flop mirrors left to right and whose flip
// mirrors top to bottom.
TEST(SimpleFilters, InvertAndTheMirrorsEqualImageMagick) {
  if (!kMagickAvailable) GTEST_SKIP() << "ImageMagick's convert was not found at build time";
  struct Case {
    int32_t id;
    const unsigned char* want;
  } const cases[] = {{kFilterInvert, kMagickNegate}, {kFilterFlipHorz, kMagickFlop}, {kFilterFlipVert, kMagickFlip}};
  for (const Case& c : cases) {
    Fixture f(24, kMagickWidth, kMagickHeight);
    for (int y = 0; y < kMagickHeight; ++y)
      for (int x = 0; x < kMagickWidth; ++x)
        for (int k = 0; k < 3; ++k) f.At(x, y)[k] = kMagickInput[(y * kMagickWidth + x) * 3 + 2 - k];
    // The negative answers 1 and the mirrors 2; only 0 means failure.
    ASSERT_GE(f.Run(c.id), 1);
    for (int y = 0; y < kMagickHeight; ++y)
      for (int x = 0; x < kMagickWidth; ++x)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(f.At(x, y)[k], c.want[(y * kMagickWidth + x) * 3 + 2 - k]) << c.id << " at " << x << "," << y;
  }
}

}  // namespace
