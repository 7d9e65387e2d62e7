// The painting tools in the running program: each chosen by its command posted to the view,
// painting through mouse messages sent to a real document window, every stroke one undo
// step that undoes and redoes exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/colour/ColourDepth.h"
#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/LastUseColorPanel.h"
#include "rtx/controls/LatticeList.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RDataId.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/files/parts/PartsLibrary.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/SprayPens.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/PenOptSetDialog.h"
#include "rtx/toolwindows/palettes/PenPanel.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/toolwindows/palettes/PenOptSetDialogIds.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/PaintTools.h"
#include "rtx/tools/PenOptions.h"
#include "rtx/tools/RetouchTools.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeEditors.h"
#include "rtx/tools/ShapeTools.h"
#include "rtx/tools/TemporaryTools.h"
#include "rtx/tools/Tablet.h"

namespace {

HWND gUnder = nullptr;
bool NoKeyDown(int) { return false; }
HWND UnderPointer() { return gUnder; }
// The view's timers are not started here; the stubs keep names of their own, so that the
// message-box timer below still reaches the system's KillTimer.
bool NoStartTimer(HWND, UINT_PTR, UINT) { return true; }
void NoKillTimer(HWND, UINT_PTR) {}
const ViewPlatform kPlatform = {NoKeyDown, UnderPointer, NoStartTimer, NoKillTimer};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

class PaintTools : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetViewPlatform(&kPlatform);
    app.InitInstance();
    // The cases choose their tools themselves: none comes back by itself (the start's brush).
    RememberedToolCommand = 0;
    document = new VDefData(&app);
    ASSERT_TRUE(document->MakeBlank(60, 40));
    window = new VDefWind(document, 800, 600);
    ASSERT_TRUE(window->Create());
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)window->HWindow, 0);
    Pump();
    view = window->GetImagePane()->GetImageView();
    gUnder = view->HWindow;
    ASSERT_EQ(view, CurrentView());
  }
  void TearDown() override {
    DestroyCurrentTool();
    FreePenTip();
    SetViewPlatform(nullptr);
    gUnder = nullptr;
    ResetSettingsToFactory();
  }
  // The command as the palette and the keys send it: posted to the current view.
  void Choose(int32_t command) {
    ASSERT_TRUE(PostViewMessage(command, false));
    Pump();
  }
  LPARAM At(int32_t x, int32_t y) {
    const int32_t old = gViewScale;
    gViewScale = view->GetZoom();
    int32_t vx, vy;
    PictureToView(x, y, &vx, &vy);
    gViewScale = old;
    return MAKELPARAM(vx + view->GetZoom() / 32, vy + view->GetZoom() / 32);
  }
  // A drag through the points with the left (or right) button.
  void Drag(const std::vector<POINT>& points, bool right = false) {
    const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    const WPARAM held = right ? MK_RBUTTON : MK_LBUTTON;
    SendMessageA(view->HWindow, down, held, At(points[0].x, points[0].y));
    for (size_t i = 1; i < points.size(); ++i) SendMessageA(view->HWindow, WM_MOUSEMOVE, held, At(points[i].x, points[i].y));
    SendMessageA(view->HWindow, up, 0, At(points.back().x, points.back().y));
    Pump();
  }
  std::vector<unsigned char> Pixels() {
    const vdatadef* p = document->Picture();
    return std::vector<unsigned char>(p->pixels, p->pixels + p->pixelBytes);
  }
  uint32_t Pixel(int32_t x, int32_t y) {
    const vdatadef* p = document->Picture();
    const unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[0] | q[1] << 8 | q[2] << 16;
  }
  // The stroke undoes to the picture before it and redoes to the picture after it.
  void ExpectOneUndoStep(const std::vector<unsigned char>& before) {
    const std::vector<unsigned char> after = Pixels();
    EXPECT_NE(before, after) << "the stroke painted";
    Choose(1);
    EXPECT_EQ(before, Pixels()) << "undo";
    Choose(16);
    EXPECT_EQ(after, Pixels()) << "redo";
  }

  suitetest::TempFolder dir{"painttools"};
  QuorAppl app;
  VDefData* document = nullptr;
  VDefWind* window = nullptr;
  VDefView* view = nullptr;
};

int gAsked = 0;
int DeclineBox(HWND, const char*, const char*, UINT) {
  ++gAsked;
  return IDNO;
}

// The factory: each painting id makes its tool class with its mode; ids without a class
// make none; the current tool chosen again stays (the eraser asks first whether to clear
// the picture, and stays when the answer is No).
TEST_F(PaintTools, CommandsMakeTheirTools) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(DeclineBox);
  struct Case {
    int32_t command;
    const char* kind;  // null: no tool
    int32_t mode;
  };
  const Case cases[] = {{67, "PenWrite", kPenWriteBrush}, {75, "PenWrite", kPenWriteEraser},
                        {74, "DotWrite", 0},           {68, "BrushPenIn", 0},
                        {78, "TouchPen", kTouchLighten}, {80, "TouchPen", kTouchBlur},
                        {81, "TouchPen", kTouchSmudge}, {82, "Duplicator", 0},
                        {77, nullptr, 0},              {79, nullptr, 0},
                        {88, nullptr, 0}};
  for (const Case& c : cases) {
    Choose(c.command);
    EdBase* tool = CurrentTool();
    if (!c.kind) {
      EXPECT_EQ(nullptr, tool) << c.command;
      continue;
    }
    ASSERT_NE(nullptr, tool) << c.command;
    EXPECT_NE(nullptr, std::strstr(typeid(*tool).name(), c.kind)) << c.command;
    EXPECT_EQ(c.command, tool->toolId);
    if (auto* pen = dynamic_cast<PenWrite*>(tool)) EXPECT_EQ(c.mode, pen->Mode());
    if (auto* touch = dynamic_cast<TouchPen*>(tool)) EXPECT_EQ(c.mode, touch->Mode());
    // Lighten/darken chosen again opens its variant chooser (Palettes_test drives it).
    if (c.command == 78) continue;
    gAsked = 0;
    Choose(c.command);
    EXPECT_EQ(tool, CurrentTool()) << "chosen again, " << c.command << " stays";
    EXPECT_EQ(c.command == 75 ? 1 : 0, gAsked) << c.command;
  }
  SetClasslibMessageBoxHook(keep);
  // The darken choice of the pen settings makes 'N' darken.
  DarkenChoice.Set(1);
  DestroyCurrentTool();
  ToolEvents.toolId = 0;
  Choose(78);
  ASSERT_NE(nullptr, dynamic_cast<TouchPen*>(CurrentTool()));
  EXPECT_EQ(kTouchDarken, static_cast<TouchPen*>(CurrentTool())->Mode());
  DarkenChoice.Set(0);
  // The brush remembers the tool in force when it was made.
  Choose(74);
  Choose(67);
  ASSERT_NE(nullptr, dynamic_cast<PenWrite*>(CurrentTool()));
  EXPECT_EQ(74, static_cast<PenWrite*>(CurrentTool())->ReturnId());
}

// The factory brush is the pen set "ｿﾌﾄ": a soft round tip of 17 x 17. At 50 % opacity in
// black on white the dabs overlap at every pixel, yet the middle of the stroke is one even
// grey (the coverage stops at the opacity: 255 * (65025 - 255 * 127) / 65025 = 128), and
// its soft edge has the same value all along the line.
TEST_F(PaintTools, BrushStrokesAreEvenAndUndoAsOneStep) {
  Choose(67);
  FillOpacity.Set(50);
  ASSERT_NE(nullptr, CurrentPenTip());
  EXPECT_EQ(17u, CurrentPenTip()->width);
  EXPECT_EQ(8, CurrentPenTip()->bits);
  const std::vector<unsigned char> white = Pixels();
  Drag({{10, 20}, {20, 20}, {30, 20}, {40, 20}});
  for (int32_t x : {10, 18, 25, 33, 40}) EXPECT_EQ(0x808080u, Pixel(x, 20)) << x;
  const uint32_t edge = Pixel(25, 13);
  EXPECT_GT(edge & 0xFF, 0x80u) << "the soft edge is lighter";
  EXPECT_LT(edge & 0xFF, 0xFFu);
  EXPECT_EQ(edge, Pixel(20, 13));
  EXPECT_EQ(edge, Pixel(30, 13));
  EXPECT_EQ(0xFFFFFFu, Pixel(25, 11)) << "beyond the tip's rim";
  EXPECT_EQ(0xFFFFFFu, Pixel(55, 20));
  {
    SCOPED_TRACE("brush");
    ExpectOneUndoStep(white);
  }
  const std::vector<unsigned char> grey = Pixels();

  // The eraser's group keeps its own settings (opacity off); the brush's come back with it.
  Choose(75);
  EXPECT_EQ(0xB2, FillOpacity.Get());
  FillOpacity.Set(50);
  Drag({{25, 20}, {26, 20}});
  // 128 toward the white background by 127: (128 * 32640 + 255 * 32385) / 65025 = 191.
  EXPECT_EQ(0xBFBFBFu, Pixel(25, 20));
  {
    SCOPED_TRACE("eraser");
    ExpectOneUndoStep(grey);
  }
  FillOpacity.Set(70);
  Choose(67);
  EXPECT_EQ(50, FillOpacity.Get());
  Choose(75);
  EXPECT_EQ(70, FillOpacity.Get());
}

// The pencil sets exactly the pixels of the line; outside the picture it draws nothing.
TEST_F(PaintTools, PencilDrawsOnePixelLines) {
  Choose(74);
  const std::vector<unsigned char> white = Pixels();
  Drag({{5, 5}, {15, 5}});
  for (int32_t x = 4; x <= 16; ++x) EXPECT_EQ(x >= 5 && x <= 15 ? 0u : 0xFFFFFFu, Pixel(x, 5)) << x;
  EXPECT_EQ(0xFFFFFFu, Pixel(10, 4));
  EXPECT_EQ(0xFFFFFFu, Pixel(10, 6));
  {
    SCOPED_TRACE("pencil");
    ExpectOneUndoStep(white);
  }
}

// The dot spray at 60 % density: its dots paint from the picture before the stroke by at
// most 153 (255 * 60 / 100), so every changed pixel is 102.
TEST_F(PaintTools, SprayLaysDotsWithinItsRange) {
  Choose(68);
  const std::vector<unsigned char> white = Pixels();
  Drag({{30, 20}, {31, 20}, {32, 20}});
  int changed = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const uint32_t v = Pixel(x, y);
      if (v == 0xFFFFFFu) continue;
      ++changed;
      EXPECT_EQ(0x666666u, v) << x << "," << y;
      EXPECT_LE((x - 31) * (x - 31) + (y - 20) * (y - 20), 18 * 18) << x << "," << y;
    }
  EXPECT_GT(changed, 10);
  SCOPED_TRACE("spray");
  ExpectOneUndoStep(white);
}

