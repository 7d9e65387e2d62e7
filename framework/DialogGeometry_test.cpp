/*
 * Checks the dialog and album placement arithmetic with plain numbers, without opening a window.
 * Scaling is tried at the design units of 8 by 16 and at larger ones, and the placement cases use
 * a 1280 by 1024 screen, with and without a task bar.
 */
#include "framework/DialogGeometry.h"

#include <gtest/gtest.h>

namespace {

// Counts both edge pixels, as the scaling code does, so a platform width of 100 reads as 101.
int Width(const RECT& r) { return r.right - r.left + 1; }
int Height(const RECT& r) { return r.bottom - r.top + 1; }

TEST(DialogGeometry, DesignUnitsKeepPositionAndGrowByOne) {
  RECT r{10, 20, 110, 44};  // platform rectangle: 100 x 24 pixels
  RECT s = ScaleTemplateRect(r, 8, 16);
  EXPECT_EQ(10, s.left);
  EXPECT_EQ(20, s.top);
  EXPECT_EQ(101, Width(s));
  EXPECT_EQ(25, Height(s));
}

TEST(DialogGeometry, LargerUnitsShrinkToFourFifths) {
  RECT r{50, 100, 150, 200};
  RECT s = ScaleTemplateRect(r, 10, 20);
  EXPECT_EQ(40, s.left);
  EXPECT_EQ(80, s.top);
  EXPECT_EQ(120, s.right);
  EXPECT_EQ(160, s.bottom);
}

TEST(DialogGeometry, TinyControlsBecomeTwoPixels) {
  // Inclusive widths of 1, 2 and 4, all under the limit of 5.
  const struct { LONG left, right; } kCases[] = {{10, 10}, {10, 11}, {10, 13}};
  for (auto c : kCases) {
    RECT s = ScaleTemplateRect(RECT{c.left, 0, c.right, 40}, 10, 16);
    EXPECT_EQ(2, Width(s)) << c.right - c.left + 1;
  }
  RECT five = ScaleTemplateRect(RECT{10, 0, 14, 40}, 8, 16);  // 5 wide: not tiny
  EXPECT_EQ(5, Width(five));
  // Scaling alone would put both edges at 24 (30 * 16 / 20 and 31 * 16 / 20), one pixel high; the
  // tiny rule moves the bottom to 25.
  RECT flat = ScaleTemplateRect(RECT{0, 30, 100, 31}, 8, 20);
  EXPECT_EQ(2, Height(flat));
}

TEST(DialogGeometry, DialogSizeFollowsClient) {
  RECT client{0, 0, 399, 299};  // 400 x 300 counted inclusively
  SIZE s = ScaleDialogSize(408, 330, client, 10, 20);
  // The 8 pixels outside the client stay, and 400 * 8 / 10 gives 320.
  EXPECT_EQ(408 - 400 + 320, s.cx);
  EXPECT_EQ(330 - 300 + 240, s.cy);
  SIZE same = ScaleDialogSize(408, 330, client, 8, 16);
  EXPECT_EQ(408, same.cx);
  EXPECT_EQ(330, same.cy);
}

TEST(DialogGeometry, ComboHeight) {
  // 24 + 1 + 18 * 3 = 79; the next case would reach 1825 and is held at the area height.
  EXPECT_EQ(79, GrownComboHeight(24, 3, 1000));
  EXPECT_EQ(500, GrownComboHeight(24, 100, 500));
}

TEST(DialogGeometry, AlbumAreaCutsTaskBar) {
  const RECT screen{0, 0, 1280, 1024};
  // Each bar touches three screen edges, yet only the side it lies along may be cut.
  const struct { RECT bar, area; } kCases[] = {
      {{0, 994, 1280, 1024}, {0, 0, 1280, 994}},   // bottom
      {{0, 0, 1280, 30}, {0, 30, 1280, 1024}},     // top
      {{0, 0, 60, 1024}, {60, 0, 1280, 1024}},     // left
      {{1220, 0, 1280, 1024}, {0, 0, 1220, 1024}}, // right
  };
  for (auto& c : kCases) {
    RECT a = AlbumUsableArea(screen, &c.bar);
    EXPECT_TRUE(EqualRect(&a, &c.area)) << a.left << "," << a.top << "," << a.right << "," << a.bottom;
  }
  RECT none = AlbumUsableArea(screen, nullptr);
  EXPECT_TRUE(EqualRect(&none, &screen));
}

TEST(DialogGeometry, AlbumPlacementClampsWithoutTolerance) {
  const RECT area{0, 0, 1280, 994};
  int x = 0x40000000, y = 0;
  PlaceAlbumWindow(x, y, 300, 200, area, nullptr);
  EXPECT_EQ(490, x);
  EXPECT_EQ(397, y);
  // Centring on this cursor gives 1129 and 909, past the limits of 1280 - 300 = 980 and 994 - 200
  // = 794.
  POINT corner{1279, 993};
  x = 0x20000000;
  PlaceAlbumWindow(x, y, 300, 200, area, &corner);
  EXPECT_EQ(980, x);
  EXPECT_EQ(794, y);
  x = 0x20000000;  // no cursor: centred
  PlaceAlbumWindow(x, y, 300, 200, area, nullptr);
  EXPECT_EQ(490, x);
  // 979 is one below the limit and must stay: there is no snapping to a near edge.
  x = 979, y = -5;
  PlaceAlbumWindow(x, y, 300, 200, area, nullptr);
  EXPECT_EQ(979, x);
  EXPECT_EQ(0, y);
}

}  // namespace
