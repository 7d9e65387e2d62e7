// A press that the system gave to the frame where one of its palettes lies: the message loop
// hands it to the palette when the palette already lay there when the button was pressed
// (it was being shown anew, or lay under the frame for a moment), and leaves every other
// press where the system put it.
#include "rtx/core/ToolWindowState.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

LRESULT CALLBACK PaletteProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_WINDOWPOSCHANGED) NoteToolWindowPlaced(w, *reinterpret_cast<const WINDOWPOS*>(lp));
  return DefWindowProcA(w, msg, wp, lp);
}

// A frame with a child window over its client, and a palette it owns over the frame's
// client at (100, 100) on the screen, 120 x 90, with a caption and a child over its client.
class PressOnAPalette : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaletteProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ToolWindowStateTestPalette";
    RegisterClassA(&wc);
    frame_ = CreateWindowA("Static", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(nullptr, frame_);
    RECT c{};
    GetClientRect(frame_, &c);
    client_ = CreateWindowA("Static", "", WS_CHILD | WS_VISIBLE, 0, 0, c.right, c.bottom, frame_, nullptr, nullptr,
                            nullptr);
    palette_ = CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "palette", WS_POPUP | WS_CAPTION | WS_BORDER,
                               100, 100, 120, 90, frame_, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, palette_);
    ASSERT_TRUE(RegisterToolWindow(palette_));
    ShowWindow(palette_, SW_SHOWNOACTIVATE);
    RECT p{};
    GetClientRect(palette_, &p);
    button_ = CreateWindowA(wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, p.right, p.bottom, palette_, nullptr,
                            nullptr, nullptr);
    placed_ = GetTickCount();
    Sleep(30);
  }
  void TearDown() override {
    if (GetCapture()) ReleaseCapture();
    UnregisterToolWindow(palette_);
    DestroyWindow(palette_);
    DestroyWindow(frame_);
  }
  // A press the system gave to the frame's client at the screen point.
  MSG PressAt(POINT screen, DWORD time, UINT message = WM_LBUTTONDOWN) const {
    MSG msg{};
    msg.hwnd = client_;
    msg.message = message;
    msg.wParam = MK_LBUTTON;
    POINT at = screen;
    ScreenToClient(client_, &at);
    msg.lParam = MAKELPARAM(at.x, at.y);
    msg.time = time;
    msg.pt = screen;
    return msg;
  }
  POINT InPaletteClient() const {
    RECT r{};
    GetWindowRect(button_, &r);
    return POINT{r.left + 30, r.top + 20};
  }

  HWND frame_ = nullptr, client_ = nullptr, palette_ = nullptr, button_ = nullptr;
  DWORD placed_ = 0;
};

TEST_F(PressOnAPalette, GoesToThePaletteThatLayThereBeforeThePress) {
  const POINT at = InPaletteClient();
  MSG msg = PressAt(at, GetTickCount());
  ASSERT_TRUE(RouteClickToToolWindowOnTop(msg));
  EXPECT_EQ(button_, msg.hwnd);
  EXPECT_EQ((UINT)WM_LBUTTONDOWN, msg.message);
  POINT local = at;
  ScreenToClient(button_, &local);
  EXPECT_EQ(MAKELPARAM(local.x, local.y), msg.lParam);

  // Its caption: the non-client press with the hit.
  RECT w{};
  GetWindowRect(palette_, &w);
  const POINT caption{w.left + 40, w.top + GetSystemMetrics(SM_CYBORDER) + 3};
  msg = PressAt(caption, GetTickCount(), WM_LBUTTONUP);
  ASSERT_TRUE(RouteClickToToolWindowOnTop(msg));
  EXPECT_EQ(palette_, msg.hwnd);
  EXPECT_EQ((UINT)WM_NCLBUTTONUP, msg.message);
  EXPECT_EQ((WPARAM)HTCAPTION, msg.wParam);
  EXPECT_EQ(MAKELPARAM(caption.x, caption.y), msg.lParam);
}

TEST_F(PressOnAPalette, ShownAnewItStillLayThereBeforeThePress) {
  const DWORD pressed = GetTickCount();
  Sleep(30);
  // Hidden and shown again on top: the press made before still goes to it.
  ShowToolWindows(true);
  MSG msg = PressAt(InPaletteClient(), pressed);
  ASSERT_TRUE(RouteClickToToolWindowOnTop(msg));
  EXPECT_EQ(button_, msg.hwnd);
  // Moved: a press made before it came to its new place stays with the frame.
  RECT r{};
  GetWindowRect(palette_, &r);
  SetWindowPos(palette_, nullptr, r.left + 10, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  msg = PressAt(InPaletteClient(), pressed);
  EXPECT_FALSE(RouteClickToToolWindowOnTop(msg));
  EXPECT_EQ(client_, msg.hwnd);
}

TEST_F(PressOnAPalette, OtherPressesStayWhereTheSystemPutThem) {
  struct Case {
    const char* what;
    void (*set)(HWND frame, HWND palette);
    bool before;  // the press made before the palette came
    bool outside;
  };
  const Case cases[] = {
      {"made before the palette came", [](HWND, HWND) {}, true, false},
      {"away from the palette", [](HWND, HWND) {}, false, true},
      {"with the mouse captured", [](HWND frame, HWND) { SetCapture(frame); }, false, false},
      {"on a palette greyed by a dialog", [](HWND, HWND palette) { EnableWindow(palette, FALSE); }, false, false},
      {"on a hidden palette", [](HWND, HWND palette) { ShowWindow(palette, SW_HIDE); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(frame_, palette_);
    MSG msg = PressAt(c.outside ? POINT{20, 250} : InPaletteClient(), c.before ? placed_ - 20 : GetTickCount());
    const MSG before = msg;
    EXPECT_FALSE(RouteClickToToolWindowOnTop(msg));
    EXPECT_EQ(before.hwnd, msg.hwnd);
    EXPECT_EQ(before.message, msg.message);
    EXPECT_EQ(before.lParam, msg.lParam);
    if (GetCapture()) ReleaseCapture();
    EnableWindow(palette_, TRUE);
    ShowWindow(palette_, SW_SHOWNOACTIVATE);
  }
  // A press the system gave to the palette itself is its own.
  MSG own = PressAt(InPaletteClient(), GetTickCount());
  own.hwnd = button_;
  EXPECT_FALSE(RouteClickToToolWindowOnTop(own));
}

}  // namespace
