// The program's tool tips: one active tip at a time, four lines of a string resource, the
// placement at the screen's edge, the show delay; and the window utilities.
#include "rtx/controls/ToolTip.h"

#include <gtest/gtest.h>

#include <string>

#include "rtx/core/FrameworkSettings.h"

namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(h, m, wp, lp); }

class Tips : public ::testing::Test {
 protected:
  void SetUp() override {
    instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = instance;
    wc.lpszClassName = "TipOwner";
    RegisterClassA(&wc);
    // The whole screen, on top, so that the pointer is over it wherever it goes.
    owner = CreateWindowExA(WS_EX_TOPMOST, "TipOwner", "", WS_POPUP | WS_VISIBLE, 0, 0,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                            nullptr, instance, nullptr);
    SetCursorPos(200, 200);
  }
  void TearDown() override { DestroyWindow(owner); }
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
};

TEST_F(Tips, FourLinesOfFiveAndOneTipAtATime) {
  QuorToolTip a, b;
  a.SetDelayedShow(false);
  b.SetDelayedShow(false);
  a.SetTextId(950);
  a.Show(instance, owner);
  ASSERT_TRUE(a.IsValid());
  EXPECT_TRUE(a.IsVisible());
  EXPECT_STREQ("一行目", a.Line(0));
  EXPECT_STREQ("四行目", a.Line(3));
  char name[32];
  GetClassNameA(a.Window(), name, sizeof name);
  EXPECT_STREQ("RtxToolTip", name);
  EXPECT_EQ(32, GetClassLongA(a.Window(), GCL_CBWNDEXTRA));
  EXPECT_EQ(LONG_PTR(&a), GetWindowLongPtrA(a.Window(), kToolTipActiveSlot));
  EXPECT_EQ(a.Window(), ActiveToolTipWindow());
  RECT r;
  GetWindowRect(a.Window(), &r);
  EXPECT_EQ(a.WindowRect().left, r.left);
  EXPECT_EQ(a.TipSize().cx + 2, r.right - r.left);  // the widest line and a pixel each side
  EXPECT_EQ(a.TipSize().cy + 2, r.bottom - r.top);  // four lines
  a.SetDelayedShow(false);
  a.Place(POINT{200, 200});
  GetWindowRect(a.Window(), &r);
  EXPECT_EQ(200, r.left);
  EXPECT_EQ(218, r.top);  // 18 pixels below the pointer
  // The same id again while visible changes nothing.
  HWND first = a.Window();
  a.SetTextId(950);
  a.Show(instance, owner);
  EXPECT_EQ(first, a.Window());
  // A second tip closes the first.
  b.SetTextId(951);
  b.Show(instance, owner);
  EXPECT_FALSE(a.IsValid());
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(b.Window(), ActiveToolTipWindow());
  CloseActiveToolTip();
  EXPECT_FALSE(b.IsValid());
  EXPECT_EQ(nullptr, ActiveToolTipWindow());
}

TEST_F(Tips, NearTheRightEdgeAndDelayed) {
  const int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  QuorToolTip t;
  t.SetTextId(950);
  t.Show(instance, owner);
  ASSERT_TRUE(t.IsValid());
  EXPECT_FALSE(t.IsVisible());  // waits for the show delay
  SendMessageA(t.Window(), WM_TIMER, 2, 0);
  EXPECT_TRUE(t.IsVisible());
  t.SetDelayedShow(false);
  t.Place(POINT{cx - 3, 100});
  EXPECT_EQ(cx - 1, t.WindowRect().right);  // ends one pixel before the edge
  RECT r;
  GetWindowRect(t.Window(), &r);
  EXPECT_EQ(cx - 1, r.right);
  // The pointer outside the owner's client area shows nothing.
  QuorToolTip other;
  other.SetDelayedShow(false);
  other.SetTextId(951);
  other.Show(instance, nullptr);
  EXPECT_FALSE(other.IsValid());
  t.Close();
}

TEST_F(Tips, PlainTextTip) {
  RToolTip t;
  t.SetDelayedShow(false);
  t.SetText(std::string(100, 'x').c_str());
  t.SetTipId(7);
  t.Show(instance, owner, POINT{50, 60}, nullptr);
  ASSERT_TRUE(t.IsVisible());
  EXPECT_EQ(50, t.WindowRect().left);
  EXPECT_EQ(60, t.WindowRect().top);
  t.Hide();
  EXPECT_FALSE(t.IsVisible());
  // A cursor message on the tip closes it.
  t.SetTipId(8);
  t.Show(instance, owner, POINT{50, 60}, nullptr);
  SendMessageA(t.Window(), WM_SETCURSOR, 0, 0);
  EXPECT_FALSE(t.IsValid());
}

TEST_F(Tips, MoveChildBy) {
  HWND child = CreateWindowA("STATIC", "", WS_CHILD, 10, 20, 30, 40, owner, (HMENU)5, instance, nullptr);
  MoveDlgItemBy(owner, 5, 3, 4, 5, 6);
  RECT r;
  GetWindowRect(child, &r);
  POINT p{r.left, r.top};
  ScreenToClient(owner, &p);
  EXPECT_EQ(13, p.x);
  EXPECT_EQ(24, p.y);
  EXPECT_EQ(35, r.right - r.left);
  EXPECT_EQ(46, r.bottom - r.top);
}

// The surround: black or, in the grey scheme, grey for the active window (grey wins over
// black), dark grey for the others; only the rectangle is filled.
TEST(WindowUtilities, FillAroundImage) {
  struct Case {
    uint8_t scheme;
    bool active;
    COLORREF fill;
  } const cases[] = {{0x04, true, RGB(0, 0, 0)},
                     {0x0C, true, RGB(150, 150, 150)},
                     {0x08, true, RGB(150, 150, 150)},
                     {0x04, false, RGB(0x33, 0x33, 0x33)},
                     {0x08, false, RGB(0x33, 0x33, 0x33)}};
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
  for (const Case& c : cases) {
    SetSurroundColor(c.scheme);
    PatBlt(dc, 0, 0, 8, 8, WHITENESS);
    FillAroundImage(dc, RECT{2, 1, 6, 5}, c.active);
    EXPECT_EQ(c.fill, PictureSurroundColour(c.active)) << (int)c.scheme << c.active;
    EXPECT_EQ(c.fill, GetPixel(dc, 2, 1)) << (int)c.scheme << c.active;
    EXPECT_EQ(c.fill, GetPixel(dc, 5, 4)) << (int)c.scheme << c.active;
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 6, 4));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 5, 5));
    EXPECT_EQ(brush, GetCurrentObject(dc, OBJ_BRUSH)) << "the brush is given back";
  }
  SetSurroundColor(0x04);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
