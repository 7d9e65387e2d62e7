// The bucket, the polygon and same-colour selections, the lasso, the tools' guidance and key
// hints, and the figures' editor.

#include <gtest/gtest.h>

#include "rtx/tools/select/SelectTools_test.h"

#include "rtx/document/masks/LayerMove.h"
#include "rtx/tools/RetouchTools.h"
#include "rtx/tools/StampTools.h"

using namespace selecttest;

namespace {

// The bucket fills the inside of a drawn rectangle in the paint colour, one undo step; the
// rim and the outside keep their colours.
TEST_F(SelectTools, TheBucketFillsTheAreaOfOneColour) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  Choose(kRectangleTool);
  Drag({{10, 10}, {30, 30}});
  const std::vector<unsigned char> framed = Pixels();
  const uint32_t rim = Pixel(10, 20);
  ASSERT_NE(0xFFFFFFu, rim);
  Choose(kPaintBucketTool);
  ASSERT_NE(nullptr, dynamic_cast<Paint*>(CurrentTool()));
  // The paint colour (the third colour slot), fully opaque.
  const uint32_t paint = 0x0000FF;
  std::memcpy(p->drawColours + 8, &paint, 4);
  FillOpacity.Set(0x80);
  Drag({{20, 20}});
  EXPECT_EQ(0x0000FFu, Pixel(20, 20) & 0xFFFFFF);
  EXPECT_EQ(0x0000FFu, Pixel(28, 12));
  EXPECT_EQ(rim, Pixel(10, 20)) << "the rim";
  EXPECT_EQ(0xFFFFFFu, Pixel(5, 5)) << "outside";
  EXPECT_EQ(0xFFFFFFu, Pixel(40, 20));
  EXPECT_EQ(0x0000FFu, ColoursOf(*p).lastUsed[0]) << "the paint colour is the last used";
  ExpectUndoRedo(framed);

  // "タイルに貼り付け": a picture pasted while the bucket is chosen becomes its tile, repeated
  // from the picture's corner; the bucket stays and nothing floats.
  std::vector<unsigned char> bytes = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};  // red, blue
  Colorpctldef tile = {};
  tile.bits = 24;
  tile.width = 2;
  tile.height = 1;
  tile.rowBytes = 8;
  tile.planeSize = 8;
  tile.pixels = bytes.data();
  ASSERT_NE(0, PutPictureOnClipboard(tile, nullptr));
  Menu(CM_RTX_PASTE);
  auto* bucket = dynamic_cast<Paint*>(CurrentTool());
  ASSERT_NE(nullptr, bucket) << "the bucket stays";
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(2u, bucket->Tile().width);
  Drag({{20, 20}});
  EXPECT_EQ(0xFF0000u, Pixel(20, 20)) << "even columns red";
  EXPECT_EQ(0x0000FFu, Pixel(21, 20)) << "odd columns blue";
  EXPECT_EQ(0xFF0000u, Pixel(28, 12));
  EXPECT_EQ(rim, Pixel(10, 20)) << "the rim";
}

// "指定色まで塗る": the bucket fills every colour up to the picture's border colour, a grey
// patch inside too; the black wall and what lies beyond it keep their colours. Off, the
// bucket keeps to the clicked colour again.
TEST_F(SelectTools, TheBucketFillsUpToTheBorderColour) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  for (int32_t y = 0; y < p->height; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 20, 0, 3 * 2);
  for (int32_t y = 8; y <= 11; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 8, 0x80, 3 * 4);
  const std::vector<unsigned char> before = Pixels();
  const uint32_t paint = 0x0000FF, border = 0;
  std::memcpy(p->drawColours + 8, &paint, 4);
  std::memcpy(p->drawColours + 16, &border, 4);
  FillOpacity.Set(0x80);
  FillToolOpacity.Set(0x80);
  FillToBorder.Set(1);
  Choose(kPaintBucketTool);
  Drag({{3, 3}});
  EXPECT_EQ(0x0000FFu, Pixel(3, 3));
  EXPECT_EQ(0x0000FFu, Pixel(9, 9)) << "the grey patch is no border";
  EXPECT_EQ(0u, Pixel(20, 9)) << "the wall";
  EXPECT_EQ(0xFFFFFFu, Pixel(30, 9)) << "beyond the wall";
  ExpectUndoRedo(before);
  Choose(1);
  FillToBorder.Set(0);
  Drag({{3, 3}});
  EXPECT_EQ(0x0000FFu, Pixel(3, 3));
  EXPECT_EQ(0x808080u, Pixel(9, 9)) << "the clicked colour only";
}

// The bucket fills with the fill palette's gradation, its ramp running over the area filled;
// with "すき間ﾁｪｯｸ" a one-pixel gap in a wall holds the fill on the clicked side.
// "はみ出し" 3: the fill reaches three pixels beyond the area of one colour on every side,
// with square corners; off, it keeps to the area.
TEST_F(SelectTools, TheBucketsOverflowGrowsTheAreaWithSquareCorners) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  for (int32_t y = 10; y <= 19; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 20, 0, 3 * 10);
  const uint32_t paint = 0x0000FF;
  std::memcpy(p->drawColours + 8, &paint, 4);
  FillOpacity.Set(0x80);
  FillToolOpacity.Set(0x80);
  EdgeSmoothing.Set(0x08 | 3);
  Choose(kPaintBucketTool);
  Drag({{25, 15}});
  struct Case {
    int32_t x, y;
    bool filled;
  } cases[] = {
      {25, 15, true}, {17, 7, true},  {32, 22, true},  {17, 22, true}, {32, 7, true},  // the corners
      {16, 15, false}, {33, 15, false}, {25, 6, false}, {25, 23, false}, {16, 6, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filled ? 0x0000FFu : 0xFFFFFFu, Pixel(c.x, c.y)) << c.x << "," << c.y;
  Choose(1);
  EdgeSmoothing.Set(3);  // the radius kept, the overflow off
  Drag({{25, 15}});
  EXPECT_EQ(0x0000FFu, Pixel(20, 10));
  EXPECT_EQ(0xFFFFFFu, Pixel(19, 10));
}

