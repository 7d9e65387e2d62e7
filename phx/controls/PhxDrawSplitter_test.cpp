// The drag splitter driven by messages: limits, the end messages, the one hook and the
// tracking rectangle across a repaint of the window under it.
#include "phx/controls/PhxDrawSplitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "phx/controls/BarsTestFixture.h"
#include "albumbase/PhxMessages.h"

namespace {

using barstest::BarsFixture;

constexpr COLORREF kPaper = RGB(40, 120, 200);

// The window drawn over: a plain colour, painted whenever asked.
class Paper : public TWindow {
 public:
  explicit Paper(TWindow* parent) : TWindow(parent, nullptr) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.X = 10;
    Attr.Y = 10;
    Attr.W = 400;
    Attr.H = 200;
  }
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(GetHandle(), &ps);
      HBRUSH b = ::CreateSolidBrush(kPaper);
      ::FillRect(dc, &ps.rcPaint, b);
      ::DeleteObject(b);
      ::EndPaint(GetHandle(), &ps);
      ++paints;
      return 0;
    }
    return TWindow::WindowProc(msg, wp, lp);
  }
};

// The window told of the end.
class Listener : public TWindow {
 public:
  explicit Listener(TWindow* parent) : TWindow(parent, nullptr) {
    Attr.Style = WS_CHILD;
  }
  std::vector<WPARAM> done;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == PhxDrawSplitter::DoneMessage()) {
      done.push_back(wp);
      return 0;
    }
    return TWindow::WindowProc(msg, wp, lp);
  }
};

int gBoxes = 0;
int CountBox(HWND, const char*, const char*, UINT) {
  ++gBoxes;
  return IDOK;
}

class Splitter : public BarsFixture {
 protected:
  void SetUp() override {
    BarsFixture::SetUp();
    paper = new Paper(frame);
    paper->Create();
    listener = new Listener(frame);
    listener->Create();
    ::UpdateWindow(frame->GetHandle());
    SetMessageBoxFunction(CountBox);
    gBoxes = 0;
    // The pointer rests where the drags start: a move the platform makes up for the capturing
    // line then leaves the line where it is, wherever an earlier program left the pointer.
    const POINT rest = ScreenOf(102, 50);
    ::SetCursorPos(rest.x, rest.y);
    Settle();
  }
  void TearDown() override {
    SetMessageBoxFunction(nullptr);
    BarsFixture::TearDown();
  }
  PhxDrawSplitter* Make(bool vertical) {
    auto* s = new PhxDrawSplitter(paper, listener, vertical);
    s->Create();
    return s;
  }
  void Destroy(PhxDrawSplitter* s) {
    s->Destroy();
    delete s;
  }
  POINT ScreenOf(int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(paper->GetHandle(), &p);
    return p;
  }
  RECT ScreenRect(int l, int t, int r, int b) {
    RECT rc{l, t, r, b};
    ::MapWindowPoints(paper->GetHandle(), nullptr, (POINT*)&rc, 2);
    return rc;
  }
  // Lets the zero timers run (the platform gives them a few milliseconds).
  void Settle() {
    const DWORD until = ::GetTickCount() + 80;
    while ((LONG)(until - ::GetTickCount()) > 0) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      Drain();
    }
  }
  COLORREF PixelAt(int x, int y) {
    HDC dc = ::GetDC(paper->GetHandle());
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(paper->GetHandle(), dc);
    return c;
  }
  LPARAM ClientPoint(PhxDrawSplitter* s, int screenX, int screenY) {
    POINT p{screenX, screenY};
    ::ScreenToClient(s->GetHandle(), &p);
    return MAKELPARAM(p.x, p.y);
  }
  Paper* paper = nullptr;
  Listener* listener = nullptr;
};

