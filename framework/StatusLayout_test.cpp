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
  EXPECT_EQ(room, p[4]);
  in.clientWidth = 300;  // room 278: a fifth is less than 100
  EXPECT_EQ(100, LayoutAlbumProgressParts(in)[0]);
  in.clientWidth = 110;  // room 88: nothing left for the gauge
  EXPECT_EQ(88, LayoutAlbumProgressParts(in)[0]);
}

}  // namespace
