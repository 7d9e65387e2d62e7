// Cross streaks: the reach of a streak either side, the eight streaks of shape 4, nothing
// without a bright pixel, and streaks that never darken.
#include <gtest/gtest.h>

#include "rtx/filters/second/CrossStreaks.h"
#include "rtx/filters/second/SecondSetTesting.h"

namespace {

using secondtest::Picture;

// Builds the filter through the same menu-item lookup and factory the program uses, then
// overwrites its settings, so no dialog runs. The result is null when the created object is not a
// Cross, which each test checks before using it; DeleteFilter releases it.
Cross* MakeCross(Picture& p, CrossSettings s) {
  auto* f = dynamic_cast<Cross*>(CreateFilter(FilterIndexOfMenuItem(kFilterCross, -1), &p.record, p.palette, p.backup.data()));
  if (f) f->settings = s;
  return f;
}

TEST(CrossFilter, OneWhitePixelStreaksNLeftAndNMinusOneRight) {
  Picture p(31, 9, 24);
  p.Set(15, 4, 255, 255, 255);
  Cross* f = MakeCross(p, CrossSettings{6, 40, 250, 1, 0, 0, 1, 0xFFFFFF});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  for (int x = 0; x < 31; ++x) {
    const bool lit = p.At(x, 4)[0] > 0;
    // With length 6 the lit run is x = 9 to 20: six pixels to the left, the pixel itself and five
    // to the right.
    EXPECT_EQ(x >= 15 - 6 && x <= 15 + 5, lit) << x;
  }
  EXPECT_GT(p.At(14, 4)[0], p.At(12, 4)[0]) << "brightest next to the pixel";
  for (int x = 0; x < 31; ++x) EXPECT_EQ(0, p.At(x, 3)[0]) << "one line only";
  DeleteFilter(f);
}

TEST(CrossFilter, ShapeFourGivesEightStreaksAndNothingDarkens) {
  Picture p(41, 41, 24);
  p.Fill(0, 0, 0);
  p.Set(20, 20, 255, 255, 255);
  Cross* f = MakeCross(p, CrossSettings{10, 50, 255, 4, 0, 0, 1, 0xFFFFFF});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  const int d[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (const auto& v : d) EXPECT_GT(p.At(20 + 3 * v[0], 20 + 3 * v[1])[0], 0) << v[0] << "," << v[1];
  // The offset (3, 1) lies between the horizontal arm and the diagonal through (3, 3).
  EXPECT_EQ(0, p.At(23, 21)[0]) << "between the streaks";
  DeleteFilter(f);

  // black streaks would only darken: nothing changes
  Picture grey(21, 21, 24);
  grey.Fill(120, 120, 120);
  grey.Set(10, 10, 255, 255, 255);
  f = MakeCross(grey, CrossSettings{8, 50, 255, 2, 30, 0, 0, 0x000000});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(grey.backup, grey.pixels);
  DeleteFilter(f);

  Picture dark(10, 10, 8);
  for (auto& v : dark.pixels) v = 100;
  // The loop writes pixels directly, so backup has to be brought level by hand: the filter gets it
  // as its source and the comparison below relies on it.
  dark.backup = dark.pixels;
  f = MakeCross(dark, CrossSettings{5, 50, 200, 2, 45, 1, 1, 0xFFFFFF});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(dark.backup, dark.pixels) << "no pixel reaches the threshold";
  DeleteFilter(f);
}

TEST(CrossFilter, TheBrightCentreStampStaysInsideItsReach) {
  Picture p(41, 41, 24);
  p.Set(20, 20, 255, 255, 255);
  // Red sits in the low byte of the colour, while At gives blue at index 0 and red at index 2.
  Cross* f = MakeCross(p, CrossSettings{4, 50, 250, 2, 0, 1, 0, 0x0000FF});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_GT(p.At(21, 20)[2], 0) << "red streak beside the pixel";
  EXPECT_EQ(0, p.At(21, 20)[0]) << "in the chosen red";
  // Length 4 confines the stamp to columns and rows 16 to 24.
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x)
      if (std::abs(x - 20) > 4 || std::abs(y - 20) > 4) ASSERT_EQ(0, p.At(x, y)[2]) << x << "," << y;
  DeleteFilter(f);
}

}  // namespace
