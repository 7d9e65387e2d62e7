// The selection tools in the running program: regions made, added and removed; the
// selection moved, turned, committed as one undo step, reverted, deleted, copied and pasted.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

using namespace selecttest;

namespace {

// The rectangle: new, Shift adds, Space removes; a freehand lasso of three steps selects
// nothing, a larger one its inside; select all and the rest.
TEST_F(SelectTools, RegionsAreMadeAddedAndRemoved) {
  Choose(17);
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  Drag({{10, 10}, {15, 12}, {19, 14}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(10, CurrentSelection().rect.left);
  EXPECT_EQ(19, CurrentSelection().rect.right);
  EXPECT_EQ(14, CurrentSelection().rect.bottom);
  EXPECT_EQ(50, SelectedCount());
  Drag({{30, 10}, {34, 11}}, MK_SHIFT);
  EXPECT_EQ(50 + 10, SelectedCount()) << "added";
  EXPECT_EQ(34, CurrentSelection().rect.right);
  HoldKey(VK_SPACE, true);
  Drag({{10, 10}, {14, 14}});
  HoldKey(VK_SPACE, false);
  EXPECT_EQ(60 - 25, SelectedCount()) << "removed";
  EXPECT_FALSE(CurrentSelection().Contains(12, 12));
  EXPECT_TRUE(CurrentSelection().Contains(15, 12));
  EXPECT_EQ(original, Pixels()) << "selecting changes no pixel";

  // The freehand tool: three steps make nothing and drop the selection.
  Choose(18);
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_TRUE(SelectionExists()) << "the other selection tool keeps the selection";
  Drag({{5, 5}, {6, 5}, {7, 5}, {8, 5}});
  EXPECT_FALSE(SelectionExists());
  Drag({{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(21 * 21, SelectedCount()) << "the square with its outline";
  Choose(141);
  EXPECT_EQ(60 * 40 - 21 * 21, SelectedCount()) << "the rest";
  EXPECT_FALSE(CurrentSelection().Contains(10, 10));
  Choose(31);
  EXPECT_EQ(60 * 40, SelectedCount());
  Choose(32);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(original, Pixels());
}

// A drag inside the selection moves it (the place it left takes the background colour);
// Enter commits one undo step; Ctrl leaves a copy; the arrow keys move a pixel or ten;
// Esc puts everything back.
TEST_F(SelectTools, SelectionsMoveCommitAndRevert) {
  Choose(17);
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {20, 15}, {32, 17}});  // by (20, 5)
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(30, CurrentSelection().rect.left);
  for (int32_t y = 10; y <= 14; ++y)
    for (int32_t x = 10; x <= 19; ++x) {
      EXPECT_EQ(Was(x, y), Pixel(x + 20, y + 5)) << x << "," << y;
      EXPECT_EQ(Background(), Pixel(x, y)) << x << "," << y;
    }
  EXPECT_EQ(Was(29, 15), Pixel(29, 15)) << "beside it";
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  ExpectUndoRedo(original);
  Choose(1);
  ASSERT_EQ(original, Pixels());

  // Ctrl at the press: a copy; the arrows move on by 1, 5 (Shift), 10 (Ctrl) and 50 (both),
  // a step wholly off the picture is not made; Esc reverts it all.
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {14, 12}}, MK_CONTROL);
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the copy leaves the original";
  EXPECT_EQ(Was(10, 10), Pixel(12, 10));
  struct Step {
    WPARAM key;
    bool shift, ctrl;
    LONG x, y;  // the offset after it
  };
  const Step steps[] = {{VK_RIGHT, false, false, 3, 0}, {VK_DOWN, true, false, 3, 5},
                        {VK_LEFT, false, true, -7, 5}, {VK_DOWN, true, true, -7, 5},
                        {VK_UP, true, true, -7, 5},      {VK_RIGHT, true, true, 43, 5}};
  for (const Step& st : steps) {
    HoldKey(VK_SHIFT, st.shift);
    HoldKey(VK_CONTROL, st.ctrl);
    KeyDown(st.key);
    EXPECT_EQ(st.x, SelectionOffset().x) << st.key;
    EXPECT_EQ(st.y, SelectionOffset().y) << st.key;
  }
  HoldKey(VK_SHIFT, false);
  HoldKey(VK_CONTROL, false);
  EXPECT_EQ(Was(15, 12), Pixel(58, 17));
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the arrows move the copy";
  Char(VK_ESCAPE);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(original, Pixels()) << "reverted";

  // Undo while it floats takes back its last move, and it floats where it was before that
  // move; Redo makes the move again. While it has a step of its own to take back or to make
  // again, that step alone decides: 元に戻す is greyed once the last move is taken back, and
  // やり直し while it can be taken back; put down, the document's step is undone. 14 (the end
  // of the tool's work, as a closing window sends it) puts it down. The document has a step
  // of its own to undo first: another selection moved and put down.
  Drag({{40, 30}, {44, 34}});
  Drag({{41, 31}, {42, 31}});
  Char(VK_RETURN);
  const std::vector<unsigned char> moved = Pixels();
  ASSERT_NE(original, moved);
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {13, 12}});
  Drag({{13, 12}, {16, 12}});
  ASSERT_EQ(4, SelectionOffset().x);
  Menu(CM_RTX_UNDO);
  ASSERT_TRUE(SelectionLifted()) << "still floating";
  EXPECT_EQ(1, SelectionOffset().x) << "the last move taken back";
  EXPECT_EQ(Was(10, 10), Pixel(11, 10));
  Choose(16);
  EXPECT_EQ(4, SelectionOffset().x) << "and made again";
  EXPECT_EQ(Was(10, 10), Pixel(14, 10));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_UNDO));
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_REDO)) << "the move made again is the step to take back";
  Choose(1);
  EXPECT_EQ(1, SelectionOffset().x);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_UNDO)) << "only a step to make again";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_REDO));
  ASSERT_TRUE(SelectionLifted()) << "still floating";
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(10, 10), Pixel(11, 10)) << "put down where it floated";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_UNDO)) << "the document's step";
  Choose(1);
  EXPECT_EQ(moved, Pixels()) << "undone";
  Choose(1);
  ASSERT_EQ(original, Pixels());
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {13, 12}});
  Choose(14);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(10, 10), Pixel(11, 10));
  Choose(1);
  ASSERT_EQ(original, Pixels());

  // A click outside the lifted selection commits it.
  Drag({{0, 0}, {4, 4}});
  Drag({{1, 1}, {3, 1}});
  Drag({{40, 30}});
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(Was(0, 0), Pixel(2, 0));
  EXPECT_EQ(Background(), Pixel(0, 0));
}

