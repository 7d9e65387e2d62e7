// The document views in the running program: windows fitted to their pictures, and the
// mouse, keys, modifiers, timers and commands reaching a recording tool as the view turns
// them into tool calls. Key state, the window under the pointer and the timers are the
// test's own, so every timer is delivered as its WM_TIMER.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/app/RtxFrameworkHost.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/core/base/TargetPixels.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/DisplayObject.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"
#include "framework/RDocItem.h"

namespace {

// ---- the platform as the test sets it ----

std::set<int> gKeysDown;
HWND gUnderPointer = nullptr;
std::map<std::pair<HWND, UINT_PTR>, UINT> gRunningTimers;

bool FakeKeyDown(int key) { return gKeysDown.count(key) != 0; }
HWND FakeWindowAtPointer() { return gUnderPointer; }
bool FakeStartTimer(HWND window, UINT_PTR id, UINT period) {
  gRunningTimers[{window, id}] = period;
  return true;
}
void FakeKillTimer(HWND window, UINT_PTR id) { gRunningTimers.erase({window, id}); }
// The pointer stays where it is: a real move would bring its own mouse moves at a time of
// the X server's choosing.
POINT gPointerMovedTo = {-1, -1};
void FakeMovePointer(int x, int y) { gPointerMovedTo = {x, y}; }
const ViewPlatform kFake = {FakeKeyDown, FakeWindowAtPointer, FakeStartTimer, FakeKillTimer,
                            FakeMovePointer};

UINT TimerPeriod(HWND window, UINT_PTR id) {
  auto it = gRunningTimers.find({window, id});
  return it == gRunningTimers.end() ? 0 : it->second;
}

// ---- a tool that writes down what reaches it ----

std::vector<std::string> gCalls;

std::string Format(const char* format, ...) {
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string Pointer(const char* what) {
  return Format("%s e%d v%d,%d p%d,%d m%X", what, (int)ToolEvents.eventCode, (int)ToolEvents.viewX,
                (int)ToolEvents.viewY, (int)ToolEvents.pictX, (int)ToolEvents.pictY,
                (unsigned)ToolEvents.modifiers);
}

class RecordingTool : public EdBase {
 public:
  int32_t keyAnswer = 0;
  void OnBeginInput() override { gCalls.push_back(Pointer("begin")); }
  int32_t OnClickWhileActive() override {
    gCalls.push_back(Pointer("click"));
    return 0;
  }
  int32_t OnButtonUp() override {
    gCalls.push_back(Pointer("up"));
    return -1;
  }
  int32_t OnRightButton() override {
    gCalls.push_back(Pointer("right"));
    return 0;
  }
  void OnMouseMove() override { gCalls.push_back(Pointer("move")); }
  int32_t OnKey() override {
    gCalls.push_back(Format("key %d/%d m%X", ToolEvents.key, ToolEvents.keyTrail, (unsigned)ToolEvents.modifiers));
    return keyAnswer;
  }
  void OnModifierKeys(uint32_t bits) override { gCalls.push_back(Format("modifiers %u", (unsigned)bits)); }
  void OnViewActivate() override { gCalls.push_back("activate"); }
  void OnViewDeactivate() override { gCalls.push_back("deactivate"); }
  void OnMouseLeave() override { gCalls.push_back("leave"); }
  void OnZoomChanged() override { gCalls.push_back("zoom"); }
  void FlushPending() override {
    gCalls.push_back("flush");
    EdBase::FlushPending();
  }
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Pumps until the display has sent back the motion of a pointer the view moved with
// SetCursorPos, so that it cannot arrive after the test's own next move.
void Settle() {
  const DWORD until = GetTickCount() + 150;
  do {
    Pump();
    Sleep(10);
  } while ((int32_t)(until - GetTickCount()) > 0);
  Pump();
}

// Where the view moved the pointer, in the view's client coordinates.
POINT PointerMovedTo(HWND view) {
  POINT p = gPointerMovedTo;
  ScreenToClient(view, &p);
  return p;
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class DocumentViews : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetViewPlatform(&kFake);
    gKeysDown.clear();
    gUnderPointer = nullptr;
    gRunningTimers.clear();
    gCalls.clear();
    app.InitInstance();
    // The cases choose their tools themselves: none comes back by itself (the start's brush).
    RememberedToolCommand = 0;
  }
  void TearDown() override {
    DestroyCurrentTool();
    EXPECT_TRUE(TheClient->CanClose());
    SetViewPlatform(nullptr);
    ResetSettingsToFactory();
  }
  VDefWind* Open(int w, int h) {
    auto* document = new VDefData(&app);
    if (!document->MakeBlank(w, h)) return nullptr;
    auto* window = new VDefWind(document, 800, 600);
    if (!window->Create()) return nullptr;
    return window;
  }
  static VDefView* ViewOf(VDefWind* w) { return w->GetImagePane()->GetImageView(); }
  void Activate(VDefWind* w) {
    SendMessageA(TheClient->HWindow, WM_MDIACTIVATE, (WPARAM)w->HWindow, 0);
    Pump();
  }
  suitetest::TempFolder dir{"docview"};
  QuorAppl app;
};

// A 1 x 1 picture in a window that is not the only one: the pane's client area is the
// scroll bar's width + 230 by its height + 50, 32 more each way with the rulers.
TEST_F(DocumentViews, WindowsFitTheirPictures) {
  VDefWind* first = Open(40, 30);
  ASSERT_NE(nullptr, first);
  VDefWind* dot = Open(1, 1);
  ASSERT_NE(nullptr, dot);
  const HWND pane = dot->GetImagePane()->HWindow;
  RECT client, vbar, hbar;
  GetClientRect(pane, &client);
  GetWindowRect(GetDlgItem(pane, 200), &vbar);
  GetWindowRect(GetDlgItem(pane, 100), &hbar);
  const int sw = vbar.right - vbar.left, sh = hbar.bottom - hbar.top;
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), sw);
  EXPECT_EQ(sw + 230, client.right);
  EXPECT_EQ(sh + 50, client.bottom);

  SetRulersShown(true);
  RefreshAllPanes();
  dot->FitToPicture();
  GetClientRect(pane, &client);
  EXPECT_EQ(sw + 262, client.right);
  EXPECT_EQ(sh + 82, client.bottom);
  SetRulersShown(false);

  // The corner between the scroll bars sizes the window.
  POINT corner = {client.right - 2, client.bottom - 2};
  ClientToScreen(pane, &corner);
  EXPECT_EQ(HTBOTTOMRIGHT, SendMessageA(pane, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)));
  POINT middle = {client.right / 2, client.bottom / 2};
  ClientToScreen(pane, &middle);
  EXPECT_NE(HTBOTTOMRIGHT, SendMessageA(pane, WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)));

  // A 3000 x 2000 picture in a 1000 x 700 area starts at 25 %: at 50 % it is 1500 wide.
  auto* big = new VDefData(&app);
  ASSERT_TRUE(big->MakeBlank(3000, 2000));
  auto* bigWindow = new VDefWind(big, 1000, 700);
  ASSERT_TRUE(bigWindow->Create());
  EXPECT_EQ(4, ViewOf(bigWindow)->GetZoom());
}

