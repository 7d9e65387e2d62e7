// The floating palettes: their arithmetic by tables of cases (arrangement, snapping, which
// tools a picture allows, the information window's rows, the key hints, the layer list's
// scrolling) and the palettes themselves on pictures made here.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/document/LayerList.h"
#include "rtxcom3/LibraryAccess.h"
#include "rtx/document/Layers.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/toolwindows/palettes/InfoWin.h"
#include "rtx/toolwindows/palettes/LayerToolWin.h"
#include "rtx/toolwindows/palettes/RMultiListBox.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/SimpleMenuTool.h"
#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/toolwindows/palettes/PenPanel.h"
#include "rtx/toolwindows/palettes/ToolPanels.h"
#include "rtx/tools/Tablet.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/toolwindows/palettes/SelectionPanel.h"
#include "rtx/toolwindows/palettes/ShapePanels.h"
#include "rtx/toolwindows/palettes/StampPanels.h"
#include "rtx/tools/StampTools.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/controls/Selector.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/controls/IClistControl.h"
#include "rtx/raster/PenTips.h"
#include "platform/classlib/TListBox.h"
#include "rtx/toolwindows/palettes/SymbolWindow.h"
#include "rtx/toolwindows/palettes/TextPanel.h"
#include "rtx/tools/EditState.h"
#include "rtx/toolwindows/palettes/VariantChooser.h"
#include "rtx/toolwindows/palettes/VisualResizeCtl.h"
#include "rtx/toolwindows/palettes/WidenDialog.h"
#include "rtx/toolwindows/palettes/WidenDialogIds.h"
#include "rtx/toolwindows/palettes/ShadowDialog.h"
#include "rtx/toolwindows/palettes/ShadowDialogIds.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/RColorSlider.h"
#include "framework/RDialog.h"
#include <functional>
#include "framework/RNumEdit.h"
#include "rtx/controls/RSlider.h"
#include "rtx/raster/PenTips.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/palettes/PaletteGeometry.h"
#include "rtx/tools/EdBase.h"
#include "rtx/core/base/PlaneRows.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/Cursors.h"

namespace {

TEST(PaletteArrangement, DefaultPlacesPerMenuModeAndClientArea) {
  struct Case {
    int menuMode;
    bool layerOpen;
    int infoHeight;
    int slot;
    int x, y;
  };
  // Client area (10, 60) - (1010, 760): X = 788, a = 201, d = 359 (full) or 229 (simple).
  const Case cases[] = {
      {2, false, -1, 0, 10, 60},   {2, false, -1, 1, 788, 60},  {2, false, -1, 2, 788, 261},
      {2, false, -1, 3, 788, 460}, {2, true, -1, 3, 562, 460},  {2, false, -1, 5, 565, 60},
      {2, false, -1, 6, 10, 419},  {0, false, -1, 6, 10, 289},  {2, false, -1, 9, 788, 460},
      {2, false, 80, 4, 10, 680},  {2, false, -1, 4, 10, 760 - 22 - 15 - 2},
      {1, false, -1, 10, 788, 60},
  };
  for (const Case& c : cases) {
    ArrangeInput in{};
    in.area = RECT{10, 60, 1010, 760};
    in.menuMode = c.menuMode;
    in.threeD = true;
    in.layerPaletteOpen = c.layerOpen;
    in.withFrame = true;
    in.infoHeight = c.infoHeight;
    in.captionHeight = 15;
    in.borderHeight = 1;
    int16_t table[kToolWindowSlots][2];
    ArrangeToolWindowTable(in, table);
    EXPECT_EQ(c.x, table[c.slot][0]) << "slot " << c.slot << " mode " << c.menuMode;
    EXPECT_EQ(c.y, table[c.slot][1]) << "slot " << c.slot << " mode " << c.menuMode;
  }
  // Without a frame the information window goes below the detail window.
  ArrangeInput in{};
  in.area = RECT{0, 0, 800, 600};
  in.menuMode = 2;
  in.threeD = false;
  int16_t table[kToolWindowSlots][2];
  ArrangeToolWindowTable(in, table);
  EXPECT_EQ(354 + 146, table[4][1]);
  EXPECT_EQ(205, table[2][1]);
}

TEST(PaletteSnapping, CornersWithinSeventeenPixelsMeetEighteenDoNot) {
  const RECT other{100, 100, 200, 300};  // 100 x 200
  struct Case {
    RECT dragged;
    bool snaps;
    LONG left, top;
  };
  // The dragged window's top-left corner near the other's top-right corner (199, 100).
  const Case cases[] = {
      {{216, 100, 266, 150}, true, 199, 100},   // 17 pixels to the right
      {{217, 100, 267, 150}, false, 217, 100},  // 18 pixels: squared distance 324
      {{211, 112, 261, 162}, true, 199, 100},   // 12 and 12: 288
      {{213, 113, 263, 163}, false, 213, 113},  // 13 and 13: 338
  };
  for (const Case& c : cases) {
    RECT r = c.dragged;
    EXPECT_EQ(c.snaps, SnapToNeighbours(r, &other, 1, nullptr)) << c.dragged.left;
    EXPECT_EQ(c.left, r.left) << c.dragged.left;
    EXPECT_EQ(c.top, r.top) << c.dragged.left;
    EXPECT_EQ(c.dragged.right - c.dragged.left, r.right - r.left) << "the size stays";
  }
}

TEST(PaletteSnapping, ClientAreaEdgesTakeTheWindowOnePixelInside) {
  const RECT client{0, 50, 1000, 700};
  // Near the left edge and the top edge but far from the corner: only the left edge.
  RECT r{15, 65, 65, 115};  // 15 and 15 from the corner: squared distance 450
  ASSERT_TRUE(SnapToNeighbours(r, nullptr, 0, &client));
  EXPECT_EQ(1, r.left);
  EXPECT_EQ(65, r.top);
  // Near the client's top-left corner: one pixel inside it.
  r = RECT{5, 55, 55, 105};
  ASSERT_TRUE(SnapToNeighbours(r, nullptr, 0, &client));
  EXPECT_EQ(1, r.left);
  EXPECT_EQ(51, r.top);
  // In the middle nothing moves.
  r = RECT{400, 300, 450, 350};
  EXPECT_FALSE(SnapToNeighbours(r, nullptr, 0, &client));
}

TEST(ToolPaletteRules, WhichToolsAPictureAllows) {
  struct Case {
    uint32_t entryFlags;
    bool picture;
    uint32_t bits, pictureFlags;
    bool enabled;
  };
  const Case cases[] = {
      {0x40000000, false, 0, 0, true},               // no picture: everything
      {0x40000000, true, 8, 0, false},               // smudge on an 8-bit colour picture
      {0x40000000, true, 8, kPictGrey, true},        // ... on a grey one
      {0x40000000, true, 24, 0, true},
      {0x40000000, true, 1, 0, false},               // ... on a 1-bit one
      {0, true, 24, kPictReadOnly, false},           // brush on a locked picture
      {0x20000000, true, 24, kPictReadOnly, true},   // selection on a locked picture
      {0, true, 24, kPictMaskEdit, false},           // mask editing wants 0x80000000
      {0x80000000, true, 24, kPictAlphaEdit, true},
      {0x04000000, true, 24, kPictLinked, false},    // magnifier on a linked picture
      {0x04000000, true, 24, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.enabled, PaletteItemEnabled(c.entryFlags, c.picture, c.bits, c.pictureFlags))
        << std::hex << c.entryFlags << " " << c.bits << " " << c.pictureFlags;
}

TEST(ToolPaletteRules, VariantsFollowTheToolSettings) {
  ResetSettingsToFactory();
  PaletteItem v{};
  // Menu mode 1 shows free or polygon selection on one button.
  DrawSettings[82] = 1;
  ASSERT_TRUE(PaletteItemVariant(SimpleRetouchPaletteItems[1], 1, false, &v));
  EXPECT_EQ(5014u, v.bitmap);
  EXPECT_EQ(19u, v.command & 0xFFFF);
  EXPECT_EQ(0x30000000u, v.command & 0xFFFF0000u);
  DrawSettings[82] = 0;
  ASSERT_TRUE(PaletteItemVariant(SimpleRetouchPaletteItems[1], 1, false, &v));
  EXPECT_EQ(5013u, v.bitmap);
  EXPECT_FALSE(PaletteItemVariant(FullPaletteItems[1], 2, true, &v)) << "free selection has its own button";
  // The Bezier button becomes the preset-shape button only in the full palette.
  DrawSettings[84] = 1;
  ASSERT_TRUE(PaletteItemVariant(FullPaletteItems[17], 2, true, &v));
  EXPECT_EQ(87u, v.bitmap);
  EXPECT_EQ(87u, v.command & 0xFFFF);
  EXPECT_FALSE(PaletteItemVariant(FullPaletteItems[17], 0, false, &v));
  DrawSettings[84] = 0;
  DrawSettings[4] = 2;  // rectangle kind
  ASSERT_TRUE(PaletteItemVariant(FullPaletteItems[15], 2, true, &v));
  EXPECT_EQ(5024u, v.bitmap);
  EXPECT_FALSE(PaletteItemVariant(FullPaletteItems[0], 2, true, &v));
  ResetSettingsToFactory();
}

TEST(InfoWindowRows, RowsLinesAndHeights) {
  struct Case {
    uint32_t mode;
    int rows;
  };
  const Case cases[] = {
      {0, 0},
      {kInfoPointer, 1},
      {kInfoPointer | kInfoOffset | kInfoDistance | kInfoAngle, 4},
      {kInfoPointer | kInfoColour | kInfoOffset | kInfoSize | kInfoAngle, 3},  // colour replaces the rest
      {kInfoColour, 2},
      {kInfoSize | kInfoSizeNumber | kInfoPercentPair | kInfoPercent, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rows, InfoRowCount(c.mode)) << std::hex << c.mode;
  EXPECT_EQ(4, InfoRowTextY(0));
  EXPECT_EQ(27, InfoRowTextY(1));
  EXPECT_EQ(49, InfoRowTextY(2));
  EXPECT_EQ(71, InfoRowTextY(3));
  EXPECT_EQ(2 * 1 + 88 + 15 + 2, InfoWindowHeight(4, 1, 15));
  // In the lower half of a 1024-pixel screen the window grows upward.
  EXPECT_EQ(600 - 44, InfoWindowTop(600, 40, 84, 1024));
  EXPECT_EQ(300, InfoWindowTop(300, 40, 84, 1024));
}

std::string gPart1, gPart2;
bool gThird = false;
void RecordHints(const char* a, const char* b, const char* c) {
  gPart1 = a;
  gPart2 = b;
  gThird = c != nullptr;
}

TEST(KeyHints, PushedAndPoppedAlsoOnAnEmptyStack) {
  SetKeyHintShower(RecordHints);
  gPart1 = "unchanged";
  PushKeyGuidance(0);  // nothing to pop: the bar stays
  EXPECT_EQ("unchanged", gPart1);
  PushKeyGuidance(3, "回転", "水平垂直");
  EXPECT_EQ("SHIFT:水平垂直", gPart1);
  EXPECT_EQ("CTRL :回転", gPart2);
  PushKeyGuidance(2 | 4, "ignored", "正方形", "third");
  EXPECT_EQ("SHIFT:正方形", gPart1);
  EXPECT_EQ("CTRL :", gPart2) << "a text whose bit is clear is not shown";
  EXPECT_TRUE(gThird);
  PushKeyGuidance(0);
  EXPECT_EQ("SHIFT:水平垂直", gPart1);
  PushKeyGuidance(0);
  EXPECT_EQ("SHIFT:", gPart1);
  EXPECT_EQ("CTRL :", gPart2);
  EXPECT_FALSE(gThird);
  EXPECT_EQ(0, KeyHintDepth());
  SetKeyHintShower(nullptr);
}

TEST(KeyHints, ALongHintIsCutOnAWholeCharacterInsideItsPart) {
  // 6 bytes of prefix leave 33 bytes of hint: 16 double-byte characters fit, the 17th
  // would end on byte 34 and is left out whole.
  const std::string hint = "あいうえおかきくけこさしすせそたちつてと";
  char part[kKeyHintPartBytes + 8];
  std::memset(part, 'Z', sizeof part);
  BuildKeyHintPart(part, "SHIFT:", hint.c_str());
  EXPECT_EQ(std::string("SHIFT:") + hint.substr(0, 32), std::string(part));
  EXPECT_EQ('Z', part[kKeyHintPartBytes]) << "nothing written past the 40-byte part";
  // A single-byte hint fills the part to 39 bytes.
  BuildKeyHintPart(part, "CTRL :", std::string(50, 'a').c_str());
  EXPECT_EQ(39u, std::strlen(part));
  // A double-byte character straddling the end is dropped whole.
  BuildKeyHintPart(part, "CTRL :", (std::string(32, 'a') + "あ").c_str());
  EXPECT_EQ(38u, std::strlen(part));
}

// A list of two columns (14 and 100 pixels) of rows 42 pixels high in a client area 200
// high, whose row 3 cannot be pressed and whose column 1 can be dragged; it tells what
// happened, and draws a pressed cell black, any other white.
class RecordingList : public RMultiListBox {
 public:
  explicit RecordingList(TWindow* parent) : TWindow(parent, nullptr), RMultiListBox(parent, 100, 2) {}
  int ColumnWidth(int column) override { return column == 0 ? 14 : 100; }
  int RowHeight() override { return 42; }
  bool CanPress(int row, int) override { return row != 3; }
  bool CanDrag(int, int column) override { return column == 1; }
  void DrawCell(HDC dc, const RECT& cell, int, int, bool pressed) override {
    ::FillRect(dc, &cell, (HBRUSH)::GetStockObject(pressed ? BLACK_BRUSH : WHITE_BRUSH));
  }
  void OnClick(int row, int column) override { events.push_back("click " + std::to_string(row) + " " + std::to_string(column)); }
  void OnDrop(int row, int column, int from, int fromColumn) override {
    events.push_back("drop " + std::to_string(row) + " " + std::to_string(column) + " from " + std::to_string(from) + " " +
                     std::to_string(fromColumn));
  }
  std::vector<std::string> events;
};

struct ListHost {
  TWindow host{nullptr, "list"};
  RecordingList* list = new RecordingList(&host);
  ListHost() {
    host.Attr.Style = WS_POPUP | WS_VISIBLE;
    host.Attr.X = host.Attr.Y = 0;
    host.Attr.W = host.Attr.H = 400;
    EXPECT_TRUE(host.Create());
    SetWindowPos(host.GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    HWND h = list->GetHandle();
    RECT window{}, client{};
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    SetWindowPos(h, nullptr, 0, 0, 160, 200 + (window.bottom - window.top) - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    list->SetRowCount(10, 0, true);
    UpdateWindow(h);
  }
  ~ListHost() { host.Destroy(); }
  void Send(UINT msg, int x, int y, WPARAM keys = MK_LBUTTON) { SendMessageA(list->GetHandle(), msg, keys, MAKELPARAM(x, y)); }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(list->GetHandle());
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(list->GetHandle(), dc);
    return c;
  }
};

// Ten rows of 42 in 200 pixels: 4 whole rows, the top row 0 to 6; a row out of sight
// becomes the top row, or the last page shows.
TEST(MultiListBox, RowsScrollAndARowOutOfSightComesToTheTop) {
  ListHost l;
  EXPECT_EQ(4, l.list->Page());
  for (int i = 0; i < 3; ++i) SendMessageA(l.list->GetHandle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(6, l.list->TopRow());
  SendMessageA(l.list->GetHandle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  EXPECT_EQ(0, l.list->TopRow());
  struct Case {
    int row, top;
  };
  const Case cases[] = {{9, 6}, {7, 6}, {2, 2}, {5, 2}, {6, 6}, {0, 0}};  // each from the top before
  for (const Case& c : cases) {
    l.list->EnsureRowVisible(c.row);
    EXPECT_EQ(c.top, l.list->TopRow()) << c.row;
  }
  // Taller than every row: no scrolling.
  l.list->SetRowCount(3, 2, true);
  EXPECT_EQ(0, l.list->TopRow());
  EXPECT_FALSE(l.list->IsScrollable());
}

// A press shows the cell pressed while the pointer stays in it; a release inside is a
// click, one outside nothing; a cell that cannot be pressed takes no press.
TEST(MultiListBox, PressesClicksDragsAndEscape) {
  ListHost l;
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  l.Send(WM_LBUTTONDOWN, 50, 21);
  EXPECT_TRUE(l.list->Pressing());
  EXPECT_EQ(l.list->GetHandle(), GetCapture());
  EXPECT_EQ(black, l.Pixel(50, 21)) << "pressed";
  l.Send(WM_MOUSEMOVE, 50, 70);
  EXPECT_EQ(white, l.Pixel(50, 21)) << "the pointer left it";
  l.Send(WM_MOUSEMOVE, 60, 30);
  EXPECT_EQ(black, l.Pixel(50, 21)) << "back in it";
  l.Send(WM_LBUTTONUP, 60, 30, 0);
  EXPECT_EQ(white, l.Pixel(50, 21));
  EXPECT_EQ(nullptr, GetCapture());
  l.Send(WM_LBUTTONDOWN, 5, 50);
  l.Send(WM_LBUTTONUP, 5, 130, 0);  // released on another cell of column 0, which cannot drag
  l.Send(WM_LBUTTONDOWN, 50, 3 * 42 + 10);
  EXPECT_FALSE(l.list->Pressing()) << "row 3 cannot be pressed";
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ((std::vector<std::string>{"click 0 1"}), l.list->events);
  l.list->events.clear();

  // A drag: the first move out only shows the cell released, the next draws the inverted
  // frame (two lines, the outer one a pixel above the pointer's cell-high band).
  l.Send(WM_LBUTTONDOWN, 50, 21);
  l.Send(WM_MOUSEMOVE, 50, 63);
  EXPECT_FALSE(l.list->FeedbackDrawn());
  l.Send(WM_MOUSEMOVE, 50, 105);
  EXPECT_TRUE(l.list->Dragging());
  EXPECT_TRUE(l.list->FeedbackDrawn());
  EXPECT_EQ(black, l.Pixel(50, 105 - 21 - 1)) << "the frame's outer line";
  EXPECT_EQ(black, l.Pixel(50, 105 - 21)) << "its inner line";
  EXPECT_EQ(white, l.Pixel(50, 105 - 21 + 1));
  l.Send(WM_MOUSEMOVE, 50, 3 * 42 + 10);
  EXPECT_FALSE(l.list->FeedbackDrawn()) << "over a cell that cannot be pressed";
  EXPECT_EQ(white, l.Pixel(50, 105 - 21 - 1));
  l.Send(WM_LBUTTONUP, 50, 3 * 42 + 10, 0);
  EXPECT_TRUE(l.list->events.empty()) << "dropped on nothing";
  // Dropped on the pressed row's other column: nothing; on row 2: a drop, the frame gone.
  l.Send(WM_LBUTTONDOWN, 50, 21);
  l.Send(WM_MOUSEMOVE, 50, 63);
  l.Send(WM_MOUSEMOVE, 5, 21);
  EXPECT_TRUE(l.list->FeedbackDrawn());
  l.Send(WM_LBUTTONUP, 5, 21, 0);
  EXPECT_TRUE(l.list->events.empty());
  l.Send(WM_LBUTTONDOWN, 50, 21);
  l.Send(WM_MOUSEMOVE, 50, 63);
  l.Send(WM_MOUSEMOVE, 50, 105);
  l.Send(WM_LBUTTONUP, 50, 105, 0);
  EXPECT_EQ((std::vector<std::string>{"drop 2 1 from 0 1"}), l.list->events);
  EXPECT_FALSE(l.list->FeedbackDrawn());
  EXPECT_EQ(white, l.Pixel(50, 105 - 21 - 1));
  l.list->events.clear();

  // A drag whose capture another window takes (a menu, Alt+Tab) ends there: the frame goes and
  // the next click moves nothing; a cancelled mode ends it the same way.
  for (const bool cancel : {false, true}) {
    l.Send(WM_LBUTTONDOWN, 50, 21);
    l.Send(WM_MOUSEMOVE, 50, 63);
    l.Send(WM_MOUSEMOVE, 50, 105);
    ASSERT_TRUE(l.list->Dragging());
    if (cancel) SendMessageA(l.list->GetHandle(), WM_CANCELMODE, 0, 0);
    else SetCapture(l.host.GetHandle());
    EXPECT_FALSE(l.list->Pressing()) << cancel;
    EXPECT_FALSE(l.list->FeedbackDrawn());
    ReleaseCapture();
    l.Send(WM_MOUSEMOVE, 50, 110);
    l.Send(WM_LBUTTONUP, 50, 110, 0);
    EXPECT_TRUE(l.list->events.empty()) << "nothing dropped";
  }

  // Escape held during a drag: the frame goes, the capture is given back, nothing drops.
  l.Send(WM_LBUTTONDOWN, 50, 21);
  l.Send(WM_MOUSEMOVE, 50, 63);
  l.Send(WM_MOUSEMOVE, 50, 105);
  ASSERT_TRUE(l.list->FeedbackDrawn());
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_ESCAPE] = 0x80;
  SetKeyboardState(keys);
  l.Send(WM_MOUSEMOVE, 50, 110);
  keys[VK_ESCAPE] = 0;
  SetKeyboardState(keys);
  EXPECT_FALSE(l.list->Pressing());
  EXPECT_FALSE(l.list->FeedbackDrawn());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(white, l.Pixel(50, 105 - 21 - 1));
  l.Send(WM_LBUTTONUP, 50, 110, 0);
  // And during a plain press: no click.
  l.Send(WM_LBUTTONDOWN, 50, 21);
  keys[VK_ESCAPE] = 0x80;
  SetKeyboardState(keys);
  l.Send(WM_MOUSEMOVE, 51, 22);
  keys[VK_ESCAPE] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(white, l.Pixel(50, 21));
  l.Send(WM_LBUTTONUP, 51, 22, 0);
  EXPECT_TRUE(l.list->events.empty());
}

// ---- the palettes on pictures made here ----

RDataIdArray& Ids() {
  static RDataIdArray ids;
  return ids;
}

// A current white picture of its own planes with its layer list and an undo chain.
struct Picture {
  vdatadef picture{};
  VDefLayerList* list = nullptr;
  Picture(uint32_t bits, uint32_t flags) {
    Ids();
    SetMenuMode(2);
    picture.bits = bits;
    picture.width = 40;
    picture.height = 30;
    picture.rowBytes = PlaneRowBytes(40, (int32_t)bits);
    picture.pixelBytes = picture.rowBytes * 30;
    picture.pixels = static_cast<unsigned char*>(AllocZeroed(picture.pixelBytes));
    std::memset(picture.pixels, 0xFF, picture.pixelBytes);
    picture.background = bits == 24 ? 0xFFFFFF : 0xFF;
    picture.flags = flags;
    picture.xDpi = picture.yDpi = 72;
    SetCurrentPicture(&picture);
    ClearUndoChain();
    EnsureUndoBuffers(40, 30, (int32_t)bits);
    if (bits == 24) list = new VDefLayerList(&picture);
  }
  ~Picture() {
    ClearUndoChain();
    delete list;
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
    FreeBlock(picture.pixels);
  }
};

std::vector<int32_t> gPosted;
void RecordPosted(int32_t command) { gPosted.push_back(command); }

TEST(ToolPalette, EnablingOnPicturesAndTheScrollToolForARefusedTool) {
  ResetSettingsToFactory();
  SetMenuMode(2);
  EXPECT_FALSE(CommandPaletteHasButton(67)) << "no palette: the tool keys do nothing";
  const ToolHost saved = TheToolHost;
  TheToolHost.postViewCommand = RecordPosted;
  gPosted.clear();
  {
    CommandTool* palette = new CommandTool;
    ASSERT_TRUE(palette->Create());
    EXPECT_EQ(26, palette->Count());
    EXPECT_EQ(palette, ToolWindowAt(kCommandToolSlot));
    struct Case {
      uint32_t bits, flags;
      int command;
      bool offered;
    };
    const Case cases[] = {
        {24, 0, 81, true},           {8, 0, 81, false},  {8, kPictGrey, 80, true}, {1, 0, 78, false},
        {1, 0, 67, true},            {24, kPictReadOnly, 67, false}, {24, kPictReadOnly, 17, true},
        {24, kPictLinked, 35, false},
    };
    for (const Case& c : cases) {
      Picture p(c.bits, c.flags);
      EXPECT_EQ(c.offered, CommandPaletteHasButton(c.command)) << c.bits << " " << c.command;
    }
    // Smudge current on an 8-bit colour picture: the scroll tool takes over, once.
    ToolEvents.toolId = 81;
    {
      Picture p(8, 0);
      palette->CheckCurrentToolUsable();
      palette->CheckCurrentToolUsable();
      EXPECT_EQ(std::vector<int32_t>({10}), gPosted);
      EXPECT_EQ(0x02, DrawSettings[84] & 0x02);
    }
    ToolEvents.toolId = 0;
    // A user order moves only the buttons: the first shown is the last tool, its flags its own.
    for (int i = 0; i < 26; ++i) ProgramSettings[kToolPaletteOrderOffset + i] = (uint8_t)(25 - i);
    palette->Refresh();
    EXPECT_EQ(33u, palette->Item(0).command & 0xFFFF);
    EXPECT_EQ(0x40000000u, palette->EntryOf(81)->command & 0xFFFF0000u);
    EXPECT_EQ(25, palette->FindDisplayPosition(17));
    EXPECT_EQ(1, palette->FindDisplayPosition(10)) << "the scroll tool's own button";
    palette->Destroy();
    delete palette;
  }
  EXPECT_EQ(nullptr, ToolWindowAt(kCommandToolSlot));
  TheToolHost = saved;
  ResetSettingsToFactory();
}

// The pixels of one of the tool pictures this test program carries, empty when it has none.
std::vector<uint8_t> ToolPicture(int id) {
  HBITMAP bitmap = (HBITMAP)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                       LR_CREATEDIBSECTION);
  if (!bitmap) return {};
  DIBSECTION dib{};
  std::vector<uint8_t> bytes;
  if (GetObjectA(bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
    const uint8_t* bits = static_cast<const uint8_t*>(dib.dsBm.bmBits);
    bytes.assign(bits, bits + (size_t)dib.dsBm.bmWidthBytes * dib.dsBm.bmHeight);
  }
  DeleteObject(bitmap);
  return bytes;
}

// A dot of a tool picture (25 x 21, 24 bits, rows stored bottom-up) as 0x00RRGGBB.
uint32_t ToolPictureDot(const std::vector<uint8_t>& picture, int x, int y) {
  constexpr int kRowBytes = (25 * 3 + 3) & ~3, kHeight = 21;
  const size_t at = (size_t)(kHeight - 1 - y) * kRowBytes + (size_t)x * 3;
  if (at + 2 >= picture.size()) return 0xFFFFFFFFu;
  return (uint32_t)picture[at + 2] << 16 | (uint32_t)picture[at + 1] << 8 | picture[at];
}

// The dots that tell each tool's own picture from every other tool's, as its drawing in the
// picture generator lays them (the stamp's brown handle, the quick copy's two sky-blue
// sheets, ...).
struct ToolDot {
  int x, y;
  uint32_t colour;
};
const std::map<int, std::vector<ToolDot>>& ToolPictureDots() {
  static const std::map<int, std::vector<ToolDot>> dots = {
      {17, {{18, 4, 0x000000}, {6, 5, 0x000000}}},  // rectangle selection
      {18, {{16, 6, 0x000000}}},                    // free selection
      {19, {{8, 8, 0x000000}, {9, 4, 0x000000}}},   // polygon selection
      {20, {{8, 5, 0xC80000}}},                     // same colour
      {35, {{7, 1, 0x000000}}},                     // trimming
      {34, {{10, 2, 0x5AA0F0}}},                    // layer move
      {64, {{16, 3, 0x404040}}},                    // dropper
      {67, {{7, 11, 0x0000C8}}},                    // brush
      {75, {{7, 9, 0xFAAABE}}},                     // eraser
      {74, {{18, 5, 0xF08C00}}},                    // pencil
      {66, {{12, 10, 0x000000}}},                   // one-line text
      {85, {{5, 4, 0x000000}}},                     // text of several characters
      {72, {{17, 12, 0x0000C8}}},                   // fill
      {68, {{7, 16, 0x808080}}},                    // spray
      {65, {{16, 7, 0x000000}}},                    // line
      {70, {{13, 15, 0x000000}}},                   // rectangle
      {71, {{15, 3, 0x000000}, {9, 3, 0x000000}}},  // ellipse
      {69, {{17, 10, 0x000000}}},                   // Bezier curve
      {81, {{19, 8, 0x5AA0F0}}},                    // smudge
      {80, {{10, 7, 0x0000C8}}},                    // blur
      {82, {{4, 4, 0x5AA0F0}}},                     // quick copy
      {78, {{8, 6, 0xF0D200}}},                     // lighten and darken
      {76, {{11, 4, 0x8C5014}}},                    // stamp
      {83, {{12, 13, 0x8C5014}}},                   // stamp roller
      {10, {{11, 5, 0xF0C8A0}}},                    // scroll
      {33, {{7, 4, 0xFFFFFF}}},                     // magnifier
  };
  return dots;
}

// Each button of the full tool palette shows its own tool's picture: the one drawn for its
// tool (its telling dots), no two tools sharing one, and the selection buttons show the
// pictures the simple retouch palette switches between for the same tools (5013 free
// selection, 5014 polygon selection); the tip of each button names its tool.
TEST(ToolPalette, EachButtonShowsItsOwnToolsPictureAndTip) {
  ResetSettingsToFactory();
  SetMenuMode(2);
  CommandTool* palette = new CommandTool;
  ASSERT_TRUE(palette->Create());
  ASSERT_EQ(26, palette->Count());
  const std::map<int, const char*> tips = {
      {17, "長方形選択"}, {18, "自由選択"}, {35, "トリミング"}, {20, "同色選択"}, {33, "虫眼鏡"},
      {64, "スポイト"}, {67, "ブラシ"}, {75, "消しゴム"}, {66, "１行文字入力"}, {74, "鉛筆"},
      {72, "塗りつぶし"}, {68, "スプレー"}, {65, "直線/連続直線"}, {70, "長方形"}, {71, "楕円/円"},
      {69, "ベジエ曲線"}, {81, "こする"}, {80, "にじませる"}, {10, "スクロール"}, {78, "明るく/暗く"},
      {76, "スタンプ"}, {82, "クイックコピー"}, {83, "スタンプローラー"}, {34, "レイヤー移動"},
      {19, "多角形選択"}, {85, "複数文字入力"}, {87, "きまった形"}};
  std::map<std::vector<uint8_t>, int> shownBy;
  HWND box = FindWindowExA(palette->GetHandle(), nullptr, "RtxSideToolBox", nullptr);
  ASSERT_NE(nullptr, box);
  // The box's tool tips, asked as its tip control asks (the tip window belongs to the
  // palette: a child window owns none).
  palette->EnableTooltips(true);
  struct Owned {
    HWND owner, tip;
  } owned{palette->GetHandle(), nullptr};
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM lp) -> BOOL {
    auto* o = reinterpret_cast<Owned*>(lp);
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    if (std::strcmp(name, TOOLTIPS_CLASSA) == 0 && GetWindow(w, GW_OWNER) == o->owner) o->tip = w;
    return o->tip == nullptr;
  }, (LPARAM)&owned);
  ASSERT_NE(nullptr, owned.tip);
  for (int i = 0; i < palette->Count(); ++i) {
    const PaletteItem& item = palette->Item(i);
    const int command = (int)(item.command & 0xFFFF);
    SCOPED_TRACE(testing::Message() << "button " << i << ", tool " << command);
    const std::vector<uint8_t> picture = ToolPicture(item.bitmap);
    ASSERT_FALSE(picture.empty()) << item.bitmap;
    const auto seen = shownBy.emplace(picture, command);
    EXPECT_TRUE(seen.second) << "the picture of tool " << seen.first->second;
    ASSERT_TRUE(ToolPictureDots().count(command));
    for (const ToolDot& dot : ToolPictureDots().at(command))
      EXPECT_EQ(dot.colour, ToolPictureDot(picture, dot.x, dot.y))
          << "bitmap " << item.bitmap << " at " << dot.x << "," << dot.y << ": not this tool's picture";
    NMTTDISPINFOA need{};
    need.hdr.hwndFrom = owned.tip;
    need.hdr.idFrom = (UINT_PTR)command;
    need.hdr.code = TTN_NEEDTEXTA;
    SendMessageA(box, WM_NOTIFY, 0, (LPARAM)&need);
    ASSERT_TRUE(tips.count(command));
    EXPECT_STREQ(tips.at(command), need.lpszText ? need.lpszText : "");
  }
  EXPECT_EQ(ToolPicture(5014), ToolPicture(palette->EntryOf(19)->bitmap)) << "polygon selection";
  EXPECT_EQ(ToolPicture(5013), ToolPicture(palette->EntryOf(18)->bitmap)) << "free selection";
  palette->Destroy();
  delete palette;
  ResetSettingsToFactory();
}

// A layer palette over the background, "上" and "一番上" (current, the top row).
LayerToolWin* PaletteOverTwoLayers(Picture& p) {
  if (!p.list) return nullptr;
  p.list->NewLayer("上");
  p.list->NewLayer("一番上");
  auto* palette = new LayerToolWin;
  if (!palette->Create()) {
    delete palette;
    return nullptr;
  }
  return palette;
}

TEST(LayerPalette, RowsControlsRenamingAndHidingAsUndoSteps) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  LayerToolWin* palette = PaletteOverTwoLayers(p);
  ASSERT_NE(nullptr, palette);
  ASSERT_EQ(3, palette->RowCount());
  EXPECT_STREQ("一番上", palette->LayerOfRow(0)->record.name);
  EXPECT_TRUE(palette->LayerOfRow(2)->IsBackground());
  EXPECT_EQ(0, palette->CurrentRow());
  HWND slider = ::GetDlgItem(palette->GetHandle(), kOpacitySliderId);
  EXPECT_TRUE(::IsWindowEnabled(slider));
  // Typed 150: the layer takes 100.
  palette->ApplyOpacity(150);
  EXPECT_EQ(100, palette->LayerOfRow(0)->record.transparency);
  // The background current, or a locked picture: the controls are off.
  palette->SelectRow(2);
  EXPECT_EQ(2, palette->CurrentRow());
  EXPECT_FALSE(::IsWindowEnabled(slider));
  palette->SelectRow(1);
  EXPECT_TRUE(::IsWindowEnabled(slider));
  p.picture.flags |= kPictReadOnly;
  palette->UpdateControls();
  EXPECT_FALSE(::IsWindowEnabled(slider));
  p.picture.flags &= ~kPictReadOnly;
  // Renamed: one undo step; the same name: none.
  ClearUndoChain();
  EXPECT_TRUE(palette->RenameRow(1, "新しい名前"));
  EXPECT_STREQ("新しい名前", palette->LayerOfRow(1)->record.name);
  EXPECT_FALSE(palette->RenameRow(1, "新しい名前"));
  Undo();
  EXPECT_STREQ("上", palette->LayerOfRow(1)->record.name);
  // A name of 300 bytes keeps 255 at most, never half a character.
  std::string longName;
  while (longName.size() < 300) longName += "あ";
  EXPECT_TRUE(palette->RenameRow(1, longName.c_str()));
  EXPECT_EQ(254u, std::strlen(palette->LayerOfRow(1)->record.name));
  // Hidden by its eye, shown again by undo.
  ClearUndoChain();
  palette->ToggleRowVisible(0);
  EXPECT_FALSE(palette->LayerOfRow(0)->IsVisible());
  Undo();
  EXPECT_TRUE(palette->LayerOfRow(0)->IsVisible());
  EXPECT_EQ(kUiLayerOpen, PanelFlags.Get() & kUiLayerOpen);
  palette->Destroy();
  delete palette;
  EXPECT_EQ(nullptr, ToolWindowAt(kLayerPaletteSlot));
  ResetSettingsToFactory();
}

// A name too wide for its place keeps whole characters from the front and "...".
TEST(LayerList, NamesTooWideAreShortenedByWholeCharacters) {
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE two{}, all{};
  GetTextExtentPoint32A(dc, "あい...", 8, &two);
  GetTextExtentPoint32A(dc, "あいうえお", 10, &all);
  struct Case {
    const char* text;
    int width;
    const char* shown;
  };
  const Case cases[] = {
      {"あいうえお", (int)all.cx, "あいうえお"},
      {"あいうえお", (int)two.cx, "あい..."},
      {"あいうえお", (int)two.cx + 1, "あい..."},
      {"あいうえお", 1, "..."},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, ShortenedText(dc, c.text, c.width)) << c.width;
  DeleteDC(dc);
}

// The rows: a 14-pixel column with the markers of the visible layers (covered on the
// others while only the current layer shows), the background's name in its own colour;
// the opacity's slider, number and arrows move together and a typed value is clamped.
TEST(LayerPalette, MarkersNamesAndTheOpacityControls) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  LayerToolWin* palette = PaletteOverTwoLayers(p);
  ASSERT_NE(nullptr, palette);
  SetWindowPos(palette->GetHandle(), HWND_TOPMOST, 100, 100, 226, 400, SWP_NOACTIVATE);
  HWND rows = ::GetDlgItem(palette->GetHandle(), kLayerListId);
  auto count = [&](RECT area, COLORREF colour) {
    RedrawWindow(rows, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(rows);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += GetPixel(dc, x, y) == colour;
    ReleaseDC(rows, dc);
    return n;
  };
  const COLORREF black = RGB(0, 0, 0);
  const RECT eye1{0, 42, 13, 83}, name2{14 + 52, 84, 200, 125};
  const int marker = count(eye1, black);
  EXPECT_GT(marker, 4) << "the visible layer's marker";
  EXPECT_GT(count(name2, RGB(0, 0x80, 0x80)), 10) << "the background's name";
  EXPECT_EQ(0, count(RECT{14, 0, 15, 125}, black)) << "column 1 begins at 14";
  p.picture.flags |= kPictCurrentLayerOnly;
  EXPECT_LT(count(eye1, black), marker) << "covered with the pattern while only the current layer shows";
  EXPECT_GT(count(RECT{0, 0, 13, 41}, black), 4) << "the current layer's marker stays";
  p.picture.flags &= ~kPictCurrentLayerOnly;
  palette->ToggleRowVisible(1);
  EXPECT_EQ(0, count(eye1, black)) << "hidden";
  palette->ToggleRowVisible(1);

  HWND slider = ::GetDlgItem(palette->GetHandle(), kOpacitySliderId);
  char name[32] = "";
  GetClassNameA(slider, name, sizeof name);
  EXPECT_STREQ("RHSlider", name);
  auto* edit = dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(::GetDlgItem(palette->GetHandle(), kOpacityEditId)));
  ASSERT_NE(nullptr, edit);
  auto* bar = dynamic_cast<RHSlider*>(TWindow::GetWindowPtr(slider));
  ASSERT_NE(nullptr, bar);
  SetWindowTextA(edit->GetHandle(), "150");
  edit->CommitText(true);
  EXPECT_EQ(100, palette->LayerOfRow(0)->record.transparency) << "typed 150";
  EXPECT_EQ(100, bar->GetPosition());
  SetWindowTextA(edit->GetHandle(), "35");
  edit->CommitText(true);
  EXPECT_EQ(35, palette->LayerOfRow(0)->record.transparency) << "typed, not rounded as the slider's drag is";
  EXPECT_EQ(35, (int)SendMessageA(::GetDlgItem(palette->GetHandle(), kOpacityArrowsId), UDM_GETPOS32, 0, 0));
  palette->SelectRow(1);
  EXPECT_EQ(0, bar->GetPosition()) << "the other layer's";
  palette->Destroy();
  delete palette;
  ResetSettingsToFactory();
}

// A layer dragged in the list takes the row it is dropped on, as one undo step; the
// background neither moves nor lets a layer below it.
TEST(LayerPalette, ADraggedLayerTakesTheRowItIsDroppedOnAsOneUndoStep) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  ASSERT_NE(nullptr, p.list);
  for (const char* name : {"A", "B", "C"}) p.list->NewLayer(name);
  LayerToolWin* palette = new LayerToolWin;
  ASSERT_TRUE(palette->Create());
  auto names = [&] {
    std::string all;
    for (int row = 0; row < palette->RowCount(); ++row)
      all += palette->LayerOfRow(row)->IsBackground() ? std::string("-") : palette->LayerOfRow(row)->record.name;
    return all;
  };
  ASSERT_EQ("CBA-", names());
  ClearUndoChain();
  // Dragged with the mouse from the top row onto the third.
  HWND rows = ::GetDlgItem(palette->GetHandle(), kLayerListId);
  ASSERT_NE(nullptr, rows);
  SendMessageA(rows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 21));
  SendMessageA(rows, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 42 + 21));
  SendMessageA(rows, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 2 * 42 + 21));
  SendMessageA(rows, WM_LBUTTONUP, 0, MAKELPARAM(100, 2 * 42 + 21));
  EXPECT_EQ("BAC-", names());
  Undo();
  EXPECT_EQ("CBA-", names()) << "one step";
  Redo();
  EXPECT_EQ("BAC-", names());
  EXPECT_FALSE(palette->MoveLayerRow(2, 3)) << "already just above the background";
  EXPECT_FALSE(palette->MoveLayerRow(3, 0)) << "the background stays";
  EXPECT_FALSE(palette->MoveLayerRow(1, 1));
  EXPECT_TRUE(palette->MoveLayerRow(0, 3));
  EXPECT_EQ("ACB-", names()) << "dropped on the background: just above it";
  palette->Destroy();
  delete palette;
  ResetSettingsToFactory();
}