// In the rotate mode the arrows turn the selection about its middle, Ctrl and Shift 50
// degrees at a time; Ctrl leaves the source where it was. Undo takes back the last turn
// alone, as it does a turn by a handle. A handle dragged with Shift ends the whole turn on
// a step of the fixed angle.
TEST_F(SelectTools, ArrowsTurnInTheRotateModeAndUndoTakesOneTurnBack) {
  Choose(17);
  Drag({{10, 10}, {19, 19}});
  Choose(kRotateMode);
  auto angleOf = [](const Quad& q) {
    double cx, cy;
    QuadCentre(q, &cx, &cy);
    return std::atan2(q.y[0] - cy, q.x[0] - cx) * 180 / 3.14159265358979;
  };
  const double a0 = angleOf(SelectionQuad());
  HoldKey(VK_SHIFT, true);
  HoldKey(VK_CONTROL, true);
  KeyDown(VK_DOWN);
  HoldKey(VK_SHIFT, false);
  HoldKey(VK_CONTROL, false);
  ASSERT_TRUE(SelectionLifted());
  const double a1 = angleOf(SelectionQuad());
  EXPECT_NEAR(50, std::fabs(std::remainder(a1 - a0, 360)), 0.01) << "turned 50 degrees";
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "Ctrl left the source";
  KeyDown(VK_RIGHT);
  EXPECT_NEAR(1, std::fabs(std::remainder(angleOf(SelectionQuad()) - a1, 360)), 0.01) << "one degree more";
  // A handle's drag turns it further; Undo takes back that turn alone, then the key's.
  const Quad q = SelectionQuad();
  const double before = angleOf(q);
  Drag({{(int32_t)std::lround(q.x[3]) - 1, (int32_t)std::lround(q.y[3])}, {25, 25}, {30, 30}});
  EXPECT_GT(std::fabs(std::remainder(angleOf(SelectionQuad()) - before, 360)), 5) << "turned by the handle";
  Menu(CM_RTX_UNDO);
  EXPECT_NEAR(before, angleOf(SelectionQuad()), 0.01) << "the handle's turn taken back";
  Menu(CM_RTX_REDO);
  EXPECT_GT(std::fabs(std::remainder(angleOf(SelectionQuad()) - before, 360)), 5) << "and made again";
  // Shift held during a handle's drag: the whole turn ends on a multiple of the fixed angle
  // (15 degrees).
  ASSERT_EQ(240, FixedRotationAngle.Get());
  ASSERT_NE(0, SelectionTotalAngle() % 1500) << "a turn between the steps first";
  const Quad t = SelectionQuad();
  const LPARAM handle = At((int32_t)std::lround(t.x[3]) - 1, (int32_t)std::lround(t.y[3]));
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, handle);
  HoldKey(VK_SHIFT, true);
  for (const POINT q : {POINT{36, 20}, POINT{38, 26}})
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(q.x, q.y));
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(38, 26));
  PumpMessages();
  HoldKey(VK_SHIFT, false);
  EXPECT_NE(0, SelectionTotalAngle());
  EXPECT_EQ(0, SelectionTotalAngle() % 1500) << SelectionTotalAngle();
}

// With Shift a turn ends where the whole turn of the rotate mode is a multiple of the fixed
// rotation angle; scaling keeps the proportions by the smaller factor with Shift or once
// the selection is turned. In the rotate mode a drag inside the selection turns it, within
// the ring about its middle it moves it.
TEST_F(SelectTools, TurnsSnapToTheFixedAngleAndScalesKeepProportions) {
  const Quad square = QuadOfRect(EdRect{0, 9, 0, 9});  // middle (5, 5)
  struct Case {
    int32_t fixed16;  // the setting, sixteenths of a degree
    int32_t total;    // the turn before, hundredths of a degree
    double px, py;    // the pointer; the press lies at (10, 5)
  };
  const Case cases[] = {{240, 0, 13, 11}, {240, 700, 13, 11}, {160, 0, 13, 11}, {160, 1234, 5, 15}, {480, 35000, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixed16 * 100 + c.total);
    FixedRotationAngle.Set(c.fixed16);
    const int32_t step = c.fixed16 * 100 / 16;
    const int32_t free = RotateDragAngle(square, c.px, c.py, 10, 5, false, c.total);
    const int32_t snapped = RotateDragAngle(square, c.px, c.py, 10, 5, true, c.total);
    EXPECT_EQ(0, (c.total + snapped) % step) << "ends on a multiple of the step";
    EXPECT_LE(std::abs(snapped - free), step / 2) << "the nearest one";
  }
  FixedRotationAngle.Set(240);
  bool ok = false;
  const Quad turned = RotateQuad(square, 5, 5, 3000);
  const Quad scaled = DragQuad(kScaleMode, turned, 2, turned.x[2] + 3, turned.y[2] + 9, 0, 0, false, &ok);
  ASSERT_TRUE(ok);
  auto side = [](const Quad& q) { return std::hypot(q.x[1] - q.x[0], q.y[1] - q.y[0]) / std::hypot(q.x[3] - q.x[0], q.y[3] - q.y[0]); };
  EXPECT_NEAR(1, side(scaled), 1e-9) << "a turned selection keeps its proportions";
  const Quad wide = DragQuad(kScaleMode, square, 2, 30, 15, 0, 0, true, &ok);
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(15, wide.x[2]) << "Shift: the smaller factor (1.5) both ways";
  EXPECT_DOUBLE_EQ(15, wide.y[2]);

  Choose(17);
  Drag({{10, 10}, {29, 29}});  // middle (20, 20), ring 2 dots
  Choose(kRotateMode);
  Drag({{20, 20}, {22, 21}});
  EXPECT_EQ(2, SelectionOffset().x) << "within the ring: a move";
  const Quad before = SelectionQuad();
  Drag({{29, 21}, {27, 27}, {22, 30}});
  const Quad after = SelectionQuad();
  EXPECT_GT(std::fabs(after.x[0] - before.x[0]), 2) << "outside the ring: a turn";
  EXPECT_NE(0, SelectionTotalAngle());
}