// MoveBy as a table: the rectangle keeps touching the limits, never wholly outside.
TEST_F(Splitter, MoveByLimits) {
  PhxDrawSplitter* s = Make(true);
  s->SetLimits(RECT{0, 0, 100, 100});
  struct Case {
    RECT from;
    int dx, dy;
    RECT to;
    POINT applied;
  } cases[] = {
      {{40, 0, 44, 100}, 10, 0, {50, 0, 54, 100}, {10, 0}},
      {{40, 0, 44, 100}, -50, 0, {0, 0, 4, 100}, {-40, 0}},    // right edge below the left limit
      {{40, 0, 44, 100}, -43, 0, {-3, 0, 1, 100}, {-43, 0}},   // still touching: allowed
      {{40, 0, 44, 100}, 70, 0, {96, 0, 100, 100}, {56, 0}},   // left edge past the right limit
      {{40, 0, 44, 100}, 60, 0, {100, 0, 104, 100}, {60, 0}},  // left edge on the limit: allowed
      {{40, 0, 44, 100}, 0, 0, {40, 0, 44, 100}, {0, 0}},
      {{0, 40, 100, 44}, 0, -500, {0, 0, 100, 4}, {0, -40}},
      {{0, 40, 100, 44}, 0, 500, {0, 96, 100, 100}, {0, 56}},
  };
  for (const Case& c : cases) {
    s->BeginDrag(POINT{0, 0}, c.from, false);
    const POINT applied = s->MoveBy(c.dx, c.dy);
    const RECT& r = s->TrackRect();
    EXPECT_EQ(c.to.left, r.left) << c.dx << "," << c.dy;
    EXPECT_EQ(c.to.top, r.top);
    EXPECT_EQ(c.to.right, r.right);
    EXPECT_EQ(c.to.bottom, r.bottom);
    EXPECT_EQ(c.applied.x, applied.x);
    EXPECT_EQ(c.applied.y, applied.y);
    s->End(false);
  }
  Destroy(s);
}

// Past a limit and back: the line resumes only where the mouse left it.
TEST_F(Splitter, MouseWaitsAtTheLimit) {
  PhxDrawSplitter* s = Make(true);
  s->SetLimits(RECT{0, 0, 100, 100});
  s->BeginDrag(POINT{42, 50}, RECT{40, 0, 44, 100}, false);
  s->MoveTo(200, 70);  // vertical line: y ignored; stops with its right edge on the limit
  EXPECT_EQ(96, s->TrackRect().left);
  s->MoveTo(150, 50);  // still beyond the point where it stopped (98)
  EXPECT_EQ(96, s->TrackRect().left);
  s->MoveTo(92, 50);
  EXPECT_EQ(90, s->TrackRect().left);
  EXPECT_EQ(0, s->TrackRect().top);
  s->End(false);
  Destroy(s);
}

TEST_F(Splitter, EndMessages) {
  struct Case {
    UINT msg;
    WPARAM wp;
    WPARAM expected;
  } cases[] = {{WM_KEYDOWN, VK_ESCAPE, 0}, {WM_RBUTTONDOWN, 0, 0}, {WM_CANCELMODE, 0, 0}, {WM_LBUTTONUP, 0, 1}};
  for (const Case& c : cases) {
    PhxDrawSplitter* s = Make(true);
    const RECT start = ScreenRect(100, 0, 104, 200);
    const POINT at = ScreenOf(102, 50);
    s->BeginDrag(at, start, true);
    EXPECT_EQ(s->GetHandle(), ::GetCapture());
    const LPARAM lp = c.msg == WM_LBUTTONUP ? ClientPoint(s, at.x, at.y) : 0;
    ::SendMessageA(s->GetHandle(), c.msg, c.wp, lp);
    Drain();
    ASSERT_EQ(1u, listener->done.size()) << c.msg;
    EXPECT_EQ(c.expected, listener->done[0]);
    EXPECT_FALSE(s->IsShown());
    EXPECT_NE(s->GetHandle(), ::GetCapture());
    // A release without movement keeps the rectangle.
    EXPECT_TRUE(::EqualRect(&start, &s->TrackRect()));
    listener->done.clear();
    Destroy(s);
  }
  // Other keys go on with the drag.
  PhxDrawSplitter* s = Make(false);
  s->BeginDrag(ScreenOf(50, 50), ScreenRect(0, 48, 400, 52), false);
  ::SendMessageA(s->GetHandle(), WM_KEYDOWN, 'A', 0);
  Drain();
  EXPECT_TRUE(listener->done.empty());
  ::SendMessageA(s->GetHandle(), WM_MOUSEMOVE, 0, ClientPoint(s, ScreenOf(80, 70).x, ScreenOf(80, 70).y));
  EXPECT_EQ(ScreenRect(0, 68, 400, 72).top, s->TrackRect().top);  // horizontal: x ignored
  EXPECT_EQ(ScreenRect(0, 68, 400, 72).left, s->TrackRect().left);
  s->End(false);
  Destroy(s);
}