// A brush whose tip could not be built refuses the stroke: nothing changes, no undo step,
// and the memory message is shown.
std::string gBoxText;
void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  // A message box is the dialog with the message text (0xFFFF); the tool palettes are
  // dialogs too and must be passed over.
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM found) -> BOOL {
    char name[16] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcmp(name, "#32770") != 0 || !IsWindowVisible(w) || !GetDlgItem(w, 0xFFFF)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  char text[256] = {};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  gBoxText = text;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

TEST_F(PaintTools, ABrushWithoutATipRefusesTheStroke) {
  SetPenTipAllocator([](uint32_t) -> void* { return nullptr; });
  Choose(67);
  SetPenTipAllocator(nullptr);
  ASSERT_NE(nullptr, dynamic_cast<PenWrite*>(CurrentTool()));
  const std::vector<unsigned char> before = Pixels();
  const int32_t undo = GetUndoRedoState();
  gBoxText.clear();
  // The drag's moves come with the button held, each one pressing again after the
  // refusal: every box is answered, and the timer ends with the drag.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMessageBox);
  Drag({{10, 20}, {30, 20}});
  ::KillTimer(nullptr, timer);
  EXPECT_EQ("メモリが確保できません。", gBoxText);
  EXPECT_EQ(before, Pixels());
  EXPECT_EQ(undo, GetUndoRedoState()) << "no undo step";
  // A new tip (the settings changed) paints again.
  static_cast<PenWrite*>(CurrentTool())->OnPenSettingsChanged();
  Drag({{10, 20}, {30, 20}});
  EXPECT_NE(before, Pixels());
}

// The retouching tools on small pictures, each stroke one undo step.
class RetouchTools : public PaintTools {
 protected:
  // A hard 9 x 9 tip keeps the expected values exact.
  void SetUp() override {
    PaintTools::SetUp();
    DrawOptionByte.Set(DrawOptionByte.Get() & ~0x80);
    PenTipSource.Set(kTipSquare);
    ASSERT_TRUE(MakePenTip(false, 9, 9));
  }
  void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t level) {
    vdatadef* p = document->Picture();
    for (int32_t y = y1; y <= y2; ++y) std::memset(p->pixels + (size_t)y * p->rowBytes + 3 * x1, level, 3 * (x2 - x1 + 1));
  }
  // The stroke undoes to the picture before it.
  void ExpectUndone(const std::vector<unsigned char>& before) {
    const std::vector<unsigned char> after = Pixels();
    Choose(1);
    EXPECT_EQ(before, Pixels()) << "undo";
    Choose(16);
    EXPECT_EQ(after, Pixels()) << "redo";
  }
};

// Lighten at full strength raises a pixel by at most 128 over its value before the stroke,
// however often the stroke passes over it; darken lowers it, held at 0.
TEST_F(RetouchTools, LightenAndDarkenStopAt128) {
  struct Case {
    uint8_t darken, level, expected;
  };
  for (const Case c : {Case{0, 100, 228}, Case{0, 200, 255}, Case{1, 100, 0}, Case{1, 200, 72}}) {
    SCOPED_TRACE(testing::Message() << "darken " << int(c.darken) << " level " << int(c.level));
    Fill(0, 0, 59, 39, c.level);
    DarkenChoice.Set(c.darken);
    DarkLightStrength.Set(100);
    DestroyCurrentTool();
    ToolEvents.toolId = 0;  // else 'N' counts as chosen again and opens its variant chooser
    Choose(78);
    const std::vector<unsigned char> before = Pixels();
    Drag({{10, 20}, {40, 20}, {10, 20}, {40, 20}, {20, 20}});
    EXPECT_EQ(c.expected * 0x010101u, Pixel(25, 20));
    for (int32_t x = 0; x < 60; ++x) {
      const int32_t v = (int32_t)(Pixel(x, 20) & 0xFF);
      EXPECT_LE(std::abs(v - c.level), 128) << x;
    }
    EXPECT_EQ(c.level * 0x010101u, Pixel(25, 2)) << "beyond the tip";
    ExpectUndone(before);
  }
  DarkenChoice.Set(0);
}

// The blur takes the 5 x 5 kernel (3, 4, 5; sum 85) of the picture before the stroke; at a
// corner the missing neighbours count as the corner pixel itself.
TEST_F(RetouchTools, BlurAtAnEdgeAndAtACorner) {
  FillOpacity.Set(100);
  Fill(40, 0, 59, 39, 0);  // black from x = 40
  Fill(0, 0, 0, 0, 0);     // and the top-left pixel
  Choose(80);
  const std::vector<unsigned char> before = Pixels();
  Drag({{30, 20}, {50, 20}});
  // (39, 20): black columns weigh 18 + 15 = 33, white 52: 52 * 255 / 85 = 156.
  EXPECT_EQ(156 * 0x010101u, Pixel(39, 20));
  EXPECT_EQ(99 * 0x010101u, Pixel(40, 20));
  EXPECT_EQ(0xFFFFFFu, Pixel(30, 20)) << "white all around";
  ExpectUndone(before);
  Drag({{0, 0}, {2, 0}});
  // The black corner's own weight 5 and its 16 outside neighbours: white weighs 27 of 85.
  EXPECT_EQ(81 * 0x010101u, Pixel(0, 0));
}

// The smudge with strength 0 picks up the picture completely at every dab, so it carries
// the colour one dab's distance only: from black into white the first pixels darken, and
// the far end of the stroke stays white.
TEST_F(RetouchTools, SmudgeCarriesColourAlongTheStroke) {
  FillOpacity.Set(100);
  Fill(0, 0, 29, 39, 0);
  for (const uint8_t strength : {0x80, 100}) {
    SCOPED_TRACE(int(strength));
    SmudgeStrength.Set(strength);
    Choose(81);
    const std::vector<unsigned char> before = Pixels();
    std::vector<POINT> path;
    for (int32_t x = 25; x <= 50; ++x) path.push_back({x, 20});
    Drag(path);
    EXPECT_EQ(0u, Pixel(31, 20)) << "black carried over the edge";
    if (strength == 0x80) EXPECT_EQ(0xFFFFFFu, Pixel(45, 20)) << "carried within the tip's reach only";
    else EXPECT_EQ(0u, Pixel(45, 20)) << "full strength carries the colour along";
    ExpectUndone(before);
    Choose(1);
  }
}

// Quick copy: the first click only sets the reference (no undo step); the painting press
// fixes the offset and copies from there; a source outside the picture copies nothing; the
// marker follows the pointer at the offset.
TEST_F(RetouchTools, QuickCopyFromItsReferencePoint) {
  FillOpacity.Set(100);
  Fill(10, 10, 14, 14, 0);
  Choose(82);
  auto* tool = dynamic_cast<Duplicator*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  const std::vector<unsigned char> white = Pixels();
  const int32_t undo = GetUndoRedoState();
  Drag({{12, 12}}, true);
  EXPECT_TRUE(tool->HasReference());
  EXPECT_EQ(white, Pixels());
  EXPECT_EQ(undo, GetUndoRedoState()) << "setting the reference is no step";
  Drag({{40, 22}, {41, 22}});
  EXPECT_EQ(0u, Pixel(40, 22)) << "the reference's black";
  EXPECT_EQ(0u, Pixel(42, 22));
  EXPECT_EQ(0xFFFFFFu, Pixel(40, 18)) << "the reference's surroundings are white";
  EXPECT_EQ(0xFFFFFFu, Pixel(44, 22));
  EXPECT_EQ(13, tool->MarkerX());
  EXPECT_EQ(12, tool->MarkerY());
  ExpectUndone(white);
  // The offset stays for later strokes: the sources of (5, 35) lie left of the picture.
  const std::vector<unsigned char> once = Pixels();
  Drag({{5, 35}, {6, 35}});
  EXPECT_EQ(once, Pixels());
  // A right click elsewhere sets a new reference.
  Drag({{2, 2}}, true);
  EXPECT_EQ(2, tool->MarkerX());
}

// The reference's marker cross is drawn over the view while quick copy is current and is
// gone from the view once another tool is chosen.
TEST_F(RetouchTools, TheQuickCopyMarkerGoesWithTheTool) {
  Choose(82);
  Drag({{20, 20}}, true);
  auto* tool = dynamic_cast<Duplicator*>(CurrentTool());
  ASSERT_NE(nullptr, tool);
  ASSERT_TRUE(tool->HasReference());
  const int32_t old = gViewScale;
  gViewScale = view->GetZoom();
  int32_t x, y;
  PictureToView(tool->MarkerX(), tool->MarkerY(), &x, &y);
  gViewScale = old;
  auto armShown = [&] {
    HDC dc = GetDC(view->HWindow);
    const COLORREF c = GetPixel(dc, x + 10, y);
    ReleaseDC(view->HWindow, dc);
    return c;
  };
  UpdateWindow(view->HWindow);
  EXPECT_EQ(RGB(0, 0, 0), armShown()) << "the cross's arm over the white picture";
  Choose(67);
  ASSERT_EQ(nullptr, dynamic_cast<Duplicator*>(CurrentTool()));
  UpdateWindow(view->HWindow);
  EXPECT_EQ(RGB(255, 255, 255), armShown()) << "the marker went with the quick copy";
}

// The blur, lighten/darken and smudge tips read the picture as bytes: on an indexed picture
// (the tool can stay current when the picture changes) the stroke is refused and nothing
// changes.
TEST_F(RetouchTools, TouchToolsRefuseIndexedPictures) {
  Choose(80);
  ASSERT_TRUE(ConvertColorDepth(kDepth256, kMethodNearest, kPaletteWeb));
  const vdatadef* indexed = gCurrentPicture;
  ASSERT_EQ(8u, indexed->bits);
  ASSERT_FALSE(indexed->flags & kPictGrey);
  VDefView* other = GetActiveDocumentWindow()->GetImagePane()->GetImageView();
  for (int32_t command : {78, 80, 81}) {
    Choose(command);
    ASSERT_NE(nullptr, dynamic_cast<TouchPen*>(CurrentTool()));
    const std::vector<unsigned char> before(indexed->pixels, indexed->pixels + indexed->pixelBytes);
    const int32_t undo = GetUndoRedoState();
    view = other;
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20));
    EXPECT_FALSE(static_cast<TouchPen*>(CurrentTool())->StrokeInProgress()) << command << " refused at the press";
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(10, 20));
    Drag({{10, 20}, {30, 20}});
    EXPECT_EQ(before, std::vector<unsigned char>(indexed->pixels, indexed->pixels + indexed->pixelBytes)) << command;
    EXPECT_EQ(undo, GetUndoRedoState()) << command;
  }
}

}  // namespace

namespace {

// A tool holding pending input (an unfinished figure).
class PendingTool : public EdBase {
 public:
  PendingTool() { flags |= kToolPendingInput; }
};
EdBase* MakePendingTool(int32_t) { return new PendingTool; }

class TemporaryToolsOverPaint : public PaintTools {
 protected:
  void SetUp() override {
    PaintTools::SetUp();
    RegisterToolMaker(65, MakePendingTool);
  }
  void TearDown() override {
    RegisterToolMaker(65, nullptr);
    PaintTools::TearDown();
  }
  static int32_t CurrentId() { return CurrentTool() ? CurrentTool()->toolId : -1; }
  void Esc() {
    SendMessageA(view->HWindow, WM_CHAR, 27, 0);
    Pump();
  }
};

// The real hand scroll and magnifier: over the brush (nothing pending) the brush goes; over
// a tool with pending input it waits with its edit state and comes back on Esc or when
// chosen again; the magnifier over the scroll keeps the same waiting tool.
TEST_F(TemporaryToolsOverPaint, ScrollAndMagnifierKeepAPendingTool) {
  Choose(67);
  Choose(10);
  EXPECT_EQ(10, CurrentId());
  EXPECT_NE(nullptr, dynamic_cast<PalmScroll*>(CurrentTool()));
  EXPECT_EQ(nullptr, CurrentTool()->GetSuspendedTool()) << "the brush went";

  Choose(65);
  EdBase* figure = CurrentTool();
  EditStateFlags = 0x4C;
  Choose(10);
  ASSERT_NE(nullptr, CurrentTool()->GetSuspendedTool());
  EXPECT_EQ(figure, CurrentTool()->GetSuspendedTool()->tool);
  Choose(33);
  EXPECT_NE(nullptr, dynamic_cast<RectZoom*>(CurrentTool()));
  EXPECT_EQ(figure, CurrentTool()->GetSuspendedTool()->tool);
  Esc();
  EXPECT_EQ(figure, CurrentTool());
  EXPECT_EQ(0x4Cu, EditStateFlags);

  Choose(33);
  Choose(65);
  EXPECT_EQ(figure, CurrentTool()) << "chosen again";
  EditStateFlags = 0;
}

// The magnifier: a click zooms one step in, Shift at the press one step out whatever is
// dragged, the right button one step out.
TEST_F(TemporaryToolsOverPaint, MagnifierZoomsInAndOut) {
  Choose(33);
  const int32_t start = view->GetZoom();
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(20, 20));
  Pump();
  const int32_t in = view->GetZoom();
  EXPECT_GT(in, start);
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(10, 10));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(30, 30));
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(30, 30));
  Pump();
  EXPECT_EQ(start, view->GetZoom());
  SendMessageA(view->HWindow, WM_RBUTTONDOWN, MK_RBUTTON, At(10, 10));
  SendMessageA(view->HWindow, WM_RBUTTONUP, 0, At(10, 10));
  Pump();
  EXPECT_LT(view->GetZoom(), start);
}

}  // namespace