// The drag window: a square about the pointer of the size setting, in picture dots divided
// by the zoom from 16/16 on, cut to the rectangle.
TEST_F(SelectTools, TheDragWindowIsASquareAboutThePointer) {
  struct Case {
    int32_t size, zoom, x, y;
    EdRect rect;
    bool any;
    EdRect window;
  };
  const EdRect big = {0, 999, 0, 999};
  const Case cases[] = {
      {150, 16, 100, 100, big, true, {25, 175, 25, 175}},
      {150, 32, 100, 100, big, true, {63, 138, 63, 138}},
      {150, 24, 100, 100, big, true, {25, 175, 25, 175}},  // 24 / 16 is 1
      {150, 8, 100, 100, big, true, {25, 175, 25, 175}},   // zoomed out: the setting as it is
      {300, 128, 100, 100, big, true, {82, 119, 82, 119}},
      {150, 16, 5, 100, big, true, {0, 80, 25, 175}},
      {150, 16, 100, 100, {500, 600, 500, 600}, false, {}},
  };
  const int32_t oldScale = gViewScale;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size * 1000 + c.zoom);
    SelectionMoveSize.Set(c.size);
    gViewScale = c.zoom;
    EdRect w = {-1, -1, -1, -1};
    ASSERT_EQ(c.any, DragWindow(c.rect, c.x, c.y, &w));
    if (!c.any) continue;
    EXPECT_EQ(c.window.left, w.left);
    EXPECT_EQ(c.window.right, w.right);
    EXPECT_EQ(c.window.top, w.top);
    EXPECT_EQ(c.window.bottom, w.bottom);
  }
  gViewScale = oldScale;
}

// "一部分のみ": while a selection is dragged its pixels show only in the drag window about
// the pointer (the rest of its place shows what lies under it); dropped, they show whole.
TEST_F(SelectTools, UnderTheLimitedDragDisplayOnlyTheDragWindowShowsTheSelection) {
  SelectionMoveMode.Set(4);
  // At 800 % the drag window is 19 dots across; the document window shows all the picture.
  MoveWindow(window->HWindow, 0, 0, 640, 480, TRUE);
  ASSERT_TRUE(window->GetImagePane()->SetZoom(128));
  window->GetImagePane()->ScrollTo(0, 0, true);
  PumpMessages();
  Choose(17);
  Drag({{5, 5}, {54, 34}});
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(12, 10));
  PumpMessages();
  const int32_t oldScale = gViewScale;
  gViewScale = view->GetZoom();
  EdRect w;
  ASSERT_TRUE(DragWindow(EdRect{7, 56, 5, 34}, 12, 10, &w));
  gViewScale = oldScale;
  ASSERT_FALSE(PointInRect(40, 30, &w)) << "the window leaves part of the selection out";
  EXPECT_EQ(Was(13, 10), Pixel(15, 10)) << "moved by (2, 0) in the window";
  EXPECT_EQ(Was(w.right - 2, w.bottom), Pixel(w.right, w.bottom));
  EXPECT_EQ(Background(), Pixel(40, 30)) << "outside it the place it left";
  EXPECT_EQ(Was(56, 30), Pixel(56, 30)) << "and beside it the picture";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(12, 10));
  PumpMessages();
  for (const POINT& q : {POINT{15, 10}, POINT{40, 30}, POINT{56, 30}, POINT{7, 34}})
    EXPECT_EQ(Was(q.x - 2, q.y), Pixel(q.x, q.y)) << q.x << "," << q.y;
  EXPECT_EQ(Background(), Pixel(5, 20));
}

