#include "rtx/tools/SelectionOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rtx/core/base/ViewCanvasTestSupport.h"

namespace {

// A 128 x 64 view at the zoom.
class OutlineView : public ViewCanvas {
 public:
  explicit OutlineView(int32_t scale) : ViewCanvas(128, 64, scale) {}
};

}  // namespace

// Small selections and selections with a shape are one image; a larger plain rectangle is
// two strips of one pixel. Above 100 % the images are prepared at no more than four times
// the selection and enlarged further as they are drawn.
TEST(SelectionOutline, PreparesItsImagesForTheShapeAndTheZoom) {
  const std::vector<uint8_t> shaped(40 * 20, 1);
  struct Case {
    const char* what;
    uint32_t w, h;
    bool mask;
    int32_t zoom;
    int32_t parts, rect;
    uint32_t w0, h0;  // the first image
    int32_t drawScale, buildScale;
  };
  const Case cases[] = {
      {"a rectangle 32 wide", 32, 20, false, 16, 1, 0, 32, 20, 0, 16},
      {"a rectangle under 16 high", 40, 15, false, 16, 1, 0, 40, 15, 0, 16},
      {"a larger rectangle", 40, 20, false, 16, 2, 1, 1, 20, 0, 16},
      {"a larger rectangle at 200 %", 40, 20, false, 32, 2, 1, 1, 40, 0, 32},
      {"a shape at 50 %", 40, 20, true, 8, 1, 0, 20, 10, 0, 8},
      {"a shape at 400 %", 40, 20, true, 64, 1, 0, 160, 80, 0, 64},
      {"a shape at 600 %: prepared at 300 %, drawn at 200 %", 40, 20, true, 96, 1, 0, 120, 60, 32, 48},
      {"a shape at 1600 %: prepared at 400 %, drawn at 400 %", 40, 20, true, 256, 1, 0, 160, 80, 64, 64},
  };
  for (const Case& c : cases) {
    SelOutlinectl o;
    o.Build(3, 4, c.w, c.h, c.mask ? shaped.data() : nullptr, c.zoom);
    EXPECT_EQ(c.parts, o.partCount) << c.what;
    EXPECT_EQ(c.rect, o.rectMode) << c.what;
    EXPECT_EQ(c.w0, o.part[0].width) << c.what;
    EXPECT_EQ(c.h0, o.part[0].height) << c.what;
    EXPECT_EQ(c.drawScale, o.drawScale) << c.what;
    EXPECT_EQ(c.buildScale, o.buildScale) << c.what;
    EXPECT_EQ(0, o.phase) << c.what;
  }
}

// A 10 x 6 rectangle at (2, 3): its border pixels where row j's dash byte (entry j mod 4 of
// 0x99, 0x33, 0x66, 0xCC) has the column's bit; drawn again, the view is as it was.
TEST(SelectionOutline, DrawsTheDashesOfItsBorderByExclusiveOr) {
  OutlineView view(16);
  ASSERT_TRUE(view.Valid());
  SelOutlinectl o;
  o.Build(2, 3, 10, 6, nullptr, 16);
  ASSERT_TRUE(o.HasImages());
  o.Draw();
  EXPECT_EQ(1, o.shownState);
  EXPECT_EQ(
      "#..##..##.\n"
      "..........\n"
      ".........#\n"
      "#........#\n"
      "#.........\n"
      "..##..##..\n",
      view.Rows(2, 3, 10, 6));
  EXPECT_EQ(13, view.Count()) << "nothing outside it";
  o.Draw();
  EXPECT_EQ(0, view.Count());
}

// Each step of the timer moves the dashes on by one phase and leaves no residue: drawn once
// more at its new phase the outline is gone; four steps bring the first phase back.
TEST(SelectionOutline, FourStepsOfTheDashesComeBackToTheFirst) {
  OutlineView view(16);
  ASSERT_TRUE(view.Valid());
  std::vector<uint8_t> mask(12 * 12, 0);  // a diamond
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) mask[y * 12 + x] = std::abs(x - 6) + std::abs(y - 6) <= 5;
  SelOutlinectl o;
  o.Build(4, 4, 12, 12, mask.data(), 16);
  o.Draw();
  const std::string first = view.Rows(0, 0, 24, 24);
  std::vector<std::string> phases{first};
  for (int step = 1; step <= 4; ++step) {
    o.Advance();
    EXPECT_EQ(step % 4, o.phase);
    phases.push_back(view.Rows(0, 0, 24, 24));
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        if (view.On(x, y)) {
          const int mx = x - 4, my = y - 4;
          EXPECT_TRUE(mx >= 0 && my >= 0 && mx < 12 && my < 12 && mask[my * 12 + mx]) << x << "," << y;
        }
  }
  EXPECT_EQ(first, phases[4]);
  EXPECT_NE(phases[0], phases[1]);
  EXPECT_NE(phases[1], phases[2]);
  o.Draw();
  EXPECT_EQ(0, view.Count()) << "no residue of the steps";
}

// At 200 % a plain rectangle's sides are one view pixel: the left and top along the outer
// side of the first pixels, the right and bottom along the outer side of the last.
TEST(SelectionOutline, ARectanglesSidesLieAlongItsEdgePixelsAt200Percent) {
  OutlineView view(32);
  ASSERT_TRUE(view.Valid());
  SelOutlinectl o;
  o.Build(1, 1, 40, 20, nullptr, 32);
  ASSERT_EQ(1, o.rectMode);
  o.Draw();
  int off = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x)
      if (view.On(x, y) && x != 2 && x != 81 && y != 2 && y != 41) ++off;
  EXPECT_EQ(0, off);
  for (const int x : {2, 81}) {
    int on = 0;
    for (int y = 2; y <= 41; ++y) on += view.On(x, y);
    EXPECT_NEAR(20, on, 2) << "half the side dashed, x " << x;
  }
  for (const int y : {2, 41}) {
    int on = 0;
    for (int x = 2; x <= 81; ++x) on += view.On(x, y);
    EXPECT_NEAR(40, on, 2) << "y " << y;
  }
  o.Draw();
  EXPECT_EQ(0, view.Count());
}
