// The woodcut: the two-level conversions and how their levels are written back at each
// depth, with the cases whose answer follows from the thresholds alone.
#include <gtest/gtest.h>

#include "rtx/raster/ConvertCPCL.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/second/Woodcut.h"

namespace {

using secondtest::Picture;

// Gives null when the filter table makes no filter or one of another class, which callers assert
// on before use. The caller ends the filter with DeleteFilter.
DizaConvert* MakeWoodcut(Picture& p, WoodcutSettings s) {
  auto* f = dynamic_cast<DizaConvert*>(
      CreateFilter(FilterIndexOfMenuItem(kFilterWoodcut, -1), &p.record, p.palette, p.backup.data()));
  if (f) f->settings = s;
  return f;
}

// Gives the channels different slopes, so a swapped channel shows. Values wrap at 256: x = 16
// gives 272 % 256 = 16.
void Ramp(Picture& p) {
  for (uint32_t y = 0; y < p.record.height; ++y)
    for (uint32_t x = 0; x < p.record.width; ++x) p.Set((int)x, (int)y, (int)(x * 17 % 256), (int)(y * 29 % 256), (int)((x + y) * 11 % 256));
}

TEST(WoodcutFilter, ThresholdsAtTheirEnds) {
  struct Case {
    WoodcutSettings s;
    int white, black;  // expected pixels of each
  } const cases[] = {
      {{0, 5, 0}, 64, 0},    // threshold 0: all white
      {{1, 5, 255}, 0, 64},  // eight colours at 255: a channel must be above, all black
  };
  for (const Case& c : cases) {
    Picture p(8, 8, 24);
    Ramp(p);
    DizaConvert* f = MakeWoodcut(p, c.s);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    int white = 0, black = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t* px = p.At(x, y);
        white += px[0] == 255 && px[1] == 255 && px[2] == 255;
        black += px[0] == 0 && px[1] == 0 && px[2] == 0;
      }
    EXPECT_EQ(c.white, white);
    EXPECT_EQ(c.black, black);
    DeleteFilter(f);
  }
}

// Runs all twelve pairs, including eight colours with kind 1, which WoodcutPicture turns into kind
// 0.
TEST(WoodcutFilter, EveryKindGivesTwoLevelsPerChannelAndEightColoursTheirCorners) {
  for (int colour = 0; colour < 2; ++colour)
    for (int kind = 0; kind < 6; ++kind) {
      Picture p(24, 16, 24);
      Ramp(p);
      DizaConvert* f = MakeWoodcut(p, WoodcutSettings{colour, kind, 100});
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(1, ApplyFilter(f, nullptr));
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
          const uint8_t* px = p.At(x, y);
          for (int k = 0; k < 3; ++k) ASSERT_TRUE(px[k] == 0 || px[k] == 255) << colour << kind;
          if (!colour) ASSERT_TRUE(px[0] == px[1] && px[1] == px[2]);
        }
      if (colour && kind == 5) {
        // (x * 17, y * 29, (x + y) * 11) at (10, 2): red 170 > 100, green 58, blue 132 > 100
        const uint8_t* px = p.At(10, 2);
        // Bytes lie blue, green, red, so index 2 is the red value of 170.
        EXPECT_EQ(255, px[2]);
        EXPECT_EQ(0, px[1]);
        EXPECT_EQ(255, px[0]);
      }
      DeleteFilter(f);
    }
}

TEST(WoodcutFilter, PalettePicturesTakeTheEntriesNearestWhiteAndBlack) {
  Picture p(4, 2, 8);
  // These entries stay dark, with no channel above 132, so entry 9 below is clearly the closest to
  // white.
  for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i / 2 + 5), (uint8_t)(i / 2 + 5), (uint8_t)(i / 3 + 5)};
  p.palette[9] = PalletDef{9, 240, 250, 230};  // no pure white: this is the nearest
  p.palette[3] = PalletDef{3, 0, 0, 0};
  // Row 0 holds index 9 and row 1 index 3, in the backup as well, because the filter reads its
  // source from there. At threshold 128 they become white and black and must map back to the same
  // indices.
  for (int x = 0; x < 4; ++x) p.At(x, 0)[0] = p.backup[(size_t)x] = 9, p.At(x, 1)[0] = p.backup[(size_t)p.record.rowBytes + x] = 3;
  DizaConvert* f = MakeWoodcut(p, WoodcutSettings{0, 5, 128});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(9, p.At(2, 0)[0]);
  EXPECT_EQ(3, p.At(2, 1)[0]);
  DeleteFilter(f);
}

TEST(WoodcutFilter, AStopRestoresThePicture) {
  Picture p(8, 20, 24);
  Ramp(p);
  DizaConvert* f = MakeWoodcut(p, WoodcutSettings{0, 4, 128});
  ASSERT_NE(f, nullptr);
  // Static because a lambda passed as a plain function pointer cannot capture a local; it is reset
  // since a static outlives one run of the test.
  static int calls;
  calls = 0;
  // The sixth report asks for the stop, with 20 rows to convert, so the plane has been cleared by
  // then and equality with the backup shows that it was copied back.
  EXPECT_EQ(0, f->Apply([](int32_t, int32_t) -> int { return ++calls > 5; }));
  EXPECT_EQ(p.backup, p.pixels);
  DeleteFilter(f);
}

TEST(ConvertEngine, GreyHalfDiffusesEvenlyAndTheAutomaticThresholdOfOneLevelIsZero) {
  Picture p(16, 16, 24);
  p.Fill(128, 128, 128);
  Picture out(16, 16, 1);
  ConvertCPCL convert(p.record, 256, p.palette);
  ASSERT_TRUE(convert.ToMonoErrorDiffusion(out.record));
  int white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) white += (out.At(0, y)[x >> 3] >> (7 - (x & 7))) & 1;
  // Half grey should light about half of the 256 pixels; the tolerance of 8 allows for error lost
  // at the edges.
  EXPECT_NEAR(128, white, 8);
  uint32_t histogram[256] = {};
  // With all pixels at one level no threshold splits them into two groups, so the search keeps its
  // answer of 0.
  histogram[128] = 256;
  EXPECT_EQ(0, ConvertCPCL::OtsuThreshold(histogram, 256));
  uint8_t t[8][8];
  BuildDitherMatrix(1, t);
  EXPECT_EQ(168, t[1][0]);
  EXPECT_EQ(168, t[1][1]) << "the dot matrix holds 10 twice";
}

}  // namespace
