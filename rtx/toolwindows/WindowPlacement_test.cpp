#include "rtx/toolwindows/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

const RECT kArea{0, 0, 1280, 994};  // r = 1279, b = 993
const int kW = 300, kH = 200;

TEST(WindowPlacement, CursorAtBottomRightCorner) {
  POINT c{1279, 993};
  int x = kPlaceAtCursor, y = 0;
  PlaceWindowInArea(x, y, kW, kH, kArea, &c);
  EXPECT_EQ(1280, x + kW);
  EXPECT_EQ(994, y + kH);
}

TEST(WindowPlacement, CursorDropsSixteenBelow) {
  POINT c{600, 400};
  int x = kPlaceAtCursor, y = 0;
  PlaceWindowInArea(x, y, kW, kH, kArea, &c);
  EXPECT_EQ(450, x);
  EXPECT_EQ(316, y);
}

// A place crossing an edge moves the least way in, to lie wholly inside the area; a window
// larger than the area keeps its top-left corner inside.
TEST(WindowPlacement, APlaceCrossingAnEdgeMovesTheLeastWayIn) {
  struct Case { int x, y, w, h, expectX, expectY; };
  const Case kCases[] = {
      {1280 - kW, 994 - kH, kW, kH, 1280 - kW, 994 - kH},      // on the edges: stays
      {1280 - kW + 1, 994 - kH + 1, kW, kH, 1280 - kW, 994 - kH},
      {1280 - kW + 8, 994 - kH + 8, kW, kH, 1280 - kW, 994 - kH},
      {1280 - kW + 9, 10, kW, kH, 1280 - kW, 10},
      {-3, -1, kW, kH, 0, 0},
      {500, 300, 1400, 1000, 0, 0},                             // larger than the area
  };
  for (const Case& c : kCases) {
    int x = c.x, y = c.y;
    PlaceWindowInArea(x, y, c.w, c.h, kArea, nullptr);
    EXPECT_EQ(c.expectX, x) << c.x << ", " << c.y;
    EXPECT_EQ(c.expectY, y) << c.x << ", " << c.y;
  }
}

// A window over the tool palette or the colour palette goes the least way off them, inside
// the bounds, and stays when nothing covers their client areas or no place beside them is
// free.
TEST(WindowPlacement, AWindowOverAPaletteGoesTheLeastWayBesideIt) {
  const RECT tools{2, 78, 76, 468}, colours{800, 279, 866, 479};
  const RECT windows[] = {tools, colours};
  const RECT clients[] = {{5, 98, 73, 465}, {803, 299, 863, 476}};
  const RECT bounds{0, 74, 1024, 743};
  struct Case { RECT at, expect; bool moved; };
  const Case kCases[] = {
      {{2, 307, 248, 429}, {76, 307, 322, 429}, true},      // right of the tool palette
      {{800, 78, 1000, 311}, {600, 78, 800, 311}, true},    // above is off bounds: left
      {{300, 300, 500, 400}, {300, 300, 500, 400}, false},  // clear already
      {{700, 400, 900, 450}, {700, 479, 900, 529}, true},   // below the colour palette
      {{0, 74, 1024, 743}, {0, 74, 1024, 743}, false},      // nowhere free
      {{800, 78, 1010, 284}, {800, 78, 1010, 284}, false},  // over the caption only
      {{0, 0, 496, 270}, {76, 74, 572, 344}, true},         // over the menu bar too: down, right
      {{798, 478, 1024, 678}, {798, 478, 1024, 678}, false},  // on the bottom frame only
  };
  for (const Case& c : kCases) {
    RECT r = c.at;
    EXPECT_EQ(c.moved, PlaceClearOf(r, windows, clients, 2, bounds)) << c.at.left << ", " << c.at.top;
    EXPECT_TRUE(EqualRect(&r, &c.expect)) << c.at.left << ", " << c.at.top << " -> " << r.left << ", " << r.top;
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
