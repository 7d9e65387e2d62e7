// The slim bar: its button rectangle, the two handlers a click runs, folding and unfolding
// a partner window, and its painting checked by pixel.
#include "phx/controls/PhxSlimBar.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "phx/controls/PhxDesign.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// A real frame, client, strip and partner for one test. The strip sits at 10, 20 and stays hidden,
// as PhxSlimBar's style lacks WS_VISIBLE; the partner takes 50 to 150 across and 60 to 100 down.
// app is a member, so it is built before the windows and outlives the delete in the destructor.
struct Host {
  TApplication app{"試験"};
  TFrameWindow* frame = nullptr;
  TWindow* client = nullptr;
  PhxSlimBar* strip = nullptr;
  TWindow* partner = nullptr;

  explicit Host(int vertical) {
    client = new TWindow((TWindow*)nullptr, (const char*)nullptr);
    client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    frame = new TFrameWindow(nullptr, "枠", client);
    frame->Attr.W = 400;
    frame->Attr.H = 300;
    strip = new PhxSlimBar(client, vertical);
    strip->Attr.X = 10;
    strip->Attr.Y = 20;
    strip->Attr.W = vertical ? 7 : 200;
    strip->Attr.H = vertical ? 200 : 7;
    partner = new TWindow(client, nullptr);
    partner->Attr.Style = WS_CHILD | WS_VISIBLE;
    partner->Attr.X = 50;
    partner->Attr.Y = 60;
    partner->Attr.W = 100;
    partner->Attr.H = 40;
    EXPECT_TRUE(frame->Create());
    // A window counts as visible only when its ancestors are too, so the visibility checks need
    // the frame shown.
    ShowWindow(frame->HWindow, SW_SHOWNA);
  }
  ~Host() { delete frame; }

