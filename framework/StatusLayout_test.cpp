#include "framework/StatusLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

StatusLayoutInput Base() {
  StatusLayoutInput in;
  in.hBorder = 2;
  in.vBorder = 2;
  in.gap = 2;
  in.clientWidth = 800;
  in.clientHeight = 20;
  return in;
}

TEST(StatusLayout, FieldsAlignRightGuidanceTakesRest) {
  StatusLayoutInput in = Base();
  in.barWidth = 50;
  in.widths = {0, 0, 100, 60};
  std::vector<int> e = LayoutStatusParts(in);
  const int room = 800 - 2 - 20;
  EXPECT_EQ(room, StatusRoom(in));
  EXPECT_EQ(52, e[0]);
  EXPECT_EQ(room, e[3]);
  EXPECT_EQ(room - 62, e[2]);
  EXPECT_EQ(room - 62 - 102, e[1]);
}

TEST(StatusLayout, MaximisedFrameKeepsNoGripRoom) {
  StatusLayoutInput in = Base();
  in.frameMaximised = true;
  in.widths = {0, 0, 100};
  EXPECT_EQ(800 - 4, StatusRoom(in));
  EXPECT_EQ(796, LayoutStatusParts(in)[2]);
  EXPECT_EQ(0, LayoutStatusParts(in)[0]);
}

TEST(StatusLayout, PartThatLeavesNoRoom) {
  StatusLayoutInput in = Base();
  in.clientWidth = 200;
  in.widths = {0, 0, 40, 50, 500, 30};
  std::vector<int> e = LayoutStatusParts(in);
  const int room = 200 - 2 - 20;
  EXPECT_EQ(room, e[5]);
  EXPECT_EQ(room - 32, e[4]);
  EXPECT_EQ(0, e[3]);
  EXPECT_EQ(0, e[2]);
  EXPECT_EQ(0, e[1]);
}

TEST(StatusLayout, AlbumNormalAndProgress) {
  StatusLayoutInput in = Base();
  in.barWidth = 80;
  in.widths = {0, 0, 0, 0, 120};
  std::vector<int> e = LayoutAlbumStatusParts(in);
  const int room = StatusRoom(in);
  EXPECT_EQ(0, e[0]);
  EXPECT_EQ(0, e[1]);
  EXPECT_EQ(82, e[2]);
  EXPECT_EQ(room, e[4]);
  EXPECT_EQ(room - 122, e[3]);
  std::vector<int> p = LayoutAlbumProgressParts(in);
  EXPECT_EQ(room / 5, p[0]);
  EXPECT_EQ(room, p[1]);
  EXPECT_EQ(0, p[4]);  // the later parts get nothing while progress shows
}

// The progress mode as a table: the text part takes a fifth (at least 100), the gauge the
// rest; without room for the gauge the text takes all and the gauge part none.
TEST(StatusLayout, AlbumProgressTable) {
  struct Case {
    int width, height, hb, vb, gap;
    bool maximised;
    int text, gauge;
  } cases[] = {
      {600, 20, 0, 2, 2, false, 116, 580},  // (600 - 0 - 20) / 5
      {300, 20, 0, 2, 2, false, 100, 280},  // a fifth is below 100
      {110, 20, 0, 2, 2, false, 90, 0},     // 90 left: nothing for the gauge
      {120, 20, 0, 2, 2, false, 100, 0},    // exactly 100: still nothing
      {600, 20, 4, 2, 2, true, 118, 592},   // maximised: no grip, both borders
  };
  for (const Case& c : cases) {
    StatusLayoutInput in;
    in.clientWidth = c.width;
    in.clientHeight = c.height;
    in.hBorder = c.hb;
    in.vBorder = c.vb;
    in.gap = c.gap;
    in.frameMaximised = c.maximised;
    in.widths = {0, 0, 0, 0, 50, 60, 70};
    const std::vector<int> e = LayoutAlbumProgressParts(in);
    SCOPED_TRACE(c.width);
    EXPECT_EQ(c.text, e[0]);
    EXPECT_EQ(c.gauge, e[1]);
    for (size_t i = 2; i < e.size(); ++i) EXPECT_EQ(0, e[i]);
  }
}

}  // namespace

// The texts of a status bar painted with a design: 600 x 20, borders 2/2/2.
TEST(StatusLayout, DesignPaintPlan) {
  StatusLayoutInput in = Base();
  in.clientWidth = 600;
  in.widths = {0, 0, 0, 0, 50, 70, 40};
  const RECT client{0, 0, 600, 20};
  // Normal mode: the room ends at 600 - 2 - 20 = 578; the fields from the right, each
  // framed and the gap at its left; part 3 unframed in what remains.
  std::vector<StatusPaintText> plan = PlanAlbumStatusPaint(in, client, false, {true, true, true, true, true, false, true});
  ASSERT_EQ(3u, plan.size());
  const struct { int part; RECT r; bool framed; } want[] = {
      {6, {538, 3, 578, 21}, true},   // 578 - 42 + 2
      {4, {414, 3, 464, 21}, true},   // part 5 (no text) took 464..536
      {3, {2, 3, 412, 21}, false},
  };
  for (size_t i = 0; i < plan.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(want[i].part, plan[i].part);
    EXPECT_EQ(want[i].r.left, plan[i].rect.left);
    EXPECT_EQ(want[i].r.top, plan[i].rect.top);
    EXPECT_EQ(want[i].r.right, plan[i].rect.right);
    EXPECT_EQ(want[i].r.bottom, plan[i].rect.bottom);
    EXPECT_EQ(want[i].framed, plan[i].framed);
  }
  // The selection-mode bar moves the start of part 3.
  in.barWidth = 100;
  plan = PlanAlbumStatusPaint(in, client, false, {false, false, false, true, false, false, false});
  ASSERT_EQ(1u, plan.size());
  EXPECT_EQ(104, plan[0].rect.left);
  // Progress mode: part 0 alone, framed, as wide as its edge + 1.
  in.barWidth = 0;
  plan = PlanAlbumStatusPaint(in, client, true, {true, false, false, true, true, true, true});
  ASSERT_EQ(1u, plan.size());
  EXPECT_EQ(0, plan[0].part);
  EXPECT_EQ(2, plan[0].rect.left);
  EXPECT_EQ(2 + 115 + 1, plan[0].rect.right);  // max(578 / 5, 100) = 115
  EXPECT_TRUE(plan[0].framed);
  EXPECT_TRUE(PlanAlbumStatusPaint(in, client, true, {false, true, true, true, true, true, true}).empty());
  // Fields wider than the room: the leftmost gets what remains, part 3 nothing.
  in.widths = {0, 0, 0, 0, 400, 300};
  plan = PlanAlbumStatusPaint(in, client, false, {true, true, true, true, true, true});
  ASSERT_EQ(2u, plan.size());
  EXPECT_EQ(5, plan[0].part);
  EXPECT_EQ(578 - 300, plan[0].rect.left);
  EXPECT_EQ(4, plan[1].part);
  EXPECT_EQ(2 + 2, plan[1].rect.left);
  EXPECT_EQ(576 - 300, plan[1].rect.right);
}