namespace {

// The option sets: the shipped names in table order; applying one on a 24-bit picture sets
// its tip, opacity and spacing; on an indexed picture only size, spacing and shape; a name
// without its zero byte is read within its 16 bytes. Brush and pencil share a group.
TEST_F(PaintTools, OptionSetsAndGroups) {
  std::string names[kPenListLength];
  int32_t count = 0;
  FillOptionSetNames(false, names, &count);
  ASSERT_EQ(4, count);
  EXPECT_EQ("ｿﾌﾄ", names[0]);
  EXPECT_EQ("ﾍｱﾗｲﾝ", names[1]);
  EXPECT_EQ("ｺｯﾄﾝｸﾛｽ", names[2]);
  EXPECT_EQ("空", names[3]);
  FillOptionSetNames(true, names, &count);
  ASSERT_EQ(6, count);
  EXPECT_EQ("ｽﾌﾟﾚｰ", names[0]);
  EXPECT_EQ("木目", names[5]);

  Choose(67);
  EXPECT_EQ("ﾍｱﾗｲﾝ", ApplyOptionSet(1, false));
  ASSERT_NE(nullptr, CurrentPenTip());
  EXPECT_EQ(1u, CurrentPenTip()->width);
  EXPECT_EQ(0xB2, FillOpacity.Get());
  EXPECT_EQ("", ApplyOptionSet(7, false)) << "an empty entry";
  EXPECT_EQ(0, SwitchPenSettingsGroup(74)) << "the pencil shares the brush's group";

  uint8_t* entry = PenSettings + 5 * kPenRecordSize;
  entry[0] = kApplySpacing;
  entry[12] = 3;
  std::memset(entry + 24, 'A', 16);
  entry[40] = 'B';  // the next entry follows at once
  EXPECT_EQ(std::string(16, 'A'), ApplyOptionSet(5, false));
  EXPECT_EQ(3, ArcStep.Get());

  // An 8-bit indexed picture takes no opacity from a set.
  vdatadef* p = document->Picture();
  const uint32_t bits = p->bits;
  p->bits = 8;
  FillOpacity.Set(40);
  ApplyOptionSet(0, false);
  EXPECT_EQ(40, FillOpacity.Get());
  EXPECT_EQ(17u, CurrentPenTip()->width);
  EXPECT_EQ(1, CurrentPenTip()->bits) << "no soft tip on an indexed picture";
  p->bits = bits;
}

}  // namespace

namespace {

// Each tool group keeps its own tip: the figures draw with theirs, not with the brush's, and
// the brush gets its own back when it is chosen again; the eraser and the retouching tools
// have theirs too.
TEST_F(PaintTools, FiguresAndRetouchingToolsKeepTheirOwnTip) {
  ResetPenSettingsGroups();
  Choose(kBrushTool);
  ASSERT_EQ("ﾍｱﾗｲﾝ", ApplyOptionSet(1, false));
  ASSERT_EQ(1u, CurrentPenTip()->width);
  struct Case {
    int32_t command;
    uint32_t width;  // the tip the tool finds
  };
  const Case cases[] = {{kRectangleTool, 17}, {kBrushTool, 1}, {kEllipseTool, 17},
                        {kEraserTool, 0},     {kBlurTool, 0},   {kBrushTool, 1}};
  for (const Case& c : cases) {
    Choose(c.command);
    ASSERT_NE(nullptr, CurrentTool()) << c.command;
    EXPECT_EQ(c.command, CurrentTool()->toolId);
    ASSERT_NE(nullptr, CurrentPenTip()) << c.command;
    if (c.width) EXPECT_EQ(c.width, CurrentPenTip()->width) << c.command;
    else EXPECT_NE(1u, CurrentPenTip()->width) << c.command << ": a group of its own";
  }
  // A tip made while a figure tool is current stays with the figures.
  Choose(kLineTool);
  MakePenTip(false, 3, 3);
  Choose(kBrushTool);
  EXPECT_EQ(1u, CurrentPenTip()->width);
  Choose(kBezierTool);
  EXPECT_EQ(3u, CurrentPenTip()->width);
}

// A set whose tip shape is a number takes the tip of that number from the pen-tip library
// RTX_PEN: the library becomes the tip's source and its picture is scaled to the set's size
// (a hard tip by nearest neighbour: the left half of a 4 x 4 tip is the left half of an
// 8 x 8 one). A number the library does not hold keeps the source as it was.
TEST_F(PaintTools, LibraryTipsComeFromThePenTipLibrary) {
  unsigned char rows[4 * 4] = {0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0};
  Colorpctldef picture = {};
  picture.bits = 1;
  picture.width = picture.height = 4;
  picture.rowBytes = 4;
  picture.planeSize = 16;
  picture.color1 = 0;
  picture.color0 = 0xFFFFFF;
  picture.pixels = rows;
  SetToolRecordAsk([](bool, char* name) {
    std::strcpy(name, "7");
    return true;
  });
  RegisterPenTip(&picture);
  SetToolRecordAsk(nullptr);

  Choose(kBrushTool);
  DrawOptionByte.Set((uint8_t)(DrawOptionByte.Get() & ~0x80));  // a hard tip
  uint8_t record[kPenOptionRecordSize] = {};
  record[0] = kApplyShape | kApplySize;
  record[4] = 7;
  record[9] = record[10] = 8;
  ASSERT_TRUE(ApplyPenOptions(kBrushTool, record));
  EXPECT_EQ(kTipFromLibrary, PenTipSource.Get() & 7);
  EXPECT_EQ(7, ProgramSettings[223]) << "the library tip's number";
  const Colorpctldef* tip = CurrentPenTip();
  ASSERT_NE(nullptr, tip);
  ASSERT_EQ(8u, tip->width);
  ASSERT_EQ(1, tip->bits);
  for (uint32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(x < 4 ? 1 : 0, GetBit(tip->pixels + y * (uint32_t)tip->rowBytes, x)) << x << "," << y;

  PenTipSource.Set((uint8_t)((PenTipSource.Get() & ~7) | kTipRound));
  record[4] = 99;
  ApplyPenOptions(kBrushTool, record);
  EXPECT_EQ(kTipRound, PenTipSource.Get() & 7) << "no tip 99: the round tip stays";
  SetLibraryTipImage(nullptr);
}

// A dialog driver that never finds its dialog gives up after 30 s: it closes what the thread
// shows (a message instead of the dialog, say) and fails, so that the run goes on.
int gDriverTicks = 0;
BOOL CALLBACK CancelShownDialog(HWND w, LPARAM) {
  char cls[16] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (IsWindowVisible(w) && std::string(cls) == "#32770") PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}
bool DriverGivesUp(UINT_PTR timer) {
  if (++gDriverTicks < 300) return false;
  KillTimer(nullptr, timer);
  ADD_FAILURE() << "the dialog to drive did not show";
  EnumThreadWindows(GetCurrentThreadId(), CancelShownDialog, 0);
  return true;
}

// The shown window of this thread with the caption; null when none shows.
HWND ShownWindow(const char* caption) {
  struct Search {
    const char* caption;
    HWND found;
  } search{caption, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        char text[64] = {};
        GetWindowTextA(w, text, sizeof text);
        if (!IsWindowVisible(w) || std::strcmp(text, s->caption) != 0) return TRUE;
        s->found = w;
        return FALSE;
      },
      (LPARAM)&search);
  return search.found;
}

// Clicks the first tip of the pen-tip chooser once it shows.
void CALLBACK ClickFirstTip(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND chooser = ShownWindow("ﾍﾟﾝ呼出");
  if (!chooser) {
    DriverGivesUp(timer);
    return;
  }
  KillTimer(nullptr, timer);
  HWND grid = GetDlgItem(chooser, 5927);
  PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(21, 21));
  PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(21, 21));
}

// The pen panel's "形状の呼出..." opens the registered pen tips; the clicked one becomes
// the pen's shape at the tip's size (a 4 x 4 tip with its left half set makes the tip set
// on its left half) and its record is remembered.
TEST_F(PaintTools, TheShapeButtonLoadsARegisteredPenTip) {
  unsigned char rows[4 * 4] = {0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0};
  Colorpctldef shape = {};
  shape.bits = 1;
  shape.width = shape.height = 4;
  shape.rowBytes = 4;
  shape.planeSize = 16;
  shape.color0 = 0xFFFFFF;
  shape.pixels = rows;
  SetToolRecordAsk([](bool, char*) { return true; });
  RegisterPenTip(&shape);
  SetToolRecordAsk(nullptr);

  RegisterLatticeListClass(GetModuleHandleA(nullptr));  // as the program does at its start
  SetLibraryTipImage(nullptr);
  PenTipRecord.Set(9);
  PenPanelTab.Set(0);
  Choose(kBrushTool);
  app.IdleAction(0);
  Pump();
  auto* panel = dynamic_cast<PenHeadTool*>(TheOptionPanel());
  ASSERT_NE(nullptr, panel) << "the brush's panel opens with it";
  auto* page = dynamic_cast<PenSizeType*>(panel->Page());
  ASSERT_NE(nullptr, page);
  HWND button = GetDlgItem(page->GetHandle(), kPenLoadShapeButton);
  ASSERT_TRUE(IsWindowEnabled(button));
  ASSERT_NE(nullptr, CurrentPenTip());
  const uint32_t width = CurrentPenTip()->width, height = CurrentPenTip()->height;
  // Without a custom shape the preset list has two rows: a press on the third does nothing.
  HWND grid = GetDlgItem(page->GetHandle(), kPenList);
  const POINT firstCustom{13, 2 * 26 + 13};
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(firstCustom.x, firstCustom.y));
  EXPECT_EQ(width, CurrentPenTip()->width);
  EXPECT_NE(kTipFromLibrary, PenTipSource.Get() & 7);
  gDriverTicks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, ClickFirstTip);
  SendMessageA(button, BM_CLICK, 0, 0);
  KillTimer(nullptr, timer);
  EXPECT_EQ(kTipFromLibrary, PenTipSource.Get() & 7);
  EXPECT_EQ(0, PenTipRecord.Get());
  const Colorpctldef* tip = CurrentPenTip();
  ASSERT_NE(nullptr, tip);
  ASSERT_EQ(width, tip->width) << "the tip keeps its size";
  ASSERT_EQ(height, tip->height);
  const unsigned char* middle = tip->pixels + height / 2 * (size_t)tip->rowBytes;
  auto set = [&](uint32_t x) { return tip->bits == 1 ? GetBit(middle, (int32_t)x) != 0 : middle[x] != 0; };
  EXPECT_TRUE(set(0)) << "the left edge is set";
  EXPECT_FALSE(set(width - 1)) << "the right edge is clear";

  // The preset list gains its third row, the custom shape's tips, drawn from the shape:
  // the 25-dot cell black on its left half, white on its right.
  RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  {
    HDC dc = GetDC(grid);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 13 - 8, firstCustom.y)) << "the shape's set half";
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetPixel(dc, 13 + 8, firstCustom.y)) << "the shape's clear half";
    ReleaseDC(grid, dc);
  }
  // A press on it makes the pen that tip: 25 x 25 from the custom shape, its cell chosen.
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(firstCustom.x, firstCustom.y));
  tip = CurrentPenTip();
  ASSERT_NE(nullptr, tip);
  EXPECT_EQ(25u, tip->width);
  EXPECT_EQ(25u, tip->height);
  EXPECT_EQ(kTipFromLibrary, PenTipSource.Get() & 7);
  EXPECT_EQ(8, PenPresetCell(kTipFromLibrary, 25, 25));
  CloseToolOptionPanel();

  // The custom cells keep the shape's aspect, the larger side the column's size.
  struct Case {
    uint32_t w, h;
    int cell, width, height;
  };
  const Case cases[] = {{4, 2, 8, 25, 13}, {4, 2, 9, 17, 9}, {4, 2, 11, 5, 3}, {2, 40, 8, 1, 25},
                        {40, 2, 11, 5, 1}, {3, 3, 10, 9, 9}, {4, 2, 1, 17, 17}};
  std::vector<unsigned char> plane(8 * 40, 0xFF);
  for (const Case& c : cases) {
    Colorpctldef custom = {};
    custom.bits = 1;
    custom.width = c.w, custom.height = c.h;
    custom.rowBytes = 8;
    custom.planeSize = 8 * c.h;
    custom.pixels = plane.data();
    ASSERT_TRUE(SetLibraryTipImage(&custom));
    int w = 0, h = 0;
    ASSERT_TRUE(PenPresetTipSize(c.cell, &w, &h)) << c.w << " x " << c.h << " cell " << c.cell;
    EXPECT_EQ(c.width, w) << c.w << " x " << c.h << " cell " << c.cell;
    EXPECT_EQ(c.height, h) << c.w << " x " << c.h << " cell " << c.cell;
  }
  SetLibraryTipImage(nullptr);
  int w = 0, h = 0;
  EXPECT_FALSE(PenPresetTipSize(8, &w, &h)) << "no custom cell without a custom shape";
}