// While the bucket is chosen the Edit menu's paste items name its tile, and its right
// button asks for the bucket's menu: paste as the tile, call up a part. Another tool puts
// the items' names back.
TEST_F(SelectTools, TheBucketsMenusOfferTheTile) {
  HWND frame = app.GetMainWindow()->HWindow;
  const int mode = MenuMode();
  app.SetMenuMode(2);  // the full menu, which has "ピクチャー貼り付け"
  Choose(74);
  const auto text = [&](HMENU menu, UINT id) {
    char t[80] = {};
    GetMenuStringA(menu, id, t, sizeof t, MF_BYCOMMAND);
    return std::string(t);
  };
  Choose(kPaintBucketTool);
  EXPECT_EQ("タイルに貼り付け(&P)\tCtrl+V", text(GetMenu(frame), CM_RTX_PASTE));
  EXPECT_EQ("タイルにピクチャー貼り付け(&N）", text(GetMenu(frame), CM_RTX_PASTE_PICTURE));
  ASSERT_TRUE(CurrentTool()->WantsContextMenu());
  MenuIconSlots icons;
  HMENU menu = LoadToolContextMenu(GetModuleHandleA(nullptr), CurrentTool()->GetContextMenuIndex(), icons);
  ASSERT_NE(nullptr, menu);
  EXPECT_EQ("タイルに貼り付け(&P)\tCtrl+V", text(menu, CM_RTX_PASTE));
  EXPECT_EQ("部品呼出(&C)...", text(menu, 5));
  DestroyMenu(menu);
  Choose(74);
  EXPECT_EQ("貼り付け(&P)\tCtrl+V", text(GetMenu(frame), CM_RTX_PASTE));
  EXPECT_EQ("ピクチャー貼り付け(&N）", text(GetMenu(frame), CM_RTX_PASTE_PICTURE));
  // A menu made anew while the bucket is chosen names the tile too.
  Choose(kPaintBucketTool);
  app.SetMenuMode(mode);
  app.SetMenuMode(2);
  EXPECT_EQ("タイルに貼り付け(&P)\tCtrl+V", text(GetMenu(frame), CM_RTX_PASTE));
  Choose(74);
  app.SetMenuMode(mode);
}

// Each dialog of this thread that comes up is cancelled, and its caption noted.
std::vector<std::string> gCancelled;
void CALLBACK CancelDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND dialog = suitetest::ThreadWindow("#32770")) {
    char caption[128] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    gCancelled.push_back(caption);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

// A part call-up (the bucket's menu, command 5) given up in its dialogs changes nothing:
// the bucket stays the tool, and nothing is selected.
TEST_F(SelectTools, ACancelledPartCallUpLeavesTheToolInForce) {
  Choose(kPaintBucketTool);
  ASSERT_NE(nullptr, dynamic_cast<Paint*>(CurrentTool()));
  gCancelled.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelDialogs);
  Menu(CM_RTX_PARTS_CALL);
  KillTimer(nullptr, timer);
  ASSERT_FALSE(gCancelled.empty()) << "a dialog asked for the part";
  EXPECT_NE(nullptr, dynamic_cast<Paint*>(CurrentTool())) << "the bucket stays, after " << gCancelled[0];
  EXPECT_EQ(kPaintBucketTool, ToolEvents.toolId);
  EXPECT_FALSE(SelectionExists());
}

TEST_F(SelectTools, TheBucketFillsAGradationAndHoldsAtAGap) {
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  // A black wall down column 30, open at row 20.
  for (int32_t y = 0; y < p->height; ++y)
    if (y != 20) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * 30, 0, 3);
  const std::vector<unsigned char> walled = Pixels();
  GradationDef ramp{};
  ramp.stopWord = 2;
  ramp.colours[1] = 0xFFFFFF;
  ramp.positions[1] = 100;
  std::memcpy(p->gradations[1], &ramp, sizeof ramp);
  p->drawColours[26] = 1;  // the fill colour is the gradation
  FillGradationShape.Set(kFillLinear);
  GradationAngle.Set(0);
  FillToolOpacity.Set(0x80);
  FillGapCheck.Set(1);  // "3"
  Choose(kPaintBucketTool);
  Drag({{10, 10}});
  const auto blue = [&](int32_t x, int32_t y) { return Pixel(x, y) & 0xFF; };
  EXPECT_LT(blue(1, 10), 40u) << "dark at the left of the area";
  EXPECT_GT(blue(28, 10), 200u) << "light at its right";
  for (int32_t x = 1; x < 28; ++x) EXPECT_LE(blue(x, 10), blue(x + 1, 10)) << x;
  EXPECT_EQ(blue(14, 5), blue(14, 35)) << "every row alike";
  for (int32_t x : {32, 45, 59}) EXPECT_EQ(0xFFFFFFu, Pixel(x, 20)) << x << ": beyond the gap";
  ExpectUndoRedo(walled);
  Choose(1);
  // Without the check the fill runs through the gap.
  FillGapCheck.Set(0);
  Drag({{10, 10}});
  EXPECT_NE(0xFFFFFFu, Pixel(45, 20));
}

}  // namespace

namespace {

// The polygon: clicks add points, a double-click or Enter closes it; the same-colour tool
// takes the clicked colour's area.
int32_t gPolygonScrolled = 0;
TEST_F(SelectTools, PolygonAndSameColourSelections) {
  Choose(kPolygonSelectTool);
  ASSERT_NE(nullptr, dynamic_cast<PictSel*>(CurrentTool()));
  auto click = [&](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x, y));
  };
  click(5, 5);
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(20, 8));
  click(25, 5);
  click(25, 25);
  click(5, 25);
  EXPECT_FALSE(SelectionExists()) << "open while points are added";
  SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 25));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(5, 25));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(21 * 21, SelectedCount());
  // Enter closes a triangle; a right click took its stray point back.
  click(40, 5);
  click(40, 5);  // a click on the same spot adds nothing
  click(50, 5);
  click(55, 30);
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(55, 30));
  SendMessageA(view->HWindow, WM_RBUTTONUP, 0, At(55, 30));
  click(50, 15);
  Char(VK_RETURN);
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(40, CurrentSelection().rect.left);
  EXPECT_EQ(50, CurrentSelection().rect.right);
  EXPECT_EQ(15, CurrentSelection().rect.bottom);
  EXPECT_FALSE(CurrentSelection().Contains(42, 14));
  EXPECT_TRUE(CurrentSelection().Contains(49, 6));
  // With Ctrl held a drag scrolls the view and adds no corner.
  click(5, 30);
  click(15, 30);
  const auto scroll = TheToolHost.scrollActiveViewBy;
  TheToolHost.scrollActiveViewBy = [](int32_t dx, int32_t) { gPolygonScrolled += dx; };
  gPolygonScrolled = 0;
  CurrentTool()->OnModifierKeys(kToolModCtrl);
  Drag({{30, 38}, {36, 38}});
  CurrentTool()->OnModifierKeys(0);
  TheToolHost.scrollActiveViewBy = scroll;
  EXPECT_EQ(-6 * view->GetZoom() / 16, gPolygonScrolled);
  click(10, 38);
  Char(VK_RETURN);
  EXPECT_EQ(38, CurrentSelection().rect.bottom) << "the corners of the clicks only";
  EXPECT_EQ(5, CurrentSelection().rect.left);
  EXPECT_EQ(15, CurrentSelection().rect.right);
  // With one corner left a right click gives the polygon up; the selection stays.
  click(55, 30);
  ASSERT_TRUE(CurrentTool()->flags & kToolInputActive);
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(55, 30));
  SendMessageA(view->HWindow, WM_RBUTTONUP, 0, At(55, 30));
  EXPECT_FALSE(CurrentTool()->flags & kToolInputActive);
  EXPECT_EQ(5, CurrentSelection().rect.left);

  vdatadef* p = document->Picture();
  for (int32_t y = 30; y <= 35; ++y)
    for (int32_t x = 40; x <= 49; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      q[0] = 0x00, q[1] = 0xC0, q[2] = 0x00;  // green among blues and purples
    }
  Choose(kSameColourSelectTool);
  click(45, 32);
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(40, CurrentSelection().rect.left);
  EXPECT_EQ(49, CurrentSelection().rect.right);
  EXPECT_EQ(30, CurrentSelection().rect.top);
  EXPECT_EQ(35, CurrentSelection().rect.bottom);
  EXPECT_EQ(60, SelectedCount());
}

