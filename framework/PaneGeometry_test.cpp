/*
 * Checks the layout and scroll arithmetic against worked numbers, with the layout tests starting
 * from one set of metrics: a 600 by 400 client, 17-pixel bars and a view larger than the frame.
 * Each test changes its own copy, so none affects another.
 */
#include "framework/PaneGeometry.h"

#include <gtest/gtest.h>

namespace {

PaneMetrics Metrics() {
  PaneMetrics m;
  m.client = {0, 0, 600, 400};
  m.hScrollHeight = 17;
  m.vScrollWidth = 17;
  m.hArrowWidth = 17;
  m.hItemsWidth = 90;
  m.vItemsHeight = 40;
  m.haveView = true;
  m.view = {2000, 1500};
  return m;
}

bool Same(const RECT& a, LONG l, LONG t, LONG r, LONG b) {
  return a.left == l && a.top == t && a.right == r && a.bottom == b;
}

// The strips overlap by one pixel in the corner, and an item bar 900 wide is cut to 584 - 3 * 17 =
// 533.
TEST(PaneGeometry, Strips) {
  PaneMetrics m = Metrics();
  EXPECT_TRUE(Same(PanePartRect(kPaneHItems, m), 0, 383, 90, 400));
  EXPECT_TRUE(Same(PanePartRect(kPaneHScroll, m), 90, 383, 584, 400));
  EXPECT_TRUE(Same(PanePartRect(kPaneVItems, m), 583, 0, 600, 40));
  EXPECT_TRUE(Same(PanePartRect(kPaneVScroll, m), 583, 40, 600, 384));
  m.hItemsWidth = 900;  // items never crowd out the scroll-bar arrows
  EXPECT_EQ(584 - 51, PanePartRect(kPaneHItems, m).right);
}

// With rulers the frame is 557 by 357, from 578 - 21 and 378 - 21. A view 300 wide leaves 257
// spare, so centring shifts it by 128, but a maximised window shifts it by 70 instead. An unknown
// part id gives back the whole client rectangle.
TEST(PaneGeometry, FrameWithRulersAndCentring) {
  PaneMetrics m = Metrics();
  EXPECT_TRUE(Same(PanePartRect(kPaneFrame, m), 5, 5, 578, 378));
  m.rulers = true;
  EXPECT_TRUE(Same(PanePartRect(kPaneFrame, m), 21, 21, 578, 378));
  m.view = {300, 200};
  m.centring = false;
  EXPECT_TRUE(Same(PanePartRect(kPaneFrame, m), 21, 21, 321, 221));
  m.centring = true;
  RECT r = PanePartRect(kPaneFrame, m);
  EXPECT_EQ(21 + (557 - 300) / 2, r.left);
  EXPECT_EQ(21 + (357 - 200) / 2, r.top);
  EXPECT_EQ(r.left + 300, r.right);
  m.maximised = true;
  EXPECT_EQ(21 + 70, PanePartRect(kPaneFrame, m).left);
  EXPECT_TRUE(Same(PanePartRect(999, m), 0, 0, 600, 400));
}

// Equal extents leave the axis all zero and disabled.
TEST(PaneGeometry, ScrollAxes) {
  ScrollAxis same = ScrollAxisFor(300, 300, 0);
  EXPECT_FALSE(same.enabled);
  EXPECT_EQ(0, same.max);
  EXPECT_EQ(0, same.page);
  ScrollAxis a = ScrollAxisFor(300, 1000, -120);
  EXPECT_TRUE(a.enabled);
  EXPECT_EQ(999, a.max);
  EXPECT_EQ(300, a.page);
  EXPECT_EQ(120, a.pos);
}

TEST(PaneGeometry, ScrollClamp) {
  EXPECT_EQ(700, ClampScrollPos(5000, 0, 999, 300));  // max - page + 1
  EXPECT_EQ(0, ClampScrollPos(-4, 0, 999, 300));
  EXPECT_EQ(0, ClampScrollPos(10, 0, 0, 0));
  EXPECT_EQ(250, ClampScrollPos(250, 0, 999, 300));
}

// The last inside coordinate is 499, so 529 is 30 pixels out and gives three line steps of 10.
TEST(PaneGeometry, AutoScroll) {
  EXPECT_EQ(-20, AutoScrollStep(-25, 0, 500, 10, 100));
  EXPECT_EQ(-100, AutoScrollStep(-2000, 0, 500, 10, 100));
  EXPECT_EQ(-10, AutoScrollStep(-3, 0, 500, 10, 100));
  EXPECT_EQ(0, AutoScrollStep(250, 0, 500, 10, 100));
  EXPECT_EQ(30, AutoScrollStep(529, 0, 500, 10, 100));
}

}  // namespace