// Each alignment's place for a layer in the box around the marked layers (inclusive).
TEST(LayerAlignment, EachCommandPlacesTheLayerInTheBox) {
  struct Case {
    int command;
    int32_t x0, y0, x1, y1, width, height, x, y;  // the layer at (x, y) before
    int32_t wantX, wantY;
  };
  const Case cases[] = {
      // Layers at x 10, width 100 and x 50, width 40: right edges both end at 109.
      {10115, 10, 0, 109, 9, 40, 10, 50, 0, 70, 0},
      {10115, 10, 0, 109, 9, 100, 10, 10, 0, 10, 0},
      {10114, 10, 4, 109, 30, 40, 10, 50, 7, 10, 7},
      {10116, 10, 4, 109, 30, 40, 10, 50, 7, 50, 4},
      {10117, 10, 4, 109, 30, 40, 10, 50, 7, 50, 21},
      // A box 100 wide (even) and a layer 41 wide: 29.5 truncated to 29.
      {10118, 0, 0, 99, 9, 41, 10, 3, 3, 29, 3},
      {10119, 0, 0, 99, 9, 41, 3, 3, 1, 3, 3},
      {10120, 0, 0, 99, 9, 41, 3, 3, 1, 29, 3},
      // Left of zero the half still truncates toward zero.
      {10118, -10, 0, -1, 0, 5, 1, 0, 0, -7, 0},  // -7.5 to -7, not -8
      {10113, 0, 0, 99, 9, 41, 3, 3, 1, 3, 1},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    AlignedLayerPlace(c.command, c.x0, c.y0, c.x1, c.y1, c.width, c.height, &x, &y);
    EXPECT_EQ(c.wantX, x) << c.command << " at " << c.x;
    EXPECT_EQ(c.wantY, y) << c.command << " at " << c.y;
  }
}

// A pop-up menu's top stays on the screen: not below its bottom, not above 0.
TEST(LayerAlignment, MenusStayOnTheScreen) {
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(100, ClampTopToScreen(100, 50));
  EXPECT_EQ(screen - 50, ClampTopToScreen(screen - 10, 50));
  EXPECT_EQ(0, ClampTopToScreen(-20, 50));
  EXPECT_EQ(0, ClampTopToScreen(10, screen + 5)) << "a menu taller than the screen starts at its top";
}

