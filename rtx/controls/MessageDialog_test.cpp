// The timed notice: its size for the text, its place in the middle of the screen, and its
// closing by its own timer.
#include "rtx/controls/MessageDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(TimedMessage, SizedForTheTextAndCentred) {
  const std::string wide(300, 'W');  // wider than the screen
  for (const std::string& text : {std::string("指定されたファイルは同名で編集されています。"), wide}) {
    MessageDialog d(nullptr, text.c_str(), 60000);
    d.Create();
    RECT w, c;
    GetWindowRect(d.GetHandle(), &w);
    GetClientRect(d.GetHandle(), &c);
    HDC dc = GetDC(d.GetHandle());
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(d.GetHandle(), WM_GETFONT, 0, 0));
    SIZE extent;
    GetTextExtentPoint32A(dc, text.data(), int(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(d.GetHandle(), dc);
    RECT margin{0, 0, 20, 18};
    MapDialogRect(d.GetHandle(), &margin);
    EXPECT_GE(c.right, extent.cx + margin.right) << text.size();
    EXPECT_LE(c.right, extent.cx + margin.right + 2 * margin.right / 20 + 1) << text.size();
    EXPECT_EQ(margin.bottom, c.bottom);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ((sw - (w.right - w.left)) / 2, w.left);
    EXPECT_EQ((sh - (w.bottom - w.top)) / 2, w.top);
    EXPECT_EQ(1, d.TimerId());
  }
}

TEST(TimedMessage, ItsTimerEndsItWithOk) {
  struct Probe : MessageDialog {
    using MessageDialog::MessageDialog;
    void SetupWindow() override {
      MessageDialog::SetupWindow();
      // Another timer's tick does nothing; its own ends the dialog.
      ::PostMessageA(HWindow, WM_TIMER, 7, 0);
      ::PostMessageA(HWindow, WM_TIMER, 1, 0);
    }
  } d(nullptr, "テスト", 60000);
  const DWORD start = GetTickCount();
  EXPECT_EQ(IDOK, d.Execute());
  EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST(TimedMessage, ClosesAfterItsTimeOnTheRealClock) {
  const DWORD start = GetTickCount();
  ShowTimedMessage("指定されたファイルは同名で編集されています。", 1500);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 1450u);
  EXPECT_LT(elapsed, 4000u);
}

}  // namespace