BOOL CALLBACK FindTextureGrid(HWND w, LPARAM out) {
  if (GetDlgCtrlID(w) != 5928) return TRUE;
  *reinterpret_cast<HWND*>(out) = w;
  return FALSE;
}

// Turns "ﾀｲﾙの選択" to its registered tiles and clicks the first.
void CALLBACK ClickFirstRegisteredTile(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND sheet = ShownWindow("ﾀｲﾙの選択");
  if (!sheet) {
    DriverGivesUp(timer);
    return;
  }
  KillTimer(nullptr, timer);
  HWND tab = GetDlgItem(sheet, 6041);
  SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  NMHDR change{tab, 6041, (UINT)TCN_SELCHANGE};
  SendMessageA(sheet, WM_NOTIFY, 6041, (LPARAM)&change);
  HWND grid = nullptr;
  EnumChildWindows(sheet, FindTextureGrid, (LPARAM)&grid);
  PostMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(21, 21));
  PostMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(21, 21));
}

// A selected block kept as a tile (10048) and as a pen tip (10049); the brush's colour palette: a click on its tile
// box opens "ﾀｲﾙの選択" for the line pattern; the registered tile clicked there becomes the
// line tile, by its record number, and "no pattern" goes.
TEST_F(PaintTools, ThePalettesTileBoxChoosesARegisteredTile) {
  // A block of the picture kept as a tile through Edit › タイルに登録 (10048).
  Choose(17);
  Drag({{10, 10}, {15, 12}, {19, 17}});
  ASSERT_TRUE(SelectionExists());
  static int asked = 0;
  asked = 0;
  SetToolRecordAsk([](bool askName, char* name) {
    if (askName) std::strcpy(name, "縞");
    ++asked;
    return true;
  });
  Choose(10048);
  SetToolRecordAsk(nullptr);
  ASSERT_EQ(1, asked) << "the tile's name is asked";
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sjis::JoinPath(DataFolderPath().c_str(), "RTXTEXTR.DLB").c_str()));
  // ペン先に登録 (10049) takes the same road into the pen-tip library.
  SetToolRecordAsk([](bool, char*) { return ++asked > 0; });
  Choose(10049);
  SetToolRecordAsk(nullptr);
  EXPECT_EQ(2, asked);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(sjis::JoinPath(DataFolderPath().c_str(), "RTX_PEN.DLB").c_str()));
  RegisterLatticeListClass(GetModuleHandleA(nullptr));  // as the program does at its start

  TileRecord1.Set((int16_t)0x8000);  // no pattern
  Choose(kBrushTool);
  app.IdleAction(0);
  Pump();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette) << "the brush brings the colour palette";
  ASSERT_EQ(0, palette->PatternSlot()) << "the line pair's pattern";
  gDriverTicks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, ClickFirstRegisteredTile);
  SendMessageA(palette->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 145));
  SendMessageA(palette->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(15, 145));
  KillTimer(nullptr, timer);
  EXPECT_EQ(0, TileRecord1.Get());
  EXPECT_NE(0, PenTipSource.Get() & kTileFlag1);
  const Colorpctldef* line = FillPatternPicture(0);
  ASSERT_NE(nullptr, line);
  EXPECT_EQ(10u, line->width) << "the selected block";
  EXPECT_EQ(8u, line->height);
  // Kept grey and inverted: the white block paints nothing.
  EXPECT_EQ(8, line->bits);
  EXPECT_EQ(0, line->pixels[0]);

  // The pattern key Y acts as that click on the palette: the sheet opens and chooses again.
  SendMessageA(palette->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(52, 147));  // no pattern
  ASSERT_NE(0, TileRecord1.Get() & 0x8000);
  gDriverTicks = 0;
  const UINT_PTR keyTimer = SetTimer(nullptr, 0, 100, ClickFirstRegisteredTile);
  SendMessageA(view->HWindow, WM_CHAR, 'y', 0);
  KillTimer(nullptr, keyTimer);
  EXPECT_EQ(0, TileRecord1.Get()) << "the key opened the sheet and the tile was chosen";

  // The sample opens the same choice, for the brush's line pattern and for the fill tool's.
  for (const int32_t tool : {int32_t(kBrushTool), int32_t(kPaintBucketTool)}) {
    Choose(tool);
    app.IdleAction(0);
    Pump();
    auto* colours = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
    ASSERT_NE(nullptr, colours) << tool;
    const SettingsField<int16_t> flags = tool == kBrushTool ? TileRecord1 : TileRecord2;
    flags.Set((int16_t)0x8000);
    const IndicatorRect sample = colours->Layout().firstSample;
    gDriverTicks = 0;
    const UINT_PTR sampleTimer = SetTimer(nullptr, 0, 100, ClickFirstRegisteredTile);
    SendMessageA(colours->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(sample.left + 5, sample.top + 5));
    SendMessageA(colours->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(sample.left + 5, sample.top + 5));
    KillTimer(nullptr, sampleTimer);
    EXPECT_EQ(0, flags.Get()) << tool << ": the sample opened the sheet and the tile was chosen";
  }
  Choose(kBrushTool);
  app.IdleAction(0);
  Pump();
  palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);

  // Z brings the colour palette to the pointer, X the tool's option panel: each is centred
  // on it.
  struct PopUp {
    char key;
    int slot;
  };
  for (const PopUp& p : {PopUp{'z', kColourPaletteSlot}, PopUp{'x', kOptionPanelSlot}}) {
    ToolWin* window = ToolWindowAt(p.slot);
    ASSERT_NE(nullptr, window) << p.key;
    // The display reports the warp back a little later, and a late report of the pointer's
    // earlier place would centre the window there: the key comes once Wine, asked a tenth of
    // a second after the last move, answers from the display with the new place.
    bool there = false;
    for (int attempt = 0; attempt < 20 && !there; ++attempt) {
      ASSERT_TRUE(SetCursorPos(400, 300));
      const DWORD until = GetTickCount() + 120;
      while ((int32_t)(until - GetTickCount()) > 0) {
        Pump();
        Sleep(10);
      }
      POINT now{};
      there = GetCursorPos(&now) && now.x == 400 && now.y == 300;
    }
    ASSERT_TRUE(there) << p.key;
    SendMessageA(view->HWindow, WM_CHAR, p.key, 0);
    RECT r{};
    GetWindowRect(window->GetHandle(), &r);
    EXPECT_NEAR(400, (r.left + r.right) / 2, 1) << p.key;
    EXPECT_NEAR(300, (r.top + r.bottom) / 2, 1) << p.key;
  }
}

// Answers the part chooser "部品呼出" once it shows: OK takes the part it has selected (the
// first), Cancel none; counts the choosers seen.
int gPartChoosers = 0;
bool gTakePart = true;
void CALLBACK AnswerPartChooser(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND chooser = ShownWindow("部品呼出");
  if (!chooser) {
    DriverGivesUp(timer);
    return;
  }
  KillTimer(nullptr, timer);
  ++gPartChoosers;
  PostMessageA(chooser, WM_COMMAND, gTakePart ? IDOK : IDCANCEL, 0);
}

// The fill palette's "部品..." (below the pattern, clear of the colour boxes) calls up a part
// of the pattern library: the paint bucket fills with it as its tile and the sample shows
// it, until a pattern or colour is chosen again; then the bucket fills with the paint
// colour. Cancelled, nothing changes; with another tool the request does nothing.
TEST_F(PaintTools, TheFillPalettesPartsButtonMakesAPartTheBucketsTile) {
  // A library of one part, 20 x 10: the left half red, the right half blue.
  const std::string library = dir.File("模様.dlb");
  ASSERT_EQ(1, CreateQuorLibraryFile(library.c_str(), "模様", 0));
  {
    std::unique_ptr<LibraryAccess> lib(OpenPartsLibrary(library.c_str(), 1));
    ASSERT_TRUE(lib);
    std::vector<unsigned char> bytes(60 * 10);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        unsigned char* q = &bytes[(size_t)y * 60 + 3 * x];
        q[0] = x < 10 ? 0 : 255, q[1] = 0, q[2] = x < 10 ? 255 : 0;  // blue, green, red
      }
    Colorpctldef part = {};
    part.bits = 24;
    part.width = 20;
    part.height = 10;
    part.rowBytes = 60;
    part.planeSize = 600;
    part.pixels = bytes.data();
    int number = -1;
    ASSERT_TRUE(lib->AddImage("縞", &part, lib->palette, &number));
  }
  WriteIniString("Lib", "pattern2", library.c_str());
  RegisterLatticeListClass(GetModuleHandleA(nullptr));
  vdatadef* p = document->Picture();
  std::memset(p->pixels, 255, p->pixelBytes);
  const uint32_t paint = 0x00FF00;
  std::memcpy(p->drawColours + 8, &paint, 4);
  FillToolOpacity.Set(0x80);

  Choose(kPaintBucketTool);
  app.IdleAction(0);
  Pump();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  ASSERT_EQ(kPaintColorTool, palette->Kind());
  HWND button = GetDlgItem(palette->GetHandle(), kPartsButtonId);
  ASSERT_NE(nullptr, button);
  char text[32] = {};
  GetWindowTextA(button, text, sizeof text);
  EXPECT_STREQ("部品...", text);
  RECT placed;
  GetWindowRect(button, &placed);
  MapWindowPoints(nullptr, palette->GetHandle(), reinterpret_cast<POINT*>(&placed), 2);
  const ColourPaletteLayout layout = palette->Layout();
  EXPECT_EQ(4, placed.left);
  EXPECT_EQ(layout.pattern.bottom + 6, placed.top);
  EXPECT_EQ(52, placed.right - placed.left);
  EXPECT_EQ(19, placed.bottom - placed.top);
  RECT client;
  GetClientRect(palette->GetHandle(), &client);
  EXPECT_LE(placed.bottom, client.bottom) << "inside the window";
  for (const IndicatorRect& r : {layout.colour, layout.pattern, layout.firstSample})
    EXPECT_GT(placed.top, r.bottom) << "clear of the boxes above";

  // Cancelled: the bucket keeps filling with the paint colour.
  auto clickParts = [&](bool take) {
    gPartChoosers = 0;
    gTakePart = take;
    gDriverTicks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerPartChooser);
    SendMessageA(button, BM_CLICK, 0, 0);
    Pump();
    KillTimer(nullptr, timer);
    EXPECT_EQ(1, gPartChoosers);
  };
  clickParts(false);
  auto* bucket = dynamic_cast<Paint*>(CurrentTool());
  ASSERT_NE(nullptr, bucket) << "the bucket stays";
  EXPECT_EQ(nullptr, bucket->Tile().pixels);
  EXPECT_FALSE(palette->ShowsPart());

  // Taken: the part is the tile, and the sample shows it, centred in its sunken frame.
  clickParts(true);
  ASSERT_EQ(bucket, CurrentTool());
  ASSERT_NE(nullptr, bucket->Tile().pixels);
  EXPECT_EQ(20u, bucket->Tile().width);
  EXPECT_EQ(10u, bucket->Tile().height);
  EXPECT_FALSE(SelectionExists()) << "nothing floats over the picture";
  EXPECT_TRUE(palette->ShowsPart());
  HWND h = palette->GetHandle();
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const IndicatorRect& sample = layout.firstSample;
  const int cx = sample.left + (sample.right - sample.left) / 2, cy = sample.top + (sample.bottom - sample.top) / 2;
  HDC dc = GetDC(h);
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, cx - 5, cy)) << "the part's left half";
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, cx + 5, cy)) << "its right half";
  EXPECT_NE(RGB(255, 0, 0), GetPixel(dc, cx - 15, cy)) << "beside the part";
  ReleaseDC(h, dc);

  // A click fills the white area with the part, repeated from the picture's corner.
  const std::vector<unsigned char> before = Pixels();
  Drag({{30, 20}});
  EXPECT_EQ(0xFF0000u, Pixel(5, 5));
  EXPECT_EQ(0x0000FFu, Pixel(15, 5));
  EXPECT_EQ(0xFF0000u, Pixel(25, 35));
  ExpectOneUndoStep(before);

  // Choosing "no pattern" in the palette is a pen change: the colours are back in the
  // sample and the bucket fills with the paint colour.
  POINT none{-1, -1};
  for (int y = layout.pattern.top; y <= layout.pattern.bottom && none.x < 0; ++y)
    for (int x = layout.pattern.left; x <= layout.pattern.right && none.x < 0; ++x)
      if (PatternIndicatorHit(layout.pattern, x, y) == 3) none = POINT{x, y};
  ASSERT_GE(none.x, 0);
  SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(none.x, none.y));
  SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(none.x, none.y));
  EXPECT_EQ(nullptr, bucket->Tile().pixels);
  EXPECT_FALSE(palette->ShowsPart());
  std::memset(p->pixels, 255, p->pixelBytes);
  Drag({{30, 20}});
  EXPECT_EQ(0x00FF00u, Pixel(5, 5));
  EXPECT_EQ(0x00FF00u, Pixel(15, 5));

  // Another tool: the request opens no chooser and leaves the tool as it is.
  Choose(kBrushTool);
  EdBase* brush = CurrentTool();
  gPartChoosers = 0;
  gTakePart = false;
  gDriverTicks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerPartChooser);
  Choose(13);
  KillTimer(nullptr, timer);
  EXPECT_EQ(0, gPartChoosers);
  EXPECT_EQ(brush, CurrentTool());
  EXPECT_EQ(kBrushTool, ToolEvents.toolId);
}