void PumpPosted() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// A layer of its own size at (x, y).
VDefLayer* PlacedLayer(VDefLayerList* list, int32_t x, int32_t y, int32_t w, int32_t h) {
  Colorpctldef image{};
  if (!MakeLayerImage(&image, w, h, 24, false, true)) return nullptr;
  VDefLayer* layer = list->NewLayerFromPicture(x, y, &image, false);
  list->SetCurrent(layer);
  return layer;
}

// Ctrl+click marks layers (the current one first); their menu is the seven alignments,
// each one undo step; a plain click drops the marks.
TEST(LayerPalette, CtrlClickMarksLayersThatAlignAsOneUndoStep) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  ASSERT_NE(nullptr, p.list);
  VDefLayer* low = PlacedLayer(p.list, 10, 5, 20, 10);    // row 1
  VDefLayer* high = PlacedLayer(p.list, 2, 12, 8, 6);     // row 0, current
  ASSERT_TRUE(low && high);
  LayerToolWin* palette = new LayerToolWin;
  ASSERT_TRUE(palette->Create());
  ASSERT_EQ(3, palette->RowCount());
  // Tall enough for every row: the list never scrolls.
  SetWindowPos(palette->GetHandle(), nullptr, 0, 0, 226, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND rows = ::GetDlgItem(palette->GetHandle(), kLayerListId);
  auto press = [&](int row, WPARAM keys) {
    SendMessageA(rows, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(100, row * 42 + 21));
    SendMessageA(rows, WM_LBUTTONUP, keys, MAKELPARAM(100, row * 42 + 21));
    PumpPosted();
  };
  press(1, MK_CONTROL);
  EXPECT_EQ(2, palette->MarkCount()) << "the pressed layer and the current one";
  EXPECT_TRUE(palette->IsRowMarked(0));
  EXPECT_TRUE(palette->IsRowMarked(1));
  EXPECT_FALSE(palette->IsRowMarked(2));
  EXPECT_EQ(nullptr, palette->RenameEditor()) << "no renaming while layers are marked";
  // The background is never marked: it keeps its place under the others.
  press(2, MK_CONTROL);
  EXPECT_FALSE(palette->IsRowMarked(2));
  EXPECT_EQ(2, palette->MarkCount());
  // The marked layers' menu: the seven alignments, drawn with their pictures.
  HMENU menu = palette->MakeLayerMenu(0);
  ASSERT_NE(nullptr, menu);
  ASSERT_EQ(7, GetMenuItemCount(menu));
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ((UINT)(10114 + i), GetMenuItemID(menu, i));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoA(menu, (UINT)i, TRUE, &info));
    EXPECT_EQ((UINT)MFT_OWNERDRAW, info.fType & MFT_OWNERDRAW);
    EXPECT_EQ((ULONG_PTR)i, info.dwItemData);
  }
  DestroyMenu(menu);
  ClearUndoChain();
  palette->RunLayerMenuCommand(10115, 1);  // 右揃え: both right edges at 29
  EXPECT_EQ(10, low->record.x);
  EXPECT_EQ(22, high->record.x);
  EXPECT_EQ(12, high->record.y);
  EXPECT_EQ(0, p.list->Background()->record.x) << "the background stays";
  palette->RunLayerMenuCommand(10120, 1);  // 中央揃え in the box (10, 5)-(29, 17)
  EXPECT_EQ(10, low->record.x);
  EXPECT_EQ(6, low->record.y);
  EXPECT_EQ(16, high->record.x);
  EXPECT_EQ(8, high->record.y);
  EXPECT_EQ(0, p.list->Background()->record.y);
  Undo();
  EXPECT_EQ(22, high->record.x) << "one step each";
  EXPECT_EQ(12, high->record.y);
  EXPECT_EQ(5, low->record.y);
  Undo();
  EXPECT_EQ(2, high->record.x);
  Redo();
  EXPECT_EQ(22, high->record.x);
  // A click without Ctrl (on a layer not current, so no renaming) drops the marks.
  press(0, 0);
  EXPECT_EQ(0, palette->MarkCount());
  EXPECT_EQ(nullptr, palette->RenameEditor());
  HMENU single = palette->MakeLayerMenu(0);
  ASSERT_NE(nullptr, single);
  EXPECT_EQ(206u, GetMenuItemID(single, 0)) << "one layer's menu again";
  DestroyMenu(single);
  // So does another tool.
  press(1, MK_CONTROL);
  ASSERT_EQ(2, palette->MarkCount());
  ToolEvents.toolId = 17;
  palette->IdleAction(0);
  EXPECT_EQ(0, palette->MarkCount());
  ToolEvents.toolId = 0;
  palette->Destroy();
  delete palette;
  ResetSettingsToFactory();
}

// The layer menu: only the current layer, not the background, is offered anything; the
// order sub-menu needs two layers above the background; what a choice runs.
TEST(LayerPalette, TheLayerMenuFollowsTheRowAndTheLayers) {
  ResetSettingsToFactory();
  SetMenuMode(2);
  Picture p(24, 0);
  ASSERT_NE(nullptr, p.list);
  p.list->NewLayer("一");
  p.list->SetCurrent(p.list->At(1));
  LayerToolWin* palette = new LayerToolWin;
  ASSERT_TRUE(palette->Create());
  auto state = [&](int row, UINT command) {
    HMENU menu = palette->MakeLayerMenu(row);
    const UINT s = GetMenuState(menu, command, MF_BYCOMMAND);
    DestroyMenu(menu);
    return s;
  };
  auto orderGreyed = [&](int row) {
    HMENU menu = palette->MakeLayerMenu(row);
    const bool greyed = (GetMenuState(menu, 8, MF_BYPOSITION) & MF_GRAYED) != 0;
    DestroyMenu(menu);
    return greyed;
  };
  EXPECT_EQ(0u, state(0, 205) & MF_GRAYED) << "rename the current layer";
  EXPECT_EQ(0u, state(0, 193) & MF_GRAYED) << "delete it";
  EXPECT_NE(0u, state(0, 84) & MF_GRAYED) << "no text to edit again";
  EXPECT_NE(0u, state(1, 205) & MF_GRAYED) << "the background: nothing";
  EXPECT_NE(0u, state(1, 193) & MF_GRAYED);
  EXPECT_TRUE(orderGreyed(0)) << "one layer above the background";
  p.list->NewLayer("二");
  p.list->SetCurrent(p.list->At(2));
  palette->Refresh();
  EXPECT_FALSE(orderGreyed(0));
  EXPECT_TRUE(orderGreyed(1)) << "not the current layer";
  p.picture.flags |= kPictAlphaEdit;
  EXPECT_TRUE(orderGreyed(0)) << "direct transparency editing";
  p.picture.flags &= ~kPictAlphaEdit;
  p.picture.flags |= kPictCurrentLayerOnly;
  EXPECT_EQ((UINT)MF_CHECKED, state(0, 212) & MF_CHECKED);
  p.picture.flags &= ~kPictCurrentLayerOnly;
  // 37 goes to the view; 205 renames in place; 84 does nothing on a layer without text.
  const ToolHost saved = TheToolHost;
  TheToolHost.postViewCommand = RecordPosted;
  gPosted.clear();
  palette->RunLayerMenuCommand(37, 0);
  palette->RunLayerMenuCommand(84, 0);
  EXPECT_EQ(std::vector<int32_t>({37}), gPosted);
  TheToolHost = saved;
  palette->RunLayerMenuCommand(205, 0);
  EXPECT_NE(nullptr, palette->RenameEditor());
  palette->CancelRename();
  palette->Destroy();
  delete palette;
  ResetSettingsToFactory();
}

// A click on the current layer's name opens the editor over it: Return keeps a new name as
// one undo step, an unchanged name records none, Escape and a right click drop it, a press
// elsewhere keeps it. The editor takes 255 bytes, as many as a name keeps.
// Another test program on the shared display may take the keyboard from this process at any
// moment (a window of its own coming up). The rename editor then loses the focus and drops the
// name, as the palette's rule is; a rename step during which that happened is run again (and
// says so), so that each step is judged on a display that left it alone.
int gKeyboardTaken = 0;

LRESULT CALLBACK CountKeyboardTaken(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    const bool programLeft = m->message == WM_ACTIVATEAPP && !m->wParam;
    const bool focusLeft = m->message == WM_KILLFOCUS && m->wParam &&
                           GetWindowThreadProcessId(reinterpret_cast<HWND>(m->wParam), nullptr) != GetCurrentThreadId();
    if (programLeft || focusLeft) ++gKeyboardTaken;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// What one rename step saw.
struct RenameSeen {
  bool opened = false;  // the editor was there after the click
  bool closed = false;  // and gone after the key, press or focus change
  std::string text;     // the editor's text when it opened
  int limit = 0;
  RECT at{};            // the editor in the list's coordinates
  std::string name;     // the layer's name afterwards
};

TEST(LayerPalette, RenamingInPlaceKeepsOrDropsTheName) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  ASSERT_NE(nullptr, p.list);
  p.list->NewLayer("上");
  LayerToolWin* palette = new LayerToolWin;
  ASSERT_TRUE(palette->Create());
  HHOOK watch = SetWindowsHookExA(WH_CALLWNDPROC, CountKeyboardTaken, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, watch);
  HWND rows = ::GetDlgItem(palette->GetHandle(), kLayerListId);
  auto click = [&](int row) {
    SendMessageA(rows, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, row * 42 + 21));
    SendMessageA(rows, WM_LBUTTONUP, 0, MAKELPARAM(100, row * 42 + 21));
    PumpPosted();
  };
  auto key = [&](WPARAM k) {
    SendMessageA(palette->RenameEditor(), WM_KEYDOWN, k, 0);
    PumpPosted();
  };
  // Opens the editor on the current layer (row 0), lets `act` end it and tells what was seen;
  // run again (a little later each time, at most twenty times) while the keyboard was taken
  // during it.
  auto step = [&](auto act) {
    RenameSeen seen;
    for (int attempt = 1; attempt <= 20; ++attempt) {
      if (palette->RenameEditor()) palette->CancelRename();
      if (attempt > 1) Sleep(std::min(25 * attempt, 250));
      PumpPosted();
      const int taken = gKeyboardTaken;
      seen = RenameSeen();
      click(0);
      if (HWND editor = palette->RenameEditor()) {
        seen.opened = true;
        char text[300] = "";
        GetWindowTextA(editor, text, sizeof text);
        seen.text = text;
        seen.limit = (int)SendMessageA(editor, EM_GETLIMITTEXT, 0, 0);
        GetWindowRect(editor, &seen.at);
        MapWindowPoints(nullptr, rows, reinterpret_cast<POINT*>(&seen.at), 2);
        act(editor);
        PumpPosted();
        seen.closed = palette->RenameEditor() == nullptr;
      }
      seen.name = palette->LayerOfRow(0)->record.name;
      if (gKeyboardTaken == taken) break;
      std::printf("[   NOTE   ] another program took the keyboard during a rename (attempt %d): again\n", attempt);
    }
    return seen;
  };
  ASSERT_EQ(0, palette->CurrentRow());
  click(1);
  EXPECT_EQ(nullptr, palette->RenameEditor()) << "the background is not renamed";
  click(0);
  EXPECT_EQ(nullptr, palette->RenameEditor()) << "the first click makes the layer current";
  // Unchanged: no undo step.
  ClearUndoChain();
  RenameSeen seen = step([&](HWND) { key(VK_RETURN); });
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(255, seen.limit);
  EXPECT_EQ("上", seen.text);
  const int h = 2 * GetSystemMetrics(SM_CYBORDER) + 12;
  EXPECT_EQ((42 - 2 * h) / 3, seen.at.top) << "over the first text line";
  EXPECT_EQ(h, seen.at.bottom - seen.at.top);
  EXPECT_TRUE(seen.closed);
  EXPECT_EQ(0, GetUndoRedoState());
  // A new name: one step.
  seen = step([&](HWND editor) {
    SetWindowTextA(editor, "新しい名前");
    SendMessageA(editor, WM_CHAR, '\r', 0);
    key(VK_RETURN);
  });
  EXPECT_TRUE(seen.opened && seen.closed);
  EXPECT_EQ("新しい名前", seen.name);
  Undo();
  EXPECT_STREQ("上", palette->LayerOfRow(0)->record.name);
  Redo();
  EXPECT_STREQ("新しい名前", palette->LayerOfRow(0)->record.name);
  // Escape drops what was typed; so do a right click in the list and the editor losing the
  // keyboard; a press on another window, seen by the editor's mouse hook, keeps the name, a
  // right press there drops it.
  MOUSEHOOKSTRUCT elsewhere{};
  elsewhere.hwnd = palette->GetHandle();
  struct Ending {
    const char* what;
    std::function<void(HWND)> act;
    const char* name;
  };
  const Ending endings[] = {
      {"Escape", [&](HWND) { key(VK_ESCAPE); }, "新しい名前"},
      {"right click in the list",
       [&](HWND) { SendMessageA(rows, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 21)); }, "新しい名前"},
      {"the keyboard taken", [&](HWND editor) { SendMessageA(editor, WM_KILLFOCUS, 0, 0); }, "新しい名前"},
      {"right press elsewhere",
       [&](HWND) { LayerRenameMouseHook(HC_ACTION, WM_RBUTTONDOWN, (LPARAM)&elsewhere); }, "新しい名前"},
      {"left press elsewhere",
       [&](HWND) { LayerRenameMouseHook(HC_ACTION, WM_LBUTTONDOWN, (LPARAM)&elsewhere); }, "外で確定"},
  };
  for (const Ending& e : endings) {
    seen = step([&](HWND editor) {
      SetWindowTextA(editor, e.name == std::string("外で確定") ? "外で確定" : "捨てる");
      e.act(editor);
    });
    EXPECT_TRUE(seen.opened && seen.closed) << e.what;
    EXPECT_EQ(e.name, seen.name) << e.what;
  }
  // A name as long as the editor takes ends with its last double-byte character whole.
  std::string full;
  while (full.size() < 254) full += "あ";
  full += "x";
  seen = step([&](HWND editor) {
    SendMessageA(editor, EM_SETSEL, 0, -1);
    SendMessageA(editor, EM_REPLACESEL, FALSE, (LPARAM)(full + "いい").c_str());
    key(VK_RETURN);
  });
  EXPECT_EQ(full, seen.name);
  UnhookWindowsHookEx(watch);
  palette->Destroy();
  delete palette;
  ResetSettingsToFactory();
}

TEST(InfoWindow, GrowsWithItsRowsAndKeepsItsSavedPlace) {
  ResetSettingsToFactory();
  InfoWin* info = new InfoWin;
  ASSERT_TRUE(info->Create());
  EXPECT_EQ(kUiInfoOpen, PanelFlags.Get() & kUiInfoOpen);
  ::SetWindowPos(info->GetHandle(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const int16_t savedY = ToolWindowPositions()[2 * kInfoWindowSlot + 1];
  ResetInfoWindow(kInfoPointer | kInfoOffset | kInfoDistance | kInfoAngle);
  RECT r{};
  ::GetWindowRect(info->GetHandle(), &r);
  EXPECT_EQ(4, info->Rows());
  EXPECT_EQ(InfoWindowHeight(4, ::GetSystemMetrics(SM_CYBORDER), ToolCaptionHeight()), r.bottom - r.top);
  EXPECT_EQ(100, r.top) << "in the upper half the top stays";
  EXPECT_EQ(savedY, ToolWindowPositions()[2 * kInfoWindowSlot + 1]);
  ToolEvents.anchorX = 10, ToolEvents.anchorY = 10, ToolEvents.pictX = 13, ToolEvents.pictY = 14;
  UpdateInfoMeasurements();
  EXPECT_EQ(5, CurrentInfoMeasurements().distance);
  ToggleInfoWindow();  // closes it
  EXPECT_EQ(nullptr, ToolWindowAt(kInfoWindowSlot));
  EXPECT_EQ(0u, PanelFlags.Get() & kUiInfoOpen);
  ResetInfoWindow(0);
  ResetSettingsToFactory();
}

// A panel of the kinds the test registers: it counts its refreshes.
int gRefreshes = 0;
int gPanelsMade = 0;
class TestPanel : public SubToolBase {
 public:
  TestPanel() : serial(++gPanelsMade) {
    SetWidths(100, 250);
    Attr.H = 80;
  }
  void RefreshForTool() override { ++gRefreshes; }
  const int serial;
};
int SerialOf(SubToolBase* panel) {
  auto* p = dynamic_cast<TestPanel*>(panel);
  return p ? p->serial : 0;
}
SubToolBase* MakeTestPanel(int) { return new TestPanel; }

// Closing the option panel closes the colour palette too, also when no panel was open.
int gColourPaletteClosed = 0;
TEST(OptionPanel, ClosingItClosesTheColourPalette) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  SetColourPaletteCloser([] { ++gColourPaletteClosed; });
  RegisterOptionPanelMaker(67, MakeTestPanel);
  ToolEvents.toolId = 67;
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, TheOptionPanel());
  CloseToolOptionPanel();
  EXPECT_EQ(nullptr, TheOptionPanel());
  EXPECT_EQ(1, gColourPaletteClosed);
  CloseToolOptionPanel();
  EXPECT_EQ(2, gColourPaletteClosed);
  SetColourPaletteCloser(nullptr);
  RegisterOptionPanelMaker(67, nullptr);
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// A new option panel keeps the order the user left: below the colour palette when that lay
// above the last panel, else on top.
TEST(OptionPanel, ANewPanelKeepsTheColourPalettesPlaceAboveOrBelowIt) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  for (int kind : {67, 68, 65}) RegisterOptionPanelMaker(kind, MakeTestPanel);
  ToolWin palette("ｶﾗｰﾊﾟﾚｯﾄ", false, kColourPaletteSlot, kColourPaletteSlot);
  palette.Attr.W = palette.Attr.H = 60;
  ASSERT_TRUE(palette.Create());
  auto above = [](HWND a, HWND b) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w == a) return true;
      if (w == b) return false;
    }
    return false;
  };
  ToolEvents.toolId = 67;
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, TheOptionPanel());
  EXPECT_TRUE(above(TheOptionPanel()->GetHandle(), palette.GetHandle())) << "a panel is made on top";
  // The user brings the palette forward: the next panel goes below it.
  SetWindowPos(palette.GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  ToolEvents.toolId = 68;
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, TheOptionPanel());
  EXPECT_TRUE(above(palette.GetHandle(), TheOptionPanel()->GetHandle()));
  // The panel brought forward: the next one stays on top.
  SetWindowPos(TheOptionPanel()->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  ToolEvents.toolId = 65;
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, TheOptionPanel());
  EXPECT_TRUE(above(TheOptionPanel()->GetHandle(), palette.GetHandle()));
  CloseToolOptionPanel();
  palette.Destroy();
  for (int kind : {67, 68, 65}) RegisterOptionPanelMaker(kind, nullptr);
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

TEST(OptionPanel, FollowsTheToolByKind) {
  ResetSettingsToFactory();
  for (int kind : {65, 67, 68}) RegisterOptionPanelMaker(kind, MakeTestPanel);
  struct Step {
    int tool;
    const char* what;  // "open", "replace", "refresh", "close", "none"
  };
  const Step steps[] = {{67, "open"},    {68, "replace"}, {65, "replace"}, {70, "refresh"},
                        {87, "refresh"}, {74, "close"},   {72, "none"},    {65, "open"}};
  int before = 0;
  for (const Step& step : steps) {
    ToolEvents.toolId = step.tool;
    const int refreshes = gRefreshes;
    UpdateToolOptionPanel();
    SubToolBase* now = TheOptionPanel();
    const std::string what = step.what;
    SCOPED_TRACE(testing::Message() << "tool " << step.tool << ": " << what);
    if (what == "close" || what == "none") {
      EXPECT_EQ(nullptr, now);
    } else {
      ASSERT_NE(nullptr, now);
      EXPECT_EQ(step.tool, now->BoundTool());
      EXPECT_EQ(what == "refresh", SerialOf(now) == before) << "the same panel only when refreshed";
      EXPECT_EQ(what == "refresh" ? refreshes + 1 : refreshes, gRefreshes);
    }
    before = SerialOf(now);
  }
  EXPECT_EQ(0, ToolPanelKind(74));
  EXPECT_EQ(78, ToolPanelKind(81));
  EXPECT_EQ(172, ToolPanelKind(173));
  CloseToolOptionPanel();
  EXPECT_EQ(nullptr, TheOptionPanel());
  for (int kind : {65, 67, 68}) RegisterOptionPanelMaker(kind, nullptr);
  ToolEvents.toolId = 0;
}

TEST(OptionPanel, DetailsNearTheRightEdgeMoveLeftAndBack) {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_EQ(area.right - 250, DetailsToggleX(area.right - 120, 250, area));
  EXPECT_EQ(300, DetailsToggleX(300, 250, area));
  RegisterOptionPanelMaker(67, MakeTestPanel);
  ToolEvents.toolId = 67;
  OpenToolOptionPanel();
  SubToolBase* panel = TheOptionPanel();
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->GetHandle());
  panel->AddDetailButton(false);
  SetWindowPos(panel->GetHandle(), nullptr, area.right - 120, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageA(panel->GetHandle(), WM_COMMAND, 5540, 0);  // "詳細 >>"
  RECT r{};
  GetWindowRect(panel->GetHandle(), &r);
  EXPECT_TRUE(panel->DetailsShown());
  EXPECT_EQ(250, r.right - r.left);
  EXPECT_EQ(area.right - 250, r.left);
  SendMessageA(panel->GetHandle(), WM_COMMAND, 5540, 0);
  GetWindowRect(panel->GetHandle(), &r);
  EXPECT_FALSE(panel->DetailsShown());
  EXPECT_EQ(100, r.right - r.left);
  EXPECT_EQ(area.right - 120, r.left) << "back where it stood";
  CloseToolOptionPanel();
  RegisterOptionPanelMaker(67, nullptr);
  ToolEvents.toolId = 0;
}