// The line the hook hid comes back only while the drag lasts: neither a show still waiting
// when the drag ends nor a message to the window under it afterwards draws it again.
TEST_F(Splitter, NoLineComesBackAfterTheDragEnds) {
  for (const bool messageAfter : {false, true}) {
    PhxDrawSplitter* s = Make(true);
    const POINT at = ScreenOf(102, 50);
    s->BeginDrag(at, ScreenRect(100, 0, 104, 200), true);
    ::SendMessageA(paper->GetHandle(), WM_NULL, 0, 0);  // hidden, its show waiting
    EXPECT_FALSE(s->IsShown());
    ::SendMessageA(s->GetHandle(), WM_LBUTTONUP, 0, ClientPoint(s, at.x, at.y));
    if (messageAfter) ::SendMessageA(paper->GetHandle(), WM_NULL, 0, 0);
    Settle();
    EXPECT_FALSE(s->IsShown()) << messageAfter;
    EXPECT_EQ(kPaper, PixelAt(101, 50)) << messageAfter;
    listener->done.clear();
    Destroy(s);
  }
}

// A second splitter works without the hook and, going away first, leaves the first one's.
TEST_F(Splitter, OnlyTheOwnerRemovesTheHook) {
  PhxDrawSplitter* first = Make(true);
  EXPECT_TRUE(first->OwnsHook());
  PhxDrawSplitter* second = Make(true);
  EXPECT_EQ(1, gBoxes);
  EXPECT_FALSE(second->OwnsHook());
  Destroy(second);
  EXPECT_TRUE(first->OwnsHook());
  // The hook still works: a message sent to the window under the line hides it first.
  first->BeginDrag(ScreenOf(100, 10), ScreenRect(100, 0, 104, 200), true);
  EXPECT_TRUE(first->IsShown());
  ::SendMessageA(paper->GetHandle(), WM_NULL, 0, 0);
  EXPECT_FALSE(first->IsShown());
  Settle();  // the zero timer shows it again
  EXPECT_TRUE(first->IsShown());
  first->End(false);
  Destroy(first);
  // With the owner gone a new splitter installs its own.
  PhxDrawSplitter* third = Make(true);
  EXPECT_TRUE(third->OwnsHook());
  EXPECT_EQ(1, gBoxes);
  Destroy(third);
}

// The window under the line repaints mid-drag: the line is taken away first and drawn
// again after, so ending the drag leaves nothing inverted.
TEST_F(Splitter, NothingLeftInvertedAfterARepaint) {
  const COLORREF inverted = RGB(255 - 40, 255 - 120, 255 - 200);
  ASSERT_EQ(kPaper, PixelAt(101, 50));
  PhxDrawSplitter* s = Make(true);
  s->BeginDrag(ScreenOf(102, 50), ScreenRect(100, 0, 104, 200), true);
  Settle();
  EXPECT_EQ(inverted, PixelAt(101, 50));
  const int paints = paper->paints;
  ::RedrawWindow(paper->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(paper->paints, paints);
  Settle();
  EXPECT_TRUE(s->IsShown());
  EXPECT_EQ(inverted, PixelAt(101, 50));
  ::SendMessageA(s->GetHandle(), WM_MOUSEMOVE, 0, ClientPoint(s, ScreenOf(152, 50).x, ScreenOf(152, 50).y));
  Settle();
  EXPECT_EQ(kPaper, PixelAt(101, 50));
  EXPECT_EQ(inverted, PixelAt(151, 50));
  ::SendMessageA(s->GetHandle(), WM_LBUTTONUP, 0, ClientPoint(s, ScreenOf(152, 50).x, ScreenOf(152, 50).y));
  Drain();
  EXPECT_EQ(kPaper, PixelAt(151, 50));
  EXPECT_EQ(kPaper, PixelAt(101, 50));
  ASSERT_EQ(1u, listener->done.size());
  EXPECT_EQ(1u, listener->done[0]);
  Destroy(s);
}

}  // namespace