// The lasso: with Ctrl at the release it fits snugly to what differs from the background
// colour; it stops growing at 80,000 pixel steps, the rest of the drag left out.
TEST_F(SelectTools, TheLassoFitsSnuglyAndStopsAtItsLimit) {
  vdatadef* p = document->Picture();
  const uint32_t bg = Background();
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      const bool block = x >= 20 && x <= 29 && y >= 10 && y <= 19;
      const uint32_t v = block ? 0x123456 : bg;
      q[0] = (unsigned char)v, q[1] = (unsigned char)(v >> 8), q[2] = (unsigned char)(v >> 16);
    }
  Choose(kFreeSelectTool);
  const std::vector<POINT> around = {{5, 5}, {45, 5}, {45, 30}, {5, 30}, {5, 6}};
  struct Case {
    WPARAM keys;
    EdRect rect;
  } cases[] = {{0, {5, 45, 5, 30}}, {MK_CONTROL, {20, 29, 10, 19}}};
  for (const Case& c : cases) {
    CommitSelection();
    HoldKey(VK_CONTROL, c.keys != 0);
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(around[0].x, around[0].y));
    for (size_t i = 1; i < around.size(); ++i)
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(around[i].x, around[i].y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, c.keys, At(around.back().x, around.back().y));
    PumpMessages();
    HoldKey(VK_CONTROL, false);
    ASSERT_TRUE(SelectionExists()) << c.keys;
    const EdRect r = CurrentSelection().rect;
    EXPECT_EQ(c.rect.left, r.left) << c.keys;
    EXPECT_EQ(c.rect.right, r.right) << c.keys;
    EXPECT_EQ(c.rect.top, r.top) << c.keys;
    EXPECT_LE(r.bottom, c.rect.bottom) << c.keys;
    EXPECT_GE(r.bottom, c.rect.bottom - 1) << c.keys;
  }
  EXPECT_EQ(100, SelectedCount()) << "the block alone";
  CommitSelection();
  // Back and forth along the top row, far beyond the picture, past the limit; the moves
  // after it are left out, so the lasso stays a line along the row and selects no more
  // than its pixels.
  const int32_t reach = std::min(19000, 30000 * 16 / view->GetZoom());
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
  for (int i = 0; i < 80000 / reach + 2; ++i)
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(i % 2 ? 0 : reach, 0));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(30, 0));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(30, 39));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(30, 39));
  PumpMessages();
  if (SelectionExists()) {
    EXPECT_EQ(0, CurrentSelection().rect.bottom);
  }
}

// "図形の複写" on the Edit menu: without a figure drawn it puts the selection down and floats
// a copy of it in the middle of the visible picture.
TEST_F(SelectTools, RepeatCopiesTheSelectionIntoTheMiddle) {
  Choose(kRectSelectTool);
  Drag({{10, 10}, {19, 14}});
  ASSERT_TRUE(SelectionExists());
  Menu(CM_RTX_REPEAT_FIGURE);
  ASSERT_TRUE(SelectionLifted());
  EdRect visible = {0, 59, 0, 39};
  if (TheToolHost.visiblePictRect) TheToolHost.visiblePictRect(&visible);
  const EdRect at = CurrentSelection().rect;
  EXPECT_EQ(10 + (visible.left + visible.right - 10 - 19) / 2, at.left);
  EXPECT_EQ(10 + (visible.top + visible.bottom - 10 - 14) / 2, at.top);
  EXPECT_EQ(9, at.right - at.left);
  for (int32_t y = 0; y <= 4; ++y)
    for (int32_t x = 0; x <= 9; ++x) {
      EXPECT_EQ(Was(10 + x, 10 + y), Pixel(at.left + x, at.top + y)) << x << "," << y;
      EXPECT_EQ(Was(10 + x, 10 + y), Pixel(10 + x, 10 + y)) << "the original stays";
    }
  Char(VK_RETURN);
  EXPECT_FALSE(SelectionExists());
}

// Each tool shows its guidance in the status bar while it lives; a menu item's help covers it
// while the item is highlighted and it comes back when the menu closes; the tool's end
// clears it.
TEST_F(SelectTools, ToolsShowTheirGuidance) {
  StatusWindow* status = StatusWindow::Main();
  ASSERT_NE(nullptr, status);
  const auto guidance = [&] {
    const char* text = status->GetGuidanceText();
    return std::string(text ? text : "");
  };
  struct Case {
    int32_t command;
    const char* text;
  } cases[] = {
      {kRectSelectTool, "選択したい範囲をクリックしてください。"},
      {33, "拡大したい場所でクリック（右クリックで縮小）してください。"},  // over the selection tool
      {kFreeSelectTool, "選択したい範囲をマウスでなぞってください。"},
      {kPolygonSelectTool, "選択したい範囲をクリックし,ダブルクリックで決定してください。"},
      {kSameColourSelectTool, "同じ色が続いている領域でクリックしてください。"},
      {82, "参照点は右クリックで変更できます。"},
      {86, "水平または垂直にしたい部分を直線で指定してください。"},
      {66, "文字を入力する位置を指定してください。"},
      {85, "文字を入力する位置を指定してください。"},
  };
  for (const Case& c : cases) {
    Choose(c.command);
    EXPECT_EQ(c.text, guidance()) << c.command;
  }
  Choose(kRectSelectTool);
  HWND frame = app.GetMainWindow()->HWindow;
  SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(1, MF_STRING), (LPARAM)GetMenu(frame));
  EXPECT_EQ("直前の操作を取り消します｡", guidance()) << "the item's help";
  SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ("選択したい範囲をクリックしてください。", guidance()) << "back when the menu closed";
  DestroyCurrentTool();
  EXPECT_EQ("", guidance());
}

