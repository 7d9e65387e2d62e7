// The main frame's own window work in the running application: the transform items of
// the Edit menu drawn with their icons, the palette messages, the tool windows that follow
// a drag of the frame by its caption, and the one-shot run's full-screen frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/RDialog.h"
#include "framework/RDocData.h"
#include "framework/StatusWindow.h"
#include "platform/Scoped.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/core/base/Cursors.h"
#include "rtx/files/ScannerLink.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/app/FrameFollow.h"
#include "rtx/controls/MenuIcons.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RemoteQuor.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/core/ToolWindowState.h"

namespace {

class BlankMaker : public DocumentMaker {
 public:
  RDocData* OpenFile(const OpenFileRequest&) override { return nullptr; }
  RDocData* NewBlank() override { return new RDocData(TheApp); }
  void MarkModified(RDocData*) override {}
  void Print(RDocData*) override {}
};

class FrameWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetDocumentMaker(&maker);
  }
  void TearDown() override {
    SetDocumentMaker(nullptr);
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"framewin"};
  BlankMaker maker;
};

COLORREF Sys(int index) { return ::GetSysColor(index); }

// A 32-bit top-down DIB section in a memory context, filled with one colour.
struct Canvas {
  int w, h;
  uint32_t* bits = nullptr;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  Canvas(int width, int height, COLORREF fill) : w(width), h(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = ::CreateCompatibleDC(nullptr);
    old = ::SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = Dib(fill);
  }
  ~Canvas() {
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
  }
  static uint32_t Dib(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }
  uint32_t At(int x, int y) {
    ::GdiFlush();
    return bits[y * w + x] & 0xFFFFFF;
  }
};

// The icon's pixels as the DIB holds them.
std::vector<uint32_t> IconPixels(HBITMAP icon) {
  std::vector<uint32_t> out(20 * 20);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 20;
  info.bmiHeader.biHeight = -20;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, icon, 0, 20, out.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  for (uint32_t& v : out) v &= 0xFFFFFF;
  return out;
}

// Every transform command of the full menu is drawn by the frame: owner-drawn with its item
// number, measured by its text, drawn with its icon ANDed onto the menu ground (ORed onto
// the highlight when selected) and its text from x = 32; a greyed item's text is embossed.
TEST_F(FrameWindow, TransformItemsAreDrawnWithTheirIcons) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  QuorFrame* frame = app.Frame();
  ASSERT_NE(nullptr, frame);
  const UINT commands[] = {10061, 10060, 22, 23, 24};
  // The simple menu and the full menu, each freshly assigned.
  for (const int mode : {1, 2}) {
    app.SetMenuMode(mode);
    HMENU menu = ::GetMenu(frame->GetHandle());
    for (uintptr_t n = 0; n < 5; ++n) {
      MENUITEMINFOA info{};
      info.cbSize = sizeof info;
      info.fMask = MIIM_FTYPE | MIIM_DATA;
      // The item sits in a sub-menu of a pop-up of the bar: search the tree.
      bool found = false;
      for (int i = 0; i < ::GetMenuItemCount(menu) && !found; ++i) {
        HMENU pop = ::GetSubMenu(menu, i);
        for (int j = 0; pop && j < ::GetMenuItemCount(pop) && !found; ++j)
          if (HMENU sub = ::GetSubMenu(pop, j)) found = ::GetMenuItemInfoA(sub, commands[n], FALSE, &info) != 0;
      }
      ASSERT_TRUE(found) << mode << ": " << commands[n];
      EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << mode << ": " << commands[n];
      EXPECT_EQ(n, info.dwItemData) << mode << ": " << commands[n];
    }
  }

  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemData = 4;  // "自由な形": 8 bytes
  ASSERT_TRUE(::SendMessageA(frame->GetHandle(), WM_MEASUREITEM, 0, (LPARAM)&measure));
  const int height = std::max(::GetSystemMetrics(SM_CYMENU), 24);
  EXPECT_EQ((UINT)height, measure.itemHeight);
  EXPECT_EQ((UINT)(height * 8 / 2 + 24), measure.itemWidth);

  const std::vector<uint32_t> icon = IconPixels(frame->MenuIcons().Slot(0));
  int drawnInIcon = 0;
  for (uint32_t v : icon) drawnInIcon += v != 0xFFFFFF;
  ASSERT_GT(drawnInIcon, 20);  // the picture is there, on white

  const COLORREF outside = RGB(1, 2, 3);
  const struct {
    UINT state;
    int ground;
  } states[] = {{0, COLOR_MENU}, {ODS_SELECTED, COLOR_HIGHLIGHT}, {ODS_GRAYED, COLOR_MENU}};
  for (const auto& s : states) {
    Canvas c(120, 24, outside);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_MENU;
    item.itemID = 10061;
    item.itemData = 0;
    item.itemState = s.state;
    item.hDC = c.dc;
    item.rcItem = RECT{0, 0, 120, 24};
    ASSERT_TRUE(::SendMessageA(frame->GetHandle(), WM_DRAWITEM, 0, (LPARAM)&item));
    const uint32_t ground = Canvas::Dib(Sys(s.ground));
    EXPECT_EQ(Canvas::Dib(outside), c.At(0, 5)) << s.state;  // one pixel left out
    EXPECT_EQ(Canvas::Dib(outside), c.At(50, 0)) << s.state;
    EXPECT_EQ(ground, c.At(119, 23)) << s.state;
    EXPECT_EQ(ground, c.At(4, 12)) << s.state;
    // The icon at (8, 2), pixel for pixel.
    int wrong = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const uint32_t p = icon[y * 20 + x];
        const uint32_t want = s.state & ODS_SELECTED ? (p | ground) : (p & ground);
        wrong += c.At(8 + x, 2 + y) != want;
      }
    EXPECT_EQ(0, wrong) << s.state;
    // The text right of the icon; a greyed one has pixels lighter than the ground.
    int text = 0, lighter = 0;
    const uint32_t g = ground;
    for (int y = 0; y < 24; ++y)
      for (int x = 32; x < 120; ++x) {
        const uint32_t v = c.At(x, y);
        text += v != g;
        lighter += (v & 0xFF) > (g & 0xFF) && ((v >> 8) & 0xFF) > ((g >> 8) & 0xFF);
      }
    EXPECT_GT(text, 10) << s.state;
    if (s.state == 0) EXPECT_EQ(0, lighter);
    if (s.state == ODS_GRAYED && Canvas::Dib(Sys(COLOR_HIGHLIGHTTEXT)) != g) EXPECT_GT(lighter, 0)
        << std::hex << g << " " << Canvas::Dib(Sys(COLOR_HIGHLIGHTTEXT)) << " " << Canvas::Dib(Sys(COLOR_GRAYTEXT));
  }
}