// The rubber bands of the rectangle figure, the rectangle selection and the magnifier are
// drawn by inversion from their outline records: at 200 % each picture pixel of a side is
// a whole 2 x 2 cell (the corner where the drag began among them, the pixel inside it
// not), and drawn again the band is gone.
TEST_F(SelectTools, RubberBandsInvertWholeCellsAt200Percent) {
  // The sides' pixels: the magnifier keeps the shape of the view's 60 x 40 picture, (4, 4) -
  // (16, 12); the others reach (20, 12).
  const struct {
    int32_t tool;
    int cells;
  } cases[] = {{kRectangleTool, 2 * (17 + 9) - 4}, {kRectSelectTool, 2 * (17 + 9) - 4}, {kRectZoomTool, 2 * (13 + 9) - 4}};
  for (const auto& c : cases) {
    const int32_t tool = c.tool;
    SCOPED_TRACE(tool);
    Choose(tool);
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(4, 4));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(20, 12));
    PumpMessages();
    ASSERT_NE(nullptr, CurrentTool());
    DibCanvas canvas(64, 64);
    ASSERT_TRUE(canvas.Valid());
    std::fill(canvas.Pixels(), canvas.Pixels() + 64 * 64, 0x404040u);
    auto inverted = [&](int x, int y) { return (canvas.Pixels()[y * 64 + x] & 0xFFFFFF) != 0x404040u; };
    HDC oldDc = gViewDC;
    const int32_t oldScale = gViewScale;
    gViewDC = canvas.Get();
    gViewScale = 32;
    CurrentTool()->DrawFeedback(nullptr);
    EXPECT_TRUE(inverted(8, 8) && inverted(9, 9)) << "the cell of (4, 4)";
    EXPECT_FALSE(inverted(10, 10)) << "the cell of (5, 5), inside";
    int cells = 0;
    bool whole = true;
    for (int y = 0; y < 64; y += 2)
      for (int x = 0; x < 64; x += 2) {
        const bool on = inverted(x, y);
        whole = whole && on == inverted(x + 1, y) && on == inverted(x, y + 1) && on == inverted(x + 1, y + 1);
        cells += on;
      }
    EXPECT_TRUE(whole) << "every inverted dot is part of a whole cell";
    EXPECT_EQ(c.cells, cells);
    CurrentTool()->DrawFeedback(nullptr);
    bool back = true;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) back = back && !inverted(x, y);
    EXPECT_TRUE(back) << "drawn again, the band is gone";
    gViewDC = oldDc;
    gViewScale = oldScale;
    KeyDown(VK_ESCAPE);
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(20, 12));
    PumpMessages();
    DestroyCurrentTool();
  }
}

// A selection's marching outline is inverted on the view: each tick of the view's timer
// moves its dashes on and four bring them back; after a change of zoom the outline is
// prepared anew and the ticks leave the view alone until the repaint has drawn it.
TEST_F(SelectTools, TheMarchingOutlineStepsByExclusiveOrAndIsPreparedAgainForAZoom) {
  Choose(kRectSelectTool);
  Drag({{2, 2}, {11, 7}});  // 10 x 6: one image
  ASSERT_TRUE(TheToolHost.advanceFloatOutline && TheToolHost.floatOutlineActive);
  ASSERT_TRUE(TheToolHost.floatOutlineActive());
  DibCanvas canvas(64, 64);
  ASSERT_TRUE(canvas.Valid());
  std::fill(canvas.Pixels(), canvas.Pixels() + 64 * 64, 0x404040u);
  auto shown = [&] {
    std::string s;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) s += (canvas.Pixels()[y * 64 + x] & 0xFFFFFF) == 0x404040u ? '.' : '#';
    return s;
  };
  const std::string none = shown();
  HDC oldDc = gViewDC;
  const int32_t oldScale = gViewScale;
  gViewDC = canvas.Get();
  gViewScale = 16;
  DrawSelectionOutline();
  const std::string first = shown();
  EXPECT_EQ('#', first[2 * 64 + 2]) << "the top left corner's dash";
  EXPECT_EQ('.', first[4 * 64 + 5]) << "inside";
  TheToolHost.advanceFloatOutline();
  EXPECT_NE(first, shown());
  for (int i = 0; i < 3; ++i) TheToolHost.advanceFloatOutline();
  EXPECT_EQ(first, shown()) << "four steps";
  gViewScale = 32;
  TheToolHost.advanceFloatOutline();
  EXPECT_EQ(first, shown()) << "prepared again for 200 %, not stepped";
  gViewScale = 16;
  DrawSelectionOutline();
  gViewScale = 32;
  EXPECT_EQ(none, shown());
  DrawSelectionOutline();
  EXPECT_EQ('#', shown()[4 * 64 + 4]) << "at 200 %: (2, 2) at (4, 4)";
  EXPECT_EQ('.', shown()[5 * 64 + 5]) << "the border one dot wide, inside the edge pixels";
  DrawSelectionOutline();
  EXPECT_EQ(none, shown());
  gViewDC = oldDc;
  gViewScale = oldScale;
}

// In the rotate mode a dotted ring about the selection's middle (an eighth of its shorter
// side) marks where a press moves it; drawn again, it is gone. Other modes draw none.
TEST_F(SelectTools, TheRotateModeDrawsItsRingDotted) {
  Choose(17);
  Drag({{0, 0}, {39, 39}});  // middle (20, 20): a ring of 5 dots
  DibCanvas canvas(64, 64);
  ASSERT_TRUE(canvas.Valid());
  auto at = [&](int x, int y) { return canvas.Pixels()[y * 64 + x] & 0xFFFFFF; };
  auto ring = [&](int32_t mode) {
    std::fill(canvas.Pixels(), canvas.Pixels() + 64 * 64, 0x404040u);
    Choose(mode);
    HDC oldDc = gViewDC;
    const int32_t oldScale = gViewScale;
    gViewDC = canvas.Get();
    gViewScale = 16;
    DrawTransformHandles();
    // The pixels 3 to 7 dots from the middle that were inverted, and whether the middle was.
    std::vector<std::pair<int, int>> on;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double d = std::hypot(x - 20, y - 20);
        if (d >= 3 && d <= 7 && at(x, y) != 0x404040u) on.push_back({x, y});
      }
    const bool middle = at(20, 20) != 0x404040u;
    DrawTransformHandles();
    bool back = true;  // about the middle (the handles at the corners are not inverted)
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x) back = back && at(x, y) == 0x404040u;
    gViewDC = oldDc;
    gViewScale = oldScale;
    EXPECT_TRUE(back) << "drawn twice, the view is as it was";
    EXPECT_FALSE(middle);
    return on;
  };
  const auto turned = ring(kRotateMode);
  EXPECT_EQ(5, SelectionRingRadius());
  // A full circle of radius 5 passes some 30 pixels; dotted, every other one.
  EXPECT_GE(turned.size(), 10u);
  EXPECT_LE(turned.size(), 20u);
  for (const auto& p : turned) EXPECT_NEAR(5, std::hypot(p.first - 20, p.second - 20), 1.0);
  EXPECT_TRUE(ring(kScaleMode).empty());
  EXPECT_EQ(0, SelectionRingRadius());
}