// Each tool tells in the status bar what Shift and Ctrl (and for the point editors Space)
// do: while it is chosen, while its input runs, and in its editor after the input; the
// texts go with the input and with the tool.
TEST_F(SelectTools, ToolsShowTheirKeyHints) {
  ASSERT_NE(nullptr, StatusWindow::Main());
  const auto hints = KeyHints;
  const std::string none = "SHIFT:|CTRL :";
  NoEditAfterDrawing.Set(0);
  LineKind.Set(0);
  struct Case {
    int32_t command;
    uint8_t ellipsePortion;
    const char* chosen;
    const char* dragging;
    const char* released;
  } cases[] = {
      {kPaintBucketTool, 0, "SHIFT:|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kColourPickerTool, 0, "SHIFT:連続|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kLineTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", "SHIFT:水平垂直|CTRL :回転|ｽﾍﾟｰｽ:移動"},
      {kRectangleTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:正方形|CTRL :", "SHIFT:水平垂直|CTRL :"},
      {kEllipseTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:円|CTRL :", "SHIFT:水平垂直|CTRL :回転|ｽﾍﾟｰｽ:移動"},
      {kEllipseTool, 1, "SHIFT:|CTRL :同始点", "SHIFT:円|CTRL :反対側", "SHIFT:水平垂直|CTRL :回転|ｽﾍﾟｰｽ:移動"},
      {kPresetShapeTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:正方形|CTRL :", "SHIFT:|CTRL :同始点"},
      {kRectSelectTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:正方形|CTRL :", "SHIFT:範囲追加|CTRL :ｺﾋﾟｰ|ｽﾍﾟｰｽ:範囲削除"},
      {kFreeSelectTool, 0, "SHIFT:|CTRL :密着", "SHIFT:|CTRL :密着", "SHIFT:|CTRL :密着"},
      {kPolygonSelectTool, 0, "SHIFT:|CTRL :同始点", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ"},
      {kSameColourSelectTool, 0, "SHIFT:|CTRL :", nullptr, nullptr},
      // The painting tools keep their hints through a stroke.
      {kBrushTool, 0, "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ"},
      {kEraserTool, 0, "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kPencilTool, 0, "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kSprayTool, 0, "SHIFT:水平垂直|CTRL :連続", nullptr, nullptr},
      {kLightenTool, 0, "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kBlurTool, 0, "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kSmudgeTool, 0, "SHIFT:水平垂直|CTRL :ｽｸﾛｰﾙ", nullptr, nullptr},
      {kQuickCopyTool, 0, "SHIFT:表示画像|CTRL :参照指定", nullptr, nullptr},
      // The layer move: Shift keeps a drag level or upright while it runs.
      {kLayerMoveTool, 0, "SHIFT:ﾏｽｸ|CTRL :他のﾚｲﾔｰ", "SHIFT:水平垂直|CTRL :", "SHIFT:ﾏｽｸ|CTRL :他のﾚｲﾔｰ"},
      {kStampTool, 0, "SHIFT:水平垂直|CTRL :", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EllipsePortion.Set(c.ellipsePortion);
    Choose(c.command);
    EXPECT_EQ(c.chosen, hints()) << c.command;
    if (c.dragging) {
      SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(25, 20));
      PumpMessages();
      EXPECT_EQ(c.dragging, hints()) << c.command << " dragging";
      SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(25, 20));
      PumpMessages();
      EXPECT_EQ(c.released, hints()) << c.command << " released";
    }
    DestroyCurrentTool();
    ForgetSelection();
    EXPECT_EQ(none, hints()) << c.command << " gone";
  }
  // The hand scroll and the magnifier show their own hints over the tool they replace,
  // whether it goes (the brush) or waits underneath (a floating selection, still floating)
  // and comes back with its hints on Esc.
  for (int32_t temporary : {33, 10}) {
    const std::string own = temporary == 10 ? "SHIFT:|CTRL :" : "SHIFT:縮小|CTRL :";
    Choose(kBrushTool);
    Choose(temporary);
    EXPECT_EQ(own, hints()) << temporary << " over the brush";
    DestroyCurrentTool();
    EXPECT_EQ(none, hints()) << temporary << " gone";
    Choose(kRectSelectTool);
    Drag({{5, 5}, {25, 20}});
    Drag({{10, 10}, {16, 12}});
    ASSERT_TRUE(SelectionLifted()) << temporary;
    const std::string floating = hints();
    Choose(temporary);
    EXPECT_EQ(own, hints()) << temporary << " over the floating selection";
    Char(VK_ESCAPE);
    ASSERT_TRUE(SelectionLifted()) << temporary;
    EXPECT_EQ(floating, hints()) << temporary << " gave the selection back";
    Choose(temporary);
    DestroyCurrentTool();
    ForgetSelection();
    EXPECT_EQ(none, hints()) << temporary << " gone with the selection it kept";
  }

  // The polygon editor of command 41 moves the whole polygon with Space.
  Choose(kPolygonSelectTool);
  Drag({{5, 5}});
  Drag({{30, 5}});
  Drag({{30, 25}});
  SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 25));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(30, 25));
  PumpMessages();
  ASSERT_TRUE(SelectionExists());
  Char(VK_ESCAPE);
  Menu(CM_RTX_EDIT_LAST_POLYGON);
  ASSERT_NE(nullptr, dynamic_cast<PolyEditSelect*>(CurrentTool()));
  EXPECT_EQ("SHIFT:水平垂直|CTRL :点の削除|ｽﾍﾟｰｽ:移動", hints());
  DestroyCurrentTool();
  EXPECT_EQ(none, hints());

  // A selection there to be moved: Ctrl copies, Shift adds an area, Space removes one. A
  // drag inside moves it (Shift: level or upright), 座標情報 showing its size, middle and
  // the distance moved; in the rotate mode Shift moves and a drag turns (Shift: by whole
  // steps); the scale mode's handles keep the proportions with Shift.
  const std::string selected = "SHIFT:範囲追加|CTRL :ｺﾋﾟｰ|ｽﾍﾟｰｽ:範囲削除";
  Choose(kRectSelectTool);
  Drag({{5, 5}, {25, 20}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(selected, hints());
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(16, 12));
  PumpMessages();
  EXPECT_EQ("SHIFT:水平垂直|CTRL :", hints());
  const InfoMeasurements& info = CurrentInfoMeasurements();
  EXPECT_EQ(uint32_t(kInfoSize | kInfoPointer | kInfoDistance | kInfoOffset), info.mode);
  EXPECT_EQ(21 << 16 | 16, info.size) << "21 x 16";
  EXPECT_EQ(6, info.distance) << "moved 6 across; Shift kept it level";
  EXPECT_EQ(15 + 6, info.dx) << "the middle";
  EXPECT_EQ(13, info.dy);
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(16, 12));
  PumpMessages();
  EXPECT_EQ(11, CurrentSelection().rect.left) << "level";
  EXPECT_EQ(5, CurrentSelection().rect.top);
  EXPECT_EQ(selected, hints()) << "released";
  Menu(kRotateMode);
  EXPECT_EQ("SHIFT:移動|CTRL :ｺﾋﾟｰ", hints());
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(12, 6));  // far from the middle
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(20, 4));
  PumpMessages();
  EXPECT_EQ("SHIFT:一定角|CTRL :", hints());
  EXPECT_EQ(uint32_t(kInfoSize | kInfoPointer | kInfoAngle), info.mode);
  EXPECT_NE(0, info.angle) << "turned";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(20, 4));
  PumpMessages();
  EXPECT_EQ("SHIFT:移動|CTRL :ｺﾋﾟｰ", hints());
  Menu(kScaleMode);
  EXPECT_EQ(selected, hints());
  const Quad turned = SelectionQuad();
  const POINT corner = {(LONG)std::lround(turned.x[2]), (LONG)std::lround(turned.y[2])};  // a handle
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(corner.x, corner.y));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(corner.x + 6, corner.y + 6));
  PumpMessages();
  EXPECT_EQ("SHIFT:相似形|CTRL :", hints());
  EXPECT_EQ(uint32_t(kInfoSize | kInfoPointer | kInfoPercentPair | kInfoOffset), info.mode);
  EXPECT_GT(info.percent, 100) << "larger";
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(corner.x + 6, corner.y + 6));
  PumpMessages();
  EXPECT_EQ(selected, hints());
  DestroyCurrentTool();
  ForgetSelection();
  EXPECT_EQ(none, hints());
}

