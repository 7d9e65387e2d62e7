// The services that follow the keyboard focus, the foreground window or real key strokes,
// or find their window by its caption on the desktop: the cancel-key watch, the pane focus
// hold, the window input lock and the About box. They need the desktop to themselves (another
// program's window taking the activation moves the focus and the keys), so they are a
// program of their own that runs alone; the rest of the base library's services run beside
// other test programs.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "phx/core/base/CancelKeyWatch.h"
#include "phx/core/base/HoldPaneFocus.h"
#include "phx/core/base/PhxAboutBox.h"
#include "framework/RDialog.h"
#include "platform/classlib/TApplication.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"

namespace {

HWND gMain, gAlbum, gPane;

void Pump() {
  MSG msg;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

void PressEsc() {
  keybd_event(VK_ESCAPE, 0, 0, 0);
  keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0);
  Pump();
}

HWND FocusedWindow() {
  HWND w = CreateWindowA("EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 80, nullptr,
                         nullptr, nullptr, nullptr);
  SetForegroundWindow(w);
  SetFocus(w);
  Pump();
  return w;
}

}  // namespace

TEST(CancelKeyWatch, EscDuringTheWatchSetsTheFlagUntilTheNextStart) {
  HWND w = FocusedWindow();
  PressEsc();  // before the watch: not counted
  StartCancelKeyWatch(VK_ESCAPE);
  ASSERT_TRUE(IsCancelKeyWatched());
  EXPECT_FALSE(CancelKeyPressed());
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  Pump();
  EXPECT_FALSE(CancelKeyPressed());
  PressEsc();
  EXPECT_TRUE(CancelKeyPressed());
  Pump();
  EXPECT_TRUE(CancelKeyPressed());  // stays set for the rest of the watch
  StopCancelKeyWatch();
  EXPECT_FALSE(IsCancelKeyWatched());
  EXPECT_TRUE(CancelKeyPressed());
  StartCancelKeyWatch();
  EXPECT_FALSE(CancelKeyPressed());
  StopCancelKeyWatch();
  DestroyWindow(w);
}

TEST(CancelKeyWatch, SecondStartKeepsTheFirstKeyAndFlagIsSettable) {
  HWND w = FocusedWindow();
  StartCancelKeyWatch(VK_ESCAPE);
  StartCancelKeyWatch('Q');
  PressEsc();
  EXPECT_TRUE(CancelKeyPressed());
  StopCancelKeyWatch();
  StopCancelKeyWatch();  // nothing when none
  SetCancelKeyPressed(false);
  EXPECT_FALSE(CancelKeyPressed());
  SetCancelKeyPressed(true);
  EXPECT_TRUE(CancelKeyPressed());
  DestroyWindow(w);
}


TEST(HoldPaneFocus, FocusGoesBackToTheCurrentAlbumPane) {
  gMain = CreateWindowA("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                        nullptr, nullptr, nullptr, nullptr);
  gAlbum = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 150, gMain, nullptr,
                         nullptr, nullptr);
  gPane = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, gAlbum, nullptr, nullptr,
                        nullptr);
  HWND other = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 160, 100, 20, gMain, nullptr,
                             nullptr, nullptr);
  PhxAppLink link;
  link.title = "t";
  link.mainWindow = [] { return gMain; };
  link.currentAlbumWindow = [] { return gAlbum; };
  link.currentAlbumPane = [] { return gPane; };
  SetAppLink(&link);
  SetForegroundWindow(gMain);
  SetActiveWindow(gMain);
  SetFocus(gPane);
  ASSERT_EQ(GetFocus(), gPane);
  {
    HoldPaneFocus hold(gPane);
    SetFocus(other);
  }
  EXPECT_EQ(GetFocus(), gPane);
  {
    HoldPaneFocus notFocused(gAlbum);  // had no focus: nothing given back
    SetFocus(other);
  }
  EXPECT_EQ(GetFocus(), other);
  SetAppLink(nullptr);
  DestroyWindow(gMain);
}

// What the about box shows, read by a timer of the thread while the box's modal loop runs,
// then the box closed with its OK button.
struct AboutSeen {
  std::string product, second;
  RECT frame = {};
  int openDialogs = 0;
  bool topIsTheBox = false;
  bool seen = false;
};
AboutSeen* gAboutSeen = nullptr;
void CALLBACK ReadAboutBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindowA("#32770", "バージョン情報");
  if (!gAboutSeen || gAboutSeen->seen || !box || !IsWindowVisible(box)) return;
  char text[64] = {};
  GetDlgItemTextA(box, kAboutProductText, text, sizeof text);
  gAboutSeen->product = text;
  GetDlgItemTextA(box, kAboutSecondText, text, sizeof text);
  gAboutSeen->second = text;
  GetWindowRect(box, &gAboutSeen->frame);
  gAboutSeen->openDialogs = RDialog::OpenDialogCount();
  gAboutSeen->topIsTheBox = RDialog::TopDialog() && RDialog::TopDialog()->GetHandle() == box;
  gAboutSeen->seen = true;
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(box, IDOK));
}

// The about box is one of the program's dialogs: counted among the open ones while it
// shows, centred in the usable area, with the product's name.
TEST(PhxAboutBox, ShowsTheProductNameCentredAsADialogOfTheProgram) {
  TApplication app("試験");
  AboutSeen seen;
  gAboutSeen = &seen;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAboutBox);
  ShowAboutBox();
  KillTimer(nullptr, timer);
  gAboutSeen = nullptr;
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.product, "デジカメVelmora");
  EXPECT_NE(seen.second, "");
  EXPECT_EQ(seen.openDialogs, 1);
  EXPECT_TRUE(seen.topIsTheBox);
  EXPECT_EQ(RDialog::OpenDialogCount(), 0) << "closed";
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_LE(std::abs((seen.frame.left + seen.frame.right) / 2 - (area.left + area.right) / 2), 1);
  EXPECT_LE(std::abs((seen.frame.top + seen.frame.bottom) / 2 - (area.top + area.bottom) / 2), 1);
}

TEST(PhxLocks, WindowInputLockEnablesEvenAnAlreadyDisabledWindow) {
  HWND parent = CreateWindowA("STATIC", "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr,
                            nullptr, nullptr);
  HWND other = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, parent, nullptr,
                             nullptr, nullptr);
  SetForegroundWindow(parent);
  SetFocus(edit);
  ASSERT_EQ(GetFocus(), edit);
  EnableWindow(other, FALSE);
  {
    PhxWndInputLock lock(other);
    SetFocus(parent);
  }
  EXPECT_TRUE(IsWindowEnabled(other));
  EXPECT_EQ(GetFocus(), edit);  // the focus goes back where it was
  DestroyWindow(parent);
}