// A selection dropped wholly off the picture goes back to where the drag began (here where
// an earlier drag left it); put down there, it leaves the picture as that drag did. Dropped
// with a corner still on the picture it stays.
TEST_F(SelectTools, ASelectionDroppedOffThePictureComesBack) {
  Choose(17);
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {14, 12}});  // by (2, 0)
  ASSERT_TRUE(SelectionLifted());
  const std::vector<unsigned char> moved = Pixels();
  Drag({{15, 12}, {40, 12}, {90, 12}});
  EXPECT_EQ(2, SelectionOffset().x);
  EXPECT_EQ(0, SelectionOffset().y);
  EXPECT_EQ(12, CurrentSelection().rect.left);
  EXPECT_EQ(moved, Pixels());
  Drag({{15, 12}, {15, -60}});
  EXPECT_EQ(2, SelectionOffset().x) << "off the top";
  EXPECT_EQ(0, SelectionOffset().y);
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(moved, Pixels());
  Choose(1);
  ASSERT_EQ(original, Pixels());
  Drag({{10, 10}, {19, 14}});
  Drag({{12, 12}, {60, 12}});  // its left column stays on the picture
  EXPECT_EQ(48, SelectionOffset().x);
}

// Delete cuts: the selected pixels go to the clipboard and take the background colour, one
// step; copy puts them on the clipboard, where the clipboard reader finds them; paste floats
// them at the top-left of the visible picture.
TEST_F(SelectTools, DeleteCopyAndPaste) {
  Choose(18);
  Drag({{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  KeyDown(VK_DELETE);
  EXPECT_FALSE(SelectionExists());
  EXPECT_TRUE(ClipboardHasPicture());
  EXPECT_EQ(Background(), Pixel(15, 15));
  EXPECT_EQ(Background(), Pixel(5, 25));
  EXPECT_EQ(Was(26, 15), Pixel(26, 15));
  ExpectUndoRedo(original);
  Choose(1);

  Choose(17);
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_COPY)) << "nothing selected";
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECT_ALL));
  Drag({{40, 20}, {43, 22}});
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_COPY));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_CUT));
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECT_REST));
  const std::vector<unsigned char> beforeCopy = Pixels();
  Menu(CM_RTX_COPY);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_PASTE)) << "the clipboard holds the copy";
  ASSERT_TRUE(SelectionExists()) << "the selection stays after the copy";
  EXPECT_FALSE(SelectionLifted());
  EXPECT_EQ(40, CurrentSelection().rect.left);
  EXPECT_EQ(43, CurrentSelection().rect.right);
  EXPECT_EQ(beforeCopy, Pixels()) << "a copy changes nothing";
  Menu(CM_RTX_SELECT_NONE);
  Colorpctldef clip = {};
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
  EXPECT_EQ(4u, clip.width);
  EXPECT_EQ(3u, clip.height);
  const unsigned char* q = clip.pixels + clip.rowBytes + 3;
  EXPECT_EQ(Was(41, 21), (uint32_t)q[0] | q[1] << 8 | q[2] << 16);
  // A picture on the clipboard under a name floats under that name, and a copy carries it on.
  ASSERT_NE(0, PutPictureOnClipboard(clip, "角"));
  FreeClipboardPicture(&clip);

  // It lands in the middle of the view, which shows the whole 60 x 40 picture.
  Menu(CM_RTX_PASTE);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_STREQ("角", SelectionName());
  EXPECT_EQ(27, CurrentSelection().rect.left);
  EXPECT_EQ(18, CurrentSelection().rect.top);
  EXPECT_EQ(Was(41, 21), Pixel(28, 19));
  Drag({{28, 19}, {33, 21}});
  EXPECT_EQ(Was(41, 21), Pixel(33, 21));
  EXPECT_EQ(Was(28, 19), Pixel(28, 19)) << "a pasted picture leaves no hole";
  Menu(CM_RTX_COPY);
  // The floating copy goes down where it floats and stays selected there.
  ASSERT_TRUE(SelectionExists()) << "the selection stays after the copy";
  EXPECT_FALSE(SelectionLifted()) << "put down";
  EXPECT_EQ(32, CurrentSelection().rect.left);
  EXPECT_EQ(20, CurrentSelection().rect.top);
  Menu(CM_RTX_SELECT_NONE);
  EXPECT_EQ(Was(41, 21), Pixel(33, 21)) << "the copy lies where it floated";
  char* name = nullptr;
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, &name, nullptr, false));
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("角", name);
  FreeBlock(name);
  FreeClipboardPicture(&clip);
  ExpectUndoRedo(original);

  // Cut: on the clipboard and cleared.
  Choose(1);
  Drag({{50, 30}, {51, 31}});
  Menu(CM_RTX_CUT);
  EXPECT_EQ(Background(), Pixel(50, 30));
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
  EXPECT_EQ(2u, clip.width);
  FreeClipboardPicture(&clip);
}

