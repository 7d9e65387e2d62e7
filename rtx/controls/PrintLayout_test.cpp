#include "rtx/controls/PrintLayout.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(PrintLayout, PageSettingsFieldsSitAtTheirOffsets) {
  EXPECT_EQ(0u, offsetof(PageSettings, orientation));
  EXPECT_EQ(2u, offsetof(PageSettings, paperSize));
  EXPECT_EQ(4u, offsetof(PageSettings, paperWidth));
  EXPECT_EQ(6u, offsetof(PageSettings, paperLength));
  EXPECT_EQ(8u, offsetof(PageSettings, marginLeft));
  EXPECT_EQ(12u, offsetof(PageSettings, marginRight));
  EXPECT_EQ(16u, offsetof(PageSettings, marginTop));
  EXPECT_EQ(20u, offsetof(PageSettings, marginBottom));
  EXPECT_EQ(24u, offsetof(PageSettings, reserved));
}

// A4 at 600 dpi with an unprintable border of 100 dots on each side.
const PrinterMetrics kA4{100, 100, 4960, 7016, 4760, 6816, 600, 600};

TEST(PrintLayout, HundredPixelsAt72DpiPrint833DotsCentredInTheMargins) {
  PrintRect r = PrintableRect(kA4, 1500, 1500, 1500, 1500);  // 15 mm = 354 dots
  EXPECT_EQ(PrintRect({254, 254, 4506, 6562}), r);
  PrintSize s = NaturalPrintSize(100, 100, 72, 72, 600, 600, 180);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(833, s.width);
  EXPECT_EQ(833, s.height);
  PrintRect d, c;
  PlaceOnPage(r, s.width, s.height, &d, &c);
  EXPECT_EQ(254 + (4252 - 833) / 2, d.left);
  EXPECT_EQ(254 + (6308 - 833) / 2, d.top);
  EXPECT_EQ(d, c);
  // A resolution of 0 takes the new-image resolution.
  EXPECT_EQ(333, NaturalPrintSize(100, 100, 0, 0, 600, 600, 180).width);
}

TEST(PrintLayout, MarginsInsideTheBorderGiveNoNegativeInset) {
  PrintRect r = PrintableRect(kA4, 0, 0, 100, 100);
  EXPECT_EQ(PrintRect({0, 0, 4760, 6816}), r);
}

TEST(PrintLayout, FittingGrowsAndShrinksInTenthsOfAPercent) {
  struct Case {
    int32_t w, h, rw, rh, dx, dy;
    int32_t ew, eh;
  } cases[] = {
      {100, 50, 1000, 500, 600, 600, 999, 499},     // grows until one more step would reach
      {4000, 3000, 1000, 1000, 600, 600, 1000, 750},  // shrinks until it fits
      {4000, 3000, 999, 1000, 600, 600, 996, 747},
      {100, 100, 1000, 1000, 600, 300, 999, 500},   // stretched for unequal resolutions first
  };
  for (const Case& c : cases) {
    PrintSize s = FitToRect(c.w, c.h, c.rw, c.rh, c.dx, c.dy, true);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(c.ew, s.width) << c.w << "x" << c.h << " in " << c.rw << "x" << c.rh;
    EXPECT_EQ(c.eh, s.height) << c.w << "x" << c.h << " in " << c.rw << "x" << c.rh;
  }
}

TEST(PrintLayout, FittingEndsWhenTheMarginsLeaveNoRoom) {
  for (int32_t side : {0, -1, -5000}) {
    PrintSize s = FitToRect(100, 100, side, 500, 600, 600, true);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(0, s.width);
    EXPECT_EQ(0, s.height);
    s = FitToRect(100, 100, 500, side, 600, 600, false);
    EXPECT_FALSE(s.ok);
  }
  // Margins wider than the paper leave a negative printable side.
  PrintRect r = PrintableRect(kA4, 15000, 15000, 1500, 1500);
  EXPECT_LT(r.Width(), 0);
  EXPECT_FALSE(FitToRect(100, 100, r.Width(), r.Height(), 600, 600, true).ok);
}

TEST(PrintLayout, DestinationLargerThanThePageIsClipped) {
  PrintRect r{10, 10, 110, 60};
  PrintRect d, c;
  PlaceOnPage(r, 201, 51, &d, &c);
  EXPECT_EQ(PrintRect({-40, 10, 161, 61}), d);  // halves toward zero
  EXPECT_EQ(PrintRect({10, 10, 110, 60}), c);
}

TEST(PrintLayout, BandRowsAndPixels) {
  int32_t f, e;
  BandRows(3, 10, 10, &f, &e);
  EXPECT_EQ(3, f);
  EXPECT_EQ(4, e);
  // Shrinking 10 rows to 4: rows 0, 3, 5, 8 are drawn (first of each destination row).
  int drawn[10];
  for (int i = 0; i < 10; ++i) {
    BandRows(i, 10, 4, &f, &e);
    drawn[i] = e > f ? f : -1;
  }
  const int expected[10] = {0, -1, -1, 1, -1, 2, -1, -1, 3, -1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(expected[i], drawn[i]) << i;
  // Enlarging 3 rows to 7: [0,2) [2,4) [4,7).
  BandRows(0, 3, 7, &f, &e);
  EXPECT_EQ(0, f);
  EXPECT_EQ(2, e);
  BandRows(2, 3, 7, &f, &e);
  EXPECT_EQ(4, f);
  EXPECT_EQ(7, e);
  // Pixels: same width, shrinking (last source wins), enlarging.
  EXPECT_EQ(5, BandSourcePixel(5, 10, 10));
  EXPECT_EQ(2, BandSourcePixel(0, 10, 4));   // sources 0, 1, 2 land on 0
  EXPECT_EQ(9, BandSourcePixel(3, 10, 4));
  EXPECT_EQ(0, BandSourcePixel(1, 3, 7));    // floor(b * 7 / 3) <= 1: b = 0
  EXPECT_EQ(2, BandSourcePixel(6, 3, 7));
}

}  // namespace