// The click that activates a window is swallowed, whether it asks the mouse-activation
// question first or arrives as a plain press; the guard lasts until timer 4 (500 ms).
TEST_F(DocumentViews, TheActivatingClickIsSwallowed) {
  VDefWind* a = Open(40, 30);
  VDefWind* b = Open(40, 30);
  ASSERT_TRUE(a && b);
  SetCurrentTool(new RecordingTool);
  VDefView* viewA = ViewOf(a);
  VDefView* viewB = ViewOf(b);
  Activate(a);
  ASSERT_EQ(viewA, CurrentView());

  gUnderPointer = viewB->HWindow;
  Activate(b);
  ASSERT_EQ(viewB, CurrentView());
  gCalls.clear();
  EXPECT_TRUE(viewB->ActivationGuard());
  EXPECT_EQ(500u, TimerPeriod(viewB->HWindow, 4));
  EXPECT_EQ(MA_NOACTIVATEANDEAT, SendMessageA(viewB->HWindow, WM_MOUSEACTIVATE, (WPARAM)a->HWindow, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  EXPECT_EQ(0u, TimerPeriod(viewB->HWindow, 4));
  EXPECT_NE(MA_NOACTIVATEANDEAT, SendMessageA(viewB->HWindow, WM_MOUSEACTIVATE, (WPARAM)a->HWindow, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  SendMessageA(viewB->HWindow, WM_LBUTTONDOWN, 0, At(3, 4));
  SendMessageA(viewB->HWindow, WM_LBUTTONUP, 0, At(3, 4));
  EXPECT_EQ(std::vector<std::string>({"begin e1 v3,4 p3,4 m0", "up e9 v3,4 p3,4 m0"}), gCalls);

  // A press straight after the activation is the activating click.
  Activate(a);
  gCalls.clear();
  Activate(b);
  SendMessageA(viewB->HWindow, WM_LBUTTONDOWN, 0, At(3, 4));
  EXPECT_EQ(std::vector<std::string>({"deactivate", "activate"}), gCalls);
  // After 500 ms the next press reaches the tool.
  Activate(a);
  Activate(b);
  gCalls.clear();
  SendMessageA(viewB->HWindow, WM_TIMER, 4, 0);
  EXPECT_FALSE(viewB->ActivationGuard());
  SendMessageA(viewB->HWindow, WM_LBUTTONDOWN, 0, At(3, 4));
  ASSERT_EQ(1u, gCalls.size());
  EXPECT_EQ(0, gCalls[0].find("begin e1"));

  // Only the current view passes events on.
  gCalls.clear();
  SendMessageA(viewA->HWindow, WM_LBUTTONDOWN, 0, At(3, 4));
  gAppActive = false;
  SendMessageA(viewB->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(5, 5));
  gAppActive = true;
  EXPECT_TRUE(gCalls.empty()) << gCalls[0];
}

// Buttons, moves and keys reach the tool with the event block filled: view and picture
// points at the zoom, Ctrl 8 and Shift 4, the held buttons while input is active.
TEST_F(DocumentViews, MouseAndKeysReachTheTool) {
  VDefWind* a = Open(40, 30);
  ASSERT_NE(nullptr, a);
  auto* tool = new RecordingTool;
  SetCurrentTool(tool);
  Activate(a);
  VDefView* view = ViewOf(a);
  ASSERT_TRUE(a->GetImagePane()->SetZoom(32));
  gCalls.clear();
  const HWND v = view->HWindow;
  SendMessageA(v, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, At(21, 9));
  EXPECT_EQ(v, GetCapture());
  EXPECT_TRUE(tool->HoldsAutoBackupLock());
  SendMessageA(v, WM_MOUSEMOVE, MK_LBUTTON, At(30, 12));
  SendMessageA(v, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, At(31, 13));
  SendMessageA(v, WM_LBUTTONUP, 0, At(31, 13));
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_FALSE(tool->HoldsAutoBackupLock());
  SendMessageA(v, WM_MOUSEMOVE, 0, At(2, 2));  // input ended: no move reaches the tool
  SendMessageA(v, WM_RBUTTONDOWN, MK_RBUTTON, At(4, 6));
  SendMessageA(v, WM_RBUTTONUP, 0, At(4, 6));
  const std::vector<std::string> want = {
      "begin e1 v21,9 p10,4 mC", "move e1 v30,12 p15,6 m0", "move e3 v31,13 p15,6 m8",
      "up e9 v31,13 p15,6 m0", "right e2 v4,6 p2,3 m0", "up e10 v4,6 p2,3 m0"};
  EXPECT_EQ(want, gCalls);
  EXPECT_EQ(0, ToolEvents.eventCode);

  // Keys: the cursor keys and Delete as key events; Ctrl+S, D, K, L and X as Left, Right,
  // Home, End and Escape; a double-byte character as one call with both bytes.
  gCalls.clear();
  SendMessageA(v, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageA(v, WM_KEYDOWN, VK_DELETE, 0);
  SendMessageA(v, WM_KEYDOWN, 'A', 0);
  for (int ch : {19, 4, 11, 12, 24, 13, int('q')}) SendMessageA(v, WM_CHAR, ch, 0);
  SendMessageA(v, WM_CHAR, 0x82, 0);
  SendMessageA(v, WM_CHAR, 0xA0, 0);
  const std::vector<std::string> keys = {
      "key 37/0 m40000000", "key 46/0 m40000000", "key 37/0 m40000000", "key 39/0 m40000000",
      "key 36/0 m40000000", "key 35/0 m40000000", "key 27/0 m40000000", "key 13/0 m40000000",
      "key 113/0 m0", "key 130/160 m0"};
  EXPECT_EQ(keys, gCalls);

  // An arrow key the tool accepts moves the pointer: one picture pixel, five with Shift,
  // never off the picture.
  tool->keyAnswer = 1;
  ASSERT_TRUE(a->GetImagePane()->SetZoom(16));
  SendMessageA(v, WM_MOUSEMOVE, 0, At(10, 10));
  SendMessageA(v, WM_KEYDOWN, VK_RIGHT, 0);
  Pump();
  EXPECT_EQ(11, ToolEvents.viewX);
  EXPECT_EQ(10, ToolEvents.viewY);
  EXPECT_EQ(11, PointerMovedTo(v).x);
  EXPECT_EQ(10, PointerMovedTo(v).y);
  gKeysDown.insert(VK_SHIFT);
  SendMessageA(v, WM_KEYDOWN, VK_DOWN, 0);
  Pump();
  EXPECT_EQ(11, ToolEvents.viewX);
  EXPECT_EQ(15, ToolEvents.viewY);
  EXPECT_EQ(11, PointerMovedTo(v).x);
  EXPECT_EQ(15, PointerMovedTo(v).y);
  SendMessageA(v, WM_MOUSEMOVE, 0, At(37, 27));
  SendMessageA(v, WM_KEYDOWN, VK_RIGHT, 0);  // 42 is past the picture
  Pump();
  EXPECT_EQ(37, ToolEvents.viewX);

  // A press on the pane beside the view reaches the tool in view coordinates.
  tool->keyAnswer = 0;
  gCalls.clear();
  POINT onPane = {-3, 4};
  MapWindowPoints(v, a->GetImagePane()->HWindow, &onPane, 1);
  SendMessageA(a->GetImagePane()->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(onPane.x, onPane.y));
  SendMessageA(v, WM_LBUTTONUP, 0, At(-3, 4));
  ASSERT_EQ(2u, gCalls.size());
  EXPECT_EQ(0, gCalls[0].find("begin e1 v-3,4 "));
}

// Held modifiers: a change to none is reported at once, a held key 200 ms after it went
// down (timer 3) while it is still held.
TEST_F(DocumentViews, ModifierKeysAreReportedOncePerChange) {
  VDefWind* a = Open(40, 30);
  ASSERT_NE(nullptr, a);
  SetCurrentTool(new RecordingTool);
  Activate(a);
  VDefView* view = ViewOf(a);
  gUnderPointer = view->HWindow;
  gCalls.clear();
  // Shift pressed and released within 200 ms: only the release.
  gKeysDown = {VK_SHIFT};
  view->IdleAction(0);
  EXPECT_EQ(200u, TimerPeriod(view->HWindow, 3));
  gKeysDown.clear();
  view->IdleAction(0);
  SendMessageA(view->HWindow, WM_TIMER, 3, 0);
  EXPECT_EQ(std::vector<std::string>({"modifiers 0"}), gCalls);
  // Ctrl held: reported once at the timer, then the release.
  gCalls.clear();
  gKeysDown = {VK_CONTROL};
  view->IdleAction(0);
  view->IdleAction(1);
  EXPECT_TRUE(gCalls.empty());
  SendMessageA(view->HWindow, WM_TIMER, 3, 0);
  EXPECT_EQ(0u, TimerPeriod(view->HWindow, 3));
  gKeysDown.clear();
  view->IdleAction(2);
  EXPECT_EQ(std::vector<std::string>({"modifiers 8", "modifiers 0"}), gCalls);
  // Nothing while the pointer is elsewhere.
  gCalls.clear();
  gUnderPointer = nullptr;
  gKeysDown = {VK_SPACE};
  view->IdleAction(3);
  EXPECT_TRUE(gCalls.empty());

  // The pointer-left watch: a move starts timer 2 (150 ms) for three ticks; each tick with
  // the pointer outside the view and its pane tells the tool.
  SendMessageA(view->HWindow, WM_MOUSEMOVE, 0, At(5, 5));
  EXPECT_EQ(150u, TimerPeriod(view->HWindow, 2));
  EXPECT_EQ(3, view->PointerLeftTicks());
  gUnderPointer = view->HWindow;
  SendMessageA(view->HWindow, WM_TIMER, 2, 0);
  gUnderPointer = TheClient->HWindow;
  SendMessageA(view->HWindow, WM_TIMER, 2, 0);
  SendMessageA(view->HWindow, WM_TIMER, 2, 0);
  EXPECT_EQ(0u, TimerPeriod(view->HWindow, 2));
  EXPECT_EQ(0, view->PointerLeftTicks());
  EXPECT_EQ(std::vector<std::string>({"leave", "leave"}), gCalls);
}

// A drag of a tool that may end on another view marks the view under the pointer and ends
// there: its window is activated and the button-up reaches the tool at its point.
TEST_F(DocumentViews, DragsEndOnAnotherView) {
  VDefWind* a = Open(40, 30);
  VDefWind* b = Open(40, 30);
  ASSERT_TRUE(a && b);
  auto* tool = new RecordingTool;
  tool->flags |= kToolEndsOnOtherView;
  SetCurrentTool(tool);
  Activate(a);
  VDefView* viewA = ViewOf(a);
  VDefView* viewB = ViewOf(b);
  gUnderPointer = viewA->HWindow;
  SendMessageA(viewA->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
  gUnderPointer = viewB->HWindow;
  POINT inA = {5, 6};
  MapWindowPoints(viewB->HWindow, viewA->HWindow, &inA, 1);
  SendMessageA(viewA->HWindow, WM_MOUSEMOVE, MK_LBUTTON, At(inA.x, inA.y));
  EXPECT_EQ(viewB, viewA->DropTargetView());
  gCalls.clear();
  SendMessageA(viewA->HWindow, WM_LBUTTONUP, 0, At(inA.x, inA.y));
  EXPECT_EQ(nullptr, viewA->DropTargetView());
  Pump();
  EXPECT_EQ(viewB, CurrentView());
  ASSERT_FALSE(gCalls.empty());
  EXPECT_EQ("up e9 v5,6 p5,6 m0", gCalls.back());
}

// Edit commands 1 and 16 reach undo and redo, the frame's one route: a tool without a
// floating selection keeps what it holds (the undo closes a pending change itself); the
// tool hears of zoom changes; InvalidatePictRect gives the zoomed rectangle one pixel larger.
TEST_F(DocumentViews, CommandsZoomAndInvalidation) {
  VDefWind* a = Open(40, 30);
  ASSERT_NE(nullptr, a);
  SetCurrentTool(new RecordingTool);
  Activate(a);
  VDefView* view = ViewOf(a);
  auto* document = view->GetImageDocument();
  vdatadef* p = document->Picture();
  ASSERT_EQ(p, gCurrentPicture);
  ClearUndoChain();
  ASSERT_TRUE(EnsureUndoBuffers(p->width, p->height, 24));
  BeginUndoStep(-1);
  BeginUndoStep(100);
  const EdRect dot = {7, 7, 5, 5};
  SaveAreaForUndo(0, &dot);
  unsigned char* px = p->pixels + 5 * p->rowBytes + 7 * 3;
  std::memset(px, 0x11, 3);
  PushPixelUndoStep();
  gCalls.clear();
  ASSERT_TRUE(PostViewMessage(1, false));
  Pump();
  EXPECT_EQ(0xFF, px[0]);
  ASSERT_TRUE(PostViewMessage(16, true));
  Pump();
  EXPECT_EQ(0x11, px[0]);
  EXPECT_TRUE(gCalls.empty()) << "not flushed";
  FreeUndoBuffers();

  struct { int32_t zoom; RECT want; } cases[] = {
      {8, {5, 5, 6, 6}}, {32, {20, 20, 23, 23}}, {2, {1, 1, 2, 2}}};
  for (const auto& c : cases) {
    gCalls.clear();
    ASSERT_TRUE(a->GetImagePane()->SetZoom(c.zoom));
    EXPECT_EQ(std::vector<std::string>({"zoom"}), gCalls);
    Pump();
    ValidateRect(view->HWindow, nullptr);
    const EdRect r = {10, 10, 10, 10};
    InvalidatePictRect(&r);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(view->HWindow, &update, FALSE));
    EXPECT_EQ(c.want.left, update.left) << c.zoom;
    EXPECT_EQ(c.want.top, update.top) << c.zoom;
    EXPECT_EQ(c.want.right, update.right) << c.zoom;
    EXPECT_EQ(c.want.bottom, update.bottom) << c.zoom;
  }
}

// While a page prints the view paints a hatch; when the lock goes the view is painted
// again.
TEST_F(DocumentViews, PrintingLocksTheDrawing) {
  GridShown.Set(false);
  VDefWind* a = Open(16, 16);
  ASSERT_NE(nullptr, a);
  Activate(a);
  VDefView* view = ViewOf(a);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  auto greys = [&]() {
    GdiFlush();
    int n = 0;
    for (int i = 0; i < 256; ++i) n += (static_cast<uint32_t*>(bits)[i] & 0xFFFFFF) == 0x808080;
    return n;
  };
  auto paint = [&]() {
    std::memset(bits, 0, 16 * 16 * 4);
    TDC tdc(dc);
    TRect all(0, 0, 16, 16);
    view->Paint(tdc, false, all);
  };
  {
    VDefData::LockDrawing lock(view->GetImageDocument());
    {
      VDefData::LockDrawing inner(view->GetImageDocument());
    }
    EXPECT_EQ(1, view->GetImageDocument()->PrintBusy());
    paint();
    EXPECT_GT(greys(), 16);
    EXPECT_LT(greys(), 256);
    Pump();
    ValidateRect(view->HWindow, nullptr);
  }
  EXPECT_TRUE(GetUpdateRect(view->HWindow, nullptr, FALSE));
  paint();
  EXPECT_EQ(0, greys());
  int white = 0;
  for (int i = 0; i < 256; ++i) white += (static_cast<uint32_t*>(bits)[i] & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 200);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

// A tool's change to the plane shows at once: RedrawTargetRect draws the rectangle from
// (x, y) to (x + w, y + h), both edges inclusive, at the view scale into the tools' drawing
// context, and nothing else of the view.
TEST_F(DocumentViews, RedrawTargetRectDrawsTheChangedArea) {
  GridShown.Set(false);
  VDefWind* a = Open(16, 16);
  ASSERT_NE(nullptr, a);
  Activate(a);
  VDefView* view = ViewOf(a);
  vdatadef* p = view->GetImageDocument()->Picture();
  ASSERT_EQ(p, gCurrentPicture);
  for (const int32_t zoom : {16, 32}) {
    a->GetImagePane()->SetZoom(zoom);  // false when it already is
    ASSERT_EQ(zoom, view->GetZoom());
    ASSERT_EQ(zoom, gViewScale);
    const int k = zoom / 16, side = 16 * k;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::memset(p->pixels, 0xFF, (size_t)p->rowBytes * p->height);
    {
      TDC tdc(dc);
      TRect all(0, 0, side, side);
      view->Paint(tdc, false, all);
    }
    std::memset(p->pixels, 0, (size_t)p->rowBytes * p->height);  // a tool paints it black
    const HDC oldDc = gViewDC;
    gViewDC = dc;
    RedrawTargetRect(3, 4, 2, 1);
    gViewDC = oldDc;
    GdiFlush();
    int wrong = 0;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const bool inside = x >= 3 * k && x < 6 * k && y >= 4 * k && y < 6 * k;
        const uint32_t v = static_cast<uint32_t*>(bits)[y * side + x] & 0xFFFFFF;
        wrong += v != (inside ? 0u : 0xFFFFFFu);
      }
    EXPECT_EQ(0, wrong) << zoom;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Without a current picture there is nothing to draw.
  vdatadef* current = gCurrentPicture;
  SetCurrentPicture(nullptr);
  RedrawTargetRect(0, 0, 1, 1);
  SetCurrentPicture(current);
}

// The status items paint inside their own boxes, as the item bar paints them (with the
// origin at the item's corner): the background colour fills the base item and the size
// text ends inside the size item.
TEST_F(DocumentViews, StatusItemsPaintInsideTheirBoxes) {
  VDefWind* a = Open(4000, 3000);
  ASSERT_NE(nullptr, a);
  a->GetImagePane()->GetImageDocument()->Picture()->background = 0x00FF00;
  const int h = GetSystemMetrics(SM_CYHSCROLL);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 12 * h + 40;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const int width = info.bmiHeader.biWidth;
  std::memset(bits, 0x7F, (size_t)width * h * 4);
  RECT base = {}, size = {};
  for (int id : {101, 100, 104}) {
    RDocItem* item = a->GetImagePane()->FindItem(id);
    ASSERT_NE(nullptr, item);
    const TRect b = item->GetBounds();
    if (id == 100) base = b;
    if (id == 104) size = b;
    SetViewportOrgEx(dc, b.left, b.top, nullptr);
    TDC tdc(dc);
    item->Paint(tdc);
  }
  GdiFlush();
  const uint32_t* px = static_cast<const uint32_t*>(bits);
  EXPECT_EQ(0x00FF00u, px[(h / 2) * width + (base.left + base.right) / 2] & 0xFFFFFF);
  const uint32_t text = GetSysColor(COLOR_BTNTEXT);
  const uint32_t textRgb = (text & 0xFF) << 16 | (text & 0xFF00) | ((text >> 16) & 0xFF);
  int inside = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < width; ++x)
      if ((px[y * width + x] & 0xFFFFFF) == textRgb) (x > size.left + 1 && x < size.right - 2 ? inside : outside) += x >= size.left;
  EXPECT_GT(inside, 20);
  EXPECT_EQ(0, outside);
  for (int x = size.right; x < width; ++x) ASSERT_EQ(0x7F7F7Fu, px[x] & 0xFFFFFF) << x;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace

namespace {

// ---- tools made by the factory, and what the handlers and the tool windows hear ----

std::vector<std::string> gToolLog;
int gToolsAlive = 0;

int gToolsMade = 0;

class MadeTool : public EdBase {
 public:
  MadeTool() : serial(++gToolsMade) { ++gToolsAlive; }
  const int serial;
  ~MadeTool() override {
    --gToolsAlive;
    gToolLog.push_back(Format("gone %d", (int)toolId));
  }
  void Cancel() override { gToolLog.push_back(Format("cancel %d", (int)toolId)); }
  void CancelAll() override { gToolLog.push_back(Format("cancel all %d", (int)toolId)); }
};

class HandTool : public TemporaryTool {
 public:
  HandTool() : TemporaryTool(5) { ++gToolsAlive; }
  ~HandTool() override {
    --gToolsAlive;
    gToolLog.push_back(Format("gone %d", (int)toolId));
  }
};

EdBase* MakeMadeTool(int32_t) { return new MadeTool; }
EdBase* MakeHandTool(int32_t) { return new HandTool; }

void RecordWriteMode(int32_t c) { gToolLog.push_back(Format("write mode %d", (int)c)); }
void RecordMaskCommand(int32_t c) { gToolLog.push_back(Format("mask %d", (int)c)); }

bool gPaletteOpen = false;
bool PaletteOffers(int32_t) { return gPaletteOpen; }
void RememberChoice(int32_t c) { gToolLog.push_back(Format("remember %d", (int)c)); }
void ResetButtons() { gToolLog.push_back("reset buttons"); }
void MarkTool(int32_t c) { gToolLog.push_back(Format("mark %d", (int)c)); }
void PopUpPanel() { gToolLog.push_back("option panel"); }

const int32_t kMadeIds[] = {17, 18, 34, 64, 65, 74, 172};

class ToolRouting : public DocumentViews {
 protected:
  void SetUp() override {
    DocumentViews::SetUp();
    for (int32_t id : kMadeIds) RegisterToolMaker(id, MakeMadeTool);
    RegisterToolMaker(10, MakeHandTool);
    RegisterToolMaker(33, MakeHandTool);
    SetWriteModeHandler(RecordWriteMode);
    SetMaskCommandHandler(RecordMaskCommand);
    saved_ = TheToolHost;
    TheToolHost.paletteOffers = PaletteOffers;
    TheToolHost.rememberToolChoice = RememberChoice;
    TheToolHost.resetPaletteButtons = ResetButtons;
    TheToolHost.markTool = MarkTool;
    TheToolHost.popUpOptionPanel = PopUpPanel;
    gPaletteOpen = false;
    gToolLog.clear();
    ToolEvents.toolId = 0;
    EditStateFlags = 0;
  }
  void TearDown() override {
    DestroyCurrentTool();
    EXPECT_EQ(0, gToolsAlive);
    for (int32_t id : kMadeIds) RegisterToolMaker(id, nullptr);
    RegisterToolMaker(10, nullptr);
    RegisterToolMaker(33, nullptr);
    SetWriteModeHandler(nullptr);
    SetMaskCommandHandler(nullptr);
    TheToolHost = saved_;
    OneShotMode = 0;
    DocumentViews::TearDown();
  }
  // A command as the program sends it: posted to the current view.
  void Command(int32_t command) {
    ASSERT_TRUE(PostViewMessage(command, false));
    Pump();
  }
  static int32_t CurrentId() { return CurrentTool() ? CurrentTool()->toolId : -1; }
  ToolHost saved_;
};

// Commands reach their handler by range: up to 62 the edit commands, 63-126 the tool
// factory, 127-166 the write modes, from 167 the mask commands (172/173 make tools).
TEST_F(ToolRouting, CommandsReachTheirHandlersByRange) {
  VDefWind* a = Open(40, 30);
  ASSERT_NE(nullptr, a);
  Activate(a);
  struct Case {
    int32_t command;
    int32_t toolAfter;       // -1: no tool
    bool sameTool;           // the tool before stays (absorbed the command)
    const char* log;         // what the handlers and tools said, joined by "; "
    int32_t returnId;        // ToolReturnId after a factory run, -2: not checked
  } cases[] = {
      {74, 74, false, "", 0},                 // a drawing tool
      {74, 74, true, "", 74},                 // chosen again: the tool absorbs it
      {65, 65, false, "gone 74", 74},         // another tool: the old one goes first
      {88, -1, false, "gone 65", 65},         // an id without a tool class leaves none
      {130, -1, false, "write mode 130", -2},
      {166, -1, false, "write mode 166", -2},
      {167, -1, false, "mask 167", -2},
      {178, -1, false, "mask 178", -2},
      {172, 172, false, "", 88},              // the mask colour pick-up is a tool
      {18, 18, false, "gone 172", -2},        // a selection command makes its tool
      {17, 17, false, "gone 18", -2},
      {2, 17, true, "", -2},                  // copy with nothing selected: the tool stays
      {26, 17, true, "", -2},                 // the selection's own window: nothing without a selection
      {8, -1, false, "gone 17", -2},          // an edit command without a case: no tool (5 calls up a part)
      {64, 64, false, "", 8},
      {34, 34, false, "gone 64", -2},
      {15, 34, true, "mark 34; cancel 34", -2},
      {14, 34, true, "mark 34; cancel all 34", -2},
  };
  for (const Case& c : cases) {
    gToolLog.clear();
    auto serialOf = [](EdBase* t) { auto* m = dynamic_cast<MadeTool*>(t); return m ? m->serial : 0; };
    const int before = serialOf(CurrentTool());
    Command(c.command);
    std::string log;
    for (const std::string& s : gToolLog) log += (log.empty() ? "" : "; ") + s;
    EXPECT_EQ(c.log, log) << c.command;
    EXPECT_EQ(c.toolAfter, CurrentId()) << c.command;
    if (c.toolAfter >= 0) EXPECT_EQ(c.toolAfter, ToolEvents.toolId) << c.command;
    EXPECT_EQ(c.sameTool, before != 0 && before == serialOf(CurrentTool())) << c.command;
    if (c.returnId != -2) EXPECT_EQ(c.returnId, ToolReturnId()) << c.command;
  }
  Command(18);
  EXPECT_EQ(1, ToolEvents.selectionMode);
  Command(17);
  EXPECT_EQ(0, ToolEvents.selectionMode);
}

// Every command's status help is the string of its number, as the status bar shows it when
// the pointer rests on the command's menu item or palette button; the tools' guidance texts.
TEST(CommandHelp, EveryCommandHasItsStatusHelp) {
  struct Case {
    UINT id;
    const char* text;
  } cases[] = {
      {1, "直前の操作を取り消します｡"},
      {2, "選択範囲をクリップボードに積み込みます｡"},
      {3, "選択範囲を削除し､クリップボードに積み込みます｡"},
      {4, "クリップボード上のデータを貼り付けます｡"},
      {5, "登録部品を呼び出します｡"},
      {6, "選択イメージを拡大または縮小します｡"},
      {7, "選択イメージを回転します｡"},
      {9, "選択イメージを数値指定で回転または拡大します｡"},
      {10, "ウィンドウ内で画像をスクロールします｡"},
      {16, "取り消した操作を復活させます｡"},
      {17, "長方形で囲んだ範囲を選択します｡"},
      {18, "ドラッグした範囲を選択します｡"},
      {19, "直線で囲んだ範囲を選択します｡"},
      {20, "同じ色の範囲を選択します｡"},
      {22, "選択イメージをスライドさせて形を変えます｡"},
      {23, "選択イメージを台形状に変えます｡"},
      {24, "選択イメージの1点を指定して自由に形を変えます｡"},
      {26, "選択範囲を別のウィンドウを開いて編集します｡"},
      {27, "選択した範囲の背景色を透過します｡"},
      {28, "選択範囲を起動編集できる形式でクリップボードへコピーする"},
      {29, "選択イメージを部品として登録します｡"},
      {30, "この画像の全データ(マスクを含む)を選択します。"},
      {31, "この画像の全データを選択します｡"},
      {32, "何も選択されていない状態にします｡"},
      {33, "画像を拡大(右クリックで縮小)表示します｡"},
      {34, "レイヤーの表示位置を変更します｡"},
      {35, "余分な領域を切り取ります｡"},
      {37, "選択レイヤーを拡大,回転,変形できる状態にします。"},
      {39, "ピクチャーにアンチエイリアスを施して貼り付けます｡"},
      {40, "画像の輪郭を抽出して画像を囲むように多角形で選択します｡"},
      {41, "前回の多角形選択を編集し、画像を選択します。"},
      {64, "クリックした位置の色を拾い出します｡"},
      {65, "直線または連続した直線を描きます｡"},
      {66, "１行の文字を入力します｡"},
      {67, "ブラシを使って自由な線を描きます｡"},
      {68, "スプレーを使って描きます｡"},
      {69, "なめらかな曲線を描きます｡"},
      {70, "長方形や正方形を描きます｡"},
      {71, "楕円･楕円弧または円を描きます｡"},
      {72, "同じ色の範囲を塗りつぶします｡"},
      {73, "直前の描画図形や選択イメージを複写します｡"},
      {74, "1ドットの自由な線や直線を描きます｡"},
      {75, "画像を消します｡"},
      {76, "選択イメージを画像に連続して押印します｡"},
      {78, "明るくしたり暗くしたりします｡"},
      {80, "水を落としたようにします｡"},
      {81, "指でこすったようにします｡"},
      {82, "画像を別の位置に写し取ります｡"},
      {83, "イメージを切り替えて画像に連続して押印します｡"},
      {84, "選択レイヤーに含まれている文字列を編集します｡"},
      {85, "複数行の文字を入力します｡"},
      {86, "画像の直線部分を指定し垂直または水平になるよう回転します｡"},
      {87, "三角形など、あらかじめ設定された形を描きます｡"},
      {135, "選択イメージに斜め方向のグラデーションの影を付けます｡"},
      {136, "選択イメージの周りにグラデーションの影を付けます｡"},
      {137, "選択イメージの全体または一部を透明にします｡"},
      {139, "選択イメージの範囲を広げたり縮めたりします｡"},
      {140, "選択イメージの余白（背景色）部分を取り除きます。"},
      {141, "選択範囲以外を選択状態にします｡"},
      {168, "マスクの表示/非表示を切り替えます｡"},
      {169, "描画時のマスク機能有効/無効を切り替えます｡"},
      {170, "選択イメージをマスクとして登録します｡"},
      {171, "選択イメージからマスクを除きます｡"},
      {172, "指定色のデータをマスクとして登録します｡"},
      {173, "指定色のデータからマスクを除きます｡"},
      {174, "マスクを付けた領域と付けていない領域を逆にします｡"},
      {175, "マスクを削除します｡"},
      {176, "描画状態を見ながらマスクデータを編集します｡"},
      {177, "マスクデータを別ウィンドウを開いて編集します｡"},
      {178, "マスクデータを新しく作成します｡"},
      {179, "他の画像ファイルをマスクデータとして読み込みます｡"},
      {180, "マスク一覧の中から使用するマスクを選択します｡"},
      {181, "選択イメージ以外をマスクとして登録します｡"},
      {182, "マスクデータの名前を変更したり削除したりします｡"},
      {184, "マスクデータの複製を作成します｡"},
      // the tools' guidance
      {6800, "マスクに追加する色を選択してください。（右クリックでキャンセル）"},
      {6801, "マスクから削除する色を選択してください。（右クリックでキャンセル）"},
      {6802, "拡大したい場所でクリック（右クリックで縮小）してください。"},
      {6803, "選択したい範囲をクリックしてください。"},
      {6804, "選択したい範囲をマウスでなぞってください。"},
      {6805, "選択したい範囲をクリックし,ダブルクリックで決定してください。"},
      {6806, "同じ色が続いている領域でクリックしてください。"},
      {6807, "文字を入力する位置を指定してください。"},
      {6808, "参照点は右クリックで変更できます。"},
      {6809, "水平または垂直にしたい部分を直線で指定してください。"},
      {6810, "表示イメージを選択対象にしています。選択範囲の表示イメージにﾌｨﾙﾀをかけ、現在のレイヤーに置きます。"},
  };
  for (const Case& c : cases) {
    char text[256] = {};
    LoadStringA(GetModuleHandleA(nullptr), c.id, text, sizeof text);
    EXPECT_STREQ(c.text, text) << c.id;
  }
}

// The hand scroll and the zoom rectangle are made over the current tool: a tool with
// pending input waits and comes back, any other goes at once.
TEST_F(ToolRouting, TemporaryToolsSuspendTheCurrentTool) {
  VDefWind* a = Open(40, 30);
  ASSERT_NE(nullptr, a);
  Activate(a);
  VDefView* view = ViewOf(a);

  // Pending input: the tool waits under the hand scroll; copy and cut are unavailable.
  Command(74);
  EdBase* pencil = CurrentTool();
  pencil->flags |= kToolPendingInput;
  EditStateFlags = 0x4C;
  Command(10);
  ASSERT_EQ(10, CurrentId());
  ASSERT_NE(nullptr, CurrentTool()->GetSuspendedTool());
  EXPECT_EQ(pencil, CurrentTool()->GetSuspendedTool()->tool);
  EXPECT_EQ(0x4Cu, CurrentTool()->GetSuspendedTool()->editState);
  EXPECT_EQ(0u, EditStateFlags);
  // The zoom rectangle over the hand scroll takes the same waiting tool.
  gToolLog.clear();
  Command(33);
  EXPECT_EQ(33, CurrentId());
  EXPECT_EQ(pencil, CurrentTool()->GetSuspendedTool()->tool);
  EXPECT_EQ(std::vector<std::string>({"gone 10"}), gToolLog);
  // Cancel gives it back with its edit state, and the palette marks it.
  gToolLog.clear();
  Command(15);
  EXPECT_EQ(pencil, CurrentTool());
  EXPECT_EQ(74, ToolEvents.toolId);
  EXPECT_EQ(0x4Cu, EditStateFlags);
  EXPECT_EQ(std::vector<std::string>({"gone 33", "mark 74", "cancel 74"}), gToolLog);

  // Choosing the waiting tool again brings it back and the temporary tool goes.
  Command(10);
  gToolLog.clear();
  Command(74);
  EXPECT_EQ(pencil, CurrentTool());
  EXPECT_EQ(std::vector<std::string>({"gone 10"}), gToolLog);
  // Another tool ends the waiting tool's input; both go and the new tool is made.
  Command(10);
  gToolLog.clear();
  Command(65);
  EXPECT_EQ(65, CurrentId());
  EXPECT_EQ(std::vector<std::string>({"cancel all 74", "gone 10", "gone 74"}), gToolLog);
  // EndTemporaryTool gives the waiting tool back; it does nothing for other tools.
  CurrentTool()->flags |= kToolPendingInput;
  EdBase* lines = CurrentTool();
  Command(33);
  EndTemporaryTool();
  EXPECT_EQ(lines, CurrentTool());
  EndTemporaryTool();
  EXPECT_EQ(lines, CurrentTool());

  // Without pending input the tool goes at once and the view is repainted to wipe its
  // feedback; cancelling the hand scroll then leaves it current.
  lines->flags &= ~kToolPendingInput;
  Pump();
  ValidateRect(view->HWindow, nullptr);
  gToolLog.clear();
  ASSERT_TRUE(view->RunToolCommand(10));  // not pumped: the repaint waits
  EXPECT_EQ(std::vector<std::string>({"gone 65"}), gToolLog);
  EXPECT_EQ(nullptr, CurrentTool()->GetSuspendedTool());
  RECT update;
  ASSERT_TRUE(GetUpdateRect(view->HWindow, &update, FALSE));
  EXPECT_EQ(40, update.right);
  Command(15);
  EXPECT_EQ(10, CurrentId());
}

// Typed characters reach the shortcuts of the default key handling: tools by the palette,
// zoom and centring of the view, the tool windows; the groups a tool allows depend on its
// input state, and the one-shot mode allows only the zoom keys.
TEST_F(ToolRouting, KeyShortcutsOfTheDefaultKeyHandling) {
  VDefWind* a = Open(40, 30);
  ASSERT_NE(nullptr, a);
  Activate(a);
  VDefView* view = ViewOf(a);
  struct Case {
    char key;
    bool palette;
    bool inputActive;
    bool oneShot;
    int32_t zoomAfter;
    const char* log;
    int32_t toolAfter;  // the tool chosen by the key (the factory's tool), 0: unchanged
  } cases[] = {
      {'i', false, false, false, 32, "", 0},
      {'I', false, false, false, 64, "", 0},
      {'o', false, false, false, 32, "", 0},
      {'v', false, false, false, 16, "", 0},
      {'V', false, false, false, 32, "", 0},
      {'1', false, false, false, 32, "", 0},            // no palette: nothing
      {'1', true, false, false, 32, "gone 64", 74},     // the pencil through the palette
      {'6', true, true, false, 32, "", 0},              // tool keys wait while input is active
      {'i', true, true, false, 64, "", 0},              // view keys do not
      {'x', true, true, false, 64, "option panel", 0},
      {'e', true, false, false, 64, "remember 19; reset buttons; gone 64", 19},
      {'d', true, false, false, 64, "gone 64", 17},
      {'1', true, false, true, 64, "", 0},              // one-shot: only the zoom keys
      {'o', true, false, true, 32, "", 0},
      {'k', true, false, false, 32, "", 0},             // no such shortcut
  };
  for (const Case& c : cases) {
    RegisterToolMaker(19, MakeMadeTool);
    SetCurrentTool(new MadeTool);
    CurrentTool()->toolId = 64;
    ToolEvents.toolId = 64;
    if (c.inputActive) CurrentTool()->flags |= kToolInputActive;
    gPaletteOpen = c.palette;
    OneShotMode = c.oneShot ? 1 : 0;
    gToolLog.clear();
    SendMessageA(view->HWindow, WM_CHAR, (WPARAM)(unsigned char)c.key, 0);
    Pump();
    OneShotMode = 0;
    std::string log;
    for (const std::string& s : gToolLog) log += (log.empty() ? "" : "; ") + s;
    EXPECT_EQ(c.log, log) << c.key;
    EXPECT_EQ(c.zoomAfter, view->GetZoom()) << c.key;
    EXPECT_EQ(c.toolAfter ? c.toolAfter : 64, CurrentId()) << c.key;
  }
  RegisterToolMaker(19, nullptr);
  // '^' posts the eraser at once; Escape as a key event cancels the tool.
  gPaletteOpen = false;
  RegisterToolMaker(75, MakeMadeTool);
  SendMessageA(view->HWindow, WM_CHAR, '^', 0);
  Pump();
  EXPECT_EQ(75, CurrentId());
  gToolLog.clear();
  SendMessageA(view->HWindow, WM_CHAR, 24, 0);  // Ctrl+X: Escape
  EXPECT_EQ(std::vector<std::string>({"cancel 75"}), gToolLog);
  DestroyCurrentTool();
  RegisterToolMaker(75, nullptr);
  // The table: 34 entries and the end.
  int n = 0;
  while (KeyShortcutTable[n].handler) ++n;
  EXPECT_EQ(34, n);
}

// The visible part of the picture follows scrolling and zooming; a zoom keeps ZoomCentre in
// the middle of the pane, and the pane zooms to a picture rectangle.
TEST_F(ToolRouting, ZoomCentreAndTheVisiblePart) {
  VDefWind* a = Open(400, 300);
  ASSERT_NE(nullptr, a);
  Activate(a);
  VDefPane* pane = a->GetImagePane();
  VDefView* view = pane->GetImageView();
  ASSERT_EQ(pane, GetActivePane());
  ASSERT_EQ(16, view->GetZoom());
  EXPECT_EQ(0, VisiblePictRect.left);
  EXPECT_EQ(399, VisiblePictRect.right);
  EXPECT_EQ(0, VisiblePictRect.top);
  EXPECT_EQ(299, VisiblePictRect.bottom);
  RECT frame;
  GetClientRect(pane->GetFrame()->HWindow, &frame);

  struct Case {
    POINT centre;
    int32_t zoom;
  } cases[] = {{{100, 80}, 64}, {{300, 200}, 32}, {{-1, -1}, 128}, {{250, 20}, 256}};
  for (const Case& c : cases) {
    ZoomCentre = c.centre;
    ASSERT_TRUE(pane->SetZoom(c.zoom)) << c.zoom;
    const int k = c.zoom / 16;
    const int32_t wantX = c.centre.x < 0 ? 200 : c.centre.x, wantY = c.centre.y < 0 ? 150 : c.centre.y;
    // The visible part: the frame's size in picture pixels around the centre, inside the
    // picture.
    const int32_t w = (frame.right + k - 1) / k, h = (frame.bottom + k - 1) / k;
    const int32_t left = std::max<int32_t>(0, std::min<int32_t>(400 - frame.right / k, (wantX * k - frame.right / 2) / k));
    const int32_t top = std::max<int32_t>(0, std::min<int32_t>(300 - frame.bottom / k, (wantY * k - frame.bottom / 2) / k));
    EXPECT_NEAR(left, VisiblePictRect.left, 1) << c.zoom;
    EXPECT_NEAR(top, VisiblePictRect.top, 1) << c.zoom;
    EXPECT_NEAR(w, VisiblePictRect.right - VisiblePictRect.left + 1, 1) << c.zoom;
    EXPECT_NEAR(h, VisiblePictRect.bottom - VisiblePictRect.top + 1, 1) << c.zoom;
    // The picture remembers the top-left of what its view shows.
    EXPECT_EQ(VisiblePictRect.left, view->GetImageDocument()->Picture()->viewX) << c.zoom;
    EXPECT_EQ(VisiblePictRect.top, view->GetImageDocument()->Picture()->viewY) << c.zoom;
  }

  // Centring on the marked point; nothing without one.
  ASSERT_TRUE(pane->SetZoom(64));
  pane->ScrollTo(0, 0, false);
  EXPECT_EQ(0, VisiblePictRect.left);
  ZoomCentre = {-1, -1};
  EXPECT_FALSE(RecentreActiveView(false));
  ZoomCentre = {200, 150};
  EXPECT_TRUE(RecentreActiveView(false));
  EXPECT_NEAR(200, (VisiblePictRect.left + VisiblePictRect.right + 1) / 2, 1);
  EXPECT_NEAR(150, (VisiblePictRect.top + VisiblePictRect.bottom + 1) / 2, 1);
  // The point under the pointer becomes the centre (the pointer must be over the view).
  POINT at = {40, 24};
  const RECT before = {VisiblePictRect.left, VisiblePictRect.top, 0, 0};
  POINT screen = {at.x, at.y};
  const TRect visible = pane->GetVisibleRect();
  screen.x = visible.left + at.x;
  screen.y = visible.top + at.y;
  const POINT inView = screen;
  ClientToScreen(view->HWindow, &screen);
  SetCursorPos(screen.x, screen.y);
  Settle();
  ASSERT_TRUE(RecentreActiveView(true));
  EXPECT_EQ(inView.x / 4, ZoomCentre.x);
  EXPECT_EQ(inView.y / 4, ZoomCentre.y);
  EXPECT_EQ(before.left + at.x / 4, ZoomCentre.x);
  SetCursorPos(0, 0);
  Settle();
  EXPECT_FALSE(RecentreActiveView(true));

  // Zooming to a rectangle: the largest zoom at which its width fits the pane, centred.
  RECT paneClient;
  GetClientRect(pane->HWindow, &paneClient);
  const EdRect box = {40, 60, 20, 30};
  int32_t want = 0;
  for (int i = 8; i >= 0 && !want; --i)
    if (20 < paneClient.right * 16 / kZoomSteps[i]) want = kZoomSteps[i];
  ASSERT_TRUE(pane->SetZoom(16));
  ZoomActivePaneToRect(0, &box);
  EXPECT_EQ(want, view->GetZoom());
  EXPECT_EQ(50, ZoomCentre.x);
  EXPECT_EQ(25, ZoomCentre.y);
  // A narrow rectangle marks its corner and zooms one step in; the marker and a negative
  // code one step out each.
  ASSERT_TRUE(pane->SetZoom(32));
  const EdRect thin = {7, 8, 9, 20};
  ZoomActivePaneToRect(5, &thin);
  EXPECT_EQ(64, view->GetZoom());
  EXPECT_EQ(7, ZoomCentre.x);
  EXPECT_EQ(9, ZoomCentre.y);
  ZoomActivePaneToRect(0, &kZoomOutRect);
  EXPECT_EQ(32, view->GetZoom());
  ZoomActivePaneToRect(-1, nullptr);
  EXPECT_EQ(16, view->GetZoom());
  ZoomCentre = {-1, -1};

  // The pane's size as last restored, and no active pane after deactivation.
  int32_t pw = 0, ph = 0;
  ASSERT_TRUE(GetActivePaneSize(&pw, &ph));
  RECT paneWindow;
  GetWindowRect(pane->HWindow, &paneWindow);
  EXPECT_EQ(paneWindow.right - paneWindow.left, pw);
  EXPECT_FALSE(IsActiveDocumentWindowMaximised());
}

// The floating selection's outline marches on the view's tool timer (500 ms) while it
// blinks; a picture opens where its view last showed it; the views' smaller services.
std::vector<std::string> gFloatLog;
bool gFloatExists = false;
bool FloatExists() { return gFloatExists; }
void FloatOutline(bool on) { gFloatLog.push_back(on ? "outline on" : "outline off"); }
bool FloatOutlineActive() { return true; }
void FloatAdvance() { gFloatLog.push_back("step"); }

TEST_F(ToolRouting, ViewServices) {
  VDefWind* a = Open(1200, 900);
  ASSERT_NE(nullptr, a);
  Activate(a);
  VDefView* view = ViewOf(a);
  const HWND v = view->HWindow;
  TheToolHost.floatingSelectionExists = FloatExists;
  TheToolHost.setFloatOutlineVisible = FloatOutline;
  TheToolHost.floatOutlineActive = FloatOutlineActive;
  TheToolHost.advanceFloatOutline = FloatAdvance;
  gFloatLog.clear();
  gFloatExists = false;
  SetFloatingSelectionBlink(true);  // no floating selection: nothing
  EXPECT_EQ(0u, TimerPeriod(v, 1));
  gFloatExists = true;
  SetFloatingSelectionBlink(true);
  EXPECT_EQ(500u, TimerPeriod(v, 1));
  SendMessageA(v, WM_TIMER, 1, 0);
  SendMessageA(v, WM_TIMER, 1, 0);
  EXPECT_EQ(500u, TimerPeriod(v, 1));  // started again after each tick
  gAppActive = false;
  SendMessageA(v, WM_TIMER, 1, 0);  // the program is in the background: no step
  gAppActive = true;
  SetFloatingSelectionBlink(false);
  EXPECT_EQ(0u, TimerPeriod(v, 1));
  SendMessageA(v, WM_TIMER, 1, 0);
  EXPECT_EQ(std::vector<std::string>({"outline on", "step", "step", "outline off"}), gFloatLog);

  // The picture remembers the top-left of what its view shows; a new window on it starts
  // there (the picture is larger than the program's window at this zoom).
  ASSERT_TRUE(a->GetImagePane()->SetZoom(32));
  a->GetImagePane()->ScrollTo(240, 100, false);
  vdatadef* p = view->GetImageDocument()->Picture();
  EXPECT_EQ(120, VisiblePictRect.left);
  EXPECT_EQ(50, VisiblePictRect.top);
  EXPECT_EQ(120, p->viewX);
  EXPECT_EQ(50, p->viewY);
  VDefWind* second = OpenSecondWindow();
  ASSERT_NE(nullptr, second);
  Activate(second);
  EXPECT_EQ(32, ViewOf(second)->GetZoom());
  EXPECT_EQ(120, VisiblePictRect.left);
  EXPECT_EQ(50, VisiblePictRect.top);
  EXPECT_EQ(second, VDefWind::GetActiveChild());

  // The cross-hair switches; a wait cursor answers the cursor question.
  const bool crossHair = CrossHairCursorOn();
  ViewOf(second)->ToggleCrossHair();
  EXPECT_NE(crossHair, CrossHairCursorOn());
  ViewOf(second)->ToggleCrossHair();
  EXPECT_EQ(crossHair, CrossHairCursorOn());
  BeginWaitCursor();
  EXPECT_EQ(TRUE, SendMessageA(ViewOf(second)->HWindow, WM_SETCURSOR, (WPARAM)ViewOf(second)->HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), GetCursor());
  EndWaitCursor();

  // The status items come to a pane made without them (in the one-shot mode).
  FrameworkHost& host = GetFrameworkHost();
  SetFrameworkHost(&RtxFrameworkHost::Instance());
  OneShotMode = 1;
  auto* bare = new VDefData(&app);
  ASSERT_TRUE(bare->MakeBlank(20, 20));
  auto* bareWindow = new VDefWind(bare, 800, 600);
  OneShotMode = 0;
  SetFrameworkHost(&host);
  ASSERT_TRUE(bareWindow->Create());
  EXPECT_EQ(nullptr, bareWindow->GetImagePane()->FindItem(kSizeItemId));
  CreatePaneStatusItems();
  EXPECT_NE(nullptr, bareWindow->GetImagePane()->FindItem(kSizeItemId));
  EXPECT_NE(nullptr, bareWindow->GetImagePane()->FindItem(kZoomItemId));
  EXPECT_NE(nullptr, a->GetImagePane()->FindItem(kBaseItemId));

  // The background-colour items of the current picture's windows repaint.
  Activate(a);
  Pump();
  for (VDefWind* w : {a, second, bareWindow}) {
    RDocItem* item = w->GetImagePane()->FindItem(kBaseItemId);
    ASSERT_NE(nullptr, item);
    ValidateRect(item->GetGadgetWindow()->GetHandle(), nullptr);
  }
  RepaintBackgroundColourItems();
  for (VDefWind* w : {a, second, bareWindow}) {
    RECT update;
    const bool repainted = GetUpdateRect(w->GetImagePane()->FindItem(kBaseItemId)->GetGadgetWindow()->GetHandle(), &update, FALSE);
    EXPECT_EQ(w != bareWindow, repainted);
  }

  // Closing the active window ends the current tool's operation first; another window
  // closes without it.
  Command(74);
  gToolLog.clear();
  second->CloseWindow();
  Pump();
  EXPECT_TRUE(gToolLog.empty());
  Activate(a);
  gToolLog.clear();
  a->CloseWindow();
  Pump();
  EXPECT_EQ(std::vector<std::string>({"mark 74", "cancel all 74"}), gToolLog);
}

// A palette picture's changed palette reaches its display palette, and the view repaints.
TEST_F(ToolRouting, PalettedDisplayFollowsThePicturesPalette) {
  auto* document = new VDefData(&app);
  unsigned char pixels[4 * 4] = {};
  Colorpctldef source = {};
  source.bits = 8;
  source.width = 4;
  source.height = 4;
  source.rowBytes = 4;
  source.planeSize = 16;
  source.pixels = pixels;
  PalletDef palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i * 16), 0, 0};
  ASSERT_TRUE(document->TakePicture(source, palette, 16, false, 72, 72));
  auto* window = new VDefWind(document, 800, 600);
  ASSERT_TRUE(window->Create());
  Activate(window);
  ASSERT_NE(nullptr, document->Display());
  ASSERT_NE(nullptr, document->Display()->Palette());
  document->Picture()->palette[3] = PalletDef{3, 1, 2, 250};
  Pump();
  ValidateRect(ViewOf(window)->HWindow, nullptr);
  RefreshPalettedDisplay();
  PALETTEENTRY e = {};
  ASSERT_EQ(1u, GetPaletteEntries(document->Display()->Palette(), 3, 1, &e));
  EXPECT_EQ(1, e.peRed);
  EXPECT_EQ(2, e.peGreen);
  EXPECT_EQ(250, e.peBlue);
  EXPECT_TRUE(GetUpdateRect(ViewOf(window)->HWindow, nullptr, FALSE));
}

}  // namespace