// Commands that reach the frame from the tool windows and other programs: 30 selects all
// but what the mask protects, 28 copies with the clipboard kept for other programs after
// the end (2 clears that); and the stamp's context menu "呼出終了(X)" (25) floats its image
// as the selection in the middle of the view.
TEST_F(SelectTools, SelectAllButTheMaskCopyKeptAndTheStampsCallUpEnded) {
  vdatadef* p = document->Picture();
  const int32_t w = p->width;
  std::vector<unsigned char> mask((size_t)w * p->height, 0);
  for (int32_t y = 0; y < p->height; ++y) std::memset(mask.data() + (size_t)y * w, 255, 20);
  mask[(size_t)5 * w + 30] = 55;
  const uint32_t flags = p->flags, maskRowBytes = p->maskRowBytes;
  unsigned char* const ownMask = p->mask;
  p->mask = mask.data();
  p->maskRowBytes = (uint32_t)w;
  p->flags |= kPictHasMask | kPictMask8;
  Choose(kRectSelectTool);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_SELECT_ALL_MASKED));
  Menu(CM_RTX_SELECT_ALL_MASKED);
  ASSERT_TRUE(SelectionExists());
  EdRect r = CurrentSelection().rect;
  EXPECT_EQ(20, r.left) << "the protected columns are left out";
  EXPECT_EQ(w - 1, r.right);
  EXPECT_EQ(0, r.top);
  EXPECT_EQ(p->height - 1, r.bottom);
  EXPECT_EQ(200, CurrentSelection().mask[(size_t)5 * CurrentSelection().Width() + 10]) << "by the inverse of 55";
  EXPECT_EQ(255, CurrentSelection().mask[0]);
  Menu(CM_RTX_SELECT_ALL);
  EXPECT_EQ(0, CurrentSelection().rect.left) << "31 takes everything";
  Menu(CM_RTX_SELECT_NONE);
  p->mask = ownMask;
  p->maskRowBytes = maskRowBytes;
  p->flags = flags;

  Drag({{40, 20}, {43, 22}});
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_COPY_KEPT));
  Menu(CM_RTX_COPY_KEPT);
  EXPECT_TRUE(ClipboardKeepFlag());
  EXPECT_TRUE(SelectionExists()) << "the selection stays after the copy";
  Menu(CM_RTX_SELECT_NONE);
  Colorpctldef clip = {};
  ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
  EXPECT_EQ(4u, clip.width);
  EXPECT_EQ(3u, clip.height);
  FreeClipboardPicture(&clip);
  Drag({{40, 20}, {43, 22}});
  Menu(CM_RTX_COPY);
  EXPECT_FALSE(ClipboardKeepFlag());

  Drag({{10, 10}, {19, 19}});
  Choose(kStampTool);
  ASSERT_TRUE(CurrentTool()->WantsContextMenu());
  MenuIconSlots icons;
  HMENU menu = LoadToolContextMenu(GetModuleHandleA(nullptr), CurrentTool()->GetContextMenuIndex(), icons);
  ASSERT_NE(nullptr, menu);
  char text[40] = {};
  GetMenuStringA(menu, CM_RTX_END_STAMP_CALL, text, sizeof text, MF_BYCOMMAND);
  DestroyMenu(menu);
  EXPECT_STREQ("呼出終了(X)", text);
  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_END_STAMP_CALL));
  Menu(CM_RTX_END_STAMP_CALL);
  EXPECT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_EQ(kRectSelectTool, ToolEvents.toolId);
  ASSERT_TRUE(SelectionLifted());
  r = CurrentSelection().rect;
  const EdRect middle = CenterPictureInView(10, 10, EdRect{0, w - 1, 0, p->height - 1});
  EXPECT_EQ(middle.left, r.left);
  EXPECT_EQ(middle.top, r.top);
  EXPECT_EQ(9, r.right - r.left);
  EXPECT_EQ(Was(10, 10), Pixel(r.left, r.top));
  EXPECT_EQ(Was(19, 19), Pixel(r.right, r.bottom));
  EXPECT_EQ(Was(10, 10), Pixel(10, 10)) << "the selection it was taken from stays in the picture";
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_END_STAMP_CALL)) << "no stamp";
  PictStampRoller roller;
  EXPECT_FALSE(roller.WantsContextMenu()) << "the roller has no call-up to end";
}

// A pasted picture floats at once, but the selection tool that holds it comes only after the
// view has painted it: the paste posts the deferred command 11 as 0x402, which waits while
// the view has an update region and runs when the paint is done.
TEST_F(SelectTools, ThePastedPicturesToolComesAfterTheViewHasPaintedIt) {
  Choose(kRectSelectTool);
  Drag({{40, 20}, {43, 22}});
  Menu(CM_RTX_COPY);
  Choose(kBrushTool);
  ASSERT_EQ(kBrushTool, CurrentTool()->toolId);
  SendMessageA(app.GetMainWindow()->HWindow, WM_COMMAND, CM_RTX_PASTE, 0);
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(nullptr, CurrentTool()) << "the brush went; no tool until the view has painted";
  ASSERT_TRUE(GetUpdateRect(view->HWindow, nullptr, FALSE));
  MSG msg;
  while (PeekMessageA(&msg, view->HWindow, WM_USER + 1, WM_USER + 2, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(nullptr, CurrentTool()) << "the deferred command waits for the paint";
  UpdateWindow(view->HWindow);
  PumpMessages();
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  EXPECT_EQ(kRectSelectTool, ToolEvents.toolId);
  ASSERT_TRUE(SelectionLifted());
  const EdRect r = CurrentSelection().rect;
  Drag({{r.left, r.top}, {r.left + 5, r.top}});
  EXPECT_EQ(Was(40, 20), Pixel(r.left + 5, r.top)) << "the selection tool moves it";
}

// Edit > ピクチャー貼り付け (39): only a drawing on the clipboard offers it; the drawing floats
// as the selection, drawn with its mask.
TEST_F(SelectTools, APictureOnTheClipboardPastesAsADrawing) {
  ASSERT_TRUE(OpenClipboard(view->HWindow));
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(IsQuorCommandEnabled(CM_RTX_PASTE_PICTURE)) << "no drawing on the clipboard";

  HDC screen = GetDC(nullptr);
  const RECT frame{0, 0, 1000, 1000};  // 10 mm square
  HDC dc = CreateEnhMetaFileA(screen, nullptr, &frame, nullptr);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(nullptr, dc);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 40, 40);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
  HENHMETAFILE drawing = CloseEnhMetaFile(dc);
  ASSERT_NE(nullptr, drawing);
  ASSERT_TRUE(OpenClipboard(view->HWindow));
  EmptyClipboard();
  SetClipboardData(CF_ENHMETAFILE, drawing);
  CloseClipboard();

  EXPECT_TRUE(IsQuorCommandEnabled(CM_RTX_PASTE_PICTURE));
  Menu(CM_RTX_PASTE_PICTURE);
  ASSERT_TRUE(SelectionExists());
  const EdRect r = CurrentSelection().rect;
  EXPECT_LT(r.left, r.right);
  EXPECT_LT(r.top, r.bottom);
  EXPECT_EQ(0xFF0000u, Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2)) << "the drawing floats in its colour";
  Char(VK_ESCAPE);
}