TEST(SimpleMenu, CaptionRowsAndEnabling) {
  char caption[48];
  SimpleMenuCaption(8, caption, sizeof caption);
  EXPECT_STREQ("メニュー (1/2)", caption);
  SimpleMenuCaption(48, caption, sizeof caption);
  EXPECT_STREQ("メニュー (x3)", caption);
  SimpleMenuCaption(16, caption, sizeof caption);
  EXPECT_STREQ("メニュー (x1)", caption);
  struct Hit {
    int x, y, row;
  };
  for (const Hit& h : {Hit{10, 4, 0}, Hit{10, 20, 0}, Hit{10, 21, 1}, Hit{10, 4 + 17 * 10, 10},
                       Hit{10, 4 + 17 * 11, -1}, Hit{-1, 30, -1}, Hit{150, 30, -1}, Hit{10, -10, -1}})
    EXPECT_EQ(h.row, SimpleMenuHitRow(h.x, h.y, 150)) << h.x << "," << h.y;
  struct Case {
    int command;
    bool picture;
    uint32_t bits, flags;
    bool canUndo, enabled;
  };
  const Case cases[] = {
      {1, true, 24, 0, false, false},     {1, true, 24, 0, true, true},
      {10052, true, 1, 0, true, false},   {10052, true, 8, 0, true, true},
      {12013, true, 8, 0, true, false},   {12013, true, 8, kPictGrey, true, true},
      {12013, true, 24, kPictReadOnly, true, false}, {10000, true, 24, kPictReadOnly, true, true},
      {24310, true, 1, kPictReadOnly, false, true},  {12015, false, 0, 0, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.enabled, SimpleMenuItemEnabled(c.command, c.picture, c.bits, c.flags, c.canUndo))
        << c.command << " " << c.bits;
}

TEST(SimpleMenu, AClickOnADisabledItemRunsNothing) {
  Picture p(1, 0);  // 1-bit: "写真調整..." is disabled
  SimpleMenuTool* menu = new SimpleMenuTool;
  ASSERT_TRUE(menu->Create());
  EXPECT_EQ(menu, ToolWindowAt(kSimpleMenuSlot));
  EXPECT_FALSE(menu->ItemEnabled(2));
  EXPECT_FALSE(menu->RunRow(2));
  EXPECT_TRUE(menu->RunRow(9)) << "メニュー表示 runs on any picture";
  RECT r{};
  GetWindowRect(menu->GetHandle(), &r);
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_EQ(area.right - (r.right - r.left), r.left) << "at the top-right corner";
  CloseSimpleMenuTool();
  EXPECT_EQ(nullptr, ToolWindowAt(kSimpleMenuSlot));
}

TEST(PaletteTable, NestedModalDialogsDisableThePalettesOnce) {
  ResetSettingsToFactory();
  InfoWin* info = new InfoWin;
  ASSERT_TRUE(info->Create());
  HWND h = info->GetHandle();
  SetToolWindowsModalState(false);  // a dialog opens
  EXPECT_FALSE(IsWindowEnabled(h));
  SetToolWindowsModalState(false);  // a second one over it
  SetToolWindowsModalState(true);   // the second closes
  EXPECT_FALSE(IsWindowEnabled(h)) << "still under the first dialog";
  // A palette made meanwhile starts disabled too.
  SimpleMenuTool* menu = new SimpleMenuTool;
  ASSERT_TRUE(menu->Create());
  EXPECT_FALSE(IsWindowEnabled(menu->GetHandle()));
  SetToolWindowsModalState(true);   // the first closes
  EXPECT_TRUE(IsWindowEnabled(h));
  EXPECT_TRUE(IsWindowEnabled(menu->GetHandle()));
  EXPECT_EQ(0, ModalDialogDepth());
  CloseSimpleMenuTool();
  ToggleInfoWindow();
  EXPECT_EQ(nullptr, ToolWindowAt(kInfoWindowSlot));
  ResetSettingsToFactory();
}

// What a palette answers for itself, message by message: the hourglass over it while the
// program works, its caption with the program's activation (inactive under an own dialog),
// and, in the one-shot mode, its children white on the dark brush (edit fields and lists
// excepted).
TEST(PaletteTable, TheCursorTheCaptionAndTheChildColoursOfAPalette) {
  ResetSettingsToFactory();
  const uint8_t wasOneShot = OneShotMode;
  OneShotMode = 1;
  ToolWin dark("", false, -1, -1);
  OneShotMode = 0;
  ToolWin plain("", false, -1, -1);
  OneShotMode = wasOneShot;
  for (ToolWin* w : {&dark, &plain}) {
    w->Attr.W = 120, w->Attr.H = 60;
    ASSERT_TRUE(w->Create());
  }
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, dark.GetHandle(), nullptr,
                               nullptr, nullptr);

  // The cursor: the hourglass while a wait cursor is on, else the window's own arrow.
  const struct {
    bool waiting;
    LPCSTR shown;
  } cursors[] = {{true, IDC_WAIT}, {false, IDC_ARROW}};
  for (const auto& c : cursors) {
    if (c.waiting) BeginWaitCursor();
    SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    SendMessageA(plain.GetHandle(), WM_SETCURSOR, (WPARAM)plain.GetHandle(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(LoadCursorA(nullptr, c.shown), GetCursor()) << c.waiting;
    if (c.waiting) EndWaitCursor();
  }

  // The caption with the program's activation: its left end in the caption colour.
  auto captionColour = [&] {
    RECT window{};
    GetWindowRect(plain.GetHandle(), &window);
    POINT origin{0, 0};
    ClientToScreen(plain.GetHandle(), &origin);
    const ScopedGetWindowDC dc(plain.GetHandle());
    const int frame = origin.x - window.left;
    return GetPixel(dc.Get(), frame + 1, (origin.y - window.top) - ToolCaptionHeight() / 2);
  };
  const struct {
    BOOL activated;
    int dialogs;
    int colour;
  } activations[] = {{TRUE, 0, COLOR_ACTIVECAPTION}, {FALSE, 0, COLOR_INACTIVECAPTION}, {TRUE, 1, COLOR_INACTIVECAPTION}};
  for (const auto& a : activations) {
    std::vector<std::unique_ptr<RDialog>> open;
    for (int i = 0; i < a.dialogs; ++i) open.emplace_back(new RDialog(nullptr, 1));
    SendMessageA(plain.GetHandle(), WM_ACTIVATEAPP, a.activated, 0);
    EXPECT_EQ(GetSysColor(a.colour), captionColour()) << a.activated << " with " << a.dialogs << " dialogs";
  }

  // The children's colours by kind.
  const struct {
    ToolWin* window;
    UINT message;
    bool dark;
  } colours[] = {
      {&dark, WM_CTLCOLORSTATIC, true},    {&dark, WM_CTLCOLORBTN, true},      {&dark, WM_CTLCOLORDLG, true},
      {&dark, WM_CTLCOLORSCROLLBAR, true}, {&dark, WM_CTLCOLOREDIT, false},    {&dark, WM_CTLCOLORLISTBOX, false},
      {&plain, WM_CTLCOLORSTATIC, false},  {&plain, WM_CTLCOLORBTN, false},
  };
  HBRUSH darkBrush = nullptr;
  for (const auto& c : colours) {
    const ScopedCreateDC dc(CreateCompatibleDC(nullptr));
    SetTextColor(dc.Get(), RGB(1, 2, 3));
    SetBkMode(dc.Get(), OPAQUE);
    const HBRUSH brush = (HBRUSH)SendMessageA(c.window->GetHandle(), c.message, (WPARAM)dc.Get(), (LPARAM)child);
    LOGBRUSH look{};
    GetObjectA(brush, sizeof look, &look);
    const bool white = GetTextColor(dc.Get()) == RGB(255, 255, 255) && GetBkMode(dc.Get()) == TRANSPARENT;
    EXPECT_EQ(c.dark, white) << std::hex << c.message;
    EXPECT_EQ(c.dark, brush && look.lbColor == kOneShotBackground) << std::hex << c.message;
    if (c.dark) {
      if (!darkBrush) darkBrush = brush;
      EXPECT_EQ(darkBrush, brush) << "one brush for all its children";
    }
  }
  dark.Destroy();
  plain.Destroy();
  ResetSettingsToFactory();
}

// ---- the tools' option panels ----

// The panel of a tool as the program opens it; the retouching tools that are not made yet
// get a stand-in maker (their panels are offered only for tools that can be made).
EdBase* NoTool(int32_t) { return nullptr; }
SubToolBase* PanelOfTool(int tool) {
  RegisterToolOptionPanels();
  for (int id : {65, 69, 70, 71, 78, 79, 80, 81, 82, 87})
    if (!ToolCanBeMade(id)) RegisterToolMaker(id, NoTool);
  ToolEvents.toolId = tool;
  UpdateToolOptionPanel();
  return TheOptionPanel();
}

HWND Control(TWindow* page, int id) { return GetDlgItem(page->GetHandle(), id); }

// A number typed into an edit and committed as after the typing pause.
void Type(TWindow* page, int id, const char* text) {
  HWND edit = Control(page, id);
  ASSERT_NE(nullptr, edit) << id;
  SetWindowTextA(edit, text);
  auto* field = dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(edit));
  ASSERT_NE(nullptr, field) << id;
  field->CommitText(true);
}

void Click(TWindow* page, int id) {
  HWND button = Control(page, id);
  ASSERT_NE(nullptr, button) << id;
  SendMessageA(button, BM_CLICK, 0, 0);
}

std::string TextOf(TWindow* page, int id) {
  char text[64] = "";
  GetWindowTextA(Control(page, id), text, sizeof text);
  return text;
}

void ChooseTab(PenHeadTool* panel, int tab) {
  HWND tabs = GetDlgItem(panel->GetHandle(), kPenTabs);
  SendMessageA(tabs, TCM_SETCURSEL, tab, 0);
  NMHDR nm{tabs, (UINT_PTR)kPenTabs, (UINT)TCN_SELCHANGE};
  SendMessageA(panel->GetHandle(), WM_NOTIFY, kPenTabs, (LPARAM)&nm);
}

TEST(PenPanel, EachControlWritesItsSetting) {
  struct Case {
    int tool, tab;
    const char* action;  // "type" a number, "click" a box
    int id;
    const char* text;
    uint8_t* block;
    int offset, size;
    uint32_t mask, value;
    const char* shown;  // the edit's text afterwards, or null
  };
  const Case cases[] = {
      // transparency 30 -> opacity 70
      {67, 1, "type", kValueEdit, "30", DrawSettings, 34, 1, 0xFF, 70, "30"},
      {67, 1, "type", kPitchGroup + 2, "12", DrawSettings, 63, 4, 0xFFFFFFFF, 12, "12"},
      {67, 1, "click", kPitchGroup, nullptr, DrawSettings, 63, 4, 0x80000000, 0x80000000, nullptr},
      {67, 1, "click", kValueBox, nullptr, DrawSettings, 34, 1, 0x80, 0x80, nullptr},
      {67, 1, "type", kFadeGroup + 2, "600", DrawSettings, 37, 2, 0xFFFF, 512, "512"},
      {81, 1, "type", kFadeGroup + 2, "40", DrawSettings, 80, 1, 0x7F, 40, "40"},
      {78, 1, "type", kValueEdit, "55", DrawSettings, 123, 1, 0x7F, 55, "55"},
      {68, 1, "type", kValueEdit, "35", DrawSettings, 19, 1, 0xFF, 35, "35"},
      {68, 1, "type", kPitchGroup + 2, "80", DrawSettings, 75, 4, 0x7FFFFFFF, 80, "80"},
      // the spray's diameter 33 -> radius 16, shown as 32
      {68, 0, "type", kSprayDiameterEdit, "33", DrawSettings, 49, 2, 0xFFFF, 16, "32"},
      {68, 0, "click", kPenSoftBox, nullptr, DrawSettings, 36, 1, 0x80, 0x80, nullptr},
      {67, 0, "click", kPenSoftBox, nullptr, DrawSettings, 30, 1, 0x80, 0x80, nullptr},
      {70, 0, "click", kPenAntiAliasBox, nullptr, DrawSettings, 15, 1, 0x08, 0x08, nullptr},
      {67, 0, "click", kPenLockButton, nullptr, DrawSettings, 79, 1, 0xFF, 1, nullptr},
      {67, 3, "click", kPressureUsed, nullptr, DrawSettings, 27, 1, 0x80, 0x80, nullptr},
      {67, 3, "click", kPressureInverted, nullptr, DrawSettings, 27, 1, 0x10, 0x10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << " tab " << c.tab << " control " << c.id);
    ResetSettingsToFactory();
    FillOpacity.Set(0);  // transparency on, opacity 0
    DarkLightStrength.Set(0);
    SmudgeStrength.Set(1);
    PressureOptions.Set(0x02);  // pressure on size, not used yet
    DrawFlags.Set((uint8_t)(DrawFlags.Get() & ~0x08));  // no anti-aliasing
    PenPanelTab.Set((uint8_t)c.tab);
    Picture p(24, 0);
    FreePenTip();
    auto* panel = dynamic_cast<PenHeadTool*>(PanelOfTool(c.tool));
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, panel->GetHandle());
    ASSERT_EQ(c.tab, panel->SelectedTab());
    TWindow* page = panel->Page();
    ASSERT_NE(nullptr, page);
    if (std::string(c.action) == "type") Type(page, c.id, c.text);
    else Click(page, c.id);
    uint32_t v = 0;
    std::memcpy(&v, c.block + c.offset, c.size);
    EXPECT_EQ(c.value, v & c.mask);
    if (c.shown) EXPECT_EQ(c.shown, TextOf(page, c.id));
    CloseToolOptionPanel();
  }
  ToolEvents.toolId = 0;
  FreePenTip();
  ResetSettingsToFactory();
}

TEST(PenPanel, TabsFollowTheToolAndTheTabIsKept) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  PenPanelTab.Set(0);
  auto* panel = dynamic_cast<PenHeadTool*>(PanelOfTool(67));
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(4, panel->TabCount()) << "the brush takes pressure";
  ChooseTab(panel, 3);
  EXPECT_EQ(3, PenPanelTab.Get());
  EXPECT_NE(nullptr, dynamic_cast<PressPenSetTool*>(panel->Page()));
  // The eraser (kind 78): another panel, the tab kept.
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(75));
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(3, panel->SelectedTab());
  EXPECT_NE(nullptr, dynamic_cast<PressPenSetTool*>(panel->Page()));
  // Brighten (78) within the kind: refreshed, the tab stays.
  PenHeadTool* same = dynamic_cast<PenHeadTool*>(PanelOfTool(78));
  EXPECT_EQ(panel, same);
  EXPECT_EQ(3, same->SelectedTab());
  // The curve has no fourth tab: back to "ﾍﾟﾝ".
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(69));
  ASSERT_NE(nullptr, panel);
  EXPECT_EQ(3, panel->TabCount());
  EXPECT_EQ(0, panel->SelectedTab());
  EXPECT_NE(nullptr, dynamic_cast<PenSizeType*>(panel->Page()));
  ChooseTab(panel, 1);
  EXPECT_NE(nullptr, dynamic_cast<PitchTransSetTool*>(panel->Page()));
  // Brush to spray replaces the panel; the spray's first page is its own.
  ChooseTab(panel, 0);
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(68));
  ASSERT_NE(nullptr, panel);
  EXPECT_NE(nullptr, dynamic_cast<AirBrushType*>(panel->Page()));
  // The fill has its own panel, the pencil none.
  EXPECT_NE(nullptr, dynamic_cast<PaintTool*>(PanelOfTool(72)));
  EXPECT_EQ(nullptr, PanelOfTool(74));
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// The settings words of the shape page: a preset shape outside 0-999 is shape 0; the arrow
// length keeps its both-ends bit and the other way round.
TEST(ShapePanels, PresetShapeAndArrowFields) {
  EXPECT_EQ(0x80000001u, PresetShapeValue(1000, 1, 1));
  EXPECT_EQ(2u, PresetShapeValue(-1, 2, 0));
  EXPECT_EQ(0x50000u, PresetShapeValue(5, 0, 0));
  EXPECT_EQ(0x3E70002u, PresetShapeValue(999, 2, 0));
  EXPECT_EQ(0x800Cu, ArrowLengthField(0x8005, 12));
  EXPECT_EQ(0x800Cu, ArrowBothEndsField(12, true));
  EXPECT_EQ(12u, ArrowBothEndsField(0x800C, false));
}

void ClickItem(Selector* selector, int item) {
  ASSERT_NE(nullptr, selector);
  ASSERT_LT((size_t)item, selector->Cells().rects.size());
  const RECT& r = selector->Cells().rects[item];
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(selector->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(selector->GetHandle(), WM_LBUTTONUP, 0, at);
}

// The fourth tab "選択" of the shape tools: each row writes its byte, the page follows the
// shape tool, the arrow controls live only for arrows, and a line kind of the other group
// starts the line tool again.
TEST(ShapePanels, EachChoiceWritesItsSettingAndThePageFollowsTheTool) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  PenPanelTab.Set(3);
  auto* panel = dynamic_cast<PenHeadTool*>(PanelOfTool(70));
  ASSERT_NE(nullptr, panel);
  ASSERT_EQ(4, panel->TabCount());
  char name[16] = "";
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = name;
  tab.cchTextMax = sizeof name;
  SendMessageA(GetDlgItem(panel->GetHandle(), kPenTabs), TCM_GETITEMA, 3, (LPARAM)&tab);
  EXPECT_STREQ("選択", name);
  EXPECT_NE(nullptr, dynamic_cast<RectSetSCW*>(panel->Page()));
  struct Case {
    int tool, selector, item, offset, value;
  };
  const Case cases[] = {
      {70, kRectDrawSelector, 2, 4, 2},      {70, kRectOriginSelector, 1, 5, 1},   {70, kRectCornerSelector, 3, 6, 3},
      {71, kEllipseOriginSelector, 1, 7, 1}, {71, kEllipseTiltSelector, 1, 8, 1}, {71, kEllipseDrawSelector, 0, 9, 0},
      {71, kEllipsePortionSelector, 4, 10, 4}, {65, kLineKindSelector, 4, 12, 4},
  };
  for (const Case& c : cases) {
    panel = dynamic_cast<PenHeadTool*>(PanelOfTool(c.tool));
    ASSERT_NE(nullptr, panel);
    auto* page = dynamic_cast<ShapeSettingsPage*>(panel->Page());
    ASSERT_NE(nullptr, page) << c.tool;
    ClickItem(page->SelectorOf(c.selector), c.item);
    EXPECT_EQ(c.value, DrawSettings[c.offset]) << c.tool << " " << c.selector;
  }
  EXPECT_NE(nullptr, dynamic_cast<LinesSetSCW*>(panel->Page()));
  EXPECT_EQ(4, panel->TabCount());
  // Arrows: 12 dots at both ends is 0x800C, 45 degrees 4500.
  TWindow* lines = panel->Page();
  EXPECT_TRUE(IsWindowEnabled(Control(lines, kArrowLengthEdit)));
  Type(lines, kArrowLengthEdit, "12");
  Click(lines, kArrowBothEnds);
  EXPECT_EQ(0x800C, ArrowLength.Get());
  Type(lines, kArrowAngleEdit, "45");
  EXPECT_EQ(4500, ArrowAngle.Get());
  Type(lines, kArrowAngleEdit, "200");
  EXPECT_EQ(18000, ArrowAngle.Get()) << "clamped to 180 degrees";
  // Connected lines: the arrow controls grey, the line tool started again.
  const ToolHost saved = TheToolHost;
  TheToolHost.postViewCommand = RecordPosted;
  gPosted.clear();
  ClickItem(dynamic_cast<ShapeSettingsPage*>(lines)->SelectorOf(kLineKindSelector), 1);
  EXPECT_EQ(1, LineKind.Get());
  EXPECT_EQ(std::vector<int32_t>({65}), gPosted);
  EXPECT_FALSE(IsWindowEnabled(Control(lines, kArrowLengthEdit)));
  EXPECT_FALSE(IsWindowEnabled(Control(lines, kArrowBothEnds)));
  // Within the group the tool runs on.
  ToolEvents.toolId = 65;
  ClickItem(dynamic_cast<ShapeSettingsPage*>(lines)->SelectorOf(kLineKindSelector), 2);
  EXPECT_EQ(std::vector<int32_t>({65}), gPosted);
  TheToolHost = saved;
  // The preset shapes: origin and drawing go to 167.
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(87));
  ASSERT_NE(nullptr, panel);
  auto* preset = dynamic_cast<SPpolySetSCW*>(panel->Page());
  ASSERT_NE(nullptr, preset);
  ClickItem(preset->SelectorOf(kPresetDrawSelector), 2);
  ClickItem(preset->SelectorOf(kPresetOriginSelector), 1);
  EXPECT_EQ(0x80000002u, PresetShapeSetting.Get() & 0xFFFF00FFu);
  // The curve has no fourth tab; the brush's is "筆圧".
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(69));
  EXPECT_EQ(3, panel->TabCount());
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// The brush's pen panel on its first tab, with factory settings, over a new 24-bit picture
// and without a pen tip of an earlier test.
struct FactoryPenTab {
  FactoryPenTab() {
    ResetSettingsToFactory();
    PenPanelTab.Set(0);
  }
};
struct BrushPenPanel : FactoryPenTab {
  Picture p{24, 0};
  PenHeadTool* panel = nullptr;
  TWindow* page = nullptr;
  BrushPenPanel() {
    FreePenTip();
    panel = dynamic_cast<PenHeadTool*>(PanelOfTool(67));
    page = panel ? panel->Page() : nullptr;
  }
};