// A painted stroke puts the basic colour in front of the picture's last-used colours; an
// erasing stroke, a gradation stroke and a spray in its own gradation add nothing; the
// pencil adds its basic colour whichever button drew.
TEST_F(PaintTools, PaintedStrokesAddTheirColourToTheLastUsed) {
  struct Case {
    const char* what;
    int32_t command;
    bool right;
    uint8_t penFlags;     // the picture's pen flags byte (0x01: gradation colour)
    uint16_t sprayFlags;  // the picture's spray flags (0x0001: gradation colour)
    bool added;
  };
  const Case cases[] = {
      {"brush", kBrushTool, false, 0, 0, true},
      {"brush, right button", kBrushTool, true, 0, 0, false},
      {"brush in a gradation", kBrushTool, false, 0x01, 0, false},
      {"eraser", kEraserTool, false, 0, 0, false},
      {"spray", kSprayTool, false, 0, 0, true},
      {"spray, right button", kSprayTool, true, 0, 0, false},
      {"spray in a gradation", kSprayTool, false, 0, 0x0001, false},
      {"pencil", kPencilTool, false, 0, 0, true},
      {"pencil, right button", kPencilTool, true, 0, 0, true},
  };
  vdatadef* p = document->Picture();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingColours& colours = ColoursOf(*p);
    colours.lineBasic = 0x2040A0;
    colours.linePenFlags = c.penFlags;
    colours.sprayFlags = c.sprayFlags;
    colours.lastUsedCount = 1;
    colours.lastUsed[0] = 0x010101;
    Choose(c.command);
    Drag({{10, 10}, {20, 12}, {30, 14}}, c.right);
    EXPECT_EQ(c.added ? 2 : 1, colours.lastUsedCount);
    EXPECT_EQ(c.added ? 0x2040A0u : 0x010101u, colours.lastUsed[0]);
    DestroyCurrentTool();
  }

  // The colour palette showing the last-used colours marks the newest after a stroke.
  PanelFlags.Set(PanelFlags.Get() | 0x44u);  // picking in the palette, the detail area open
  ColoursOf(*p).lastUsedCount = 3;
  Choose(kBrushTool);
  app.IdleAction(0);
  Pump();
  ApplyColorPaletteLayout();
  auto* palette = dynamic_cast<BaseColorTool*>(ToolWindowAt(kColourPaletteSlot));
  ASSERT_NE(nullptr, palette);
  HWND page = GetDlgItem(palette->GetHandle(), IDC_PAGE_LAST_USED);
  SendMessageA(palette->GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_PAGE_LAST_USED, BN_CLICKED), (LPARAM)page);
  auto* panel = dynamic_cast<LastUseColorPanel*>(palette->PagePanel());
  ASSERT_NE(nullptr, panel);
  const int cell = panel->CellSize();
  SendMessageA(panel->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 * cell + cell / 2, cell / 2));
  SendMessageA(panel->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(2 * cell + cell / 2, cell / 2));
  ASSERT_EQ(2, panel->Selected());
  ColoursOf(*p).lineBasic = 0x30C050;
  Drag({{10, 20}, {20, 22}, {30, 24}});
  EXPECT_EQ(0x30C050u, ColoursOf(*p).lastUsed[0]);
  ASSERT_EQ(panel, palette->PagePanel()) << "the same list";
  EXPECT_EQ(0, panel->Selected());
  DestroyCurrentTool();
}

}  // namespace

namespace {

// The option set dialog, driven through its messages from a timer once it is up; its
// questions answered by a box hook.
std::function<void(HWND)> gDialogSteps;
void WhenOptionSetDialogUp(std::function<void(HWND)> steps) {
  gDialogSteps = std::move(steps);
  SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
    RDialog* top = RDialog::TopDialog();
    if (!dynamic_cast<PenOptSetSave*>(top) || !IsWindowVisible(top->GetHandle())) return;
    KillTimer(nullptr, id);
    auto steps = std::move(gDialogSteps);
    steps(top->GetHandle());
  });
}
std::vector<std::string> gBoxes;
std::deque<int> gAnswers;
int AnswerBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  const int answer = gAnswers.empty() ? IDOK : gAnswers.front();
  if (!gAnswers.empty()) gAnswers.pop_front();
  return answer;
}
std::string EntryName(int index, bool spray = false) {
  const char* name = reinterpret_cast<const char*>(PenSettings + (spray ? 1600 : 0) + index * kPenRecordSize + 24);
  return std::string(name, strnlen(name, 16));
}
uint16_t EntryApplies(int index) {
  uint16_t v;
  std::memcpy(&v, PenSettings + index * kPenRecordSize, 2);
  return v;
}
int ListCount(HWND dialog) { return (int)SendDlgItemMessageA(dialog, IDC_OPTSET_LIST, LB_GETCOUNT, 0, 0); }
void SelectLine(HWND dialog, int line) {
  SendDlgItemMessageA(dialog, IDC_OPTSET_LIST, LB_SETCURSEL, line, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_OPTSET_LIST, LBN_SELCHANGE), (LPARAM)GetDlgItem(dialog, IDC_OPTSET_LIST));
}
void Press(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

// "ﾌﾞﾗｼ設定値登録": a new name goes into the first empty entry with the checked settings;
// the name of a stored set asks 6140 (No keeps the dialog open, Yes replaces it in place); a
// full table shows 10234 and keeps the dialog; a deletion is undone by Cancel; a name
// stops at 15 characters; the smudge stores its strength (0x4000) in the fade box's place.
TEST_F(PaintTools, OptionSetDialogStoresReplacesAndDeletes) {
  const TMessageBoxHook keep = SetClasslibMessageBoxHook(AnswerBox);
  TWindow* owner = app.GetMainWindow();
  Choose(kBrushTool);
  ApplyOptionSet(1, false);  // "ﾍｱﾗｲﾝ": a hard 1 x 1 tip

  // A new set: the size and spacing boxes off.
  WhenOptionSetDialogUp([](HWND d) {
    char caption[64] = "";
    GetWindowTextA(d, caption, sizeof caption);
    EXPECT_STREQ("ﾌﾞﾗｼ設定値登録", caption);
    EXPECT_EQ(4, ListCount(d));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDOK))) << "no name yet";
    SetDlgItemTextA(d, IDC_OPTSET_NAME, "細線");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDOK)));
    Press(d, IDC_OPTSET_SIZE);
    Press(d, IDC_OPTSET_SPACING);
    Press(d, IDOK);
  });
  EXPECT_TRUE(RunPenOptionSetDialog(kBrushTool, owner));
  EXPECT_EQ("細線", EntryName(4));
  EXPECT_EQ(0x00EE, EntryApplies(4)) << "opacity, fade, soft, shape, colours, tile";
  EXPECT_EQ(4, DrawSettings[85]) << "the last set applied";

  // The same name again: No stays in the dialog, Yes replaces the set in place.
  gAnswers = {IDNO, IDYES};
  gBoxes.clear();
  WhenOptionSetDialogUp([](HWND d) {
    SelectLine(d, 0);
    EXPECT_EQ("ｿﾌﾄ", [&] { char t[32] = ""; GetDlgItemTextA(d, IDC_OPTSET_NAME, t, sizeof t); return std::string(t); }());
    Press(d, IDOK);
    EXPECT_TRUE(IsWindow(d)) << "No keeps the dialog";
    Press(d, IDOK);
  });
  EXPECT_TRUE(RunPenOptionSetDialog(kBrushTool, owner));
  ASSERT_EQ(2u, gBoxes.size());
  EXPECT_EQ("すでに同じ名前で登録されています。編集した内容に置き換えますか？", gBoxes[0]);
  EXPECT_EQ("ｿﾌﾄ", EntryName(0));
  EXPECT_EQ(1, PenSettings[9]) << "the set now holds the 1 x 1 tip";
  EXPECT_EQ("細線", EntryName(4));
  EXPECT_EQ("", EntryName(5)) << "replaced, not added";

  // Delete, then Cancel: the table as it was.
  const std::vector<uint8_t> table(PenSettings, PenSettings + 1600);
  WhenOptionSetDialogUp([](HWND d) {
    SelectLine(d, 1);
    Press(d, IDC_OPTSET_DELETE);
    EXPECT_EQ(4, ListCount(d));
    EXPECT_EQ("", EntryName(1)) << "deleted while the dialog is open";
    Press(d, IDCANCEL);
  });
  EXPECT_FALSE(RunPenOptionSetDialog(kBrushTool, owner));
  EXPECT_EQ(table, std::vector<uint8_t>(PenSettings, PenSettings + 1600));

  // A full table: 10234, and the dialog stays until Cancel. Typed names stop at 15 bytes.
  for (int i = 0; i < kPenListLength; ++i) PenSettings[i * kPenRecordSize] |= 1;
  gBoxes.clear();
  WhenOptionSetDialogUp([](HWND d) {
    HWND edit = GetDlgItem(d, IDC_OPTSET_NAME);
    for (int i = 0; i < 20; ++i) SendMessageA(edit, WM_CHAR, 'a' + i, 0);
    EXPECT_EQ(15, GetWindowTextLengthA(edit));
    Press(d, IDOK);
    EXPECT_TRUE(IsWindow(d));
    Press(d, IDCANCEL);
  });
  EXPECT_FALSE(RunPenOptionSetDialog(kBrushTool, owner));
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("これ以上登録できません。", gBoxes[0]);
  std::memcpy(PenSettings, table.data(), table.size());

  // The smudge: "強さ" in the fade box's place, stored as 0x4000; no colours.
  DestroyCurrentTool();
  WhenOptionSetDialogUp([](HWND d) {
    char text[32] = "";
    GetDlgItemTextA(d, IDC_OPTSET_FADE, text, sizeof text);
    EXPECT_STREQ("強さ", text);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_OPTSET_COLOURS)));
    SetDlgItemTextA(d, IDC_OPTSET_NAME, "ぼかし指");
    Press(d, IDOK);
  });
  EXPECT_TRUE(RunPenOptionSetDialog(kSmudgeTool, owner));
  EXPECT_EQ("ぼかし指", EntryName(5));
  EXPECT_EQ(kApplySmudgeStrength, EntryApplies(5) & (kApplySmudgeStrength | kApplyFade));
  SetClasslibMessageBoxHook(keep);
}

}  // namespace

