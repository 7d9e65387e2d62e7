// The temporary tools (the hand scroll, the zoom rectangle) over a tool that holds a
// floating selection.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

// With the hand scroll chosen over a moved selection, 選択解除 gives the selection tool
// back first: it puts the selection down where it was moved, and the user goes on with the
// selection tool, not the hand. One undo takes the move back.
TEST_F(LayeredPicture, DeselectingUnderTheHandScrollGivesTheSelectionToolBack) {
  auto red = [](int32_t x, int32_t y) -> uint32_t { return x >= 2 && x <= 9 && y >= 2 && y <= 9 ? 0xFF0000u : 0xFFFFFFu; };
  Open(60, 40, red);
  Choose(kRectSelectTool);
  Drag({{2, 2}, {6, 6}, {10, 10}});
  ASSERT_TRUE(SelectionExists());
  Drag({{5, 5}, {15, 10}, {25, 15}});  // by (20, 10)
  ASSERT_TRUE(SelectionLifted());
  Choose(kPalmScrollTool);
  ASSERT_EQ(kPalmScrollTool, CurrentTool()->toolId);
  ASSERT_TRUE(SuspendedToolOwnsFloat());

  Menu(CM_RTX_SELECT_NONE);
  EXPECT_FALSE(SelectionExists());
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(kRectSelectTool, CurrentTool()->toolId) << "the selection tool is back";
  EXPECT_EQ(nullptr, CurrentTool()->GetSuspendedTool());
  EXPECT_EQ(0xFF0000u, Pixel(22, 12)) << "put down where it was moved";
  EXPECT_EQ(0xFFFFFFu, Pixel(5, 5)) << "the place it left";

  Drag({{40, 30}, {45, 35}});
  EXPECT_TRUE(SelectionExists()) << "the next drag selects";
  Menu(CM_RTX_UNDO);
  EXPECT_EQ(0xFF0000u, Pixel(5, 5)) << "one undo takes the move back";
  EXPECT_EQ(0xFFFFFFu, Pixel(22, 12));
}
