// The enlarged and reduced layouts as rectangle transformations: the album area's and the
// tree's limits, the reduced height, and restoring from the saved values, also after the
// tree moved.
#include "phx/panels/ViewerLayouts.h"

#include <gtest/gtest.h>

namespace {

// Tree at the left 180 wide; album windows 400 high above a viewer area 150 high.
ViewerLayoutSnapshot Normal(int treePosition = 0, int albumHeight = 400, int treeSize = 180) {
  ViewerLayoutSnapshot s;
  s.treePosition = treePosition;
  if (treePosition == 2) {
    s.tree = RECT{0, 0, 800, treeSize};
    s.albums = RECT{0, treeSize, 800, treeSize + albumHeight};
  } else {
    s.tree = RECT{0, 0, treeSize, albumHeight};
    s.albums = RECT{treeSize, 0, 800, albumHeight};
  }
  s.viewer = RECT{0, s.albums.bottom, 800, s.albums.bottom + 150};
  return s;
}

TEST(ViewerLayouts, EnlargingShrinksTheAlbumsAndTheTree) {
  const struct {
    int albumHeight, treeSize, topMove, treeRight;
  } cases[] = {{400, 180, 267, 100}, {120, 180, 0, 100}, {400, 80, 267, 80}};
  for (const auto& c : cases) {
    ViewerLayoutSnapshot s = Normal(0, c.albumHeight, c.treeSize);
    const int top = s.viewer.top;
    EnlargeViewerLayout(s);
    EXPECT_EQ(c.topMove, top - s.viewer.top) << c.albumHeight;
    EXPECT_EQ(c.treeRight, s.tree.right) << c.treeSize;
    EXPECT_EQ(c.albumHeight, s.albumHeight);
    EXPECT_EQ(c.treeSize, s.treeSize);
  }
}

TEST(ViewerLayouts, ReducingLeavesTwentyNinePixels) {
  for (int height : {150, 20, 600}) {
    ViewerLayoutSnapshot s = Normal();
    s.viewer.top = s.viewer.bottom - height;
    ReduceViewerLayout(s);
    EXPECT_EQ(29, s.viewer.bottom - s.viewer.top);
    EXPECT_EQ(180, s.tree.right);  // the tree stays
  }
}

TEST(ViewerLayouts, EnlargeReduceRestoreReturns) {
  ViewerLayoutSnapshot s = Normal();
  const ViewerLayoutSnapshot before = s;
  EnlargeViewerLayout(s);
  const int32_t height = s.albumHeight, size = s.treeSize, position = s.measuredTreePosition;
  // Reducing straight after: the saved values stay those of the normal layout.
  ReduceViewerLayout(s);
  RestoreViewerLayout(s, height, size, position);
  EXPECT_EQ(before.viewer.top, s.viewer.top);
  EXPECT_EQ(before.tree.right, s.tree.right);
  EXPECT_EQ(before.albums.bottom, s.albums.bottom);
}

TEST(ViewerLayouts, AMovedTreeRestoresOnlyTheHeight) {
  ViewerLayoutSnapshot s = Normal(0);
  EnlargeViewerLayout(s);
  const int32_t height = s.albumHeight, size = s.treeSize, position = s.measuredTreePosition;
  ViewerLayoutSnapshot moved = Normal(2, 200, 120);
  const RECT tree = moved.tree;
  RestoreViewerLayout(moved, height, size, position);
  EXPECT_TRUE(EqualRect(&tree, &moved.tree));
  EXPECT_EQ(moved.albums.top + 400, moved.viewer.top);
}

}  // namespace