// The same-colour tool chosen to take one exact colour ("近い色" with a range of 0), with its
// settings window open (null when either fails).
SameColorPickupToolSet* ExactSameColourTool() {
  ColourRangeKind.Set(3);  // "近い色"
  ColourRangeWidth.Set(0);
  if (!PostViewMessage(kSameColourSelectTool, false)) return nullptr;
  PumpMessages();
  OpenSameColorPickupSettings();
  return dynamic_cast<SameColorPickupToolSet*>(ToolWindowAt(kDetailWindowSlot));
}

// "再選択" of the same-colour settings selects again from the clicked point with the
// tolerance as it is now; with automatic selection a change does it at once.
TEST_F(SelectTools, ReselectTakesTheNewToleranceFromTheSameSeed) {
  vdatadef* p = document->Picture();
  // Two greens side by side, eight apart, among colours far from both.
  for (int32_t y = 10; y <= 19; ++y)
    for (int32_t x = 10; x <= 29; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      q[0] = 0, q[1] = x < 20 ? 0xC0 : 0xC8, q[2] = 0;
    }
  auto* window = ExactSameColourTool();
  ASSERT_NE(nullptr, window);
  Drag({{12, 12}});
  ASSERT_TRUE(SelectionExists());
  EXPECT_EQ(100, SelectedCount());
  HWND edit = GetDlgItem(window->GetHandle(), kSameColourEdit);
  HWND reselect = GetDlgItem(window->GetHandle(), kSameColourReselect);
  SetWindowTextA(edit, "10");
  dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(edit))->CommitText(true);
  EXPECT_EQ(100, SelectedCount()) << "waits for the button";
  ASSERT_TRUE(IsWindowEnabled(reselect));
  SendMessageA(reselect, BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_EQ(200, SelectedCount());
  EXPECT_EQ(29, CurrentSelection().rect.right);
  // A range typed and "再選択" clicked before the field has let the range go (it waits a
  // little after the last key): the selection takes the range typed.
  HWND inside = GetDlgItem(window->GetHandle(), kSameColourInside);
  SendMessageA(inside, BM_CLICK, 0, 0);
  SendMessageA(inside, BM_CLICK, 0, 0);
  ASSERT_TRUE(IsWindowEnabled(reselect)) << "a setting changed";
  SetWindowTextA(edit, "0");
  SendMessageA(reselect, BM_CLICK, 0, 0);
  PumpMessages();
  EXPECT_EQ(100, SelectedCount()) << "the range typed";
  EXPECT_EQ(0, ColourRangeWidth.Get());
  EXPECT_FALSE(IsWindowEnabled(reselect));
  ColourSelectFlags.Set(ColourSelectFlags.Get() | 4);  // "自動選択"
  SetWindowTextA(edit, "10");
  dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(edit))->CommitText(true);
  PumpMessages();
  EXPECT_EQ(200, SelectedCount()) << "at once";
  CloseSameColorPickupSettings();
}

// "内側をとる" takes in what a same-colour area encloses, "なめらかにする" fills its notches: the boxes of
// the same-colour settings decide the area the next click selects.
TEST_F(SelectTools, TheSameColourBoxesFillHolesAndNotches) {
  vdatadef* p = document->Picture();
  auto green = [&](int32_t x, int32_t y) {
    unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
    q[0] = 0x00, q[1] = 0xC0, q[2] = 0x00;
  };
  for (int32_t i = 10; i <= 16; ++i) green(i, 10), green(i, 16), green(10, i), green(16, i);  // a ring
  for (int32_t i = 30; i <= 32; ++i) green(i, 20), green(i, 22);  // a block of 3 x 3 but its middle
  green(30, 21), green(32, 21);
  auto* window = ExactSameColourTool();
  ASSERT_NE(nullptr, window);
  HWND inside = GetDlgItem(window->GetHandle(), kSameColourInside);
  HWND smooth = GetDlgItem(window->GetHandle(), kSameColourSmooth);
  struct Case {
    const char* what;
    std::vector<HWND> clicked;  // the boxes clicked before the case
    POINT at;
    int32_t selected;
  };
  const Case cases[] = {
      {"the ring alone", {}, {10, 10}, 24},
      {"the block with its middle", {inside}, {30, 20}, 9},
      {"the ring with what it encloses", {}, {10, 10}, 49},
      {"the block smoothed", {inside, smooth}, {30, 20}, 9},
      {"the ring smoothed: its inner corners", {}, {10, 10}, 28},
      {"the block alone", {smooth}, {30, 20}, 8},
  };
  // Each click falls outside the selection before it (a press inside would move it).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (HWND box : c.clicked) SendMessageA(box, BM_CLICK, 0, 0);
    Drag({c.at});
    ASSERT_TRUE(SelectionExists());
    EXPECT_EQ(c.selected, SelectedCount());
  }
  CloseSameColorPickupSettings();
}

// The colour picker takes the colour under the pointer and goes back to the tool before it;
// Shift at the press keeps it.
TEST_F(SelectTools, ThePickerTakesAColourAndReturns) {
  Choose(74);
  Choose(kColourPickerTool);
  ASSERT_NE(nullptr, dynamic_cast<ColorPickup*>(CurrentTool()));
  Drag({{30, 20}});
  uint32_t colour;
  std::memcpy(&colour, document->Picture()->drawColours, 4);
  EXPECT_EQ(Was(30, 20), colour & 0xFFFFFF);
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(74, CurrentTool()->toolId) << "back to the pencil";
  Choose(kColourPickerTool);
  Drag({{10, 10}}, MK_SHIFT);
  std::memcpy(&colour, document->Picture()->drawColours + 8, 4);
  EXPECT_EQ(Was(10, 10), colour & 0xFFFFFF);
  EXPECT_NE(nullptr, dynamic_cast<ColorPickup*>(CurrentTool())) << "Shift keeps the picker";
  EXPECT_EQ(original, Pixels());
  EXPECT_EQ(0u, EditStateFlags & (kEditCopyPossible | kEditCutPossible)) << "nothing to copy under the picker";

  // A full-colour pick also takes the palette's entry of that colour for the index fields.
  vdatadef* p = document->Picture();
  const uint32_t at = Was(12, 7);
  p->palette[5] = PalletDef{5, (uint8_t)(at >> 16), (uint8_t)((at >> 8) & 0xFF), (uint8_t)(at & 0xFF)};
  Drag({{12, 7}}, MK_SHIFT);
  EXPECT_EQ(5, p->drawColours[20]);
  EXPECT_EQ(5, p->drawColours[22]);

  // While the mask plane is shown and edited, the picker takes its level: the level the tools
  // then draw into the mask; the colours stay.
  ShownPlane mask(p, true);
  mask.At(12, 7) = 77;
  uint8_t colours[24];
  std::memcpy(colours, p->drawColours, sizeof colours);
  Drag({{12, 7}}, MK_SHIFT);
  EXPECT_EQ(77, PlaneBasicLevel.Get());
  EXPECT_EQ(0, std::memcmp(colours, p->drawColours, sizeof colours));
}

}  // namespace