// The palette messages are answered: the frame takes the front palette, and a change made
// by the frame itself is not answered by realising again.
TEST_F(FrameWindow, PaletteMessages) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->GetHandle();
  EXPECT_EQ(TRUE, ::SendMessageA(frame, WM_QUERYNEWPALETTE, 0, 0));
  ::SendMessageA(frame, WM_PALETTECHANGED, (WPARAM)frame, 0);
  ::SendMessageA(frame, WM_PALETTECHANGED, (WPARAM)::GetDesktopWindow(), 0);
}

struct ToolWindow {
  HWND hwnd;
  explicit ToolWindow(HWND owner, int x, int y) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "RtxFollowTool";
    ::RegisterClassA(&wc);
    // Shown as the program's tool windows are, without taking the activation.
    hwnd = ::CreateWindowExA(WS_EX_TOOLWINDOW, "RtxFollowTool", "", WS_POPUP | WS_CAPTION, x, y, 80, 60, owner,
                             nullptr, nullptr, nullptr);
    ::ShowWindow(hwnd, SW_SHOWNA);
    RegisterToolWindow(hwnd);
  }
  ~ToolWindow() {
    UnregisterToolWindow(hwnd);
    ::DestroyWindow(hwnd);
  }
  POINT At() const {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return POINT{r.left, r.top};
  }
};

int16_t SlotValue(int slot, int half) {
  int16_t v;
  std::memcpy(&v, ProgramSettings + kToolWindowPositionTableOffset + 4 * slot + 2 * half, 2);
  return v;
}
void SetSlot(int slot, int16_t x, int16_t y) {
  std::memcpy(ProgramSettings + kToolWindowPositionTableOffset + 4 * slot, &x, 2);
  std::memcpy(ProgramSettings + kToolWindowPositionTableOffset + 4 * slot + 2, &y, 2);
}