namespace {

// Shift fixes the stroke to the axis the first moves take; the right button paints the
// erasing variant (the ground colour with the pencil, the background with the brush); a
// painting tool turns the write mode '2' into '7'.
TEST_F(PaintTools, ShiftLockRightButtonAndWriteMode) {
  WriteModeKey.Set('2');
  Choose(74);
  EXPECT_EQ('7', WriteModeKey.Get());
  const WPARAM shift = MK_LBUTTON | MK_SHIFT;
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, shift, At(10, 10));
  for (POINT p : {POINT{13, 11}, POINT{16, 11}, POINT{19, 12}, POINT{22, 12}, POINT{25, 13}})
    SendMessageA(view->HWindow, WM_MOUSEMOVE, shift, At(p.x, p.y));
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(25, 13));
  Pump();
  for (int32_t x = 10; x <= 25; ++x) EXPECT_EQ(0u, Pixel(x, 10)) << x;
  for (int32_t y = 11; y <= 13; ++y) EXPECT_EQ(0xFFFFFFu, Pixel(25, y)) << y;

  // The pencil's right button: the ground colour, here made red.
  const uint32_t red = 0xFF0000;
  std::memcpy(document->Picture()->drawColours + 4, &red, 4);
  Drag({{12, 10}, {14, 10}}, true);
  EXPECT_EQ(red, Pixel(13, 10));
  EXPECT_EQ(0u, Pixel(15, 10));

  // The brush's right button erases to the background, one undo step.
  Choose(67);
  Drag({{30, 25}, {40, 25}});
  const std::vector<unsigned char> painted = Pixels();
  Drag({{30, 25}, {40, 25}}, true);
  EXPECT_EQ(0xFFFFFFu, Pixel(35, 25));
  SCOPED_TRACE("right-button erasing");
  ExpectOneUndoStep(painted);
}

}  // namespace

namespace {

// The spray set "ｴｱﾌﾞﾗｼ" turns the spray into the airbrush, whose stroke is one undo step.
TEST_F(PaintTools, AirbrushSetSprays) {
  Choose(68);
  EXPECT_EQ("ｴｱﾌﾞﾗｼ", ApplyOptionSet(1, true));
  auto* spray = dynamic_cast<BrushPenIn*>(CurrentTool());
  ASSERT_NE(nullptr, spray);
  EXPECT_NE(nullptr, dynamic_cast<AirBrushPen*>(spray->Tip()));
  const std::vector<unsigned char> white = Pixels();
  Drag({{20, 20}, {30, 20}});
  EXPECT_LT(Pixel(25, 20) & 0xFF, 0xFFu);
  SCOPED_TRACE("airbrush");
  ExpectOneUndoStep(white);
}

// The write modes 130-133 as the status bar's buttons and their enablers meet them: which
// can be chosen for the picture and the menu mode, and a chosen one selected alone and kept
// as its character in the settings.
TEST_F(PaintTools, WriteModesFollowThePictureAndAreStored) {
  struct Case {
    const char* what;
    int menuMode;
    uint32_t bits;
    uint32_t flags;
    uint32_t availability;
    bool usable[4];  // 130, 131, 132, 133
  };
  const Case cases[] = {
      {"full menu, full colour", 2, 24, 0, 0x0F00, {true, true, true, true}},
      {"simple menu: the normal mode only", 0, 24, 0, 0x0F00, {false, true, false, false}},
      {"1-bit: not by the background colour", 2, 1, 0, 0x0F00, {true, true, false, false}},
      {"the tool offers no figure mode", 2, 24, 0, 0x0E00, {false, true, true, true}},
      {"8-bit mask edited directly", 2, 8, kPictMaskEdit, 0x0F00, {true, true, false, false}},
      {"grey mask edited directly", 2, 8, kPictMaskEdit | kPictGrey, 0x0F00, {true, true, true, true}},
  };
  vdatadef* picture = gCurrentPicture;
  ASSERT_NE(nullptr, picture);
  const uint32_t bits = picture->bits, flags = picture->flags, availability = GetWriteModeAvailability();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetMenuMode(c.menuMode);
    picture->bits = c.bits;
    picture->flags = c.flags;
    SetWriteModeAvailability(c.availability);
    for (int32_t id = 130; id <= 133; ++id) EXPECT_EQ(c.usable[id - 130], IsWriteModeUsable(id)) << id;
    EXPECT_FALSE(IsWriteModeUsable(129));
  }
  picture->bits = bits;
  picture->flags = flags;
  SetWriteModeAvailability(availability);
  SetMenuMode(2);
  SetCurrentPicture(nullptr);
  EXPECT_FALSE(IsWriteModeUsable(131)) << "no picture";
  SetCurrentPicture(picture);

  // Chosen through the view, as the frame passes the buttons' commands on.
  const std::pair<int32_t, char> choices[] = {{133, '9'}, {132, '8'}, {130, '2'}, {131, '7'}};
  for (const auto& [command, key] : choices) {
    Choose(command);
    EXPECT_EQ(key, WriteModeKey.Get()) << command;
    for (int32_t id = 130; id <= 133; ++id) EXPECT_EQ(id == command, IsWriteModeSelected(id)) << command << " " << id;
  }
}

}  // namespace

// Painting on a layer other than the background: a 30 x 20 layer at (20, 10), greys that
// vary by column (x * x % 120), opaque on its left half and transparent on its right.
class PaintOnLayer : public RetouchTools {
 protected:
  void SetUp() override {
    RetouchTools::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    list = document->Layers();
    ASSERT_NE(nullptr, list);
    Colorpctldef image{};
    ASSERT_TRUE(MakeLayerImage(&image, 30, 20, 24, false, true));
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) {
        std::memset(image.pixels + y * (uint32_t)image.rowBytes + 3 * x, (int)(x * x % 120), 3);
        image.mask[y * (uint32_t)image.maskRowBytes + x] = x < 15 ? 255 : 0;
      }
    layer = list->NewLayerFromPicture(20, 10, &image, false);
    list->SetCurrent(layer);
  }
  std::vector<unsigned char> LayerPixels() const {
    return std::vector<unsigned char>(layer->picture.pixels,
                                      layer->picture.pixels + (size_t)layer->picture.rowBytes * layer->picture.height);
  }
  std::vector<unsigned char> LayerAlpha() const {
    return std::vector<unsigned char>(layer->picture.mask,
                                      layer->picture.mask + (size_t)layer->picture.maskRowBytes * layer->picture.height);
  }
  uint32_t LayerPixel(int32_t x, int32_t y) const {
    const unsigned char* q = layer->picture.pixels + (size_t)y * (uint32_t)layer->picture.rowBytes + 3 * x;
    return (uint32_t)q[0] | q[1] << 8 | q[2] << 16;
  }
  // The layer's pixel at a point of the document (the layer may have grown).
  uint32_t LayerPixelAt(int32_t x, int32_t y) const { return LayerPixel(x - layer->record.x, y - layer->record.y); }
  uint8_t LayerAlphaAt(int32_t x, int32_t y) const {
    return layer->picture.mask[(size_t)y * (uint32_t)layer->picture.maskRowBytes + x];
  }
  uint32_t Shown(int32_t x, int32_t y) const {
    const vdatadef* p = document->Picture();
    const unsigned char* q = p->composite + (size_t)y * p->rowBytes + 3 * x;
    return (uint32_t)q[0] | q[1] << 8 | q[2] << 16;
  }
  RDataIdArray registry;  // the layers' ids
  VDefLayerList* list = nullptr;
  VDefLayer* layer = nullptr;
};

// Every painting tool paints the current layer's own planes where the pointer went (the
// layer's points are the document's less its place), leaves the background as it was,
// shows the stroke in the picture as displayed, and undoes and redoes on the layer.
TEST_F(PaintOnLayer, EveryToolPaintsTheCurrentLayer) {
  FillOpacity.Set(100);
  for (const int32_t command : {67, 75, 74, 68, 80, 78, 81, 82}) {
    SCOPED_TRACE(command);
    DestroyCurrentTool();
    ToolEvents.toolId = 0;
    Choose(command);
    ASSERT_NE(nullptr, CurrentTool());
    // Quick copy: the reference at the layer's (4, 4).
    if (command == 82) Drag({{24, 14}}, true);
    const std::vector<unsigned char> background = Pixels(), pixels = LayerPixels(), alpha = LayerAlpha();
    const uint32_t shown = Shown(30, 20), topRow = LayerPixelAt(30, 10), middle = LayerPixelAt(30, 20);
    Drag({{26, 20}, {30, 20}, {34, 20}, {38, 20}});
    EXPECT_EQ(background, Pixels()) << "the background is not painted";
    const std::vector<unsigned char> paintedPixels = LayerPixels(), paintedAlpha = LayerAlpha();
    EXPECT_TRUE(paintedPixels != pixels || paintedAlpha != alpha) << "the layer is painted";
    if (command != 68) EXPECT_EQ(topRow, LayerPixelAt(30, 10)) << "the layer's top row is beyond the stroke";
    if (command == 67 || command == 74) {
      EXPECT_NE(middle, LayerPixelAt(30, 20)) << "at the layer's (10, 10)";
      EXPECT_NE(shown, Shown(30, 20)) << "the picture as displayed follows";
      EXPECT_EQ(Shown(30, 20), LayerPixelAt(30, 20));
    }
    Choose(1);
    EXPECT_EQ(pixels, LayerPixels()) << "undo";
    EXPECT_EQ(alpha, LayerAlpha()) << "undo";
    EXPECT_EQ(background, Pixels());
    if (command == 67) EXPECT_EQ(shown, Shown(30, 20)) << "shown as it was";
    Choose(16);
    EXPECT_EQ(paintedPixels, LayerPixels()) << "redo";
    EXPECT_EQ(paintedAlpha, LayerAlpha()) << "redo";
    EXPECT_EQ(background, Pixels());
    Choose(1);
  }
  // The eraser clears the layer's transparency.
  DestroyCurrentTool();
  Choose(75);
  Drag({{24, 20}, {26, 20}});
  EXPECT_LT(LayerAlphaAt(25 - layer->record.x, 20 - layer->record.y), 8);
  EXPECT_EQ(255, LayerAlphaAt(25 - layer->record.x, 10 - layer->record.y));
}

// The layer's thumbnail in the layer palette follows a stroke on the layer, its undo and its
// redo: each time it is the thumbnail the layer's pixels make.
TEST_F(PaintOnLayer, TheThumbnailFollowsStrokesAndTheirUndo) {
  FillOpacity.Set(100);
  const auto thumbnail = [this] {
    return std::vector<unsigned char>(layer->thumbnail.pixels,
                                      layer->thumbnail.pixels + (size_t)layer->thumbnail.rowBytes * layer->thumbnail.height);
  };
  layer->UpdateThumbnail();
  const std::vector<unsigned char> before = thumbnail();
  const uint32_t stamp = layer->thumbnailStamp;
  Choose(67);
  Drag({{21, 11}, {30, 15}, {34, 25}, {22, 28}});
  const std::vector<unsigned char> painted = thumbnail();
  EXPECT_NE(before, painted) << "the stroke shows in the thumbnail";
  EXPECT_NE(stamp, layer->thumbnailStamp) << "the palette sees the change";
  layer->UpdateThumbnail();
  EXPECT_EQ(painted, thumbnail()) << "the thumbnail of the painted pixels";
  Choose(1);
  EXPECT_EQ(before, thumbnail()) << "undo";
  Choose(16);
  EXPECT_EQ(painted, thumbnail()) << "redo";
}

