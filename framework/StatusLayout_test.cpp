#include "framework/StatusLayout.h"

#include <gtest/gtest.h>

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
