// Edge decoration: rings in rectangle mode with their densities and balance, the mask
// written on an empty layer mask, rings that follow a partial mask, and stored settings
// brought into range.
#include <gtest/gtest.h>

#include "rtx/core/RtxSettings.h"
#include "rtx/filters/second/EdgeDecoration.h"
#include "rtx/filters/second/SecondSetTesting.h"

namespace {

using secondtest::Picture;

// The filter paints into the picture's record and is handed the address of the backup's data, so a
// test that replaces the backup does so before this call. The cast gives null when the menu item
// leads to another filter type, which is why the tests assert the result before using it; each
// ends with DeleteFilter.
EdgeDecrateter* MakeEdge(Picture& p) {
  return dynamic_cast<EdgeDecrateter*>(
      CreateFilter(FilterIndexOfMenuItem(kFilterEdgeDecoration, -1), &p.record, p.palette, p.backup.data()));
}

TEST(EdgeDecorationFilter, RingsAndTheirDensities) {
  struct Case {
    uint32_t flags;
    int32_t width;
    // With width 4 the inside case gives ring 1 a density of 255 * 1 / 4 = 63, so grey 100 rises
    // to 138. The outside case runs the other way: 191 on ring 0 gives 216 and 127 on ring 1 gives
    // 177.
    int outer, second;  // red of ring 0 and ring 1 over grey 100, painted white at density 255
  } const cases[] = {
      {0, 1, 255, 100},                            // width 1: the outermost ring alone
      {kEdgeInside, 4, 100, 100 + 155 * 63 / 255},  // inside: nothing on the outermost ring
      {kEdgeOutside, 4, 100 + 155 * 191 / 255, 100 + 155 * 127 / 255},
      // black to white over four rings: ring i takes ramp entry i * 200 / 4 of the 200
      {kEdgeGradation, 4, 0, 50 * 255 / 199},
  };
  for (const Case& c : cases) {
    Picture p(12, 10, 24);
    p.Fill(100, 100, 100);
    EdgeDecrateter* f = MakeEdge(p);
    ASSERT_NE(f, nullptr);
    f->ModeFromTarget();
    f->flags = c.flags;
    f->colour = 0xFFFFFF;
    f->gradation = GradationDef{2, {0x000000, 0xFFFFFF}, {0, 100}};
    f->reverse = 0;
    f->width = c.width;
    f->density = 255;
    EXPECT_EQ(1, f->Apply(nullptr));
    // (5, 0) and (11, 4) lie on ring 0 at the top and right, (1, 5) on ring 1 at the left. (5, 5)
    // is four pixels from the bottom edge, the first ring beyond the widest frame.
    EXPECT_NEAR(c.outer, p.At(5, 0)[2], 1) << c.flags;
    EXPECT_NEAR(c.outer, p.At(11, 4)[2], 1) << c.flags;
    EXPECT_NEAR(c.second, p.At(1, 5)[2], 1) << c.flags;
    EXPECT_EQ(100, p.At(5, 5)[2]) << "the middle stays";
    DeleteFilter(f);
  }
}

TEST(EdgeDecorationFilter, BalanceLightsTopAndLeftAndShadesBottomAndRight) {
  Picture p(12, 12, 8);
  for (auto& v : p.pixels) v = 128;
  p.backup = p.pixels;
  EdgeDecrateter* f = MakeEdge(p);
  ASSERT_NE(f, nullptr);
  f->ModeFromTarget();
  // The colour equals the background, so a difference from 128 can come from the balance alone.
  f->colour = 128;
  f->width = 4;
  f->density = 255;
  f->balance = 40;
  EXPECT_EQ(1, f->Apply(nullptr));
  // The light grows inwards, 0, 10, 20, 30 over the four rings, while the shade on the bottom is
  // strongest at the edge: 128 + 30 = 158 here against 128 - 30 = 98 there.
  EXPECT_EQ(128 + 40 * 3 / 4, p.At(6, 3)[0]) << "the innermost top ring is the lightest";
  EXPECT_EQ(128 - 40 * 3 / 4, p.At(6, 11)[0]) << "the outermost bottom ring the darkest";
  EXPECT_EQ(128, p.At(0, 6)[0]) << "the outermost left ring: light offset 0";
  DeleteFilter(f);
}

TEST(EdgeDecorationFilter, AnEmptyLayerMaskGetsTheFrameInItsMask) {
  Picture p(10, 8, 24);
  p.MaskWhere([](int, int) { return false; });
  EdgeDecrateter* f = MakeEdge(p);
  ASSERT_NE(f, nullptr);
  f->ModeFromTarget();
  f->flags = kEdgeInside;
  f->width = 2;
  f->density = 200;
  f->colour = 0x0000FF;
  EXPECT_EQ(2, f->Apply(nullptr));
  // The ramp goes to the mask while the pixels get the flat density, so ring 0 has mask 0 although
  // its pixel is painted with 200.
  EXPECT_EQ(0, p.mask[0]) << "ring 0 inside: density 0";
  EXPECT_EQ(100, p.mask[(size_t)p.record.maskRowBytes * 1 + 4]) << "ring 1: 200 x 1 / 2";
  EXPECT_EQ(0, p.mask[(size_t)p.record.maskRowBytes * 4 + 4]);
  EXPECT_NEAR(200, p.At(4, 0)[0], 1) << "painted at the full density";
  DeleteFilter(f);
}

TEST(EdgeDecorationFilter, RingsFollowAPartialMaskAndSkipALonePixel) {
  Picture p(21, 21, 24);
  p.Fill(0, 0, 0);
  // a square inside the picture and a lone pixel
  p.MaskWhere([](int x, int y) { return (x >= 5 && x <= 15 && y >= 5 && y <= 15) || (x == 1 && y == 1); });
  EdgeDecrateter* f = MakeEdge(p);
  ASSERT_NE(f, nullptr);
  f->ModeFromTarget();
  EXPECT_EQ(0, f->mode) << "outline mode";
  f->colour = 0xFFFFFF;
  f->width = 2;
  f->density = 255;
  EXPECT_EQ(1, f->Apply(nullptr));
  EXPECT_EQ(255, p.At(10, 5)[1]) << "the shape's top edge";
  EXPECT_EQ(255, p.At(15, 10)[1]) << "its right edge";
  EXPECT_EQ(255, p.At(10, 6)[1]) << "the second ring, one further in";
  EXPECT_EQ(0, p.At(10, 7)[1]);
  EXPECT_EQ(0, p.At(10, 0)[1]) << "the picture's edge outside the shape";
  EXPECT_EQ(0, p.At(1, 1)[1]) << "a lone mask pixel is no edge";
  DeleteFilter(f);
}

TEST(EdgeDecorationFilter, StoredSettingsOutOfRangeAreBroughtIntoTheDialogsRange) {
  Picture p(30, 20, 24);
  EdgeDecrateter* f = MakeEdge(p);
  ASSERT_NE(f, nullptr);
  // The settings are shared objects that outlive the test, so they are put back at the end for
  // whatever loads them next.
  EdgeWidth.Set(500);
  EdgeDensity.Set(0);
  EdgeBalance.Set(-900);
  f->LoadSettings();
  EXPECT_EQ(10, f->width) << "half the shorter side";
  EXPECT_EQ(1, f->density);
  EXPECT_EQ(-255, f->balance);
  EdgeWidth.Set(2);
  EdgeDensity.Set(255);
  EdgeBalance.Set(0);
  DeleteFilter(f);
}

}  // namespace