namespace {

// A figure left open for editing: the picture is untouched until Enter, a press away from
// the figure or another tool draws it, one undo step; '.' and a right click throw it away.
TEST_F(SelectTools, FiguresWaitInTheirEditorUntilAccepted) {
  NoEditAfterDrawing.Set(0);
  ShapeMode.Set(0);
  EllipseDrawMode.Set(0);
  struct Case {
    const char* how;
    int32_t command;
    bool drawn;
  };
  const Case cases[] = {{"Enter", kRectangleTool, true},   {"press away", kRectangleTool, true},
                        {"tool change", kEllipseTool, true}, {"'.'", kRectangleTool, false},
                        {"right click", kEllipseTool, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<unsigned char> before = Pixels();
    Choose(c.command);
    Drag({{10, 10}, {20, 15}, {30, 20}});
    auto* tool = dynamic_cast<Vector*>(CurrentTool());
    ASSERT_NE(nullptr, tool);
    ASSERT_NE(nullptr, tool->Editor()) << "the editor opens";
    EXPECT_EQ(before, Pixels()) << "nothing drawn while editing";
    const std::string how = c.how;
    if (how == "Enter") Char(VK_RETURN);
    else if (how == "press away") Drag({{50, 35}});
    else if (how == "tool change") Choose(kLineTool);
    else if (how == "'.'") Char('.');
    else {
      SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(50, 35));
      PumpMessages();
    }
    if (auto* still = dynamic_cast<Vector*>(CurrentTool())) {
      EXPECT_EQ(nullptr, still->Editor());
    }
    if (!c.drawn) {
      EXPECT_EQ(before, Pixels());
      continue;
    }
    // The figure's rim at the top middle, its inside untouched (outline only).
    EXPECT_NE(PixelOf(before, document->Picture(), 20, 10), Pixel(20, 10));
    EXPECT_EQ(PixelOf(before, document->Picture(), 20, 15), Pixel(20, 15));
    ExpectUndoRedo(before);
    Choose(1);
  }
}

// In the editor a handle drags its point, a press on a segment (or Space) moves the whole
// figure, Ctrl turns it; a right click during a drag takes the figure back to the press.
TEST_F(SelectTools, TheEditorDragsMovesAndTurnsTheFigure) {
  NoEditAfterDrawing.Set(0);
  Choose(kLineTool);
  Drag({{10, 20}, {30, 20}});
  auto* tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->Editor());
  auto points = [&] { return tool->Editor()->Points(); };
  Drag({{30, 20}, {35, 25}, {40, 30}});
  ASSERT_EQ(2u, points().size());
  EXPECT_EQ(40, points()[1].x);
  EXPECT_EQ(30, points()[1].y) << "the end point was dragged";
  EXPECT_EQ(10, points()[0].x);
  Drag({{20, 25}, {22, 25}, {25, 27}});  // on the segment: a move by (5, 2)
  EXPECT_EQ(15, points()[0].x);
  EXPECT_EQ(22, points()[0].y);
  EXPECT_EQ(45, points()[1].x);
  HoldKey(VK_SPACE, true);
  Drag({{15, 22}, {10, 20}});  // Space on a handle: a move too
  HoldKey(VK_SPACE, false);
  EXPECT_EQ(10, points()[0].x);
  EXPECT_EQ(20, points()[0].y);
  // The line (10, 20)-(40, 30) turned half round about its middle (25, 25).
  Drag({{40, 30}, {25, 40}, {10, 20}}, MK_CONTROL);
  EXPECT_EQ(40, points()[0].x);
  EXPECT_EQ(30, points()[0].y);
  EXPECT_EQ(10, points()[1].x);
  EXPECT_EQ(20, points()[1].y);
  // A right click during a turn takes the figure back to where the drag began.
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(40, 30));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, At(25, 40));
  EXPECT_NE(40, points()[0].x);
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(25, 40));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(25, 40));
  PumpMessages();
  ASSERT_NE(nullptr, tool->Editor()) << "the edit goes on";
  EXPECT_EQ(40, points()[0].x);
  EXPECT_EQ(30, points()[0].y);
  const std::vector<unsigned char> before = Pixels();
  Char(VK_RETURN);
  for (const POINT& at : std::vector<POINT>{{40, 30}, {25, 25}, {10, 20}})
    EXPECT_NE(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
  EXPECT_EQ(PixelOf(before, document->Picture(), 10, 30), Pixel(10, 30));
}

// Command 73 opens the editor of the tool of the stored figure on its points; a figure
// wholly outside the picture comes to the top-left of the part the view shows; a rectangle
// cannot be turned.
TEST_F(SelectTools, RepeatOpensTheStoredFigure) {
  ShapeMode.Set(0);
  Choose(kRectangleTool);
  Drag({{10, 10}, {30, 20}});  // drawn at once
  ASSERT_TRUE(LastShapeExists());
  EXPECT_TRUE(GetEditStateFlags() & 0x02) << "73 is offered";
  Choose(kLineTool);
  const std::vector<unsigned char> before = Pixels();
  Choose(kRepeatFigureCommand);
  auto* tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  EXPECT_EQ(kRectangleTool, tool->toolId);
  ASSERT_NE(nullptr, tool->Editor());
  const std::vector<ShapePoint> box = tool->Editor()->Points();
  ASSERT_EQ(9u, box.size()) << "four corners, four middles and the closing copy";
  EXPECT_EQ(10, box[0].x);
  EXPECT_EQ(10, box[0].y);
  EXPECT_EQ(30, box[4].x);
  EXPECT_EQ(20, box[4].y);
  EXPECT_EQ(20, box[7].x) << "the top middle";
  Drag({{30, 20}, {40, 30}}, MK_CONTROL);  // Ctrl on a corner of a rectangle only drags it
  EXPECT_EQ(40, tool->Editor()->Points()[4].x);
  EXPECT_EQ(10, tool->Editor()->Points()[0].x);
  Drag({{55, 5}});  // a press away draws it
  EXPECT_NE(PixelOf(before, document->Picture(), 40, 25), Pixel(40, 25));
  EXPECT_EQ(PixelOf(before, document->Picture(), 25, 20), Pixel(25, 20));

  const ShapePoint outside[4] = {{200, 300}, {220, 300}, {220, 310}, {200, 310}};
  StoreLastShape(kRectangleTool, 4, outside);
  Choose(kRepeatFigureCommand);
  tool = dynamic_cast<Vector*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->Editor());
  EXPECT_EQ(0, tool->Editor()->Points()[0].x);
  EXPECT_EQ(0, tool->Editor()->Points()[0].y);
  EXPECT_EQ(20, tool->Editor()->Points()[4].x);
  Char('.');
  // With a text tool in force the figure is not repeated: the text tool stays.
  StoreLastShape(kRectangleTool, 4, outside);
  for (int32_t text : {66, 85}) {
    Choose(text);
    ASSERT_NE(nullptr, CurrentTool()) << text;
    Choose(kRepeatFigureCommand);
    EXPECT_EQ(nullptr, dynamic_cast<Vector*>(CurrentTool())) << text;
    EXPECT_EQ(text, ToolEvents.toolId);
  }
  ClearLastShape();
  Choose(kRepeatFigureCommand);
  tool = dynamic_cast<Vector*>(CurrentTool());
  EXPECT_EQ(nullptr, tool ? tool->Editor() : nullptr) << "nothing stored: no editor";
}

