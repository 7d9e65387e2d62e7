#include <gtest/gtest.h>
#include <windows.h>

#include "phx/windows/PaneLayout.h"

TEST(PaneLayout, CellSizePerMode) {
  struct Case {
    int mode, thumb;
    bool title;
    int w, h;
  } cases[] = {
      {kViewList, 64, false, 84, 84},   {kViewList, 96, true, 116, 131},
      {kViewList, 144, true, 164, 179}, {kViewDetails, 64, false, 500, 45},
      {kViewDetails, 96, false, 500, 90},     {kViewDetailsMemo, 144, true, 500, 135},
      {kViewWallpaper, 64, true, 180, 180},      {12345, 96, true, 0, 0},
  };
  for (const Case& c : cases) {
    const PaneCellSize s = ComputeCellSize(c.mode, c.thumb, 15, c.title, 500);
    EXPECT_EQ(s.width, c.w) << c.mode << " " << c.thumb;
    EXPECT_EQ(s.height, c.h) << c.mode << " " << c.thumb;
  }
}

TEST(PaneLayout, GridAndScrollRanges) {
  struct Case {
    int cellW, cellH, w, h, count;
    int columns, rows, vMax, vPage, hMax, hPage, centring;
  } cases[] = {
      // An empty album: one column, one row, no scrolling.
      {100, 100, 450, 300, 0, 4, 1, 0, 0, 0, 0, 25},
      // A pane narrower than a cell: negative centring, horizontal range.
      {180, 180, 100, 400, 3, 1, 3, 2, 2, 181, 100, -40},
      // Rows that just fit: 3 rows, page 3, no travel left.
      {100, 100, 400, 300, 12, 4, 3, 2, 3, 0, 0, 0},
      // More rows than fit.
      {100, 100, 401, 250, 13, 4, 4, 3, 2, 0, 0, 0},
      // No cell size: nothing at all.
      {0, 0, 400, 300, 10, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PaneLayout l;
    l.cellWidth = c.cellW;
    l.cellHeight = c.cellH;
    l.Relayout(c.w, c.h, c.count);
    EXPECT_EQ(l.columns, c.columns) << c.count;
    EXPECT_EQ(l.rows, c.rows) << c.count;
    EXPECT_EQ(l.vertical.maximum, c.vMax) << c.count;
    EXPECT_EQ(l.vertical.page, c.vPage) << c.count;
    EXPECT_EQ(l.horizontal.maximum, c.hMax) << c.count;
    EXPECT_EQ(l.horizontal.page, c.hPage) << c.count;
    EXPECT_EQ(l.centring, c.centring) << c.count;
  }
}

TEST(PaneLayout, FirstRowClampedWhenThePaneGrows) {
  PaneLayout l;
  l.cellWidth = l.cellHeight = 100;
  l.Relayout(400, 200, 40);  // 10 rows, page 2
  l.vertical.position = 8;
  const PaneLayout::Change c = l.Relayout(400, 500, 40);  // page 5: last first row 5
  EXPECT_EQ(l.vertical.position, 5);
  EXPECT_EQ(c.dy, 300);
}

TEST(PaneLayout, HitTestAndOrigin) {
  PaneLayout l;
  l.cellWidth = l.cellHeight = 100;
  l.top = 20;
  l.Relayout(450, 300, 10);  // 4 columns, centring 25
  struct Case {
    int x, y, index;
  } cases[] = {
      {24, 30, -1},   // the centring margin
      {25, 20, 0},    {124, 119, 0}, {125, 120, 5}, {425, 30, -1},  // right margin
      {30, 19, -1},   // above the content
      {130, 220, 9},  {230, 220, -1},  // past the last entry
  };
  for (const Case& c : cases) EXPECT_EQ(l.HitTest(c.x, c.y, 10), c.index) << c.x << "," << c.y;
  int x, y;
  l.vertical.position = 1;
  l.CellOrigin(5, x, y);
  EXPECT_EQ(x, 125);
  EXPECT_EQ(y, 20);
}

TEST(PaneLayout, ScrollTargetsAndWheel) {
  PaneLayout l;
  l.cellWidth = l.cellHeight = 100;
  l.Relayout(400, 300, 40);  // 10 rows, page 3: first row at most 7
  l.vertical.position = 2;
  EXPECT_EQ(l.VerticalTarget(SB_LINEUP, 0), 1);
  EXPECT_EQ(l.VerticalTarget(SB_PAGEDOWN, 0), 5);
  EXPECT_EQ(l.VerticalTarget(SB_THUMBTRACK, 99), 7);
  EXPECT_EQ(l.VerticalTarget(SB_PAGEUP, 0), 0);
  EXPECT_EQ(l.VerticalTarget(SB_ENDSCROLL, 0), 2);
  EXPECT_EQ(WheelRows(119), 0);
  EXPECT_EQ(WheelRows(240), 2);
  EXPECT_EQ(WheelRows(-360), -3);

  PaneLayout n;
  n.cellWidth = n.cellHeight = 1000;
  n.Relayout(300, 2000, 1);  // range 1001 - 300 = 701, limit 100: d = 7, step 101
  EXPECT_EQ(n.HorizontalLineStep(300), 101);
  EXPECT_EQ(n.HorizontalTarget(SB_LINERIGHT, 0, 300), 101);
  EXPECT_EQ(n.HorizontalTarget(SB_RIGHT, 0, 300), 701);
  EXPECT_EQ(n.HorizontalTarget(SB_LINELEFT, 0, 300), 0);
}