// A stroke that goes past the layer's edge paints there too: the layer grows to its old
// rectangle joined with what the stroke left, keeping its pixels where they were, as one
// undo step that gives back the planes and place as they were. A stroke that stays on the
// layer leaves its size alone and is a plain pixel step.
TEST_F(PaintOnLayer, AStrokePastTheEdgeGrowsTheLayerAsOneStep) {
  FillOpacity.Set(100);
  const LayerRecord record = layer->record;
  const std::vector<unsigned char> pixels = LayerPixels(), alpha = LayerAlpha(), background = Pixels();
  const uint32_t shown = Shown(8, 15);
  Choose(67);
  ASSERT_TRUE(MakePenTip(false, 9, 9));
  Choose(75);
  Choose(67);
  ASSERT_EQ(9u, CurrentPenTip()->width);
  // From the layer's opaque part to the left, out of the layer: the 9 x 9 tip covers the
  // document's rows 11-19 and columns 6-29.
  Drag({{25, 15}, {20, 15}, {15, 15}, {10, 15}});
  ASSERT_EQ(6, layer->record.x);
  EXPECT_EQ(10, layer->record.y);
  EXPECT_EQ(44, layer->record.width);
  EXPECT_EQ(20, layer->record.height);
  ASSERT_EQ(44u, layer->picture.width);
  EXPECT_EQ(background, Pixels()) << "the background is not painted";
  // The stroke's colour where it crossed the layer's opaque part (grey 4 before).
  const uint32_t colour = LayerPixelAt(22, 15);
  ASSERT_NE(0x040404u, colour);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 44; ++x) {
      SCOPED_TRACE(testing::Message() << "layer point " << x << ", " << y);
      // The soft 9 x 9 tip's boxes along the stroke; its middle row is painted all along.
      const bool box = x <= 23 && y >= 1 && y <= 9;
      if (y == 5 && x <= 23) ASSERT_NE(0, LayerAlphaAt(x, y)) << "the stroke's middle row";
      if (x < 14) {
        // Past the old edge: the stroke (opaque in its colour where the tip is whole) or
        // nothing.
        if (!box) ASSERT_EQ(0, LayerAlphaAt(x, y)) << "transparent where nothing was painted";
        if (LayerAlphaAt(x, y)) ASSERT_EQ(colour, LayerPixel(x, y));
      } else if (!box) {
        // The old planes, moved by 14 columns.
        const int32_t ox = x - 14;
        ASSERT_EQ((uint32_t)(ox * ox % 120) * 0x010101u, LayerPixel(x, y));
        ASSERT_EQ(ox < 15 ? 255 : 0, LayerAlphaAt(x, y));
      }
    }
  const uint32_t grownShown = Shown(8, 15);
  EXPECT_NE(shown, grownShown) << "the picture as displayed shows the stroke past the old edge";
  const BackUpChainBlock* step = UndoBackUpChain().newest;
  ASSERT_NE(nullptr, step);
  EXPECT_NE(nullptr, step->layerState) << "a layer-planes step";
  const std::vector<unsigned char> grownPixels = LayerPixels(), grownAlpha = LayerAlpha();

  Choose(1);
  EXPECT_EQ(20, layer->record.x);
  EXPECT_EQ(30, layer->record.width);
  EXPECT_EQ(0, std::memcmp(&record, &layer->record, sizeof record)) << "the record as it was";
  EXPECT_EQ(pixels, LayerPixels()) << "undo";
  EXPECT_EQ(alpha, LayerAlpha()) << "undo";
  EXPECT_EQ(shown, Shown(8, 15)) << "shown as it was";
  EXPECT_EQ(background, Pixels());
  Choose(16);
  EXPECT_EQ(6, layer->record.x);
  EXPECT_EQ(44, layer->record.width);
  EXPECT_EQ(grownPixels, LayerPixels()) << "redo";
  EXPECT_EQ(grownAlpha, LayerAlpha()) << "redo";
  EXPECT_EQ(grownShown, Shown(8, 15));

  // Inside the grown layer: its size stays and the stroke is a pixel step.
  Drag({{30, 22}, {34, 22}});
  EXPECT_EQ(6, layer->record.x);
  EXPECT_EQ(44, layer->record.width);
  EXPECT_EQ(20, layer->record.height);
  ASSERT_NE(nullptr, UndoBackUpChain().newest);
  EXPECT_EQ(nullptr, UndoBackUpChain().newest->layerState) << "a pixel step";
  EXPECT_NE(grownAlpha, LayerAlpha()) << "painted";
  Choose(1);
  EXPECT_EQ(grownPixels, LayerPixels()) << "undo inside";
  EXPECT_EQ(grownAlpha, LayerAlpha()) << "undo inside";

  // A stroke wholly outside the layer, at the picture's far corner: the layer reaches it.
  Drag({{57, 37}, {58, 37}});
  EXPECT_EQ(6, layer->record.x);
  EXPECT_EQ(10, layer->record.y);
  EXPECT_EQ(54, layer->record.width) << "to the picture's right edge";
  EXPECT_EQ(30, layer->record.height) << "to the picture's bottom edge";
  EXPECT_NE(0, LayerAlphaAt(58 - 6, 37 - 10));
  EXPECT_EQ(colour, LayerPixel(58 - 6, 37 - 10));
  EXPECT_NE(0xFFFFFFu, Shown(58, 37));
  Choose(1);
  EXPECT_EQ(44, layer->record.width);
  EXPECT_EQ(grownPixels, LayerPixels()) << "undo outside";
  EXPECT_EQ(grownAlpha, LayerAlpha()) << "undo outside";
  Choose(16);
  EXPECT_EQ(54, layer->record.width);

  // An erasing stroke (the right button) past the edge finds nothing to erase there: the
  // layer keeps its size.
  Drag({{3, 3}, {4, 4}}, true);
  EXPECT_EQ(6, layer->record.x);
  EXPECT_EQ(10, layer->record.y);
}

// A stroke past the edge that is dropped as it stands (the view loses the activation while
// the button is held) keeps what it painted as its one step, the layer grown as for a
// stroke that ended.
TEST_F(PaintOnLayer, AStrokeDroppedPastTheEdgeIsStillOneStep) {
  FillOpacity.Set(100);
  const std::vector<unsigned char> pixels = LayerPixels(), alpha = LayerAlpha();
  Choose(67);
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(25, 15));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(10, 15));
  ASSERT_NE(nullptr, CurrentTool());
  CurrentTool()->OnViewDeactivate();
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(10, 15));
  Pump();
  EXPECT_LT(layer->record.x, 20) << "grown to the left";
  EXPECT_NE(0, LayerAlphaAt(10 - layer->record.x, 15 - layer->record.y)) << "painted past the old edge";
  const std::vector<unsigned char> painted = LayerPixels();
  Choose(1);
  EXPECT_EQ(20, layer->record.x);
  EXPECT_EQ(30, layer->record.width);
  EXPECT_EQ(pixels, LayerPixels()) << "undo";
  EXPECT_EQ(alpha, LayerAlpha()) << "undo";
  Choose(16);
  EXPECT_EQ(painted, LayerPixels()) << "redo";
}

// Quick copy with Shift copies from the picture as displayed, all visible layers merged,
// also onto a layer: a red background left of the layer comes onto its transparent part,
// where the layer's own planes hold nothing at the source.
TEST_F(PaintOnLayer, QuickCopyTakesTheMergedPictureWithShift) {
  FillOpacity.Set(100);
  vdatadef* p = document->Picture();
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      unsigned char* q = p->pixels + (size_t)y * p->rowBytes + 3 * x;
      q[0] = 0, q[1] = 0, q[2] = 0xFF;
    }
  list->CompositeAndRefresh(nullptr);
  Choose(82);
  Drag({{5, 20}}, true);
  const std::vector<unsigned char> alpha = LayerAlpha();
  // Without Shift the source lies outside the layer: nothing is copied.
  Drag({{40, 20}, {41, 20}});
  EXPECT_EQ(alpha, LayerAlpha());
  Choose(1);
  // With Shift at the press: the merged picture's red.
  const std::vector<unsigned char> background = Pixels();
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(40, 20));
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, At(41, 20));
  SendMessageA(view->HWindow, WM_LBUTTONUP, MK_SHIFT, At(41, 20));
  Pump();
  EXPECT_EQ(0xFF0000u, LayerPixel(20, 10));
  EXPECT_EQ(255, LayerAlphaAt(20, 10));
  EXPECT_EQ(0xFF0000u, Shown(40, 20));
  EXPECT_EQ(background, Pixels());
}

// A painted brush stroke's path, its repeated points dropped, becomes the last figure of the
// lines tool (in the document's points also on a layer), which command 73 draws again; an
// erasing stroke (the right button) stores nothing.
TEST_F(PaintOnLayer, TheBrushPathBecomesTheLastFigure) {
  ClearLastShape();
  Choose(67);
  Drag({{22, 12}, {22, 12}, {30, 15}, {30, 15}, {35, 25}}, true);
  EXPECT_FALSE(LastShapeExists()) << "an erasing stroke";
  Drag({{22, 12}, {22, 12}, {30, 15}, {30, 15}, {35, 25}});
  ASSERT_TRUE(LastShapeExists());
  EXPECT_EQ(65, LastShapeToolId());
  const std::vector<ShapePoint> points = LastShapePoints();
  ASSERT_EQ(3u, points.size());
  const int16_t expected[3][2] = {{22, 12}, {30, 15}, {35, 25}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i][0], points[i].x) << i;
    EXPECT_EQ(expected[i][1], points[i].y) << i;
  }
  Choose(73);
  ASSERT_NE(nullptr, CurrentTool());
  EXPECT_EQ(65, CurrentTool()->toolId);
}

// The painting tools with a tablet: the stand-in library (one tablet, pressure and tangent
// axes of 0..1023, the pen tip as cursor 1 and the eraser as cursor 2) in place of Wine's
// own, loaded by name as the program loads it.
class TabletPaint : public RetouchTools {
 protected:
  void SetUp() override {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    folder.resize(folder.find_last_of('\\') + 1);
    // Wine loads its own library even by a full path unless the native one comes first.
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          &key, nullptr) == ERROR_SUCCESS) {
      static const char kNativeFirst[] = "native,builtin";
      ::RegSetValueExA(key, "wintab32", 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst), sizeof kNativeFirst);
      ::RegCloseKey(key);
    }
    library = ::LoadLibraryA((folder + "wintab\\wintab32.dll").c_str());
    ASSERT_NE(nullptr, library);
    ForgetWintab();
    ASSERT_TRUE(IsWintabLoaded());
    ASSERT_EQ(library, ::GetModuleHandleA("wintab32")) << "the stand-in answers for the library's name";
    queue = reinterpret_cast<int(WINAPI*)(const int*, int)>(::GetProcAddress(library, "WintabStandInQueue"));
    calls = reinterpret_cast<int(WINAPI*)(int)>(::GetProcAddress(library, "WintabStandInCalls"));
    pending = reinterpret_cast<int(WINAPI*)()>(::GetProcAddress(library, "WintabStandInPending"));
    reset = reinterpret_cast<void(WINAPI*)()>(::GetProcAddress(library, "WintabStandInReset"));
    ASSERT_TRUE(queue && calls && pending && reset) << "the stand-in library";
    reset();
    RetouchTools::SetUp();
  }
  void TearDown() override {
    RetouchTools::TearDown();
    ForgetWintab();
  }
  // Packets of the cursor with these normal pressures (tangent 512).
  void Queue(int cursor, std::initializer_list<int> pressures) {
    for (int p : pressures) {
      const int packet[6] = {cursor, 1, 0, 0, p, 512};
      ASSERT_EQ(1, queue(packet, 1));
    }
  }
  // A stroke along row y from x0 to x1, one packet of each pressure before each point.
  void TabletStroke(int y, int x0, const std::vector<int>& pressures, int cursor = 1) {
    Queue(cursor, {pressures[0]});
    SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y));
    for (size_t i = 1; i < pressures.size(); ++i) {
      Queue(cursor, {pressures[i]});
      SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(x0 + (int)i, y));
    }
    SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(x0 + (int)pressures.size() - 1, y));
    Pump();
  }
  uint8_t Level(int x, int y) { return (uint8_t)(Pixel(x, y) & 0xFF); }

  HMODULE library = nullptr;
  int(WINAPI* queue)(const int*, int) = nullptr;
  int(WINAPI* calls)(int) = nullptr;
  int(WINAPI* pending)() = nullptr;
  void(WINAPI* reset)() = nullptr;
};