// What the settings draw: Shift makes a square; a filled rectangle; line kind 3 with two
// points is an outline, with three a filled polygon; a partial ellipse with a fill is a pie,
// without one an open arc; the Bezier curve ends on its last control point.
TEST_F(SelectTools, FigureSettingsDecideOutlineAndFill) {
  struct Case {
    const char* what;
    int32_t command;
    std::vector<POINT> clicks;  // the first two a drag, the rest clicks (Enter ends)
    WPARAM keys;
    std::vector<POINT> drawn, untouched;
    void (*set)();
  };
  const Case cases[] = {
      {"square", kRectangleTool, {{10, 10}, {30, 15}}, MK_SHIFT, {{10, 30}, {30, 20}}, {{20, 20}},
       [] { ShapeMode.Set(0); }},
      {"filled rectangle", kRectangleTool, {{10, 10}, {30, 20}}, 0, {{20, 15}, {10, 10}}, {{31, 15}},
       [] { ShapeMode.Set(1); }},
      {"two-point kind 3", kLineTool, {{10, 10}, {30, 10}}, 0, {{20, 10}}, {{20, 12}}, [] { LineKind.Set(3); }},
      {"polygon kind 3", kLineTool, {{10, 10}, {30, 10}, {30, 30}}, 0, {{25, 15}}, {{15, 25}}, [] { LineKind.Set(3); }},
      {"polygon kind 2", kLineTool, {{10, 10}, {30, 10}, {30, 30}}, 0, {{25, 15}, {20, 20}}, {{15, 25}},
       [] { LineKind.Set(2); }},
      {"pie", kEllipseTool, {{20, 20}, {35, 35}}, 0, {{22, 22}, {20, 21}}, {{18, 18}},
       [] { EllipsePortion.Set(3); EllipseFromCentre.Set(1); EllipseDrawMode.Set(1); }},
      {"arc", kEllipseTool, {{20, 20}, {35, 35}}, 0, {{35, 20}}, {{22, 22}, {20, 20}},
       [] { EllipsePortion.Set(3); EllipseFromCentre.Set(1); EllipseDrawMode.Set(0); }},
      {"curve", kBezierTool, {{5, 30}, {15, 5}, {35, 5}, {45, 30}}, 0, {{45, 30}, {5, 30}, {25, 11}}, {{25, 30}},
       [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetSettingsToFactory();
    c.set();
    const std::vector<unsigned char> before = Pixels();
    Choose(c.command);
    // Figures draw with the current tip, which the pen panel makes 25 x 25 when there is
    // none: a one-dot pen, as a user picks "1ﾄﾞｯﾄ", keeps the cases to their outlines.
    MakePenTip(false, 1, 1);
    // Connected lines and curves take their points by clicks (a quick first click starts
    // them); the others are dragged.
    const bool clicked = (c.command == kLineTool && LineKind.Get() >= 1 && LineKind.Get() <= 3) || c.command == kBezierTool;
    if (clicked) {
      for (const POINT& at : c.clicks) Drag({at}, c.keys);
    } else {
      Drag({c.clicks[0], c.clicks[1]}, c.keys);
      for (size_t i = 2; i < c.clicks.size(); ++i) Drag({c.clicks[i]});
    }
    if (c.command == kLineTool) Char(VK_RETURN);
    for (const POINT& at : c.drawn)
      EXPECT_NE(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    for (const POINT& at : c.untouched)
      EXPECT_EQ(PixelOf(before, document->Picture(), at.x, at.y), Pixel(at.x, at.y)) << at.x << "," << at.y;
    Choose(14);
    Choose(1);
    EXPECT_EQ(before, Pixels()) << "one undo step";
  }
}

}  // namespace

// The figures' geometry on its own: the segment tolerance and the ellipse of a drag.
TEST(FigureGeometry, SegmentToleranceFollowsTheZoom) {
  const ShapePoint p = {0, 0}, q = {100, 50};
  struct Case {
    int32_t x, y, zoom;
    bool close;
  };
  const Case cases[] = {{50, 25, 16, true},  {50, 27, 16, true},  {50, 29, 16, false}, {50, 29, 256, false},
                        {50, 30, 8, true},   {50, 34, 4, true},   {50, 45, 4, false},  {150, 75, 2, false},
                        {-2, 0, 16, true},   {-4, 0, 16, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.close, PointNearSegment(p, q, c.x, c.y, c.zoom)) << c.x << "," << c.y << " at " << c.zoom;
}

TEST(FigureGeometry, EllipseFromADrag) {
  struct Case {
    int32_t kind;
    bool centre, ctrl, shift;
    int32_t x, y;  // from (10, 10)
    int32_t cx, cy, rx, ry, start, end;
  };
  const Case cases[] = {
      {0, false, false, false, 30, 20, 20, 15, 10, 5, 0, 5760},
      {0, false, false, true, 30, 20, 20, 15, 10, 10, 0, 5760},
      {0, true, false, false, 30, 20, 10, 10, 20, 10, 0, 5760},
      {1, false, false, false, 30, 20, 10, 15, 20, 5, 4320, 7200},
      {1, false, true, false, 30, 20, 30, 15, 20, 5, 1440, 4320},
      {2, false, false, false, 30, 20, 20, 10, 10, 10, 0, 2880},
      {3, true, false, false, 30, 20, 10, 10, 20, 10, 0, 1440},
      {3, false, false, false, 30, 20, 10, 20, 20, 10, 4320, 5760},
  };
  for (const Case& c : cases) {
    const EllipseOutline e = EllipseFromDrag(10, 10, c.x, c.y, c.kind, c.centre, c.ctrl, c.shift);
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.cx, e.centreX);
    EXPECT_EQ(c.cy, e.centreY);
    EXPECT_EQ(c.rx, e.radiusX);
    EXPECT_EQ(c.ry, e.radiusY);
    EXPECT_EQ(c.start, e.start);
    EXPECT_EQ(c.end, e.end);
  }
}

// The largest circle at the highest anti-alias factor (radius 10,000 in sub-pixels, a rim of
// some 80,000 pixels) comes out whole: its points thinned to fit, never an arc closed by a
// chord. Drags are held to the largest radius.
TEST(FigureGeometry, TheLargestCircleIsDrawnWhole) {
  const EllipseOutline drag = EllipseFromDrag(10, 10, 6000, 3000, 0, true, false, false);
  EXPECT_EQ(drag.radiusX, 2000);
  EXPECT_EQ(drag.radiusY, 2000);
  EllipseOutline e{};
  e.kind = 0x0101;
  e.centreX = e.centreY = 2100;
  e.radiusX = e.radiusY = 2000;
  e.start = 0;
  e.end = 5760;
  const int32_t factor = 5;
  const std::vector<ShapePoint> rim = EllipseRim(e, factor, false);
  ASSERT_GT(rim.size(), 1000u);
  EXPECT_LE(rim.size(), 65536u);
  int64_t widest = 0;
  int32_t left = 32767, right = -32768, top = 32767, bottom = -32768;
  for (size_t i = 1; i < rim.size(); ++i) {
    const int64_t dx = rim[i].x - rim[i - 1].x, dy = rim[i].y - rim[i - 1].y;
    widest = std::max(widest, dx * dx + dy * dy);
    left = std::min<int32_t>(left, rim[i].x), right = std::max<int32_t>(right, rim[i].x);
    top = std::min<int32_t>(top, rim[i].y), bottom = std::max<int32_t>(bottom, rim[i].y);
  }
  EXPECT_LE(widest, 16) << "no chord";
  EXPECT_EQ(left, (2100 - 2000) * factor);
  EXPECT_EQ(right, (2100 + 2000) * factor);
  EXPECT_EQ(top, (2100 - 2000) * factor);
  EXPECT_EQ(bottom, (2100 + 2000) * factor);
}

// A polygon takes 1000 points at most: the click that would add one more ends it, and the
// polygon of its 1000 points is selected.
TEST_F(SelectTools, APolygonEndsAtItsThousandthPoint) {
  Choose(kPolygonSelectTool);
  auto click = [this](int32_t x, int32_t y) {
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x, y));
  };
  click(10, 5);
  for (int i = 1; i < 998; ++i) click(i % 2 ? 11 : 10, 5);
  click(50, 35);
  click(10, 35);
  PumpMessages();
  EXPECT_FALSE(SelectionExists()) << "1000 points: the polygon is still being put in";
  click(30, 20);
  PumpMessages();
  ASSERT_TRUE(SelectionExists()) << "the next point ended it";
  EXPECT_TRUE(CurrentSelection().Contains(15, 33));
  EXPECT_FALSE(CurrentSelection().Contains(40, 10));
  EXPECT_EQ(35, CurrentSelection().rect.bottom);
}