// Lines, rectangles and ellipses drawn as outlines: drawn on the release with the current
// pen, one undo step each; a rectangle leaves its inside, an ellipse its corners.
TEST_F(SelectTools, TwoPointShapesDrawWithThePen) {
  ShapeMode.Set(0);
  EllipseDrawMode.Set(0);
  struct Case {
    int32_t command;
    POINT from, to;
    std::vector<POINT> drawn, untouched;
  };
  const Case cases[] = {
      {kLineTool, {5, 5}, {25, 5}, {{5, 5}, {15, 5}, {25, 5}}, {{15, 8}, {30, 5}}},
      {kRectangleTool, {10, 10}, {30, 30}, {{10, 10}, {30, 10}, {30, 30}, {10, 20}}, {{20, 20}, {32, 20}}},
      {kEllipseTool, {10, 10}, {30, 30}, {{20, 10}, {30, 20}, {20, 30}, {10, 20}}, {{20, 20}, {10, 10}, {30, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::vector<unsigned char> before = Pixels();
    Choose(c.command);
    ASSERT_NE(nullptr, dynamic_cast<Vector*>(CurrentTool()));
    Drag({c.from, {(c.from.x + c.to.x) / 2, c.to.y}, c.to});
    for (const POINT& at : c.drawn) EXPECT_NE(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    for (const POINT& at : c.untouched) EXPECT_EQ(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    ExpectUndoRedo(before);
    Choose(1);
    EXPECT_EQ(before, Pixels());
  }
}

}  // namespace

// Cut (Ctrl+X) and Delete of a selection that floats take only what floats: the floating
// pixels go to the clipboard and are not put down first. Moved, the place it was lifted from
// stays cut and the place it floats over shows what lay under it; pasted, the picture is as
// it was before the paste.
TEST_F(SelectTools, CutAndDeleteOfAFloatingSelectionTakeOnlyWhatFloats) {
  struct Case {
    const char* name;
    bool pasted, deleteKey;
  };
  const Case cases[] = {{"moved, Ctrl+X", false, false},
                        {"moved, Delete", false, true},
                        {"pasted, Ctrl+X", true, false},
                        {"pasted, Delete", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Choose(17);
    if (c.pasted) {
      Drag({{40, 20}, {43, 22}});
      Menu(CM_RTX_COPY);
      Menu(CM_RTX_PASTE);
      ASSERT_TRUE(SelectionLifted());
      Drag({{28, 19}, {33, 21}});  // from the middle of the view by (5, 2)
    } else {
      Drag({{10, 10}, {14, 13}});
      Drag({{11, 11}, {21, 12}});  // by (10, 1)
    }
    ASSERT_TRUE(SelectionLifted());
    if (c.deleteKey) KeyDown(VK_DELETE);
    else Menu(CM_RTX_CUT);
    EXPECT_FALSE(SelectionExists());
    Colorpctldef clip = {};
    ASSERT_EQ(kClipReadDone, GetPictureFromClipboard(true, &clip, nullptr, nullptr, false));
    const unsigned char* q = clip.pixels + clip.rowBytes + 3;
    EXPECT_EQ(c.pasted ? Was(41, 21) : Was(11, 11), (uint32_t)q[0] | q[1] << 8 | q[2] << 16) << "on the clipboard";
    FreeClipboardPicture(&clip);
    if (c.pasted) {
      EXPECT_EQ(original, Pixels()) << "the paste leaves nothing behind";
      continue;
    }
    for (int32_t y = 10; y <= 13; ++y)
      for (int32_t x = 10; x <= 14; ++x) EXPECT_EQ(Background(), Pixel(x, y)) << "cut " << x << "," << y;
    for (int32_t y = 11; y <= 14; ++y)
      for (int32_t x = 20; x <= 24; ++x) EXPECT_EQ(Was(x, y), Pixel(x, y)) << "under it " << x << "," << y;
    Choose(1);
    EXPECT_EQ(original, Pixels()) << "one undo step";
  }
}

// Every Ctrl-drag leaves a copy where the selection lies: the first the source, the next the
// copy the first one carried; put down, the picture holds the source and both copies, and
// each drag that left a copy is an undo step of its own.
TEST_F(SelectTools, EveryCtrlDragLeavesACopy) {
  Choose(17);
  Drag({{10, 10}, {13, 12}});
  // Ctrl held as a hand holds it, the messages of each step handled before the next.
  HoldKey(VK_CONTROL, true);
  for (const std::vector<POINT>& drag : {std::vector<POINT>{{11, 11}, {16, 11}, {21, 11}},
                                         std::vector<POINT>{{21, 11}, {26, 11}, {31, 11}}}) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(drag[0].x, drag[0].y));
    PumpMessages();
    for (size_t i = 1; i < drag.size(); ++i) {
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(drag[i].x, drag[i].y));
      PumpMessages();
    }
    SendMessageA(view->HWindow, WM_LBUTTONUP, MK_CONTROL, At(drag.back().x, drag.back().y));
    PumpMessages();
  }
  HoldKey(VK_CONTROL, false);
  ASSERT_TRUE(SelectionLifted());
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
  for (int32_t y = 10; y <= 12; ++y)
    for (int32_t x = 10; x <= 13; ++x) {
      EXPECT_EQ(Was(x, y), Pixel(x, y)) << "the source " << x << "," << y;
      EXPECT_EQ(Was(x, y), Pixel(x + 10, y)) << "the first copy " << x << "," << y;
      EXPECT_EQ(Was(x, y), Pixel(x + 20, y)) << "the second copy " << x << "," << y;
    }
  Choose(1);
  EXPECT_EQ(Was(30, 11), Pixel(30, 11)) << "the last drag taken back";
  EXPECT_EQ(Was(10, 11), Pixel(20, 11)) << "the first copy stays";
  Choose(1);
  EXPECT_EQ(original, Pixels());
}

// With the grid's snapping on, a move drag holds the selection by its edges nearer the point
// grabbed: they land on the grid lines the pointer snaps to.
TEST_F(SelectTools, AMoveDragPutsTheSelectionsEdgesOnTheGrid) {
  Choose(kRectSelectTool);
  Drag({{8, 8}, {17, 17}});
  ASSERT_TRUE(SelectionExists());
  ASSERT_EQ(8, CurrentSelection().rect.left);
  GridFlags.Set(0x10 | 0x20 | 0x40);  // both ways, snapping, in pixels
  GridStepX.Set(10);
  GridStepY.Set(10);
  // Pressed at (11, 9), snapped to (10, 10): the top-left quarter holds the left and top
  // edges; dragged to (27, 24), snapped to (30, 20).
  Drag({{11, 9}, {20, 15}, {27, 24}});
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(30, CurrentSelection().rect.left);
  EXPECT_EQ(20, CurrentSelection().rect.top);
  EXPECT_EQ(39, CurrentSelection().rect.right);
  // On a grid of 5, pressed at (36, 27), snapped to (35, 25): the bottom-right quarter
  // holds the right and bottom edges; dragged to (48, 33), snapped to (50, 35).
  GridStepX.Set(5);
  GridStepY.Set(5);
  Drag({{36, 27}, {44, 30}, {48, 33}});
  EXPECT_EQ(50, CurrentSelection().rect.right);
  EXPECT_EQ(35, CurrentSelection().rect.bottom);
  GridFlags.Set(0);
}

// Two windows on one picture ("ｳｨﾝﾄﾞｳ" > "新しいウィンドウ"): a selection moved in one shows
// moved in the other at the drag's release, while it still floats, and put down it shows
// there as it lies. Neither window moves or changes its size.
TEST_F(LayeredPicture, AnotherWindowOnThePictureShowsAMoveAtItsRelease) {
  Open(40, 30, Gradient);
  VDefWind* first = GetActiveDocumentWindow();
  ASSERT_NE(nullptr, first);
  ASSERT_TRUE(IsQuorCommandEnabled(CM_RTX_NEW_WINDOW));
  Menu(CM_RTX_NEW_WINDOW);
  VDefWind* second = GetActiveDocumentWindow();
  ASSERT_NE(nullptr, second);
  ASSERT_NE(first, second);
  // Side by side, so that each shows its picture whole; the first one active again.
  RECT a{};
  GetWindowRect(first->HWindow, &a);
  SetWindowPos(first->HWindow, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(second->HWindow, nullptr, a.right - a.left + 10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Activated by the program, not by a click: no press of the pointer goes to the activation.
  gUnderPointer = nullptr;
  SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)first->HWindow, 0);
  PumpMessages();
  ASSERT_EQ(first, GetActiveDocumentWindow());
  view = first->GetImagePane()->GetImageView();
  gUnderPointer = view->HWindow;
  VDefView* other = second->GetImagePane()->GetImageView();
  auto shown = [&](int32_t x, int32_t y) -> uint32_t {
    const int32_t zoom = other->GetZoom();
    HDC dc = GetDC(other->HWindow);
    const COLORREF c = GetPixel(dc, x * zoom / 16 + zoom / 32, y * zoom / 16 + zoom / 32);
    ReleaseDC(other->HWindow, dc);
    return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
  };
  auto place = [](VDefWind* w) {
    RECT r{};
    GetWindowRect(w->HWindow, &r);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  const std::vector<LONG> firstAt = place(first), secondAt = place(second);
  ASSERT_EQ(Gradient(16, 8), shown(16, 8));
  Choose(kRectSelectTool);
  Drag({{4, 4}, {11, 9}});
  ASSERT_TRUE(SelectionExists());
  Drag({{6, 6}, {12, 9}, {18, 10}});  // by (12, 4)
  ASSERT_TRUE(SelectionLifted());
  EXPECT_EQ(Gradient(4, 4), shown(16, 8)) << "the moved selection, still floating";
  EXPECT_EQ(Gradient(11, 9), shown(23, 13));
  EXPECT_EQ(firstAt, place(first)) << "the window it was moved in stays";
  EXPECT_EQ(secondAt, place(second)) << "the other window stays";
  Drag({{17, 9}, {20, 10}});  // by (3, 1) more
  EXPECT_EQ(Gradient(4, 4), shown(19, 9));
  Enter();
  EXPECT_EQ(Gradient(4, 4), shown(19, 9)) << "put down";
  EXPECT_EQ(firstAt, place(first));
  EXPECT_EQ(secondAt, place(second));
}