// With the tablet option off the pens never open the tablet; with it on, the first press
// opens one context on the view (packets at 0x41E), a stroke takes at most 40 packets a
// move, skips packets of pressure 0, and the program's activation brings the context to
// the top and enables it (ordinals 41 and 40) or disables it.
TEST_F(TabletPaint, PacketsFeedTheStrokeAndTheContextFollowsTheProgram) {
  FillOpacity.Set(100);
  PressureOptions.Set(0x01);  // opacity by pressure, but the tablet option off
  Choose(67);
  Drag({{5, 5}, {10, 5}});
  EXPECT_EQ(0, calls(wintab::kOpenA));
  PressureOptions.Set(0x81);
  Choose(74);
  Choose(67);
  auto* pen = dynamic_cast<PenWrite*>(CurrentTool());
  ASSERT_NE(nullptr, pen);
  Queue(1, {1023});
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20));
  ASSERT_NE(nullptr, CurrentTablet());
  EXPECT_TRUE(CurrentTablet()->IsOpen());
  EXPECT_EQ(1, calls(wintab::kOpenA));
  EXPECT_TRUE(pen->TabletStroke());
  EXPECT_EQ(1023, CurrentTablet()->PressureRange());
  // 50 packets, one move: 40 are taken.
  std::vector<int> many;
  for (int i = 0; i < 50; ++i) many.insert(many.end(), {1, 1, 0, 0, 1023, 0});
  ASSERT_EQ(50, queue(many.data(), 50));
  const int before = calls(wintab::kPacketsGet);
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(12, 20));
  EXPECT_EQ(40, calls(wintab::kPacketsGet) - before);
  EXPECT_EQ(10, pending());
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(12, 20));
  Pump();
  EXPECT_EQ(0, pending()) << "the stroke's end empties the queue";
  // Packets of pressure 0 lay nothing.
  const std::vector<unsigned char> unpainted = Pixels();
  Queue(1, {1023});
  SendMessageA(view->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(40, 30));
  Queue(1, {0, 0});
  SendMessageA(view->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(45, 30));
  EXPECT_EQ(unpainted, Pixels());
  SendMessageA(view->HWindow, WM_LBUTTONUP, 0, At(45, 30));
  Pump();
  // The program's activation.
  const HWND frame = app.GetMainWindow()->HWindow;
  const int overlap = calls(wintab::kOverlap), enable = calls(wintab::kEnable);
  SendMessageA(frame, WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(overlap + 1, calls(wintab::kOverlap));
  EXPECT_EQ(enable + 1, calls(wintab::kEnable));
  SendMessageA(frame, WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(overlap + 1, calls(wintab::kOverlap)) << "deactivation only disables";
  EXPECT_EQ(enable + 2, calls(wintab::kEnable));
  DestroyCurrentTool();
  EXPECT_EQ(nullptr, CurrentTablet()) << "the tool closes its context";
}

// Opacity by pressure: a light pen paints lighter than a firm one; with the slow smoothing
// the opacity rises 2 a dab and a lighter pressure later in the stroke never takes it back,
// while without it the stroke follows the pressure down again. The eraser end erases.
TEST_F(TabletPaint, PressureDrivesTheOpacityAndTheEraserEndErases) {
  FillOpacity.Set(100);
  ArcStep.Set(1);
  PressureOptions.Set(0x81);
  Choose(67);
  std::vector<int> firm(30, 1023), light(30, 100);
  TabletStroke(5, 10, firm);
  TabletStroke(15, 10, light);
  EXPECT_LT(Level(35, 5), Level(35, 15)) << "the firm stroke is darker";
  // Rising at full pressure, then a light pen, with and without the slow smoothing.
  std::vector<int> upAndDown(30, 1023);
  upAndDown.insert(upAndDown.end(), 25, 50);
  TabletStroke(25, 2, upAndDown);
  PressureOptions.Set(0x81 | 0x20);
  Choose(74);
  Choose(67);
  TabletStroke(35, 2, upAndDown);
  EXPECT_GT(Level(55, 25), Level(31, 25)) << "without smoothing the stroke lightens again";
  EXPECT_LE(Level(55, 35), Level(31, 35)) << "the slow smoothing never goes back within a stroke";
  EXPECT_GT(Level(20, 35), Level(20, 25)) << "and rises 2 a dab, not 3";
  // The eraser end on the firm stroke: the white background comes back.
  const uint8_t dark = Level(20, 5);
  ASSERT_LT(dark, 0xFF);
  TabletStroke(5, 15, std::vector<int>(10, 1023), 2);
  EXPECT_GT(Level(20, 5), dark);
}

// Size by pressure: with the tablet and the size option the brush's hard 9 x 5 tip has the
// size steps 1 x 1, 5 x 3 and 9 x 5. A stroke starts with the step its first packet's pressure picks
// (pressure * 2 / 255); then the size follows the pressure, smoothed by 5 a dab. Without
// the size option every dab is the full tip.
TEST_F(TabletPaint, PressureChoosesTheSizeOfTheTip) {
  FillOpacity.Set(100);
  ArcStep.Set(1);
  PressureOptions.Set(0x82);
  Choose(67);
  ASSERT_TRUE(MakePenTip(false, 9, 5));
  Choose(75);
  Choose(67);
  ASSERT_EQ(9u, CurrentPenTip()->width);
  ASSERT_EQ(5u, CurrentPenTip()->height);
  // The painted box around a point: its width and height.
  const auto box = [this](int cx, int cy) {
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = std::max(0, cy - 6); y <= std::min(39, cy + 6); ++y)
      for (int x = std::max(0, cx - 8); x <= std::min(59, cx + 8); ++x)
        if (Pixel(x, y) != 0xFFFFFF) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return std::make_pair(right - left + 1, bottom - top + 1);
  };
  struct Press {
    int pressure, x;
    int width, height;
  };
  // Two points a pixel apart: one pixel wider than the step.
  for (const Press& c : {Press{100, 8, 2, 1}, Press{600, 24, 6, 3}, Press{1023, 40, 10, 5}}) {
    SCOPED_TRACE(c.pressure);
    TabletStroke(5, c.x, {c.pressure, c.pressure});
    EXPECT_EQ(std::make_pair(c.width, c.height), box(c.x, 5));
  }
  // Firm at the start, then light: 5 high at the start only (its round tip is 5 high near
  // its middle), 3 on while the smoothed pressure is at least 128, then 1.
  std::vector<int> fading(43, 100);
  fading[0] = fading[1] = fading[2] = 1023;
  TabletStroke(20, 8, fading);
  const auto height = [this](int x) {
    int n = 0;
    for (int y = 12; y <= 28; ++y) n += Pixel(x, y) != 0xFFFFFF;
    return n;
  };
  EXPECT_EQ(5, height(7));
  EXPECT_EQ(3, height(8 + 15));
  EXPECT_EQ(1, height(8 + 38));
  // The option off: the full tip whatever the pressure.
  PressureOptions.Set(0x80);
  Choose(75);
  Choose(67);
  TabletStroke(32, 30, {100, 100});
  EXPECT_EQ(std::make_pair(10, 5), box(30, 32));
}

// Size by pressure for the sprays. The airbrush of spray size 7 has the size steps of its
// spray tips of radius 1, 3 and 5 (no full-size step), the first packet's pressure choosing
// (pressure * 2 / 255): a dab paints 1, 5 or 9 pixels across (the spray's spacing lays no
// second dab a pixel on). The dot spray's dots
// fall within pressure * 6 / 255 + 1 of the point. Without the size option both keep the
// spray size whatever the pressure. Each stroke starts from its own first packet, not from
// the pressure the stroke before ended with.
TEST_F(TabletPaint, PressureChoosesTheSizeOfTheSprays) {
  SpraySize.Set(7);
  SprayDensity.Set(100);
  DotSizeSetting.Set(0);
  DrawingColours& colours = ColoursOf(*document->Picture());
  // The painted box around a point: its width and height.
  const auto box = [this](int cx, int cy) {
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = std::max(0, cy - 8); y <= std::min(39, cy + 8); ++y)
      for (int x = std::max(0, cx - 8); x <= std::min(59, cx + 8); ++x)
        if (Pixel(x, y) != 0xFFFFFF) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return std::make_pair(right - left + 1, bottom - top + 1);
  };
  struct Press {
    uint8_t options;
    int pressure, x;
    int side;
  };
  // The airbrush.
  colours.sprayFlags = kSprayLinearProfile;
  for (const Press& c : {Press{0x82, 100, 8, 1}, Press{0x82, 600, 24, 5}, Press{0x82, 1023, 40, 9},
                         Press{0x80, 100, 8, 13}}) {
    SCOPED_TRACE(testing::Message() << "airbrush, options " << int(c.options) << ", pressure " << c.pressure);
    PressureOptions.Set(c.options);
    DestroyCurrentTool();
    Choose(kSprayTool);
    Fill(0, 0, 59, 39, 0xFF);
    TabletStroke(20, c.x, {c.pressure, c.pressure});
    EXPECT_EQ(std::make_pair(c.side, c.side), box(c.x, 20));
  }
  // The dot spray: at most this far from the point.
  colours.sprayFlags = 0;
  for (const Press& c : {Press{0x82, 100, 10, 1}, Press{0x82, 1023, 30, 7}, Press{0x80, 100, 10, 7}}) {
    SCOPED_TRACE(testing::Message() << "dot spray, options " << int(c.options) << ", pressure " << c.pressure);
    PressureOptions.Set(c.options);
    DestroyCurrentTool();
    Choose(kSprayTool);
    Fill(0, 0, 59, 39, 0xFF);
    TabletStroke(20, c.x, {c.pressure, c.pressure});
    const std::pair<int, int> painted = box(c.x, 20);
    EXPECT_LE(painted.first, 2 * c.side + 2);
    EXPECT_LE(painted.second, 2 * c.side + 1);
    EXPECT_GT(painted.first, c.side) << "the dots spread over the range";
  }
}

// The eraser end brings the tool and settings its cursor record keeps (records as RTX.PRF
// gives them back at the start): when the tablet reports the eraser near, the record's
// settings and pressure options are applied and the eraser is chosen. A record naming no
// tool the factory makes applies its settings but chooses nothing.
TEST_F(TabletPaint, TheEraserEndBringsItsToolAndSettings) {
  const auto record = [](int cursor, int tool, uint8_t opacity) {
    PenOptionSet r(kCursorRecordSize, 0);
    std::memcpy(r.data(), &cursor, 4);
    std::memcpy(r.data() + 4, &tool, 4);
    r[8] = 0x81;
    r[16 + 8] = opacity;                 // the pen record's opacity
    const uint16_t applies = 0x0002;     // opacity only
    std::memcpy(r.data() + 16, &applies, 2);
    return r;
  };
  for (const int tool : {75, 9999}) {
    SCOPED_TRACE(tool);
    ResetSettingsToFactory();
    PenOptionSets().push_back(record(2, tool, 33));
    PressureOptions.Set(0x80);
    FillOpacity.Set(100);
    DestroyCurrentTool();
    ToolEvents.toolId = 0;
    Choose(67);
    ASSERT_NE(nullptr, CurrentTablet());
    reset();  // no cursor seen yet
    Queue(2, {500});
    Pump();  // the cursor change reaches the view, then the command it posts
    Pump();
    ASSERT_NE(nullptr, CurrentTool());
    EXPECT_EQ(tool == 75 ? 75 : 67, CurrentTool()->toolId);
    // Chosen, the eraser brings its group's own opacity; a record without a tool leaves
    // its opacity in force.
    if (tool != 75) EXPECT_EQ(33, FillOpacity.Get() & 0x7F) << "the record's opacity";
    EXPECT_EQ(0x81, PressureOptions.Get()) << "the record's pressure options";
  }
}