// A drag by the caption carries the open tool windows and the remembered positions with
// positive coordinates along; a move of the program's own or by the keyboard does not.
TEST_F(FrameWindow, ToolWindowsFollowACaptionDrag) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->GetHandle();
  ::ShowWindow(frame, SW_RESTORE);
  ::SetWindowPos(frame, nullptr, 40, 40, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  ToolWindow tool(frame, 600, 100);
  SetSlot(1, 100, 200);
  SetSlot(3, -32768, -32768);
  SetSlot(4, 0, 0);

  // The program moves the frame: the frame's own WM_MOVE leaves the tool window.
  ::SetWindowPos(frame, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(600, tool.At().x);
  EXPECT_EQ(100, SlotValue(1, 0));

  // The move loop of a caption drag, as the frame sees it.
  FrameFollow follow;
  follow.Remember(frame);
  follow.CaptionPressed();
  follow.EnterSizeMove();
  ::SetWindowPos(frame, nullptr, 90, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  follow.Follow(frame);
  EXPECT_EQ(630, tool.At().x);
  EXPECT_EQ(120, tool.At().y);
  EXPECT_EQ(130, SlotValue(1, 0));
  EXPECT_EQ(220, SlotValue(1, 1));
  EXPECT_EQ(-32768, SlotValue(3, 0));  // never placed
  EXPECT_EQ(0, SlotValue(4, 0));

  // A keyboard move (a move loop without the caption press) leaves them.
  follow.EnterSizeMove();
  ::SetWindowPos(frame, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  follow.Follow(frame);
  EXPECT_EQ(630, tool.At().x);
  EXPECT_EQ(130, SlotValue(1, 0));
}

// The tool windows go with a minimised frame and come back when it is active again.
TEST_F(FrameWindow, ToolWindowsHideWhileTheFrameIsMinimised) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->GetHandle();
  ToolWindow tool(frame, 600, 100);
  ASSERT_TRUE(::IsWindowVisible(tool.hwnd));
  ::SendMessageA(frame, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
  EXPECT_FALSE(::IsWindowVisible(tool.hwnd));
  ::SendMessageA(frame, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
  EXPECT_FALSE(::IsWindowVisible(tool.hwnd));
  ::SendMessageA(frame, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
  EXPECT_TRUE(::IsWindowVisible(tool.hwnd));
  EXPECT_NE(tool.hwnd, ::GetActiveWindow());  // shown without taking the activation
}

// A one-shot run: the frame's client covers the desktop (caption, menu and borders beyond
// its edges, the frame allowed to be that large), frame, client and the window over the
// status bar are dark grey, grid, rulers and centring are off; when the run ends all of it
// comes back and the frame goes where the settings say: maximised, or at its old place.
TEST_F(FrameWindow, AOneShotRunFillsTheScreenUntilItEnds) {
  for (const bool maximised : {false, true}) {
    SCOPED_TRACE(maximised);
    ::DeleteFileA(SettingsFilePath().c_str());  // the first round's end wrote it
    ResetSettingsToFactory();
    GridShown.Set(true);
    SetRulersShown(true);
    CenterPictureByte.Set(1);
    SetFrameMaximized(maximised);
    FrameX.Set(30), FrameY.Set(20), FrameWidth.Set(500), FrameHeight.Set(400);
    OneShotMode = 1;
    RemoteQuor remote;
    QuorAppl app;
    app.InitInstance();
    QuorFrame* frame = app.Frame();
    ASSERT_NE(nullptr, frame);
    const HWND h = frame->GetHandle();
    RECT desktop{}, client{}, outer{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    ::GetClientRect(h, &client);
    ::MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_TRUE(::EqualRect(&desktop, &client)) << client.left << "," << client.top << "," << client.right << "," << client.bottom;
    EXPECT_TRUE(::IsWindowVisible(h));
    EXPECT_FALSE(::IsZoomed(h));
    ::GetWindowRect(h, &outer);
    EXPECT_EQ(outer.right - outer.left, frame->FullScreenSize().cx);
    EXPECT_EQ(outer.bottom - outer.top, frame->FullScreenSize().cy);
    MINMAXINFO limits{};
    ::SendMessageA(h, WM_GETMINMAXINFO, 0, (LPARAM)&limits);
    EXPECT_EQ(frame->FullScreenSize().cx, limits.ptMaxSize.x);
    EXPECT_EQ(frame->FullScreenSize().cy, limits.ptMaxTrackSize.y);
    EXPECT_FALSE(GridShown.Get());
    EXPECT_FALSE(RulersShown());
    EXPECT_FALSE(CenterPicture());

    // the window over the status bar: from one pixel left of it and two above
    ASSERT_NE(nullptr, frame->Back());
    const HWND back = frame->Back()->GetHandle();
    EXPECT_TRUE(::IsWindowVisible(back));
    RECT status{}, cover{};
    ::GetWindowRect(frame->Status()->GetHandle(), &status);
    ::GetWindowRect(back, &cover);
    EXPECT_EQ(status.left - 1, cover.left);
    EXPECT_EQ(status.top - 2, cover.top);
    EXPECT_EQ(status.bottom, cover.bottom);
    EXPECT_EQ(back, ::GetWindow(::GetWindow(h, GW_CHILD), GW_HWNDFIRST)) << "on top of the frame's children";
    const HWND mdi = TheClient->GetHandle();
    for (const HWND w : {h, mdi, back}) {
      Canvas canvas(8, 8, RGB(255, 255, 255));
      EXPECT_NE(0, ::SendMessageA(w, WM_ERASEBKGND, (WPARAM)canvas.dc, 0));
      EXPECT_EQ(0x333333u, canvas.At(4, 4)) << std::hex << canvas.At(4, 4);
    }

    app.EndOneShotMode();
    EXPECT_EQ(0, OneShotMode);
    EXPECT_EQ(nullptr, frame->Back());
    EXPECT_FALSE(::IsWindow(back));
    EXPECT_TRUE(GridShown.Get());
    EXPECT_TRUE(RulersShown());
    EXPECT_TRUE(CenterPicture());
    EXPECT_EQ(maximised, ::IsZoomed(h) != 0);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(h, &placement);
    const RECT kept{30, 20, 530, 420};
    EXPECT_TRUE(::EqualRect(&kept, &placement.rcNormalPosition));
    if (!maximised) {
      ::GetWindowRect(h, &outer);
      EXPECT_TRUE(::EqualRect(&kept, &outer)) << outer.left << "," << outer.top << "," << outer.right << "," << outer.bottom;
    }
    MINMAXINFO plain{};
    ::SendMessageA(h, WM_GETMINMAXINFO, 0, (LPARAM)&plain);
    EXPECT_LT(plain.ptMaxTrackSize.y, limits.ptMaxTrackSize.y);
    EXPECT_EQ(0, frame->FullScreenSize().cx);
    Canvas canvas(8, 8, RGB(255, 255, 255));
    ::SendMessageA(mdi, WM_ERASEBKGND, (WPARAM)canvas.dc, 0);
    EXPECT_EQ(Canvas::Dib(Sys(COLOR_APPWORKSPACE)), canvas.At(4, 4));
  }
  OneShotMode = 0;
}

void Pump(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  } while ((int32_t)(until - ::GetTickCount()) > 0);
}

void MouseTo(int x, int y, DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  ::SendInput(1, &in, sizeof in);
}

// The same with the user's hands: the mouse presses on the frame's caption, drags it and
// lets go; the open tool window and the remembered place move along.
TEST_F(FrameWindow, ACaptionDragWithTheMouseCarriesTheToolWindows) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->GetHandle();
  ::ShowWindow(frame, SW_RESTORE);  // a maximised frame does not move
  ::SetWindowPos(frame, HWND_TOP, 40, 40, 500, 400, SWP_SHOWWINDOW);
  ::SetForegroundWindow(frame);
  ToolWindow tool(frame, 600, 100);
  SetSlot(2, 300, 400);
  Pump(300);
  RECT r{};
  ::GetWindowRect(frame, &r);
  const int x = r.left + 150, y = r.top + ::GetSystemMetrics(SM_CYFRAME) + ::GetSystemMetrics(SM_CYCAPTION) / 2;
  ASSERT_EQ(HTCAPTION, ::SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
  // The hand works on a thread of its own: the frame's move loop runs inside this thread's
  // message dispatch until the button goes up.
  std::thread hand([x, y] {
    MouseTo(x, y, 0);
    ::Sleep(200);
    MouseTo(x, y, MOUSEEVENTF_LEFTDOWN);
    ::Sleep(200);
    for (int step = 1; step <= 5; ++step) {
      MouseTo(x + 8 * step, y + 6 * step, 0);
      ::Sleep(80);
    }
    MouseTo(x + 40, y + 30, MOUSEEVENTF_LEFTUP);
  });
  const DWORD until = ::GetTickCount() + 2500;
  while ((int32_t)(until - ::GetTickCount()) > 0) Pump(50);
  hand.join();
  Pump(200);
  RECT moved{};
  ::GetWindowRect(frame, &moved);
  const int dx = moved.left - r.left, dy = moved.top - r.top;
  EXPECT_EQ(40, dx);
  EXPECT_EQ(30, dy);
  EXPECT_EQ(600 + dx, tool.At().x);
  EXPECT_EQ(100 + dy, tool.At().y);
  EXPECT_EQ(300 + dx, SlotValue(2, 0));
  EXPECT_EQ(400 + dy, SlotValue(2, 1));
}

// The program's own windows take dark grey in a one-shot run and the button face once it
// ends, and in a plain run.
TEST_F(FrameWindow, TheProgramsBackgroundColourFollowsTheOneShotRun) {
  ResetSettingsToFactory();
  for (const int oneShot : {1, 0}) {
    SCOPED_TRACE(oneShot);
    UiBackColor = RGB(1, 2, 3);
    OneShotMode = oneShot;
    RemoteQuor remote;
    QuorAppl app;
    app.InitInstance();
    ASSERT_NE(nullptr, app.Frame());
    EXPECT_EQ(oneShot ? RGB(0x33, 0x33, 0x33) : ::GetSysColor(COLOR_BTNFACE), UiBackColor);
    if (oneShot) {
      UiBackColor = RGB(1, 2, 3);
      app.EndOneShotMode();
      EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), UiBackColor) << "after the one-shot run";
    }
  }
  OneShotMode = 0;
}

// A right-button press on the frame while one of the program's dialogs is open goes to the
// dialog, which closes when it cancels on a right click; other presses and moves leave it.
// While the program waits the pointer over the frame is the hourglass.
TEST_F(FrameWindow, ARightPressOnTheFrameReachesTheOpenDialogAndTheWaitShowsTheHourglass) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->GetHandle();
  struct Cancelling : RDialog {
    using RDialog::RDialog;
    void CmCancel() override { ++cancels; }
    int cancels = 0;
  } dialog(app.Frame(), IDD_RTX_ABOUT);
  dialog.SetPlacementByte(kPlaceCentre | kCancelOnRightClick);
  ASSERT_TRUE(dialog.Create());
  auto pump = [] {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  };
  const struct {
    UINT mouse;
    int cancels;
  } presses[] = {{WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 1}};
  for (const auto& p : presses) {
    SCOPED_TRACE(p.mouse);
    dialog.cancels = 0;
    ::SendMessageA(frame, WM_SETCURSOR, (WPARAM)frame, MAKELPARAM(HTCLIENT, p.mouse));
    pump();
    EXPECT_EQ(p.cancels, dialog.cancels);
  }
  dialog.Destroy();

  HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  BeginWaitCursor();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(TRUE, ::SendMessageA(frame, WM_SETCURSOR, (WPARAM)frame, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(wait, ::GetCursor());
  EndWaitCursor();
  ::SendMessageA(frame, WM_SETCURSOR, (WPARAM)frame, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(wait, ::GetCursor()) << "the wait is over";
}

// While the acquisition program runs, a change of the frame's place in the window order is
// turned into none; before and after, the frame moves in the order as asked.
TEST_F(FrameWindow, TheFrameKeepsItsPlaceInTheWindowOrderWhileAScanRuns) {
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  HWND frame = app.Frame()->GetHandle();
  auto zOrderKept = [frame] {
    WINDOWPOS pos{frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE};
    DWORD_PTR answer = 0;
    // From the asking thread a frame that no longer pumps (the scan over) gives no answer.
    ::SendMessageTimeoutA(frame, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos, SMTO_NORMAL, 1000, &answer);
    return (pos.flags & SWP_NOZORDER) != 0;
  };
  EXPECT_FALSE(zOrderKept()) << "no scan yet";

  // The stand-in acquisition program holds the scan open until the release event is set;
  // the frame's thread meanwhile waits for it and answers messages sent to its windows.
  const std::string release = "RtxFrameScanRelease" + std::to_string(::GetCurrentProcessId());
  const ScopedHandle event(::CreateEventA(nullptr, TRUE, FALSE, release.c_str()));
  ASSERT_TRUE(event);
  ASSERT_TRUE(SetProgramFolderFromPath((suitetest::ProgramFolder() + "\\rtxtwio\\RTXTWIO2.EXE").c_str()));
  ::SetEnvironmentVariableA("RTXTWIO_STANDIN", ("hold:" + release).c_str());
  bool keptDuringTheScan = false;
  std::thread asker([&] {
    const DWORD start = ::GetTickCount();
    while (!keptDuringTheScan && ::GetTickCount() - start < 20000) keptDuringTheScan = zOrderKept();
    ::SetEvent(event.Get());
  });
  TwainAcquire();
  asker.join();
  ::SetEnvironmentVariableA("RTXTWIO_STANDIN", nullptr);
  ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
  EXPECT_TRUE(keptDuringTheScan);
  EXPECT_FALSE(IsScanInProgress());
  EXPECT_FALSE(zOrderKept()) << "after the scan";
}

}  // namespace
