#include "rtx/toolwindows/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

const RECT kArea{0, 0, 1280, 994};  // r = 1279, b = 993
const int kW = 300, kH = 200;

TEST(WindowPlacement, CursorAtBottomRightCorner) {
  POINT c{1279, 993};
  int x = kPlaceAtCursor, y = 0;
  PlaceWindowInArea(x, y, kW, kH, kArea, &c);
  EXPECT_EQ(1279, x + kW);
  EXPECT_EQ(993, y + kH);
}

TEST(WindowPlacement, CursorDropsSixteenBelow) {
  POINT c{600, 400};
  int x = kPlaceAtCursor, y = 0;
  PlaceWindowInArea(x, y, kW, kH, kArea, &c);
  EXPECT_EQ(450, x);
  EXPECT_EQ(316, y);
}

TEST(WindowPlacement, EightPixelTolerance) {
  struct Case { int x, expect; };
  const Case kCases[] = {{1279 - kW + 8, 1279 - kW + 8}, {1279 - kW + 9, 1279 - kW}, {-3, 0}};
  for (const Case& c : kCases) {
    int x = c.x, y = 10;
    PlaceWindowInArea(x, y, kW, kH, kArea, nullptr);
    EXPECT_EQ(c.expect, x) << c.x;
    EXPECT_EQ(10, y);
  }
}

TEST(WindowPlacement, CornerAndCentre) {
  int x = kPlaceInCorner, y = 0;
  PlaceWindowInArea(x, y, kW, kH, kArea, nullptr);
  EXPECT_EQ(1279, x + kW);
  EXPECT_EQ(993 - 20, y + kH);
  x = kPlaceCentred;
  PlaceWindowInArea(x, y, kW, kH, kArea, nullptr);
  EXPECT_EQ((1279 - kW) / 2, x);
  EXPECT_EQ((993 - kH) / 2, y);
  x = kPlaceAtCursor;  // no cursor position: centred
  PlaceWindowInArea(x, y, kW, kH, kArea, nullptr);
  EXPECT_EQ((1279 - kW) / 2, x);
}

}  // namespace