  RECT Place(TWindow* w) const {
    RECT r;
    GetWindowRect(w->HWindow, &r);
    MapWindowPoints(nullptr, client->HWindow, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST(SlimBar, ButtonRectangle) {
  // In the last case the frame leaves 2 to 198 down the strip; 250 to 258 lies below that, so the
  // 8-pixel length is set back from 198, giving 190 to 198.
  struct Case {
    int vertical, frameStyle, start, end;
    RECT expected;
  } cases[] = {
      {0, 0, 20, 60, {20, 0, 60, 7}},
      {0, 1, 0, 60, {2, 2, 60, 5}},       // the frame takes 2 pixels on every side
      {0, 0, 150, 500, {150, 0, 200, 7}},  // clamped at the strip's end
      {0, 0, 300, 340, {160, 0, 200, 7}},  // wholly outside: its length, ending at the right
      {1, 0, 10, 18, {0, 10, 7, 18}},
      {1, 2, 250, 258, {2, 190, 5, 198}},  // below the end of a framed vertical strip
  };
  for (const Case& c : cases) {
    Host h(c.vertical);
    h.strip->SetFrameStyle(c.frameStyle);
    h.strip->SetPosition(c.start, c.end);
    RECT r;
    h.strip->GetButtonRect(r);
    EXPECT_EQ(c.expected.left, r.left) << c.start;
    EXPECT_EQ(c.expected.top, r.top) << c.start;
    EXPECT_EQ(c.expected.right, r.right) << c.start;
    EXPECT_EQ(c.expected.bottom, r.bottom) << c.start;
  }
}

RECT ButtonRect(PhxSlimBar* strip) {
  RECT r;
  strip->GetButtonRect(r);
  return r;
}
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// The range taken from a rectangle and from a window, the window's place mapped into the
// strip's client area (the partner stands at 50 to 150 across and 60 to 100 down the
// client, the strip at 10, 20).
TEST(SlimBar, RangeFromARectangleOrAWindow) {
  // The partner's 50 to 150 less the strip's x of 10 gives 40 to 140; its 60 to 100 less the
  // strip's y of 20 gives 40 to 80. The cross coordinates come from the strip's thickness, not
  // from r.
  const struct Case {
    int vertical;
    RECT r, fromRect, fromWindow;
  } cases[] = {
      {0, {30, 1, 70, 5}, {30, 0, 70, 7}, {40, 0, 140, 7}},
      {1, {1, 40, 5, 60}, {0, 40, 7, 60}, {0, 40, 7, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertical);
    Host h(c.vertical);
    h.strip->SetFrameStyle(0);
    h.strip->SetPosition(c.r);
    EXPECT_TRUE(Same(c.fromRect, ButtonRect(h.strip)));
    ASSERT_TRUE(h.strip->SetPositionOfWindow(h.partner->HWindow));
    EXPECT_TRUE(Same(c.fromWindow, ButtonRect(h.strip)));
    EXPECT_FALSE(h.strip->SetPositionOfWindow(nullptr));  // no window: the range stays
    EXPECT_TRUE(Same(c.fromWindow, ButtonRect(h.strip)));
  }
}

// The range over a tool-bar button, mapped from the tool bar (at x 90) into the strip (at
// x 10); a command the bar lacks leaves the range.
TEST(SlimBar, RangeFromAToolBarButton) {
  Host h(0);
  h.strip->SetFrameStyle(0);
  // The tool-bar class must be registered before a window of it can be created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  // The CCS styles keep the tool bar from sizing and placing itself along the parent's edge, so it
  // stays at x 90 and the offset used below holds.
  HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN |
                             CCS_NODIVIDER | TBSTYLE_FLAT, 90, 150, 200, 30, h.client->HWindow, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, bar);
  // The control must know the structure's size before buttons are added.
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON buttons[2] = {};
  buttons[0].iBitmap = I_IMAGENONE;
  buttons[0].idCommand = 501;
  buttons[0].fsState = TBSTATE_ENABLED;
  buttons[1] = buttons[0];
  buttons[1].idCommand = 502;
  ASSERT_TRUE(SendMessageA(bar, TB_ADDBUTTONSA, 2, (LPARAM)buttons));
  RECT second;
  ASSERT_TRUE(SendMessageA(bar, TB_GETRECT, 502, (LPARAM)&second));
  // A left edge above zero tells this button's rectangle apart from that of the first, so a lookup
  // of the wrong button would show.
  ASSERT_GT(second.left, 0);
  ASSERT_TRUE(h.strip->SetPositionOfButton(bar, 502));
  // The tool bar's x less the strip's: 90 - 10 = 80.
  const RECT want{second.left + 80, 0, second.right + 80, 7};
  EXPECT_TRUE(Same(want, ButtonRect(h.strip)));
  EXPECT_FALSE(h.strip->SetPositionOfButton(bar, 599));
  EXPECT_TRUE(Same(want, ButtonRect(h.strip)));
}

// Handlers are plain function pointers, so the lambdas cannot capture; they count through these
// globals or write through userData. The test resets both before its first click.
int gButtonCalls = 0, gRestCalls = 0;

TEST(SlimBar, ClicksRunTheirHandlers) {
  Host h(0);
  h.strip->SetPosition(20, 40);
  int context = 0;
  h.strip->SetButton(PhxSlimBar::kButton, [](PhxSlimBar*, void* data) {
    ++gButtonCalls;
    *static_cast<int*>(data) = 7;
  }, &context, nullptr, 32512);
  gButtonCalls = gRestCalls = 0;
  // No rest handler: a click beside the range does nothing.
  SendMessageA(h.strip->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3));
  EXPECT_EQ(0, gButtonCalls);
  // x 25 is in the range 20 to 40, and y 3 is in the rows 2 to 4 that the default frame style
  // leaves to the button.
  SendMessageA(h.strip->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 3));
  EXPECT_EQ(1, gButtonCalls);
  EXPECT_EQ(7, context);
  h.strip->SetButton(PhxSlimBar::kRest, [](PhxSlimBar*, void*) { ++gRestCalls; }, nullptr, nullptr, 32512);
  SendMessageA(h.strip->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 3));
  EXPECT_EQ(1, gRestCalls);
  EXPECT_EQ(1, gButtonCalls);
  // The message is answered as handled.
  EXPECT_EQ(TRUE, SendMessageA(h.strip->HWindow, WM_SETCURSOR, (WPARAM)h.strip->HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

// Two calls of SwapWith with the same side must bring the partner back to its place. For side 5
// the strip goes to 50 + 50 - 3 = 97, then the partner to 97 + 3 - 50 = 50. The strip is created
// horizontal for all sides, since placement depends on the side and not on the strip's direction.
TEST(SlimBar, FoldingAndUnfolding) {
  struct Case {
    int side;
    RECT strip;    // after folding the partner (50, 60, 150, 100)
    RECT partner;  // after unfolding it again from there
  } cases[] = {
      {0, {10, 20, 210, 27}, {50, 60, 150, 100}},  // only the visibility changes
      {1, {50, 60, 150, 67}, {50, 60, 150, 100}},
      {2, {50, 77, 150, 84}, {50, 60, 150, 100}},
      {3, {50, 93, 150, 100}, {50, 60, 150, 100}},
      {4, {50, 60, 57, 100}, {50, 60, 150, 100}},
      {5, {97, 60, 104, 100}, {50, 60, 150, 100}},
      {6, {143, 60, 150, 100}, {50, 60, 150, 100}},
  };
  for (const Case& c : cases) {
    Host h(0);
    ASSERT_FALSE(h.strip->IsWindowVisible());
    h.strip->SwapWith(h.partner, c.side);
    EXPECT_TRUE(h.strip->IsWindowVisible());
    EXPECT_FALSE(h.partner->IsWindowVisible());
    RECT s = h.Place(h.strip);
    EXPECT_EQ(c.strip.left, s.left) << c.side;
    EXPECT_EQ(c.strip.top, s.top) << c.side;
    EXPECT_EQ(c.strip.right, s.right) << c.side;
    EXPECT_EQ(c.strip.bottom, s.bottom) << c.side;
    h.strip->SwapWith(h.partner, c.side);
    EXPECT_FALSE(h.strip->IsWindowVisible());
    EXPECT_TRUE(h.partner->IsWindowVisible());
    RECT p = h.Place(h.partner);
    EXPECT_EQ(c.partner.left, p.left) << c.side;
    EXPECT_EQ(c.partner.top, p.top) << c.side;
    EXPECT_EQ(c.partner.right, p.right) << c.side;
    EXPECT_EQ(c.partner.bottom, p.bottom) << c.side;
  }
}

TEST(SlimBar, UnfoldingKeepsThePartnersSize) {
  Host h(0);
  // SWP_SHOWWINDOW makes the strip visible, which SwapWith takes as the folded state; hiding the
  // partner by hand completes it. The strip now ends at 207, so the partner, 40 high, lands at
  // 167.
  SetWindowPos(h.strip->HWindow, nullptr, 10, 200, 300, 7, SWP_NOZORDER | SWP_SHOWWINDOW);
  h.partner->Show(SW_HIDE);
  h.strip->SwapWith(h.partner, 3);  // the partner's bottom on the strip's bottom
  RECT p = h.Place(h.partner);
  EXPECT_EQ(207, p.bottom);
  EXPECT_EQ(40, p.bottom - p.top);
  EXPECT_EQ(50, p.left);
  EXPECT_EQ(100, p.right - p.left);
}

TEST(SlimBar, PaintsFrameAndButton) {
  Host h(1);
  h.strip->SetPosition(30, 60);
  h.strip->SetFrameStyle(1);
  // Pixels can be read back only from a visible window, and RDW_UPDATENOW paints before
  // RedrawWindow returns, so they are final when read.
  h.strip->Show(SW_SHOWNA);
  RedrawWindow(h.strip->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = GetDC(h.strip->HWindow);
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), GetPixel(dc, 0, 10));
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), GetPixel(dc, 1, 10));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), GetPixel(dc, 5, 10));
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(dc, 6, 10));
  // Column 3 lies between the edge lines; row 40 is inside the range 30 to 60 and row 20 above it.
  EXPECT_EQ(FocusFrameColor(), GetPixel(dc, 3, 40)) << "the button range in the accent colour";
  EXPECT_NE(FocusFrameColor(), GetPixel(dc, 3, 20));
  ReleaseDC(h.strip->HWindow, dc);

  h.strip->SetFrameStyle(2);
  RedrawWindow(h.strip->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  dc = GetDC(h.strip->HWindow);
  // The outer frame runs through row 0 and row 199, the last of 200; the inner one, a pixel
  // further in, crosses columns 1 and 5.
  EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), GetPixel(dc, 3, 0)) << "raised frame: light along the top";
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(dc, 3, 199)) << "dark shadow along the bottom";
  EXPECT_EQ(GetSysColor(COLOR_3DHILIGHT), GetPixel(dc, 1, 5));
  EXPECT_EQ(GetSysColor(COLOR_3DSHADOW), GetPixel(dc, 5, 5));
  ReleaseDC(h.strip->HWindow, dc);
}

}  // namespace