TEST(PenPanel, TipSizeLockPresetsAndOneDot) {
  BrushPenPanel brush;
  ASSERT_NE(nullptr, brush.panel);
  PenHeadTool* panel = brush.panel;
  TWindow* page = brush.page;
  ASSERT_NE(nullptr, CurrentPenTip());
  // 70 typed with the lock on: 64, the height follows.
  Click(page, kPenLockButton);
  Type(page, kPenWidthEdit, "70");
  EXPECT_EQ("64", TextOf(page, kPenWidthEdit));
  EXPECT_EQ(64u, CurrentPenTip()->width);
  EXPECT_EQ(64u, CurrentPenTip()->height);
  EXPECT_EQ("64", TextOf(page, kPenHeightEdit));
  // Lock off: the height alone.
  Click(page, kPenLockButton);
  Type(page, kPenHeightEdit, "10");
  EXPECT_EQ(64u, CurrentPenTip()->width);
  EXPECT_EQ(10u, CurrentPenTip()->height);
  // The preset square of 17 (row 1, column 1).
  HWND grid = Control(page, kPenList);
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(26 + 5, 26 + 5));
  EXPECT_EQ(17u, CurrentPenTip()->width);
  EXPECT_EQ(17u, CurrentPenTip()->height);
  EXPECT_EQ(kTipSquare, PenTipSource.Get() & 0x07);
  EXPECT_EQ(5, PenPresetCell(kTipSquare, 17, 17));
  EXPECT_EQ(-1, PenPresetCell(kTipSquare, 17, 16));
  // Soft on a 24-bit picture: an 8-bit tip; one dot is always 1-bit; back to 17.
  Click(page, kPenSoftBox);
  EXPECT_EQ(8u, CurrentPenTip()->bits);
  Click(page, kPenOneDotBox);
  EXPECT_EQ(1u, CurrentPenTip()->width);
  EXPECT_EQ(1u, CurrentPenTip()->bits);
  Click(page, kPenOneDotBox);
  EXPECT_EQ(17u, CurrentPenTip()->width);
  CloseToolOptionPanel();
  // On an 8-bit colour picture "ぼかし" is disabled.
  {
    Picture colour(8, 0);
    panel = dynamic_cast<PenHeadTool*>(PanelOfTool(67));
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(IsWindowEnabled(Control(panel->Page(), kPenSoftBox)));
    CloseToolOptionPanel();
  }
  ToolEvents.toolId = 0;
  FreePenTip();
  ResetSettingsToFactory();
}

// The sizes a dragged corner gives: the tip's side 2 |28 - x| + 1 up to 64, the spray's
// radius the whole distance from the centre, 4 to 50.
TEST(VisualSizeControls, TheDraggedCornerGivesTheSize) {
  const struct {
    int at, side;
  } sides[] = {{18, 21}, {38, 21}, {28, 1}, {-3, 63}, {59, 63}, {60, 64}, {100, 64}};
  for (const auto& c : sides) EXPECT_EQ(c.side, DraggedTipSide(c.at)) << c.at;
  const struct {
    int x, y, radius;
  } radii[] = {{28, 28, 4}, {31, 32, 5}, {48, 49, 29}, {68, 68, 50}, {58, 68, 50}, {0, 28, 28}};
  for (const auto& c : radii) EXPECT_EQ(c.radius, DraggedSprayRadius(c.x, c.y)) << c.x << "," << c.y;
}

// The pen's size square: a corner dragged to 10 pixels from the centre gives a 21 x 21 tip,
// Shift or the lock keeps it square; the right button asks the page for the turns, which
// swap the sides. The spray's square sets the radius while dragged and the presets after.
TEST(VisualSizeControls, DraggingSetsThePenTipAndTheSprayRadius) {
  BrushPenPanel brush;
  ASSERT_NE(nullptr, brush.panel);
  PenHeadTool* panel = brush.panel;
  TWindow* page = brush.page;
  ASSERT_NE(nullptr, CurrentPenTip());
  HWND square = Control(page, kPenTipPreview);
  ASSERT_NE(nullptr, square);
  auto* control = dynamic_cast<VisualPenResize*>(TWindow::GetWindowPtr(square));
  ASSERT_NE(nullptr, control);
  RECT r{};
  GetWindowRect(square, &r);
  EXPECT_EQ(57, r.right - r.left);
  const int w = (int)CurrentPenTip()->width;
  // the press on the lower-right corner of the tip
  const int corner = 28 + w / 2;
  SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner, corner));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(38, 38));
  EXPECT_EQ(21u, CurrentPenTip()->width);
  EXPECT_EQ(21u, CurrentPenTip()->height);
  EXPECT_EQ("21", TextOf(page, kPenWidthEdit));
  EXPECT_EQ(10, control->Radius());
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(38, 45));
  EXPECT_EQ(21u, CurrentPenTip()->width);
  EXPECT_EQ(35u, CurrentPenTip()->height);
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(38, 45));
  EXPECT_EQ(35u, CurrentPenTip()->width) << "Shift keeps it square";
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28 + 40, 28 + 40));
  EXPECT_EQ(64u, CurrentPenTip()->width) << "64 at most";
  EXPECT_EQ(32, control->Radius()) << "shown as 25 with dotted handles";
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(38, 45));
  SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(38, 45));
  EXPECT_FALSE(control->Dragging());
  EXPECT_EQ(21u, CurrentPenTip()->width);
  EXPECT_EQ(35u, CurrentPenTip()->height);
  // The turns from the menu: a quarter swaps the sides, a mirror keeps them.
  for (const UINT turn : {10101u, 10102u}) {
    const uint32_t before = CurrentPenTip()->width;
    SendMessageA(page->GetHandle(), WM_COMMAND, turn, 0);
    EXPECT_EQ(before == 21u ? 35u : 21u, CurrentPenTip()->width) << turn;
  }
  for (const UINT turn : {10103u, 10104u}) {
    SendMessageA(page->GetHandle(), WM_COMMAND, turn, 0);
    EXPECT_EQ(21u, CurrentPenTip()->width) << turn;
    EXPECT_EQ(35u, CurrentPenTip()->height) << turn;
  }
  // A soft tip (8 bits a pixel) turns as well.
  Click(page, kPenSoftBox);
  ASSERT_EQ(8u, CurrentPenTip()->bits);
  std::vector<std::vector<uint8_t>> before(35, std::vector<uint8_t>(21));
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 21; ++x) before[y][x] = CurrentPenTip()->pixels[y * CurrentPenTip()->rowBytes + x];
  SendMessageA(page->GetHandle(), WM_COMMAND, 10101, 0);
  ASSERT_EQ(35u, CurrentPenTip()->width);
  ASSERT_EQ(21u, CurrentPenTip()->height);
  for (int y = 0; y < 35; ++y)
    for (int x = 0; x < 21; ++x)
      ASSERT_EQ(before[y][x], CurrentPenTip()->pixels[x * CurrentPenTip()->rowBytes + (34 - y)]) << x << "," << y;
  SendMessageA(page->GetHandle(), WM_COMMAND, 10102, 0);
  // The right button posts the page its request for the menu.
  MSG msg;
  while (PeekMessageA(&msg, page->GetHandle(), kPenTipMenuMessage, kPenTipMenuMessage, PM_REMOVE)) {}
  SendMessageA(square, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 30));
  EXPECT_TRUE(PeekMessageA(&msg, page->GetHandle(), kPenTipMenuMessage, kPenTipMenuMessage, PM_REMOVE));
  // With the lock on, a drag keeps the tip square; its button takes the other's place.
  Click(page, kPenLockButton);
  EXPECT_EQ(1, PenSizeLock.Get());
  RECT lock{}, other{};
  GetWindowRect(Control(page, kPenLockButton), &lock);
  GetWindowRect(Control(page, kPenUnlockedButton), &other);
  EXPECT_LT(lock.top, other.top) << "the shut lock shows";
  SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(28 + 35 / 2, 28 + 35 / 2));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(38, 41));
  SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(38, 41));
  EXPECT_EQ(CurrentPenTip()->width, CurrentPenTip()->height);
  Click(page, kPenUnlockedButton);
  EXPECT_EQ(0, PenSizeLock.Get());
  CloseToolOptionPanel();

  // The spray.
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(68));
  ASSERT_NE(nullptr, panel);
  page = panel->Page();
  HWND spray = Control(page, 5434);
  ASSERT_NE(nullptr, spray);
  auto* air = dynamic_cast<VisualAirResize*>(TWindow::GetWindowPtr(spray));
  ASSERT_NE(nullptr, air);
  EXPECT_EQ((int)SpraySize.Get(), air->Radius());
  const int radius = air->Radius();
  SendMessageA(spray, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(28 + radius, 28 + radius));
  SendMessageA(spray, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(48, 49));
  EXPECT_EQ(29, SpraySize.Get());
  EXPECT_EQ("58", TextOf(page, kSprayDiameterEdit));
  SendMessageA(spray, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28 + 11, 28));
  SendMessageA(spray, WM_LBUTTONUP, 0, MAKELPARAM(28 + 11, 28));
  EXPECT_EQ(11, SpraySize.Get());
  EXPECT_EQ("22", TextOf(page, kSprayDiameterEdit));
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  FreePenTip();
  ResetSettingsToFactory();
}

// What the page hears from the pen's square: 0x300 for every change while dragging, 0 when
// the button comes up.
std::vector<UINT> gSquareNotices;
WNDPROC gPageProc = nullptr;
LRESULT CALLBACK RecordSquareNotices(HWND h, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_COMMAND && LOWORD(wp) == kPenTipPreview) gSquareNotices.push_back(HIWORD(wp));
  return CallWindowProcA(gPageProc, h, message, wp, lp);
}

// A press of the pen tip's square whose capture another window takes (a right click's menu,
// Alt+Tab) ends there, the tip as dragged so far: the pointer crossing the square afterwards
// resizes nothing. A cancelled mode ends it the same way.
TEST(VisualSizeControls, APressEndsWhenItsCaptureGoes) {
  BrushPenPanel brush;
  ASSERT_NE(nullptr, brush.panel);
  TWindow* page = brush.page;
  HWND square = Control(page, kPenTipPreview);
  ASSERT_NE(nullptr, square);
  auto* control = dynamic_cast<VisualPenResize*>(TWindow::GetWindowPtr(square));
  ASSERT_NE(nullptr, control);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "capture taken");
    const int corner = 28 + (int)CurrentPenTip()->width / 2;
    SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner, corner));
    SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(corner + 3, corner + 3));
    ASSERT_TRUE(control->Dragging());
    const uint32_t kept = CurrentPenTip()->width;
    if (cancel) SendMessageA(square, WM_CANCELMODE, 0, 0);
    else SetCapture(page->GetHandle());
    EXPECT_FALSE(control->Dragging());
    if (GetCapture()) ReleaseCapture();
    SendMessageA(square, WM_MOUSEMOVE, 0, MAKELPARAM(28 + 20, 28 + 20));
    EXPECT_EQ(kept, CurrentPenTip()->width) << "no resizing after the press ended";
    SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(28 + 20, 28 + 20));
  }
}

// A drag of the pen's square scales a library tip quickly while it runs; at the release the
// tip is made again with smooth scaling, and "1ﾄﾞｯﾄ" follows the tip the drag left.
TEST(VisualSizeControls, TheReleaseMakesTheTipAgainSmoothly) {
  BrushPenPanel brush;
  ASSERT_NE(nullptr, brush.panel);
  HWND square = Control(brush.page, kPenTipPreview);
  ASSERT_NE(nullptr, square);
  // A soft tip (grey levels), a 7 x 7 chequer of two greys as the library's tip.
  if (!IsDlgButtonChecked(brush.page->GetHandle(), kPenSoftBox)) Click(brush.page, kPenSoftBox);
  ASSERT_TRUE(IsDlgButtonChecked(brush.page->GetHandle(), kPenSoftBox));
  std::vector<unsigned char> cells(8 * 7, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) cells[(size_t)y * 8 + x] = (x + y) % 2 ? 255 : 40;
  Colorpctldef shape{};
  shape.bits = 8;
  shape.width = shape.height = 7;
  shape.rowBytes = 8;
  shape.planeSize = (uint32_t)cells.size();
  shape.pixels = cells.data();
  shape.flags = 0x100000;  // grey
  ASSERT_TRUE(SetLibraryTipImage(&shape));
  PenTipSource.Set((uint8_t)((PenTipSource.Get() & ~0x07) | kTipFromLibrary));
  ASSERT_TRUE(MakePenTip(true, 7, 7));
  auto tipBytes = [](const Colorpctldef* tip) {
    std::vector<unsigned char> v;
    const size_t used = tip->bits == 1 ? (tip->width + 7) / 8 : (size_t)tip->width * (tip->bits / 8);
    for (uint32_t y = 0; y < tip->height; ++y) {
      const unsigned char* row = tip->pixels + (size_t)y * tip->rowBytes;
      v.insert(v.end(), row, row + used);
      v.push_back(0);  // the rows apart
    }
    return v;
  };
  const int corner = 28 + 7 / 2;
  SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner, corner));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28 + 10, 28 + 10));
  const uint32_t w = CurrentPenTip()->width, h = CurrentPenTip()->height;
  ASSERT_GT(w, 7u);
  Colorpctldef* quick = BuildTipPicture(PenTipSource.Get(), false, (int32_t)w, (int32_t)h);
  Colorpctldef* smooth = BuildTipPicture(PenTipSource.Get(), true, (int32_t)w, (int32_t)h);
  ASSERT_NE(nullptr, quick);
  ASSERT_NE(nullptr, smooth);
  ASSERT_NE(tipBytes(quick), tipBytes(smooth)) << "the scalings differ on the chequer";
  EXPECT_EQ(tipBytes(quick), tipBytes(CurrentPenTip())) << "quick while the drag runs";
  SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(28 + 10, 28 + 10));
  ASSERT_EQ(w, CurrentPenTip()->width);
  EXPECT_EQ(tipBytes(smooth), tipBytes(CurrentPenTip())) << "smooth after the release";
  FreeTipPicture(quick);
  FreeTipPicture(smooth);
  // Dragged down to one dot, the box is ticked at the release; dragged out again, not.
  EXPECT_FALSE(IsDlgButtonChecked(brush.page->GetHandle(), kPenOneDotBox));
  const int edge = 28 + (int)CurrentPenTip()->width / 2;
  SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, edge));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28, 28));
  SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(28, 28));
  ASSERT_EQ(1u, CurrentPenTip()->width);
  EXPECT_TRUE(IsDlgButtonChecked(brush.page->GetHandle(), kPenOneDotBox));
  SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(28, 28));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28 + 6, 28 + 6));
  SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(28 + 6, 28 + 6));
  EXPECT_GT(CurrentPenTip()->width, 1u);
  EXPECT_FALSE(IsDlgButtonChecked(brush.page->GetHandle(), kPenOneDotBox));
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  FreePenTip();
  ResetSettingsToFactory();
}

// The pen's square as the user sees it: at rest the pointer is the diagonal-resize cursor
// 47 in the lower-left and upper-right quarters and 46 elsewhere; a tip of 52 dots or more
// shows as a square of half-side 25 whose 3 x 3 corner handles carry centre dots; a drag
// tells the page 0x300 at each move and 0 at the release.
TEST(VisualSizeControls, TheSquaresCursorsHandlesAndNotices) {
  BrushPenPanel brush;
  ASSERT_NE(nullptr, brush.panel);
  HWND page = brush.page->GetHandle();
  HWND square = Control(brush.page, kPenTipPreview);
  ASSERT_NE(nullptr, square);
  const HINSTANCE module = GetModuleHandleA(nullptr);
  const struct {
    int x, y, cursor;
  } rests[] = {{10, 50, 47}, {50, 10, 47}, {10, 10, 46}, {50, 50, 46}};
  for (const auto& c : rests) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    SendMessageA(square, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(LoadCursorA(module, MAKEINTRESOURCEA(c.cursor)), GetCursor()) << c.x << "," << c.y;
  }

  gSquareNotices.clear();
  gPageProc = (WNDPROC)SetWindowLongPtrA(page, GWLP_WNDPROC, (LONG_PTR)RecordSquareNotices);
  const int corner = 28 + (int)CurrentPenTip()->width / 2;
  SendMessageA(square, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(corner, corner));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(38, 38));
  SendMessageA(square, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(28 + 30, 28 + 30));
  SendMessageA(square, WM_LBUTTONUP, 0, MAKELPARAM(28 + 30, 28 + 30));
  SetWindowLongPtrA(page, GWLP_WNDPROC, (LONG_PTR)gPageProc);
  EXPECT_EQ((std::vector<UINT>{0x300, 0x300, 0}), gSquareNotices);
  ASSERT_EQ(61u, CurrentPenTip()->width);

  // The frame one dot outside the square of half-side 25 (at 28 +- 26), and the handles:
  // 3 x 3 at each corner, their centres white.
  RedrawWindow(square, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const ScopedGetDC dc(square);
  for (const int cx : {28 - 26, 28 + 26})
    for (const int cy : {28 - 26, 28 + 26}) {
      EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc.Get(), cx, cy)) << cx << "," << cy;
      for (const POINT& d : {POINT{-1, -1}, POINT{1, -1}, POINT{-1, 1}, POINT{1, 1}}) {
        const COLORREF c = GetPixel(dc.Get(), cx + d.x, cy + d.y);
        EXPECT_NE(RGB(255, 255, 255), c) << cx + d.x << "," << cy + d.y;
        EXPECT_NE(GetPixel(dc.Get(), 28, 28 - 26), c) << "the handle's colour is not the frame's";
      }
    }
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc.Get(), 28, 28 - 26)) << "the frame";
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetPixel(dc.Get(), 28, 28 - 27)) << "outside the frame";

  // The bracket that joins the width and height rows: grey while the lock is off, black
  // while it is on.
  const int bracket = GetSystemMetrics(SM_CXVSCROLL) + 118 + 4;
  const auto bracketColour = [&] {
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const ScopedGetDC pageDc(page);
    return GetPixel(pageDc.Get(), bracket, 37);
  };
  ASSERT_EQ(0, PenSizeLock.Get());
  EXPECT_EQ(RGB(170, 170, 170), bracketColour()) << "unlocked";
  Click(brush.page, kPenLockButton);
  ASSERT_EQ(1, PenSizeLock.Get());
  EXPECT_EQ(RGB(0, 0, 0), bracketColour()) << "locked";
  Click(brush.page, kPenUnlockedButton);
  EXPECT_EQ(0, PenSizeLock.Get());
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  FreePenTip();
  ResetSettingsToFactory();
}

// The preset lists answer every click, also one on the cell already chosen, which takes
// the preset again; the dot sizes answer only a change to an enabled cell.
TEST(PenPanel, PresetListsAnswerEveryClickTheDotSizesOnlyAChange) {
  BrushPenPanel brush;
  ASSERT_NE(nullptr, brush.panel);
  PenHeadTool* panel = brush.panel;
  TWindow* page = brush.page;
  HWND tips = Control(page, kPenList);
  char name[32] = "";
  GetClassNameA(tips, name, sizeof name);
  EXPECT_STREQ("IClistControl", name);
  auto clickCell = [](HWND list, int size, int cell) {
    const LPARAM at = MAKELPARAM(cell % 4 * size + size / 2, cell / 4 * size + size / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
  };
  clickCell(tips, 26, 5);  // the square of 17
  ASSERT_EQ(17u, CurrentPenTip()->width);
  MakePenTip(true, 40, 30);  // the tip changed elsewhere, the list not told
  clickCell(tips, 26, 5);
  EXPECT_EQ(17u, CurrentPenTip()->width) << "the chosen cell clicked again takes its tip again";
  EXPECT_EQ(17u, CurrentPenTip()->height);
  // The chosen cell's outline is blue.
  RedrawWindow(tips, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  {
    HDC dc = GetDC(tips);
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 26 + 1, 26 + 10));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, 1, 10));
    ReleaseDC(tips, dc);
  }
  CloseToolOptionPanel();

  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(68));
  ASSERT_NE(nullptr, panel);
  page = panel->Page();
  HWND sizes = Control(page, kSprayPresets);
  clickCell(sizes, 27, 5);  // the square of 22
  EXPECT_EQ(11, SpraySize.Get());
  EXPECT_EQ("22", TextOf(page, kSprayDiameterEdit));
  SpraySize.Set(20);
  clickCell(sizes, 27, 5);
  EXPECT_EQ(11, SpraySize.Get()) << "the chosen cell clicked again";
  RedrawWindow(sizes, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  {
    HDC dc = GetDC(sizes);
    // The square of 22 is drawn 20 pixels wide inside the cell at (28, 28).
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 27 + 1 + 1 + 2, 27 + 1 + 1 + 12));
    ReleaseDC(sizes, dc);
  }

  HWND dots = Control(page, kSprayDotSizes);
  GetClassNameA(dots, name, sizeof name);
  EXPECT_STREQ("ArraySwBar", name);
  auto* bar = dynamic_cast<ArraySwBar*>(TWindow::GetWindowPtr(dots));
  ASSERT_NE(nullptr, bar);
  HWND patterns = Control(page, kSprayPatternList);
  SendMessageA(patterns, CB_SETCURSEL, 0, 0);  // "ﾄﾞｯﾄ均一": the dot sizes apply
  SendMessageA(page->GetHandle(), WM_COMMAND, MAKEWPARAM(kSprayPatternList, CBN_SELCHANGE), (LPARAM)patterns);
  EXPECT_EQ(255u, bar->EnableMask());
  struct Case {
    int x, y;
    int setting;  // the dot size setting afterwards, from 0 before the click
  };
  const Case cases[] = {
      {20, 17 * 2 + 5, 2},   // cell 2
      {20, 17 * 2 + 5, 0},   // the chosen cell again: nothing
      {20, 17 * 1 + 16, 0},  // the last row of cell 1 belongs to none
      {44, 17 * 3 + 5, 0},   // nor the last column
      {20, 17 * 3 + 5, 3},   // cell 3
  };
  for (const Case& c : cases) {
    DotSizeSetting.Set(0);
    SendMessageA(dots, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(c.setting, DotSizeSetting.Get()) << c.x << "," << c.y;
  }
  EXPECT_EQ(3, bar->Selection());
  SendMessageA(patterns, CB_SETCURSEL, 2, 0);  // "ﾗﾝﾀﾞﾑﾄﾞｯﾄ": none applies
  SendMessageA(page->GetHandle(), WM_COMMAND, MAKEWPARAM(kSprayPatternList, CBN_SELCHANGE), (LPARAM)patterns);
  EXPECT_EQ(0u, bar->EnableMask());
  DotSizeSetting.Set(0);
  SendMessageA(dots, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 5));
  EXPECT_EQ(0, DotSizeSetting.Get()) << "a disabled cell";
  EXPECT_EQ(3, bar->Selection());
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  FreePenTip();
  ResetSettingsToFactory();
}

