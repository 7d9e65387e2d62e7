/*
 * Pins the ruler arithmetic at points that can be checked by hand. The first test chains
 * SmallestTickDistance into ChooseRulerSteps, and the later ones feed fixed inputs to the step
 * choice, the labels and the two pixel conversions. No state passes between the tests.
 */
#include "framework/RulerScale.h"

#include <gtest/gtest.h>

namespace {

TEST(RulerScale, StepsAtFullSize) {
  struct Case { int unit, res, d, minor, major; };
  // Eight pixels at 72 dpi are 8/72 inch: 111.1 thousandths of an inch or 282.2 of a centimetre,
  // so the expected distances 112 and 283 are rounded up.
  const Case kCases[] = {
      {kRulerDots, 72, 8, 10, 50},
      {kRulerCentimetres, 72, 283, 500, 2000},
      {kRulerInches, 72, 112, 200, 1000},
  };
  for (const Case& c : kCases) {
    const int d = SmallestTickDistance(16, c.unit, c.res);
    EXPECT_EQ(c.d, d) << c.unit;
    RulerSteps s = ChooseRulerSteps(d);
    EXPECT_EQ(c.minor, s.minor) << c.unit;
    EXPECT_EQ(c.major, s.Major()) << c.unit;
  }
}

TEST(RulerScale, LeadingDigitsTable) {
  struct Case { int d, minor, perMajor; };
  // The step need not reach d: 77 goes up to 100, but 101 also gives 100.
  const Case kCases[] = {{1, 1, 5}, {2, 2, 5}, {3, 5, 4}, {7, 10, 5}, {15, 20, 5},
                         {23, 25, 4}, {41, 50, 4}, {77, 100, 5}, {2400, 2500, 4},
                         {101, 100, 5}};
  for (const Case& c : kCases) {
    RulerSteps s = ChooseRulerSteps(c.d);
    EXPECT_EQ(c.minor, s.minor) << c.d;
    EXPECT_EQ(c.perMajor, s.perMajor) << c.d;
  }
}

TEST(RulerScale, ZoomChangesDistance) {
  EXPECT_EQ(1, SmallestTickDistance(128, kRulerDots, 72));   // 800 %
  EXPECT_EQ(32, SmallestTickDistance(4, kRulerDots, 72));    // 25 %
  // Zoom 0 must answer 0, although the distance otherwise grows as the zoom shrinks.
  EXPECT_EQ(0, SmallestTickDistance(0, kRulerDots, 72));
}

TEST(RulerScale, Labels) {
  EXPECT_EQ("150", RulerLabel(150, kRulerDots, 50));
  EXPECT_EQ("2", RulerLabel(2000, kRulerCentimetres, 2000));
  EXPECT_EQ("3", RulerLabel(3000, kRulerInches, 1000));
  EXPECT_EQ("1.5", RulerLabel(1500, kRulerCentimetres, 500));
  EXPECT_EQ("0.25", RulerLabel(250, kRulerInches, 250));
  EXPECT_EQ("0.125", RulerLabel(125, kRulerInches, 125));
  EXPECT_EQ("-1.5", RulerLabel(-1500, kRulerCentimetres, 500));
}

TEST(RulerScale, Conversions) {
  EXPECT_EQ(200, PaneToRulerValue(100, 8, kRulerDots, 72));
  // At 100 % and 72 dpi, 72 pixels are one inch, hence 2540 thousandths of a centimetre.
  EXPECT_EQ(2540, PaneToRulerValue(72, 16, kRulerCentimetres, 72));
  EXPECT_EQ(1000, PaneToRulerValue(72, 16, kRulerInches, 72));
  EXPECT_EQ(72, RulerValueToPane(1000, 16, kRulerInches, 72));
  EXPECT_EQ(144, RulerValueToPane(2540, 32, kRulerCentimetres, 72));
  EXPECT_EQ(50, RulerValueToPane(100, 8, kRulerDots, 72));
}

TEST(RulerScale, UnitNames) {
  EXPECT_STREQ("ﾄﾞｯﾄ", RulerUnitName(0));
  EXPECT_STREQ("cm", RulerUnitName(1));
  EXPECT_STREQ("ｲﾝﾁ", RulerUnitName(2));
}

}  // namespace