// The polygon's first press released at once only starts it; held longer than a quick click
// and dragged, its release fixes the dragged corner.
TEST_F(SelectTools, APolygonsFirstSlowDragFixesACorner) {
  for (bool slow : {false, true}) {
    Choose(kPolygonSelectTool);
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(40, 5));
    if (slow) Sleep(kQuickClickMs + 50);
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(40, 5));
    for (POINT at : {POINT{40, 30}, POINT{5, 30}}) {
      SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(at.x, at.y));
      SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(at.x, at.y));
    }
    SendMessageA(view->HWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 30));
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(5, 30));
    PumpMessages();
    ASSERT_TRUE(SelectionExists()) << slow;
    // The quick click's polygon is the triangle (5,5) (40,30) (5,30); the slow one's the
    // rectangle with (40,5).
    EXPECT_EQ(slow, CurrentSelection().Contains(35, 8)) << slow;
    EXPECT_TRUE(CurrentSelection().Contains(8, 25)) << slow;
    Char(VK_ESCAPE);
    ForgetSelection();
    DestroyCurrentTool();
  }
}

// A same-colour click with Space inside the selection takes out the part of the selection it
// falls in, whatever the colours of the picture there.
TEST_F(SelectTools, ASpaceClickInsideTheSelectionTakesOutItsPart) {
  // One colour all over: the picture's same-colour area would be all of it.
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 0x80, p->pixelBytes);
  Choose(kRectSelectTool);
  Drag({{5, 5}, {15, 15}});
  Drag({{25, 5}, {35, 15}}, MK_SHIFT);
  ASSERT_TRUE(SelectionExists());
  ASSERT_TRUE(CurrentSelection().Contains(10, 10));
  ASSERT_TRUE(CurrentSelection().Contains(30, 10));
  Choose(kSameColourSelectTool);
  HoldKey(VK_SPACE, true);
  Drag({{10, 10}});
  HoldKey(VK_SPACE, false);
  ASSERT_TRUE(SelectionExists());
  for (POINT at : {POINT{5, 5}, POINT{8, 8}, POINT{10, 10}, POINT{15, 15}})
    EXPECT_FALSE(CurrentSelection().Contains(at.x, at.y)) << at.x << "," << at.y;
  for (POINT at : {POINT{25, 5}, POINT{30, 10}, POINT{35, 15}})
    EXPECT_TRUE(CurrentSelection().Contains(at.x, at.y)) << at.x << "," << at.y;
}

// A floating selection kept under the hand scroll stays with its picture: another picture
// made active does not see it, and the picture closed puts it down there and takes it
// along; the other picture goes on working.
TEST_F(LayeredPicture, ASelectionKeptUnderTheHandScrollGoesWithItsPicture) {
  Open(30, 20, Gradient);
  VDefEditData* first = document;
  HWND firstWindow = GetActiveDocumentWindow()->HWindow;
  Choose(kRectSelectTool);
  Drag({{2, 2}, {9, 7}});
  Drag({{4, 4}, {14, 9}});
  ASSERT_TRUE(SelectionLifted());
  Choose(10);
  ASSERT_NE(nullptr, CurrentTool());
  ASSERT_NE(nullptr, CurrentTool()->GetSuspendedTool()) << "the selection waits under the hand";
  Open(40, 30, [](int32_t, int32_t) -> uint32_t { return 0xFFFFFF; });
  VDefEditData* second = document;
  ASSERT_NE(first, second);
  EXPECT_FALSE(SelectionExists()) << "not in the other picture";
  const vdatadef* p = second->Picture();
  const std::vector<unsigned char> white(p->pixels, p->pixels + p->pixelBytes);
  SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)firstWindow, 0);
  PumpMessages();
  gBoxAnswer = IDNO;
  Menu(CM_RTX_CLOSE);
  gBoxAnswer = IDYES;
  PumpMessages();
  ASSERT_NE(nullptr, GetActiveDocumentWindow());
  EXPECT_EQ(second, GetActiveDocumentWindow()->GetDocument());
  EXPECT_FALSE(SelectionExists());
  EXPECT_EQ(white, std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes)) << "nothing came over";
  document = second;
  VDefWind* window = GetActiveDocumentWindow();
  view = window->GetImagePane()->GetImageView();
  gUnderPointer = view->HWindow;
  Choose(kPencilTool);
  // The window came up under the pointer: its first click goes to the activation until the
  // guard's timer (the fixture's platform starts none) has run out.
  SendMessageA(view->HWindow, WM_TIMER, 4, 0);
  PumpMessages();
  Drag({{5, 5}, {20, 5}});
  EXPECT_NE(white, std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes)) << "the pencil draws";
}