TEST(PenPanel, PressureActsOnDensityOrSize) {
  if (!IsWintabLoaded()) GTEST_SKIP() << "no tablet library";
  ResetSettingsToFactory();
  PenPanelTab.Set(3);
  PressureOptions.Set(0x80 | 0x01);  // used, lighter, not on size
  Picture p(24, 0);
  auto* panel = dynamic_cast<PenHeadTool*>(PanelOfTool(67));
  ASSERT_NE(nullptr, panel);
  TWindow* page = panel->Page();
  ASSERT_NE(nullptr, dynamic_cast<PressPenSetTool*>(page));
  // Density cleared while size is off: refused, the box comes back ticked.
  Click(page, kPressureDensity);
  EXPECT_EQ(0x81, PressureOptions.Get());
  EXPECT_EQ(BST_CHECKED, SendMessageA(Control(page, kPressureDensity), BM_GETCHECK, 0, 0));
  // With size on, density can go.
  Click(page, kPressureSize);
  Click(page, kPressureDensity);
  EXPECT_EQ(0x82, PressureOptions.Get());
  CloseToolOptionPanel();
  // Brighten and darken act on density always: "lighter" is forced on, "darker" stays.
  PressureOptions.Set(0x80 | 0x04);
  panel = dynamic_cast<PenHeadTool*>(PanelOfTool(78));
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, dynamic_cast<PressPenSetTool*>(panel->Page()));
  EXPECT_EQ(0x85, PressureOptions.Get());
  EXPECT_FALSE(IsWindowEnabled(Control(panel->Page(), kPressureSize)));
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

TEST(FillPanel, ControlsWriteTheFillSettings) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  auto* panel = dynamic_cast<PaintTool*>(PanelOfTool(72));
  ASSERT_NE(nullptr, panel);
  TWindow* page = panel->Page();
  EXPECT_EQ(0x80, FillToolOpacity.Get() & 0x80) << "transparency off from the factory";
  EXPECT_FALSE(IsWindowEnabled(Control(page, kFillTransparencyGroup + 1)));
  Click(page, kFillTransparencyGroup);
  EXPECT_EQ(0, FillToolOpacity.Get() & 0x80);
  Type(page, kFillTransparencyGroup + 2, "30");
  EXPECT_EQ(70, FillToolOpacity.Get());
  Type(page, kFillTransparencyGroup + 2, "100");
  EXPECT_EQ(0, FillToolOpacity.Get()) << "a transparency of 100 stores opacity 0";
  Click(page, kFillSoftGroup);
  Type(page, kFillSoftGroup + 2, "5");
  Click(page, kFillOverflowGroup);
  Type(page, kFillOverflowGroup + 2, "9");
  EXPECT_EQ(0x80 | 5 << 4 | 0x08 | 7, EdgeSmoothing.Get()) << "widths held to 7";
  HWND gap = Control(page, kFillGapList);
  SendMessageA(gap, CB_SETCURSEL, 2, 0);
  SendMessageA(page->GetHandle(), WM_COMMAND, MAKEWPARAM(kFillGapList, CBN_SELCHANGE), (LPARAM)gap);
  EXPECT_EQ(2, FillGapCheck.Get());
  EXPECT_FALSE(IsWindowEnabled(Control(page, kFillBorderSample)));
  Click(page, kFillToBorderBox);
  EXPECT_EQ(1, FillToBorder.Get());
  EXPECT_TRUE(IsWindowEnabled(Control(page, kFillBorderSample)));
  CloseToolOptionPanel();
  // On an 8-bit colour picture soft edge and transparency are off, overflow follows its box.
  {
    Picture colour(8, 0);
    page = dynamic_cast<PaintTool*>(PanelOfTool(72))->Page();
    EXPECT_FALSE(IsWindowEnabled(Control(page, kFillSoftGroup)));
    EXPECT_FALSE(IsWindowEnabled(Control(page, kFillTransparencyGroup)));
    EXPECT_TRUE(IsWindowEnabled(Control(page, kFillOverflowGroup + 1)));
    CloseToolOptionPanel();
  }
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// The border sample asks the chooser the program installs, titled "境界色": its colour
// becomes the border colour, its Cancel keeps the colour. With no chooser installed the
// sample opens no dialog at all.
const char* gChooserTitle = nullptr;
int64_t gChooserAnswer = -1;
int gDialogsSeen = 0;
void CALLBACK CancelAnyDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND d = suitetest::ThreadWindow("#32770")) {
    ++gDialogsSeen;
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }
}

TEST(FillPanel, TheBorderSampleAsksTheInstalledChooser) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  const uint32_t white = 0xFFFFFF;
  std::memcpy(p.picture.drawColours + 16, &white, 4);
  FillToBorder.Set(1);
  auto* panel = dynamic_cast<PaintTool*>(PanelOfTool(72));
  ASSERT_NE(nullptr, panel);
  HWND page = panel->Page()->GetHandle();
  const auto clickSample = [&] {
    gDialogsSeen = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CancelAnyDialog);
    HWND sample = Control(panel->Page(), kFillBorderSample);
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(kFillBorderSample, BN_CLICKED), (LPARAM)sample);
    // a dialog would have come and gone by now
    for (int i = 0; i < 6; ++i) {
      MSG msg;
      Sleep(20);
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    KillTimer(nullptr, timer);
    uint32_t border = 0;
    std::memcpy(&border, p.picture.drawColours + 16, 4);
    return border;
  };
  SetBorderColourChooser(nullptr);
  EXPECT_EQ(white, clickSample()) << "no chooser: the colour stays";
  EXPECT_EQ(0, gDialogsSeen) << "and no dialog came up";
  SetBorderColourChooser([](HWND, const char* title) {
    gChooserTitle = title;
    return gChooserAnswer;
  });
  const struct {
    int64_t answer;
    uint32_t border;
  } cases[] = {{0x123456, 0x123456}, {-1, 0x123456}, {0x00FF00, 0x00FF00}};
  for (const auto& c : cases) {
    gChooserTitle = nullptr;
    gChooserAnswer = c.answer;
    EXPECT_EQ(c.border, clickSample()) << c.answer;
    EXPECT_STREQ("境界色", gChooserTitle);
    EXPECT_EQ(0, gDialogsSeen);
  }
  SetBorderColourChooser(nullptr);
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// Switching the basis away from hue holds a tolerance of 80 to 64 in the settings too: the
// next selection runs with what the window shows.
// The layer move tool waits for a picture that is neither locked nor linked; closing the
// tool palette takes the same-colour settings with it.
TEST(ToolPaletteRules, TheLayerMoveButtonAndWhatGoesWithThePalette) {
  ResetSettingsToFactory();
  struct Case {
    uint32_t flags;
    bool layerMove, brush;
  };
  const Case cases[] = {{0, true, true}, {kPictReadOnly, false, false}, {kPictLinked, false, true}};
  for (const Case& c : cases) {
    Picture p(24, c.flags);
    EXPECT_EQ(c.layerMove, ItemEnabled(34)) << std::hex << c.flags;
    EXPECT_EQ(c.brush, ItemEnabled(67)) << std::hex << c.flags;
  }
  Picture p(24, 0);
  ToolEvents.toolId = 20;
  UpdateToolOptionPanel();
  ASSERT_NE(nullptr, ToolWindowAt(kDetailWindowSlot));
  OpenCommandTool();
  CloseCommandTool();
  EXPECT_EQ(nullptr, ToolWindowAt(kDetailWindowSlot)) << "the same-colour settings went with the palette";
  ToolEvents.toolId = 0;
  CloseToolOptionPanel();
  ResetSettingsToFactory();
}

TEST(SameColourSettings, BasisChangeStoresTheToleranceShown) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  ColourRangeKind.Set(0);
  ColourRangeWidth.Set(80);
  ToolEvents.toolId = 20;
  UpdateToolOptionPanel();
  auto* window = dynamic_cast<SameColorPickupToolSet*>(ToolWindowAt(kDetailWindowSlot));
  ASSERT_NE(nullptr, window) << "the same-colour selection brings its settings";
  EXPECT_EQ("80", TextOf(window, kSameColourEdit));
  EXPECT_EQ("(0～90)", TextOf(window, kSameColourRangeLabel));
  HWND basis = Control(window, kSameColourBasis);
  SendMessageA(basis, CB_SETCURSEL, 1, 0);
  SendMessageA(window->GetHandle(), WM_COMMAND, MAKEWPARAM(kSameColourBasis, CBN_SELCHANGE), (LPARAM)basis);
  EXPECT_EQ(1, ColourRangeKind.Get());
  EXPECT_EQ("64", TextOf(window, kSameColourEdit));
  EXPECT_EQ(64, ColourRangeWidth.Get()) << "stored as shown";
  EXPECT_EQ("(0～64)", TextOf(window, kSameColourRangeLabel));
  // Back to hue: 64 stays.
  SendMessageA(basis, CB_SETCURSEL, 0, 0);
  SendMessageA(window->GetHandle(), WM_COMMAND, MAKEWPARAM(kSameColourBasis, CBN_SELCHANGE), (LPARAM)basis);
  EXPECT_EQ(64, ColourRangeWidth.Get());
  // A typed tolerance is stored; without a result to select again the button stays off.
  Type(window, kSameColourEdit, "45");
  EXPECT_EQ(45, ColourRangeWidth.Get());
  EXPECT_FALSE(IsWindowEnabled(Control(window, kSameColourReselect)));
  window->SetReselectable(true);
  Type(window, kSameColourEdit, "40");
  EXPECT_TRUE(IsWindowEnabled(Control(window, kSameColourReselect))) << "pending";
  Click(window, kSameColourInside);
  EXPECT_EQ(1, ColourSelectFlags.Get() & 1);
  // Another tool closes it.
  ToolEvents.toolId = 17;
  UpdateToolOptionPanel();
  EXPECT_EQ(nullptr, ToolWindowAt(kDetailWindowSlot));
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

TEST(VariantChooser, ChoicesStoreTheSettingAndChooseTheToolAgain) {
  ResetSettingsToFactory();
  const ToolHost saved = TheToolHost;
  TheToolHost.postViewCommand = RecordPosted;
  struct Case {
    int tool, item, offset;
    uint8_t mask, stored;
    int posted;
    int pictures[2];
  };
  const Case cases[] = {
      {18, 1, 82, 0xFF, 1, 19, {18, 19}},     {19, 0, 82, 0xFF, 0, 18, {18, 19}},
      {69, 1, 84, 0x01, 0x01, 87, {5002, 5003}}, {87, 0, 84, 0x01, 0, 69, {5002, 5003}},
      {78, 1, 33, 0xFF, 1, 78, {5048, 5047}},  {78, 0, 33, 0xFF, 0, 78, {5048, 5047}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    gPosted.clear();
    ToolEvents.toolId = c.tool;
    ToolVariants v{};
    ASSERT_TRUE(VariantsOfTool(c.tool, &v));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(c.pictures[i], v.pictures[i]);
      HANDLE picture = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(v.pictures[i]), IMAGE_BITMAP, 0, 0, 0);
      EXPECT_NE(nullptr, picture) << v.pictures[i];
      if (picture) DeleteObject(picture);
    }
    ApplyVariant(v, c.item);
    EXPECT_EQ(c.stored, DrawSettings[c.offset] & c.mask);
    EXPECT_EQ(c.item, CurrentVariant(v));
    EXPECT_EQ(std::vector<int32_t>({c.posted}), gPosted);
    EXPECT_EQ(0, ToolEvents.toolId) << "chosen anew even when it stays";
  }
  ToolVariants none{};
  EXPECT_FALSE(VariantsOfTool(67, &none));
  // The selection tools' pair only in the simple retouch menu; other tools pass.
  SetMenuMode(2);
  EXPECT_FALSE(ChooseCurrentToolAgain(18));
  EXPECT_FALSE(ChooseCurrentToolAgain(67));
  TheToolHost = saved;
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

void ClickCell(PresetGrid* grid, int cell) {
  ASSERT_NE(nullptr, grid);
  const LPARAM at = MAKELPARAM(cell * 19 + 9, 9);
  SendMessageA(grid->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(grid->GetHandle(), WM_LBUTTONUP, 0, at);
}

// The stamp panel: the turn buttons turn the current stamp a quarter left or right, upside
// down or left to right, and stay unchosen; the scale and the transparency remake it; the
// roller's panel sets the roller's interval in percent.
TEST(StampPanels, TurnButtonsScaleAndTransparencyReachTheStamp) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  auto* panel = dynamic_cast<StampPanel*>(PanelOfTool(76));
  ASSERT_NE(nullptr, panel);
  StampDetailwc* details = panel->Details();
  ASSERT_NE(nullptr, details);
  // A 3 x 2 stamp: 0x000001 0x000002 0x000003 / 0x000004 0x000005 0x000006.
  Colorpctldef source{};
  source.bits = 24;
  source.width = 3;
  source.height = 2;
  ASSERT_NE(nullptr, AllocPictureBits(&source));
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) source.pixels[y * (uint32_t)source.rowBytes + 3 * x] = (unsigned char)(y * 3 + x + 1);
  auto* stamp = new PictStamp(source);
  SetCurrentTool(stamp);
  auto at = [&](uint32_t x, uint32_t y) { return stamp->Stamp().pixels[y * (uint32_t)stamp->Stamp().rowBytes + 3 * x]; };
  struct Case {
    int cell;
    uint32_t w, h;
    unsigned char topLeft, topRight, bottomLeft;
  };
  // Each turn from the result of the one before.
  const Case cases[] = {
      {kStampTurnRight, 2, 3, 4, 1, 6},  // a quarter right: the left column becomes the top row
      {kStampTurnLeft, 3, 2, 1, 3, 4},   // and back
      {kStampFlip, 3, 2, 4, 6, 1},
      {kStampMirror, 3, 2, 6, 4, 3},
  };
  for (const Case& c : cases) {
    ClickCell(details->turns, c.cell);
    EXPECT_EQ(-1, details->turns->Selected()) << "nothing stays chosen";
    ASSERT_EQ(c.w, stamp->Stamp().width) << c.cell;
    ASSERT_EQ(c.h, stamp->Stamp().height) << c.cell;
    EXPECT_EQ(c.topLeft, at(0, 0)) << c.cell;
    EXPECT_EQ(c.topRight, at(c.w - 1, 0)) << c.cell;
    EXPECT_EQ(c.bottomLeft, at(0, c.h - 1)) << c.cell;
  }
  // Scale 200 % on: the stamp doubles, from the turned source.
  Type(details, kStampScaleGroup + 2, "200");
  if (!details->scale.Checked()) Click(details, kStampScaleGroup);
  EXPECT_EQ(200, StampScale.Get());
  EXPECT_EQ(6u, stamp->Stamp().width);
  EXPECT_EQ(4u, stamp->Stamp().height);
  Click(details, kStampScaleGroup);
  EXPECT_EQ(3u, stamp->Stamp().width) << "switched off: unscaled";
  // Transparency 25 %: a full pixel keeps 191.
  Type(details, kStampTransparencyGroup + 2, "25");
  if (!details->transparency.Checked()) Click(details, kStampTransparencyGroup);
  EXPECT_EQ(25, StampTransparency.Get());
  ASSERT_NE(nullptr, stamp->Stamp().mask);
  EXPECT_EQ(191, stamp->Stamp().mask[0]);
  Type(details, kStampIntervalGroup + 2, "30");
  EXPECT_EQ(30, StampInterval.Get() & 0x7FFFFFFF);
  SetCurrentTool(nullptr);

  auto* roller = dynamic_cast<StampPanel*>(PanelOfTool(83));
  ASSERT_NE(nullptr, roller);
  char caption[32] = "";
  GetWindowTextA(roller->GetHandle(), caption, sizeof caption);
  EXPECT_STREQ("ｽﾀﾝﾌﾟﾛｰﾗｰ", caption);
  Type(roller->Details(), kStampIntervalGroup + 2, "150");
  EXPECT_EQ(150, StampRollerInterval.Get() & 0x7FFFFFFF);
  EXPECT_EQ(30, StampInterval.Get() & 0x7FFFFFFF) << "the stamp's own interval stays";
  CloseToolOptionPanel();
}

// The details part of both panels: 144 x 200 pixels at (144, 6) of the panel's client area.
TEST(StampPanels, TheDetailsPartsPlaceAndSize) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  for (int tool : {76, 83}) {
    SCOPED_TRACE(tool);
    auto* panel = dynamic_cast<StampPanel*>(PanelOfTool(tool));
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, panel->Details());
    HWND details = panel->Details()->GetHandle();
    ASSERT_NE(nullptr, details);
    RECT r{};
    GetWindowRect(details, &r);
    MapWindowPoints(nullptr, panel->GetHandle(), (POINT*)&r, 2);
    EXPECT_EQ(144, r.left);
    EXPECT_EQ(6, r.top);
    EXPECT_EQ(144, r.right - r.left);
    EXPECT_EQ(200, r.bottom - r.top);
  }
  CloseToolOptionPanel();
}

// "ﾌｧｲﾙ切替..." given a path that is not there says so and asks again; after the second
// such path the panel stays without a library. A cancel brings the remembered one back.
TEST(StampPanels, TwoMissingLibrariesLeaveThePanelWithoutOne) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  suitetest::TempFolder dir("スタンプ");
  const std::string kept = dir.File("ある.dlb");
  ASSERT_EQ(1, CreateQuorLibraryFile(kept.c_str(), "題名", 0));
  {
    std::unique_ptr<LibraryAccess> library(OpenPartsLibrary(kept.c_str(), 1));
    ASSERT_TRUE(library);
    Colorpctldef part{};
    part.bits = 24;
    part.width = part.height = 4;
    ASSERT_TRUE(AllocPictureBits(&part));
    int n = -1;
    ASSERT_TRUE(library->AddImage("p", &part, library->palette, &n));
    FreePictureBits(&part);
  }
  WriteIniString("Lib", "stamp", kept.c_str());
  const TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char*, const char*, UINT) { return IDOK; });
  auto* panel = dynamic_cast<StampPanel*>(PanelOfTool(76));
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->Library());
  static int asked = 0;
  asked = 0;
  SetStampLibraryChooser([](char* path) {
    ++asked;
    lstrcpyA(path, "C:\\無い\\無い.dlb");
    return true;
  });
  Click(panel, kStampLibrarySwitch);
  EXPECT_EQ(2, asked) << "asked again after the first";
  EXPECT_EQ(nullptr, panel->Library());
  SetStampLibraryChooser([](char*) { return false; });
  Click(panel, kStampLibrarySwitch);
  ASSERT_NE(nullptr, panel->Library());
  EXPECT_STREQ(kept.c_str(), panel->Library()->path);
  SetStampLibraryChooser(nullptr);
  SetClasslibMessageBoxHook(before);
  CloseToolOptionPanel();
  ResetSettingsToFactory();
}

// The selection tools' panel: 6 buttons in the simple menus, 14 in the full menu (taller);
// nothing to press without a selection; the commands' own rules; one button latched.
TEST(SelectionPanel, ButtonsByMenuModeEnablingAndTheLatchedCommand) {
  struct Case {
    int command;
    bool available, selection, masked;
    uint32_t bits, flags;
    bool enabled;
  };
  const Case cases[] = {
      {6, false, true, false, 24, 0, false},           // no selection tool holding a selection
      {6, true, true, false, 24, 0, true},
      {6, true, true, false, 24, kPictReadOnly, false},  // the edit lock
      {27, true, true, false, 8, 0, true},             // a whole rectangle: no mask yet
      {27, true, true, true, 8, 0, false},             // its image has a mask already
      {27, true, true, false, 8, kPictReadOnly, false},
      {26, true, true, true, 24, kPictReadOnly, true},   // a window of its own only reads it
      {26, false, true, false, 24, 0, false},
      {29, true, false, false, 24, kPictReadOnly, false},
      {29, true, true, false, 24, kPictReadOnly, true},  // registering only reads the selection
      {139, true, true, false, 8, 0, true},            // widening, also on palette pictures
      {139, true, true, false, 24, kPictReadOnly, false},
      {137, true, true, false, 24, 0, true},           // partial transparency
      {137, true, true, false, 8, kPictGrey, true},
      {137, true, true, false, 8, 0, false},           // not on palette pictures
      {135, true, true, false, 24, 0, true},           // the shadows: full colour or grey only
      {136, true, true, false, 8, kPictGrey, true},
      {136, true, true, false, 8, 0, false},
      {135, true, true, false, 24, kPictReadOnly, false},
      {5, true, true, false, 24, 0, false},            // not the panel's
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.enabled, SelectionEditCommandEnabled(c.command, c.available, c.selection, c.masked, c.bits, c.flags))
        << c.command << " " << c.available << c.selection << c.masked << " " << c.bits << " " << c.flags;
  LayerLifted = 1;
  EXPECT_FALSE(SelectionEditCommandEnabled(26, true, true, false, 24, 0)) << "not while a layer is lifted";
  EXPECT_TRUE(SelectionEditCommandEnabled(6, true, true, false, 24, 0));
  LayerLifted = 0;

  ResetSettingsToFactory();
  Picture p(24, 0);
  SetMenuMode(0);
  auto* panel = dynamic_cast<EditITool*>(PanelOfTool(17));
  ASSERT_NE(nullptr, panel);
  ASSERT_NE(nullptr, panel->GetHandle());
  char caption[32] = {};
  GetWindowTextA(panel->GetHandle(), caption, sizeof caption);
  EXPECT_STREQ("選択範囲", caption);
  ASSERT_NE(nullptr, panel->Box());
  EXPECT_EQ(6u, panel->Box()->GadgetCount());
  EXPECT_FALSE(panel->Available()) << "no selection yet";
  const int simpleHeight = panel->Attr.H;
  SetMenuMode(2);
  panel->Refresh();
  EXPECT_EQ(14u, panel->Box()->GadgetCount());
  EXPECT_EQ(simpleHeight + 204 - 90, panel->Attr.H);
  auto state = [&](int command) {
    auto* b = dynamic_cast<TButtonGadget*>(panel->Box()->GadgetWithId(command));
    return b ? b->GetButtonState() : TButtonGadget::Indeterminate;
  };
  panel->ShowCommand(7);
  EXPECT_EQ(TButtonGadget::Down, state(7));
  EXPECT_EQ(TButtonGadget::Up, state(6));
  panel->ShowCommand(22);
  EXPECT_EQ(TButtonGadget::Up, state(7));
  EXPECT_EQ(TButtonGadget::Down, state(22));
  panel->ShowCommand(-1);
  EXPECT_EQ(TButtonGadget::Up, state(22));
  EXPECT_EQ(-1, panel->Latched());
  // Another selection tool keeps the panel.
  ToolEvents.toolId = 18;
  UpdateToolOptionPanel();
  EXPECT_EQ(panel, TheOptionPanel());
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// ---- the text panel "設定" and "記号入力ﾊﾟﾚｯﾄ" ----

// A click on a picture button of a row, as the mouse gives it; the row posts its command.
void PressGadget(TGadgetWindow* row, int id) {
  ASSERT_NE(nullptr, row);
  TGadget* g = row->GadgetWithId(id);
  ASSERT_NE(nullptr, g) << id;
  const TRect b = g->GetBounds();
  const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  SendMessageA(row->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(row->GetHandle(), WM_LBUTTONUP, 0, at);
  PumpPosted();
}

TButtonGadget::TState GadgetState(TGadgetWindow* row, int id) {
  auto* b = row ? dynamic_cast<TButtonGadget*>(row->GadgetWithId(id)) : nullptr;
  return b ? b->GetButtonState() : TButtonGadget::Indeterminate;
}

bool GadgetEnabled(TGadgetWindow* row, int id) {
  TGadget* g = row ? row->GadgetWithId(id) : nullptr;
  return g && g->GetEnabled();
}

void ChooseLetterTab(LetterTool* panel, int tab) {
  HWND tabs = GetDlgItem(panel->GetHandle(), kLetterTabs);
  SendMessageA(tabs, TCM_SETCURSEL, tab, 0);
  NMHDR nm{tabs, (UINT_PTR)kLetterTabs, (UINT)TCN_SELCHANGE};
  SendMessageA(panel->GetHandle(), WM_NOTIFY, kLetterTabs, (LPARAM)&nm);
}

TEST(TextPanel, EachControlWritesItsTextSetting) {
  struct Case {
    int tab;
    const char* action;  // "type" a number, "click" a button, "press" a picture button
    int id;
    const char* text;
    uint8_t* block;
    int offset, size;
    uint32_t mask, value;
    uint32_t pending;  // the notification it schedules
  };
  const Case cases[] = {
      {0, "press", kLetterBold, nullptr, DrawSettings, 41, 2, 0xFF, 0x01, kLetterApplyStyle},
      {0, "press", kLetterItalic, nullptr, DrawSettings, 41, 2, 0xFF, 0x02, kLetterApplyStyle},
      {0, "press", kLetterShadow, nullptr, DrawSettings, 41, 2, 0xFF, 0x08, kLetterApplyStyle},
      {0, "press", kLetterOutline, nullptr, DrawSettings, 41, 2, 0xFF, 0x04, kLetterApplyStyle},
      {0, "press", kLetterBorder, nullptr, DrawSettings, 41, 2, 0xFF, 0x10, kLetterApplyStyle},
      {0, "click", kLetterAntialias, nullptr, DrawSettings, 23, 1, 0x08, 0x08, kLetterApplyStyle},
      {0, "click", kLetterFollowCaret, nullptr, DrawSettings, 23, 1, 0x01, 0x01, 0},
      {0, "click", kLetterNoWesternFace, nullptr, DrawSettings, 26, 1, 0x10, 0x10, kLetterApplyStyle},
      {0, "click", kLetterNewLayer, nullptr, DrawSettings, 23, 1, 0x10, 0x10, 0},
      // the size takes effect at once, within 8..999
      {0, "type", kLetterSizeEdit, "48", DrawSettings, 39, 2, 0xFFFF, 48, 0},
      {1, "type", kLetterCharSpacing, "12", DrawSettings, 67, 4, 0xFFFFFFFF, 12, kLetterSettingsChanged},
      {1, "type", kLetterLineSpacing, "-90", DrawSettings, 71, 4, 0xFFFFFFFF, uint32_t(-80), kLetterSettingsChanged},
      {1, "press", kLetterAlignFirst + 2, nullptr, DrawSettings, 24, 1, 0xFF, 2, kLetterSettingsChanged},
      {1, "click", kLetterShadowAbove, nullptr, DrawSettings, 125, 1, 0x80, 0x80, kLetterApplyStyle},
      {1, "click", kLetterShadowLeft, nullptr, DrawSettings, 124, 1, 0x80, 0x80, kLetterApplyStyle},
      {1, "type", kLetterShadowDown, "200", DrawSettings, 125, 1, 0x7F, 127, kLetterApplyStyle},
      {1, "type", kLetterShadowDensity, "35", DrawSettings, 126, 1, 0xFF, 35, kLetterApplyStyle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tab " << c.tab << " control " << c.id);
    ResetSettingsToFactory();
    TextOptions.Set(0);
    TextFontOptions.Set(0);
    TextShadowDx.Set(0);
    TextShadowDy.Set(0);
    TextLayoutMode.Set(0);
    TextStyleFlags.Set(c.tab == 1 ? 0x08 : 0);  // the shadow controls need the shadow on
    Picture p(24, 0);
    auto* panel = dynamic_cast<LetterTool*>(PanelOfTool(66));
    ASSERT_NE(nullptr, panel);
    ASSERT_NE(nullptr, panel->GetHandle());
    ChooseLetterTab(panel, c.tab);
    TWindow* page = c.tab ? static_cast<TWindow*>(panel->Detail()) : panel->Basic();
    ASSERT_NE(nullptr, page);
    if (std::string(c.action) == "type") Type(page, c.id, c.text);
    else if (std::string(c.action) == "press") PressGadget(c.tab ? panel->Detail()->Alignments() : panel->Basic()->Styles(), c.id);
    else Click(page, c.id);
    uint32_t v = 0;
    std::memcpy(&v, c.block + c.offset, c.size);
    EXPECT_EQ(c.value, v & c.mask);
    EXPECT_EQ(c.pending, panel->Pending());
    panel->FirePending();
    CloseToolOptionPanel();
  }
  ChooseLetterTab(dynamic_cast<LetterTool*>(PanelOfTool(66)), 0);
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// A row's gadgets painted into a memory picture, as the window paints them.
struct PaintedRow {
  int w = 0, h = 0;
  std::vector<COLORREF> px;
  COLORREF At(int x, int y) const { return px[size_t(y) * w + x]; }
};

PaintedRow PaintRow(TGadgetWindow* row) {
  PaintedRow out;
  RECT client{};
  GetClientRect(row->GetHandle(), &client);
  out.w = client.right;
  out.h = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, out.w, out.h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bm);
  {
    TDC dc(mem);
    TRect all(0, 0, out.w, out.h);
    row->PaintGadgets(dc, true, all);
  }
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.px.push_back(GetPixel(mem, x, y));
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  return out;
}

// Whether the button's picture (the program's bitmap of its id, its fixed greys taken as the
// button colours) lies in the painted row where a button of that state shows it.
bool ShowsItsPicture(const PaintedRow& painted, TGadgetWindow* row, int id, bool down) {
  HBITMAP picture = (HBITMAP)LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0);
  if (!picture) return false;
  BITMAP info{};
  GetObjectA(picture, sizeof info, &info);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, picture);
  const TRect b = row->GadgetWithId(id)->GetBounds();
  const int x0 = b.left + (b.Width() - info.bmWidth) / 2 + (down ? 1 : 0);
  const int y0 = b.top + (b.Height() - info.bmHeight) / 2 + (down ? 1 : 0);
  auto ui = [](COLORREF c) {
    if (c == RGB(0, 0, 0)) return GetSysColor(COLOR_BTNTEXT);
    if (c == RGB(192, 192, 192)) return GetSysColor(COLOR_BTNFACE);
    if (c == RGB(128, 128, 128)) return GetSysColor(COLOR_BTNSHADOW);
    if (c == RGB(255, 255, 255)) return GetSysColor(COLOR_BTNHIGHLIGHT);
    return c;
  };
  int wrong = 0, drawn = 0;
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) {
      const COLORREF c = GetPixel(mem, x, y);
      if (c != RGB(192, 192, 192)) ++drawn;
      if (painted.At(x0 + x, y0 + y) != ui(c)) ++wrong;
    }
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(picture);
  return drawn > 10 && wrong == 0;
}

// The style toggles and the alignments are rows of picture buttons, each showing the bitmap
// of its id, a pressed one sunk by a pixel. A toggle goes down and up with its style bit; an
// alignment goes down alone and takes the mode.
TEST(TextPanel, StylesAndAlignmentsArePictureButtons) {
  ResetSettingsToFactory();
  TextStyleFlags.Set(0);
  TextLayoutMode.Set(1);
  Picture p(24, 0);
  auto* panel = dynamic_cast<LetterTool*>(PanelOfTool(66));
  ASSERT_NE(nullptr, panel);
  ChooseLetterTab(panel, 0);
  TGadgetWindow* styles = panel->Basic()->Styles();
  ASSERT_NE(nullptr, styles);
  ASSERT_NE(nullptr, styles->GetHandle());
  EXPECT_EQ(5u, styles->GadgetCount());
  RECT r{};
  GetWindowRect(styles->GetHandle(), &r);
  MapWindowPoints(nullptr, panel->Basic()->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(12, r.left);
  EXPECT_EQ(119, r.top);
  EXPECT_LE(r.bottom, 147) << "above the check box below the row";
  PressGadget(styles, kLetterItalic);
  EXPECT_EQ(0x02, TextStyleFlags.Get()) << "italic";
  EXPECT_EQ(TButtonGadget::Down, GadgetState(styles, kLetterItalic));
  PaintedRow painted = PaintRow(styles);
  for (int id = kLetterBold; id <= kLetterBorder; ++id)
    EXPECT_TRUE(ShowsItsPicture(painted, styles, id, id == kLetterItalic)) << id;
  const TRect up = styles->GadgetWithId(kLetterBold)->GetBounds();
  const TRect down = styles->GadgetWithId(kLetterItalic)->GetBounds();
  EXPECT_NE(painted.At(up.left, up.top), painted.At(down.left, down.top)) << "the pressed border";
  PressGadget(styles, kLetterItalic);
  EXPECT_EQ(0, TextStyleFlags.Get());
  EXPECT_EQ(TButtonGadget::Up, GadgetState(styles, kLetterItalic));
  EXPECT_TRUE(ShowsItsPicture(PaintRow(styles), styles, kLetterItalic, false));
  panel->FirePending();

  ChooseLetterTab(panel, 1);
  TGadgetWindow* aligns = panel->Detail()->Alignments();
  ASSERT_NE(nullptr, aligns);
  EXPECT_EQ(TButtonGadget::Down, GadgetState(aligns, kLetterAlignFirst + 1)) << "the stored mode";
  PressGadget(aligns, kLetterAlignFirst + 4);
  EXPECT_EQ(4, TextLayoutMode.Get());
  painted = PaintRow(aligns);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(i == 4 ? TButtonGadget::Down : TButtonGadget::Up, GadgetState(aligns, kLetterAlignFirst + i)) << i;
    EXPECT_TRUE(ShowsItsPicture(painted, aligns, kLetterAlignFirst + i, i == 4)) << i;
  }
  // With text on the line the alignment is locked: a press changes nothing.
  panel->Detail()->EnableAlignment(false);
  EXPECT_FALSE(GadgetEnabled(aligns, kLetterAlignFirst));
  PressGadget(aligns, kLetterAlignFirst);
  EXPECT_EQ(4, TextLayoutMode.Get());
  EXPECT_EQ(TButtonGadget::Down, GadgetState(aligns, kLetterAlignFirst + 4));
  panel->FirePending();
  ChooseLetterTab(panel, 0);
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// The size is a 16-bit setting that characters store as 8..999: a typed 70000 used to wrap
// to 4464 and larger sizes reached the rasteriser. The edit holds the menu's range.
TEST(TextPanel, TheSizeStaysWithinTheMenusRange) {
  struct Case {
    const char* typed;
    uint16_t stored;
  };
  const Case cases[] = {{"70000", 999}, {"1000", 999}, {"3", 8}, {"0", 8}, {"150", 150}};
  ResetSettingsToFactory();
  Picture p(24, 0);
  auto* panel = dynamic_cast<LetterTool*>(PanelOfTool(66));
  ASSERT_NE(nullptr, panel);
  for (const Case& c : cases) {
    Type(panel->Basic(), kLetterSizeEdit, c.typed);
    EXPECT_EQ(c.stored, TextSize.Get()) << c.typed;
    EXPECT_EQ(std::to_string(c.stored), TextOf(panel->Basic(), kLetterSizeEdit)) << c.typed;
  }
  // The menu: 999 taken at once; a size of 10 opens with 12 under the button.
  SendMessageA(panel->Basic()->GetHandle(), WM_COMMAND, kLetterSizeCommand + 19, 0);
  EXPECT_EQ(999, TextSize.Get());
  EXPECT_EQ("999", TextOf(panel->Basic(), kLetterSizeEdit));
  const int under[][2] = {{10, 1}, {8, 0}, {999, 19}, {1000, 19}, {72, 8}, {73, 9}};
  for (const auto& u : under) EXPECT_EQ(u[1], LetterSizeMenuIndex(u[0])) << u[0];
  CloseToolOptionPanel();
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// Transparency 30 with "透明" stores opacity 70; without it 70 with the opaque bit (0xC6).
// "新規ﾚｲﾔｰ" takes every write mode away while on; off, drawing through the mask stays
// unavailable and its selection falls back to the normal mode.
TEST(TextPanel, TransparencyAndTheNewLayersWriteModes) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  auto* panel = dynamic_cast<LetterTool*>(PanelOfTool(66));
  ASSERT_NE(nullptr, panel);
  ChooseLetterTab(panel, 1);
  TWindow* detail = panel->Detail();
  ASSERT_NE(nullptr, detail);
  if (TextOpacity.Get() & 0x80) Click(detail, kLetterTransparent);
  EXPECT_TRUE(IsWindowEnabled(Control(detail, kLetterTransparency)));
  Type(detail, kLetterTransparency, "30");
  EXPECT_EQ(70, TextOpacity.Get());
  Click(detail, kLetterTransparent);
  EXPECT_EQ(0xC6, TextOpacity.Get());
  EXPECT_FALSE(IsWindowEnabled(Control(detail, kLetterTransparency)));
  ChooseLetterTab(panel, 0);
  TWindow* basic = panel->Basic();
  ASSERT_NE(nullptr, basic);
  EXPECT_TRUE(IsWindowEnabled(Control(basic, kLetterNewLayer)));
  SetWriteModeAvailability(0x0F);
  SelectWriteModeCommand(130);
  if (TextOptions.Get() & kTextOptNewLayer) Click(basic, kLetterNewLayer);
  Click(basic, kLetterNewLayer);
  EXPECT_EQ(0x10, TextOptions.Get() & 0x10);
  EXPECT_EQ(0u, GetWriteModeAvailability());
  Click(basic, kLetterNewLayer);
  EXPECT_EQ(0, TextOptions.Get() & 0x10);
  EXPECT_FALSE(IsWriteModeUsable(130));
  EXPECT_EQ('7', WriteModeKey.Get()) << "write mode 131 selected";
  CloseToolOptionPanel();
  // The next panel opens on the page shown last.
  EXPECT_EQ(0, LetterPanelPage());
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// On an 8-bit palette picture the border and antialias are off, as are "透明" and
// "新規ﾚｲﾔｰ"; vertical writing disables the Western face.
TEST(TextPanel, PictureAndModeEnabling) {
  ResetSettingsToFactory();
  {
    Picture p(8, 0);
    auto* panel = dynamic_cast<LetterTool*>(PanelOfTool(66));
    ASSERT_NE(nullptr, panel);
    for (int id : {kLetterAntialias, kLetterNewLayer})
      EXPECT_FALSE(IsWindowEnabled(Control(panel->Basic(), id))) << id;
    EXPECT_FALSE(GadgetEnabled(panel->Basic()->Styles(), kLetterBorder));
    EXPECT_TRUE(GadgetEnabled(panel->Basic()->Styles(), kLetterShadow));
    EXPECT_TRUE(IsWindowEnabled(Control(panel->Basic(), kLetterWesternFace)));
    ChooseLetterTab(panel, 1);
    EXPECT_FALSE(IsWindowEnabled(Control(panel->Detail(), kLetterTransparent)));
    ChooseLetterTab(panel, 0);
    CloseToolOptionPanel();
  }
  {
    Picture p(24, 0);
    TextLayoutMode.Set(3);
    auto* panel = dynamic_cast<LetterTool*>(PanelOfTool(85));
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(IsWindowEnabled(Control(panel->Basic(), kLetterWesternFace)));
    EXPECT_FALSE(IsWindowEnabled(Control(panel->Basic(), kLetterSymbols))) << "box text takes no symbols";
    EXPECT_FALSE(IsWindowEnabled(Control(panel->Basic(), kLetterFollowCaret)));
    SetMenuMode(0);
    panel->Refresh();
    EXPECT_FALSE(IsWindowEnabled(Control(panel->Basic(), kLetterNewLayer))) << "simple menus";
    CloseToolOptionPanel();
  }
  ToolEvents.toolId = 0;
  ResetSettingsToFactory();
}

// Two symbol faces of one name appear once, the rows setting is read within 5..99, wide
// glyphs get a smaller font, and choosing a face sets the slot and its TrueType bit.
void TwoSymbolFaces(HDC, FONTENUMPROCA take, LPARAM data) {
  for (const char* name : {"Symbol", "Symbol", "Arial"}) {
    ENUMLOGFONTEXA lf{};
    std::strcpy(lf.elfLogFont.lfFaceName, name);
    lf.elfLogFont.lfCharSet = std::strcmp(name, "Arial") ? SYMBOL_CHARSET : ANSI_CHARSET;
    NEWTEXTMETRICEXA tm{};
    tm.ntmTm.tmPitchAndFamily = TMPF_TRUETYPE | TMPF_VECTOR;
    take(&lf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&tm), TRUETYPE_FONTTYPE, data);
  }
}

// A face installed between the counting and the filling pass: the list holds what was
// counted, never more.
int gEnumerations = 0;
void GrowingSymbolFaces(HDC, FONTENUMPROCA take, LPARAM data) {
  const int faces = ++gEnumerations == 1 ? 1 : 3;
  const char* names[3] = {"Symbol", "Marlett", "Webdings"};
  for (int i = 0; i < faces; ++i) {
    ENUMLOGFONTEXA lf{};
    std::strcpy(lf.elfLogFont.lfFaceName, names[i]);
    lf.elfLogFont.lfCharSet = SYMBOL_CHARSET;
    NEWTEXTMETRICEXA tm{};
    tm.ntmTm.tmPitchAndFamily = TMPF_TRUETYPE | TMPF_VECTOR;
    take(&lf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&tm), TRUETYPE_FONTTYPE, data);
  }
}

TEST(SymbolWindow, TheFaceListHoldsWhatWasCounted) {
  ResetSettingsToFactory();
  Picture p(24, 0);
  gEnumerations = 0;
  SetFontEnumerator(GrowingSymbolFaces);
  OpenSymbolWindow();
  SetFontEnumerator(nullptr);
  ASSERT_NE(nullptr, TheSymbolWindow());
  EXPECT_EQ(2, gEnumerations);
  EXPECT_EQ(1u, TheSymbolWindow()->List()->entries.size());
  EXPECT_EQ(1, TheSymbolWindow()->Faces()->GetCount());
  CloseSymbolWindow();
  ResetSettingsToFactory();
}

// The window takes its final size from the grid after it was made: it still lies wholly on
// the work area wherever it was remembered (its default place is at the right edge).
TEST(SymbolWindow, ItLiesWhollyOnTheWorkArea) {
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  const POINT places[] = {{int(area.right) - 222, int(area.top)},
                          {int(area.right) - 100, int(area.bottom) - 100},
                          {int(area.right) - 230, int(area.top) + 40},
                          {int(area.left) - 50, int(area.top) - 50}};
  for (const POINT& at : places) {
    ResetSettingsToFactory();
    Picture p(24, 0);
    ToolWindowPositions()[2 * kSymbolWindowSlot] = int16_t(at.x);
    ToolWindowPositions()[2 * kSymbolWindowSlot + 1] = int16_t(at.y);
    SetFontEnumerator(TwoSymbolFaces);
    OpenSymbolWindow();
    SetFontEnumerator(nullptr);
    ASSERT_NE(nullptr, TheSymbolWindow());
    RECT r{};
    GetWindowRect(TheSymbolWindow()->GetHandle(), &r);
    EXPECT_LE(r.right, area.right) << at.x << "," << at.y;
    EXPECT_LE(r.bottom, area.bottom) << at.x << "," << at.y;
    EXPECT_GE(r.left, area.left) << at.x << "," << at.y;
    EXPECT_GE(r.top, area.top) << at.x << "," << at.y;
    if (at.x + (r.right - r.left) <= area.right && at.x >= area.left && at.y >= area.top &&
        at.y + (r.bottom - r.top) <= area.bottom) {
      EXPECT_EQ(at.x, r.left) << "a place that fits is kept";
    }
    CloseSymbolWindow();
  }
  ResetSettingsToFactory();
}

TEST(SymbolWindow, FacesRowsAndCells) {
  const int32_t rows[][2] = {{0, 5}, {0x4FFFF, 5}, {0x50000, 5}, {0xA0000, 10}, {0x63FFFF, 99}, {0x640000, 5}, {-1, 5}};
  for (const auto& r : rows) EXPECT_EQ(r[1], SymbolGridRows(r[0])) << std::hex << r[0];
  EXPECT_EQ(16, SymbolCellFontHeight(64));
  EXPECT_EQ(32, SymbolCellFontHeight(30));
  EXPECT_EQ(31, SymbolCellFontHeight(33));

  ResetSettingsToFactory();
  Picture p(24, 0);
  SetFontEnumerator(TwoSymbolFaces);
  OpenSymbolWindow();
  SetFontEnumerator(nullptr);
  SymbolWin* w = TheSymbolWindow();
  ASSERT_NE(nullptr, w);
  ASSERT_NE(nullptr, w->GetHandle());
  EXPECT_EQ(w, ToolWindowAt(kSymbolWindowSlot));
  char caption[32] = {};
  GetWindowTextA(w->GetHandle(), caption, sizeof caption);
  EXPECT_STREQ("記号入力ﾊﾟﾚｯﾄ", caption);
  EXPECT_EQ(1, w->Faces()->GetCount()) << "one Symbol, no Arial";
  OpenSymbolWindow();
  EXPECT_EQ(w, TheSymbolWindow()) << "opened again: the same window";
  // Choosing the face: the slot and its TrueType bit.
  TextFontOptions.Set(0);
  SendMessageA(w->Faces()->GetHandle(), CB_SETCURSEL, 0, 0);
  SendMessageA(w->GetHandle(), WM_COMMAND, MAKEWPARAM(kSymbolFaceList, CBN_SELCHANGE), (LPARAM)w->Faces()->GetHandle());
  EXPECT_STREQ("Symbol", reinterpret_cast<const char*>(ProgramSettings + kSymbolFaceOffset));
  EXPECT_EQ(0x40, TextFontOptions.Get() & 0x40);
  EXPECT_EQ(32, w->Grid()->FirstCode()) << "a face starting below 32 starts the grid at 32";
  EXPECT_GT(w->Grid()->LastCode(), 200);
  EXPECT_FALSE(w->TypeSelected()) << "nothing selected";
  // Typing goes to the 3-D text sheet while it takes the symbols.
  static std::string typed, face;
  static const SymbolTarget target{[](const char* t, const char* f) { typed = t, face = f; }, nullptr};
  SetSymbolTarget(&target);
  w->Grid()->SetSelection('a' - 32);
  EXPECT_TRUE(w->TypeSelected());
  EXPECT_EQ("a", typed);
  EXPECT_EQ("Symbol", face);
  EXPECT_EQ(-1, w->Grid()->GetSelection()) << "the selection is cleared";
  SetSymbolTarget(nullptr);
  CloseSymbolWindow();
  EXPECT_EQ(nullptr, TheSymbolWindow());
  EXPECT_EQ(nullptr, ToolWindowAt(kSymbolWindowSlot));
  ResetSettingsToFactory();
}

// ---- the small dialogs of the floating selection ----

std::function<void(HWND)> gDialogSteps;

void CALLBACK DialogStepTimer(HWND, UINT, UINT_PTR id, DWORD) {
  RDialog* top = RDialog::TopDialog();
  if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle())) return;
  KillTimer(nullptr, id);
  auto steps = std::move(gDialogSteps);
  gDialogSteps = nullptr;
  steps(top->GetHandle());
}

// Runs the call; once its dialog is up, the steps run inside its message loop.
template <typename Call>
auto WithDialog(std::function<void(HWND)> steps, Call call) {
  gDialogSteps = std::move(steps);
  SetTimer(nullptr, 0, 20, DialogStepTimer);
  return call();
}

void PressIn(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// The slider moved and let go, as a drag ends.
void SlideTo(HWND dialog, int id, int position) {
  HWND slider = GetDlgItem(dialog, id);
  SendMessageA(slider, TBM_SETPOS, TRUE, position);
  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)slider);
}
COLORREF SampleOf(HWND dialog, int id) {
  auto* sample = dynamic_cast<RsampleColor*>(TWindow::GetWindowPtr(GetDlgItem(dialog, id)));
  return sample ? sample->Color() : CLR_INVALID;
}

struct PickerCall {
  int calls = 0;
  uint32_t start = 0;
  std::string title;
  int helpId = 0;
  HWND anchor = nullptr;
  int answer = -1;
};
PickerCall gPicker;
int FakePicker(HWND, uint32_t start, const char* title, int helpId, HWND anchor) {
  ++gPicker.calls;
  gPicker.start = start, gPicker.title = title ? title : "", gPicker.helpId = helpId, gPicker.anchor = anchor;
  return gPicker.answer;
}

TEST(WidenDialog, TheSurroundingsColourIsPickedShownAndStored) {
  SetDialogColourPicker(FakePicker);
  struct Case {
    const char* name;
    WidenPicture picture;
    int answer;              // what the chooser answers
    COLORREF shownBefore, shownAfter;
    uint32_t stored;
  };
  const Case cases[] = {
      {"full colour", {true, false, false}, 0x00112233, RGB(0x44, 0x55, 0x66), RGB(0x11, 0x22, 0x33), 0x00112233},
      {"grey: a level", {true, true, false}, 0x80, RGB(0x66, 0x66, 0x66), RGB(0x80, 0x80, 0x80), 0x80},
      {"chooser cancelled", {true, false, false}, -1, RGB(0x44, 0x55, 0x66), RGB(0x44, 0x55, 0x66), 0x00445566},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPicker = PickerCall{};
    gPicker.answer = c.answer;
    WidenAnswers answers;
    answers.amount = 3, answers.edge = 70, answers.colour = 0x00445566;
    const bool ok = WithDialog(
        [&](HWND d) {
          EXPECT_TRUE(Enabled(d, IDC_WIDEN_COLOUR_LABEL));
          EXPECT_TRUE(Enabled(d, IDC_WIDEN_COLOUR));
          EXPECT_EQ(c.shownBefore, SampleOf(d, IDC_WIDEN_COLOUR));
          PressIn(d, IDC_WIDEN_COLOUR);
          EXPECT_EQ(1, gPicker.calls);
          EXPECT_EQ(0x00445566u, gPicker.start);
          EXPECT_EQ("拡げた周りの色", gPicker.title);
          EXPECT_EQ(7092, gPicker.helpId);
          EXPECT_EQ(GetDlgItem(d, IDC_WIDEN_COLOUR), gPicker.anchor);
          EXPECT_TRUE(IsWindowEnabled(d)) << "enabled again after the chooser";
          EXPECT_EQ(c.shownAfter, SampleOf(d, IDC_WIDEN_COLOUR));
          PressIn(d, IDOK);
        },
        [&] { return RunSelectionExpandDialog(&answers, c.picture); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(3, answers.amount);
    EXPECT_EQ(70u, answers.edge);
    EXPECT_EQ(c.stored, answers.colour);
  }
  SetDialogColourPicker(nullptr);
}

TEST(WidenDialog, SizeAndPictureDecideTheEdgeChoices) {
  SetDialogColourPicker(FakePicker);
  const int edgeControls[] = {IDC_WIDEN_BLURRED, IDC_WIDEN_FIXED, IDC_WIDEN_PERCENT, IDC_WIDEN_COLOUR_LABEL, IDC_WIDEN_COLOUR};
  auto all = [&](HWND d, bool on) {
    for (int id : edgeControls) EXPECT_EQ(on, Enabled(d, id)) << id;
  };
  // A negative size greys the edge choices, 0 leaves them so, 1 brings them back; a percent
  // of 30 is stored as 70.
  WidenAnswers answers;
  answers.amount = 1, answers.edge = 100, answers.colour = 7;
  EXPECT_TRUE(WithDialog(
      [&](HWND d) {
        all(d, true);
        EXPECT_TRUE(IsDlgButtonChecked(d, IDC_WIDEN_FIXED));
        SlideTo(d, IDC_WIDEN_SLIDER, -2);
        all(d, false);
        SlideTo(d, IDC_WIDEN_SLIDER, 0);
        all(d, false);
        SlideTo(d, IDC_WIDEN_SLIDER, 1);
        all(d, true);
        SetDlgItemTextA(d, IDC_WIDEN_PERCENT, "30");
        PressIn(d, IDOK);
      },
      [&] { return RunSelectionExpandDialog(&answers, WidenPicture{true, false, false}); }));
  EXPECT_EQ(1, answers.amount);
  EXPECT_EQ(70u, answers.edge);
  // "ぼかし" greys the percent and stores bit 31; a selection still in the picture asks no
  // colour and keeps the stored one.
  answers = WidenAnswers{};
  answers.amount = 2, answers.edge = 50, answers.colour = 7;
  gPicker = PickerCall{};
  gPicker.answer = 9;
  EXPECT_TRUE(WithDialog(
      [&](HWND d) {
        EXPECT_TRUE(Enabled(d, IDC_WIDEN_FIXED));
        EXPECT_FALSE(Enabled(d, IDC_WIDEN_COLOUR_LABEL));
        EXPECT_FALSE(Enabled(d, IDC_WIDEN_COLOUR));
        PressIn(d, IDC_WIDEN_COLOUR);
        EXPECT_EQ(0, gPicker.calls);
        CheckRadioButton(d, IDC_WIDEN_BLURRED, IDC_WIDEN_FIXED, IDC_WIDEN_BLURRED);
        PressIn(d, IDC_WIDEN_BLURRED);
        EXPECT_FALSE(Enabled(d, IDC_WIDEN_PERCENT));
        EXPECT_FALSE(Enabled(d, IDC_WIDEN_PERCENT_UPDOWN));
        PressIn(d, IDOK);
      },
      [&] { return RunSelectionExpandDialog(&answers, WidenPicture{true, false, true}); }));
  EXPECT_EQ(0x80000000u | 50, answers.edge);
  EXPECT_EQ(7u, answers.colour);
  // On a palette picture the edge choices stay grey whatever the size; Cancel stores nothing.
  answers = WidenAnswers{};
  answers.amount = 4, answers.edge = 60, answers.colour = 3;
  EXPECT_FALSE(WithDialog(
      [&](HWND d) {
        all(d, false);
        SlideTo(d, IDC_WIDEN_SLIDER, 9);
        all(d, false);
        SetDlgItemTextA(d, IDC_WIDEN_PERCENT, "10");
        PressIn(d, IDCANCEL);
      },
      [&] { return RunSelectionExpandDialog(&answers, WidenPicture{false, false, false}); }));
  EXPECT_EQ(4, answers.amount);
  EXPECT_EQ(60u, answers.edge);
  EXPECT_EQ(3u, answers.colour);
  SetDialogColourPicker(nullptr);
}

TEST(ShadowDialog, ThePreviewsArithmetic) {
  ShadowPreviewGeometry beside, around;
  beside.mode = 1, around.mode = 0;
  beside.Size(100, 120);
  around.Size(120, 100);
  EXPECT_EQ(34, beside.c);
  EXPECT_EQ(32, beside.s);
  struct Case {
    const char* name;
    const ShadowPreviewGeometry* g;
    int32_t x, y;
    RECT placed;
  };
  const Case cases[] = {
      {"(100, 100) beside: s right and below", &beside, 100, 100, {66, 66, 98, 98}},
      {"(-100, -100) beside: s left and above", &beside, -100, -100, {2, 2, 34, 34}},
      {"(50, -25) beside", &beside, 50, -25, {50, 26, 82, 58}},
      {"(100, 0) around: wider on both sides", &around, 100, 0, {2, 34, 98, 66}},
      {"(0, 0) around: the object square", &around, 0, 0, {34, 34, 66, 66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT r = c.g->Place(c.x, c.y);
    EXPECT_EQ(c.placed.left, r.left);
    EXPECT_EQ(c.placed.top, r.top);
    EXPECT_EQ(c.placed.right, r.right);
    EXPECT_EQ(c.placed.bottom, r.bottom);
    const POINT v = c.g->Values(r);
    EXPECT_EQ(c.x, v.x);
    EXPECT_EQ(c.y, v.y);
  }
  // Drags: beside the square moves at most s either way; around it only grows outward from
  // whichever side it is taken, and inward stops at the object square.
  const RECT still = around.Place(0, 0);
  EXPECT_EQ(34, around.DragTo(still, {20, 50}, {60, 50}).x) << "inward from the left";
  EXPECT_EQ(14, around.DragTo(still, {20, 50}, {0, 50}).x) << "outward to the left";
  EXPECT_EQ(24, around.DragTo(still, {80, 50}, {90, 50}).x) << "outward to the right";
  EXPECT_EQ(2, around.DragTo(still, {80, 50}, {200, 50}).x) << "at most s";
  EXPECT_EQ(66, beside.DragTo(beside.Place(0, 0), {50, 50}, {150, 150}).x);
  EXPECT_EQ(2, beside.DragTo(beside.Place(0, 0), {50, 50}, {-90, 50}).x);
  // Under 38 pixels s is 0 and the preview does nothing.
  ShadowPreviewGeometry tiny;
  tiny.Size(36, 36);
  EXPECT_FALSE(tiny.Usable());
  EXPECT_EQ(0, tiny.Values(tiny.Place(50, 50)).x);
}

GradationDef RedToBlue() {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[0] = 0xFF0000, g.colours[1] = 0x0000FF;
  g.positions[0] = 0, g.positions[1] = 100;
  return g;
}
int gGradationPicks = 0;
bool FakeGradationPicker(HWND, GradationDef& g) {
  ++gGradationPicks;
  g = RedToBlue();
  return true;
}
bool SameGradation(const GradationDef& a, const GradationDef& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
void TypeIn(HWND dialog, int id, const char* text) {
  HWND edit = GetDlgItem(dialog, id);
  SetWindowTextA(edit, text);
  auto* field = dynamic_cast<RNumEdit*>(TWindow::GetWindowPtr(edit));
  ASSERT_NE(nullptr, field) << id;
  field->CommitText(true);
}

struct ShadowDialogs : ::testing::Test {
  GradationDef kept{};
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    ResetSettingsToFactory();
    kept = ShadowGradation();
    SetDialogColourPicker(FakePicker);
    SetDialogGradationPicker(FakeGradationPicker);
    gPicker = PickerCall{};
    gGradationPicks = 0;
  }
  void TearDown() override {
    ShadowGradation() = kept;
    SetDialogColourPicker(nullptr);
    SetDialogGradationPicker(nullptr);
    ResetSettingsToFactory();
  }
};

TEST_F(ShadowDialogs, BesideTheKindFollowsColourAndGradationAndOkStoresTheBytes) {
  ShadowOffsetX.Set(-5), ShadowOffsetY.Set(7);
  ShadowKind.Set(kShadowGraded);
  ShadowColour.Set(0x00010203);
  gPicker.answer = 0x00102030;
  EXPECT_EQ(1, WithDialog(
                   [&](HWND d) {
                     char caption[32] = "";
                     GetWindowTextA(d, caption, sizeof caption);
                     EXPECT_STREQ("影付け", caption);
                     EXPECT_EQ(-5, GetDlgItemInt(d, IDC_SHADOW_X, nullptr, TRUE));
                     EXPECT_EQ(7, GetDlgItemInt(d, IDC_SHADOW_Y, nullptr, TRUE));
                     EXPECT_TRUE(IsDlgButtonChecked(d, IDC_SHADOW_GRADED));
                     EXPECT_TRUE(Enabled(d, IDC_SHADOW_REVERSE));
                     // A colour picked while the gradation is chosen makes a drop shadow.
                     PressIn(d, IDC_SHADOW_COLOUR);
                     EXPECT_EQ(0x00010203u, gPicker.start);
                     EXPECT_EQ(RGB(0x10, 0x20, 0x30), SampleOf(d, IDC_SHADOW_COLOUR));
                     EXPECT_TRUE(IsDlgButtonChecked(d, IDC_SHADOW_DROP));
                     EXPECT_FALSE(Enabled(d, IDC_SHADOW_REVERSE));
                     // A gradation chosen makes the shadow continuous again, "反転" usable.
                     PressIn(d, IDC_SHADOW_GRADATION);
                     EXPECT_EQ(1, gGradationPicks);
                     EXPECT_TRUE(IsDlgButtonChecked(d, IDC_SHADOW_GRADED));
                     EXPECT_FALSE(IsDlgButtonChecked(d, IDC_SHADOW_DROP));
                     EXPECT_TRUE(Enabled(d, IDC_SHADOW_REVERSE));
                     CheckDlgButton(d, IDC_SHADOW_REVERSE, BST_CHECKED);
                     PressIn(d, IDC_SHADOW_REVERSE);
                     TypeIn(d, IDC_SHADOW_OPACITY, "30");
                     TypeIn(d, IDC_SHADOW_BLUR, "12");
                     TypeIn(d, IDC_SHADOW_X, "-100");
                     PressIn(d, IDOK);
                   },
                   [] { return RunShadowDialog(1); }));
  EXPECT_EQ(-100, ShadowOffsetX.Get());
  EXPECT_EQ(7, ShadowOffsetY.Get());
  EXPECT_EQ(70, ShadowOpacity.Get());
  EXPECT_EQ(12, ShadowBlur.Get());
  EXPECT_EQ(kShadowGraded | kShadowReversed, ShadowKind.Get());
  EXPECT_TRUE(SameGradation(RedToBlue(), ShadowGradation()));
  EXPECT_EQ(0x00010203u, ShadowColour.Get()) << "a gradation shadow keeps the stored colour";
  EXPECT_EQ(3, ShadowAroundX.Get()) << "the width around stays";

  // One colour: the gradation bit goes, the colour and the drop bit are stored.
  EXPECT_EQ(1, WithDialog(
                   [&](HWND d) {
                     PressIn(d, IDC_SHADOW_COLOUR);
                     EXPECT_TRUE(IsDlgButtonChecked(d, IDC_SHADOW_DROP));
                     PressIn(d, IDOK);
                   },
                   [] { return RunShadowDialog(1); }));
  EXPECT_EQ(kShadowReversed | kShadowDrop, ShadowKind.Get());
  EXPECT_EQ(0x00102030u, ShadowColour.Get());
}

TEST_F(ShadowDialogs, CancelLeavesEverySettingAndTheGradation) {
  std::vector<uint8_t> before(DrawSettings, DrawSettings + kDrawSettingsSize);
  const GradationDef gradation = ShadowGradation();
  gPicker.answer = 0x00FFFFFF;
  for (int kind : {1, 0}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(0, WithDialog(
                     [&](HWND d) {
                       if (kind == 1) PressIn(d, IDC_SHADOW_COLOUR);
                       PressIn(d, IDC_SHADOW_GRADATION);
                       TypeIn(d, IDC_SHADOW_OPACITY, "80");
                       TypeIn(d, IDC_SHADOW_X, "9");
                       PressIn(d, IDCANCEL);
                     },
                     [&] { return RunShadowDialog(kind); }));
  }
  EXPECT_EQ(before, std::vector<uint8_t>(DrawSettings, DrawSettings + kDrawSettingsSize));
  EXPECT_TRUE(SameGradation(gradation, ShadowGradation()));
}

// Around the selection: dragging the preview outward widens the shadow and the fields
// follow; dragging inward stops at the object; OK stores the widths and the gradation.
TEST_F(ShadowDialogs, AroundThePreviewDragSetsTheWidths) {
  ShadowAroundX.Set(0), ShadowAroundY.Set(0);
  EXPECT_EQ(1, WithDialog(
                   [&](HWND d) {
                     char caption[32] = "";
                     GetWindowTextA(d, caption, sizeof caption);
                     EXPECT_STREQ("周りに影付け", caption);
                     EXPECT_EQ(nullptr, GetDlgItem(d, IDC_SHADOW_COLOUR));
                     HWND preview = GetDlgItem(d, IDC_SHADOW_PREVIEW);
                     auto* control = dynamic_cast<ShadowOffsetControl*>(TWindow::GetWindowPtr(preview));
                     ASSERT_NE(nullptr, control);
                     const ShadowPreviewGeometry g = control->Geometry();
                     ASSERT_TRUE(g.Usable()) << g.a;
                     auto drag = [&](POINT from, POINT to) {
                       SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
                       SendMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
                       SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
                     };
                     // Inward from the left: nothing below the object square.
                     drag({g.c / 2, g.a / 2}, {g.c / 2 + 10, g.a / 2});
                     EXPECT_EQ(0, GetDlgItemInt(d, IDC_SHADOW_X, nullptr, TRUE));
                     // Outward to the left by half of s, and from the bottom downward.
                     drag({g.c / 2, g.a / 2}, {g.c / 2 - g.s / 2, g.a / 2});
                     const POINT v = control->GetValues();
                     EXPECT_GT(v.x, 0);
                     EXPECT_EQ(v.x, (int)GetDlgItemInt(d, IDC_SHADOW_X, nullptr, TRUE));
                     EXPECT_EQ(g.c - g.s / 2, control->ShadowRect().left);
                     drag({g.a / 2, g.a - 4}, {g.a / 2, g.a + 40});
                     EXPECT_EQ(100, (int)GetDlgItemInt(d, IDC_SHADOW_Y, nullptr, TRUE)) << "at most s: 100 dots";
                     PressIn(d, IDC_SHADOW_GRADATION);
                     PressIn(d, IDOK);
                   },
                   [] { return RunShadowDialog(0); }));
  EXPECT_GT(ShadowAroundX.Get(), 0);
  EXPECT_EQ(100, ShadowAroundY.Get());
  EXPECT_EQ(3, ShadowOffsetX.Get()) << "the offset beside stays";
  EXPECT_TRUE(SameGradation(RedToBlue(), ShadowGradation()));
}

}  // namespace

