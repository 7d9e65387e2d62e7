// Panes lay out rulers, scroll bars, item bars and the view; rulers show dots,
// centimetres and inches and cycle their unit on a click; items click like buttons.
#include <gtest/gtest.h>

#include <vector>

#include "framework/FrameworkTestSupport.h"
#include "framework/PaneGeometry.h"
#include "framework/RDocItem.h"
#include "framework/RDocPane.h"
#include "framework/RDocView.h"
#include "framework/RDocWind.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TGadgetWindow.h"

namespace {

// A view with a fixed zoom and resolution, so that the ruler steps expected below do not depend on
// a picture.
class TestView : public RDocView {
 public:
  TestView(RDocPane* pane, int w, int h) : RDocView(pane) {
    Attr.W = w;
    Attr.H = h;
  }
  int GetZoom() override { return 16; }

  int GetResolution(bool) override { return 72; }
};

// Keeps the ids of clicked items in order, so a test can tell one click from none or two.
class TestPane : public RDocPane {
 public:
  using RDocPane::RDocPane;
  void ItemClicked(int id) override { clicked.push_back(id); }
  std::vector<int> clicked;
};

// Its fixed size of 20 x 14 makes sure that a point 3 pixels inside its corner hits it.
class RightItem : public RDocItem {
 public:
  using RDocItem::RDocItem;
  void GetDesiredSize(TSize& s) override { s = TSize(20, 14); }
  void RightClicked(UINT, const TPoint&) override { ++rightClicks; }
  int rightClicks = 0;
};

// Builds a real window with pane, view and one item for each test, so the checks read actual
// window positions and scroll bar states.
class Panes : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's settings outlive a test, so each one starts from hidden rulers, unit 0 and no
    // centring.
    fwtest::Host().rulers = false;
    fwtest::Host().rulerUnit = 0;
    fwtest::Host().centre = false;
    app = new fwtest::TestAppl;
    app->Start();
    doc = new fwtest::TestDoc(app);
  }
  void TearDown() override {
    // The fixture deletes only the application; the other pointers are not deleted here.
    delete app;
  }
  // The order matters: the view takes the pane's frame as its parent, and the item is inserted
  // before Create, so the first layout already counts it. A test that wants rulers from the start
  // sets them before calling this.
  void Open(int viewW, int viewH) {
    win = new RDocWind(doc);
    win->Attr.W = 500;
    win->Attr.H = 400;
    pane = new TestPane(win);
    view = new TestView(pane, viewW, viewH);
    item = new RightItem(pane, 104);
    pane->AddItem(item, true);
    win->Create();
  }
  // Where a window really is, in the pane's client coordinates, so that it can be compared with
  // Part.
  RECT ChildRect(TWindow* w) {
    RECT r;
    ::GetWindowRect(w->GetHandle(), &r);
    ::MapWindowPoints(nullptr, pane->GetHandle(), (POINT*)&r, 2);
    return r;
  }
  static bool Same(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }
  // Where the layout would put a part now. It is worked out afresh and moves nothing.
  RECT Part(int id) {
    HWND after;
    TRect r;
    UINT flags;
    pane->GetLayout(id, after, r, flags);
    return r;
  }
  fwtest::TestAppl* app = nullptr;
  fwtest::TestDoc* doc = nullptr;
  RDocWind* win = nullptr;
  TestPane* pane = nullptr;
  TestView* view = nullptr;
  RightItem* item = nullptr;
};

TEST_F(Panes, PartsAreLaidOutFromTheTable) {
  Open(2000, 1500);
  ASSERT_TRUE(pane->IsLaidOut());
  EXPECT_TRUE(Same(Part(kPaneHScroll), ChildRect(pane->GetHScrollBar())));
  EXPECT_TRUE(Same(Part(kPaneVScroll), ChildRect(pane->GetVScrollBar())));
  EXPECT_TRUE(Same(Part(kPaneFrame), ChildRect(pane->GetFrame())));
  EXPECT_TRUE(Same(Part(kPaneHItems), ChildRect(pane->GetItemBar(true))));
  // The view hangs in the frame, not directly in the pane; otherwise the frame could not clip it.
  EXPECT_EQ(pane->GetFrame()->GetHandle(), ::GetParent(view->GetHandle()));
  // A view of 2000 x 1500 cannot fit in a window of 500 x 400, so there is something to scroll.
  EXPECT_TRUE(::IsWindowEnabled(pane->GetHScrollBar()->GetHandle()));
}

TEST_F(Panes, ViewAsLargeAsFrameDisablesBars) {
  Open(2000, 1500);
  // Taken before the view changes, to give it exactly the frame's size.
  const RECT frame = Part(kPaneFrame);
  ::SetWindowPos(view->GetHandle(), nullptr, 0, 0, frame.right - frame.left,
                 frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  // No layout is asked for here: the view's size message alone must reach the bars through
  // Relayout.
  EXPECT_FALSE(::IsWindowEnabled(pane->GetHScrollBar()->GetHandle()));
  EXPECT_FALSE(::IsWindowEnabled(pane->GetVScrollBar()->GetHandle()));
}

TEST_F(Panes, ViewThatFitsGoesBackToTheOrigin) {
  Open(2000, 1500);
  pane->ScrollTo(300, 200, true);
  // Makes sure the view really is scrolled; otherwise the zeros below would prove nothing.
  EXPECT_EQ(300, ::GetScrollPos(pane->GetHScrollBar()->GetHandle(), SB_CTL));
  ::SetWindowPos(view->GetHandle(), nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
  // The resize kept the view at (-300, -200), so the pane itself must have moved it back.
  EXPECT_EQ(0, ::GetScrollPos(pane->GetHScrollBar()->GetHandle(), SB_CTL));
  EXPECT_EQ(0, ::GetScrollPos(pane->GetVScrollBar()->GetHandle(), SB_CTL));
  RECT v = ChildRect(view);
  ::MapWindowPoints(pane->GetHandle(), pane->GetFrame()->GetHandle(), (POINT*)&v, 2);
  EXPECT_EQ(0, v.left);
  EXPECT_EQ(0, v.top);
  // The frame depends on the view's size, so it must also have followed the smaller view.
  EXPECT_TRUE(Same(Part(kPaneFrame), ChildRect(pane->GetFrame())));
}

TEST_F(Panes, ScrollToStopsAtTheEnd) {
  Open(2000, 1500);
  pane->ScrollTo(100000, 5, true);
  SCROLLINFO si{sizeof si, SIF_ALL};
  ::GetScrollInfo(pane->GetHScrollBar()->GetHandle(), SB_CTL, &si);
  // The last position shows the final page: a range up to 1999 with a page of 400 ends at 1600.
  EXPECT_EQ(si.nMax - (int)si.nPage + 1, si.nPos);
  RECT v = ChildRect(view);
  ::MapWindowPoints(pane->GetHandle(), pane->GetFrame()->GetHandle(), (POINT*)&v, 2);
  // The view stands at the negative of the bar position, on the limited axis as well as on the
  // free one.
  EXPECT_EQ(-si.nPos, v.left);
  EXPECT_EQ(-5, v.top);
  // A line step of the scroll bar moves the view by 10.
  pane->ScrollTo(50, 0, true);
  ::SendMessageA(pane->GetHandle(), WM_HSCROLL, SB_LINEDOWN, (LPARAM)pane->GetHScrollBar()->GetHandle());
  // The message carries no position. The bar steps from 50 to 60 and the pane then reads it.
  EXPECT_EQ(60, ::GetScrollPos(pane->GetHScrollBar()->GetHandle(), SB_CTL));
}

// SetScrollUnit(n): a line step moves the view by 10 x n, a page step by 100 x n, on both bars.
TEST_F(Panes, TheScrollUnitScalesTheLineAndThePageSteps) {
  // Large enough that position 330 stays well within the range of both bars.
  Open(4000, 3000);
  pane->SetScrollUnit(3);
  const struct {
    UINT message;
    TScrollBar* bar;
  } bars[] = {{WM_HSCROLL, pane->GetHScrollBar()}, {WM_VSCROLL, pane->GetVScrollBar()}};
  for (const auto& b : bars) {
    pane->ScrollTo(0, 0, true);
    ::SendMessageA(pane->GetHandle(), b.message, SB_LINEDOWN, (LPARAM)b.bar->GetHandle());
    // One line step from 0 is 10 x 3.
    EXPECT_EQ(30, ::GetScrollPos(b.bar->GetHandle(), SB_CTL)) << b.message;
    ::SendMessageA(pane->GetHandle(), b.message, SB_PAGEDOWN, (LPARAM)b.bar->GetHandle());
    // The page step of 100 x 3 adds to the 30 already reached.
    EXPECT_EQ(330, ::GetScrollPos(b.bar->GetHandle(), SB_CTL)) << b.message;
  }
}

// ShowItemBars: the scroll bars hidden come back, and the item bar's gadgets are laid out.
TEST_F(Panes, ShowingTheItemBarsShowsTheScrollBarsAgain) {
  Open(2000, 1500);
  pane->ShowScrollBars(false);
  ASSERT_FALSE(::IsWindowVisible(pane->GetHScrollBar()->GetHandle()));
  ASSERT_FALSE(::IsWindowVisible(pane->GetVScrollBar()->GetHandle()));
  const TRect laidOut = item->GetBounds();
  // Puts the item out of place by hand, so the comparison below holds only if the bar was laid out
  // again.
  item->SetBounds(TRect(-50, -50, -40, -40));
  pane->ShowItemBars();
  EXPECT_TRUE(::IsWindowVisible(pane->GetHScrollBar()->GetHandle()));
  EXPECT_TRUE(::IsWindowVisible(pane->GetVScrollBar()->GetHandle()));
  const TRect again = item->GetBounds();
  EXPECT_TRUE(::EqualRect(&laidOut, &again)) << again.left << "," << again.top << " " << laidOut.left << "," << laidOut.top;
  EXPECT_GE(again.left, 0);
}

TEST_F(Panes, AutoScrollLeftOfFrame) {
  Open(2000, 1500);
  pane->ScrollTo(300, 0, true);
  RECT fr;
  ::GetWindowRect(pane->GetFrame()->GetHandle(), &fr);
  // A point inside the frame returns true and leaves the position alone.
  EXPECT_TRUE(pane->AutoScrollAt(TPoint(fr.left + 10, fr.top + 10)));
  EXPECT_EQ(300, ::GetScrollPos(pane->GetHScrollBar()->GetHandle(), SB_CTL));
  // 25 pixels outside scroll by 20, two whole line steps.
  EXPECT_FALSE(pane->AutoScrollAt(TPoint(fr.left - 25, fr.top + 10)));
  EXPECT_EQ(280, ::GetScrollPos(pane->GetHScrollBar()->GetHandle(), SB_CTL));
  // However far out the point is, one call scrolls by no more than a page of 100.
  EXPECT_FALSE(pane->AutoScrollAt(TPoint(fr.left - 2000, fr.top + 10)));
  EXPECT_EQ(180, ::GetScrollPos(pane->GetHScrollBar()->GetHandle(), SB_CTL));
}

TEST_F(Panes, RulersMeasureAndCycleTheirUnit) {
  // Set before Open, so that the first layout already places the rulers.
  fwtest::Host().rulers = true;
  Open(2000, 1500);
  const RECT frame = ChildRect(pane->GetFrame());
  const TRect h = pane->GetRuler(true).GetRect();
  EXPECT_EQ(frame.left - 5, h.left);
  EXPECT_EQ(frame.top - 21, h.top);
  EXPECT_EQ(frame.right + 5, h.right);
  EXPECT_EQ(frame.top - 5, h.bottom);
  const TRect v = pane->GetRuler(false).GetRect();
  EXPECT_EQ(frame.left - 21, v.left);
  EXPECT_EQ(frame.bottom + 5, v.bottom);
  EXPECT_EQ(10, pane->GetRuler(true).Steps().minor);
  EXPECT_EQ(50, pane->GetRuler(true).Steps().Major());

  // The steps after each click, for units 1, 2 and 0. The last pair equals the starting values
  // checked above, which closes the cycle.
  const int expectMinor[] = {500, 200, 10};
  const int expectMajor[] = {2000, 1000, 50};
  for (int i = 0; i < 3; ++i) {
    ::RedrawWindow(pane->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Read anew in each turn, after the repaint, because the previous click changed the unit.
    const TRect box = pane->GetRuler(true).UnitHitArea();
    ASSERT_FALSE(pane->GetRuler(true).UnitBox().IsEmpty());
    const TPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_TRUE(pane->ClickRulerUnit(at));
    EXPECT_EQ((i + 1) % 3, fwtest::Host().rulerUnit);
    EXPECT_EQ(expectMinor[i], pane->GetRuler(true).Steps().minor) << i;
    EXPECT_EQ(expectMajor[i], pane->GetRuler(true).Steps().Major()) << i;
  }
  // A point within the frame is no ruler click and must be left for others.
  EXPECT_FALSE(pane->ClickRulerUnit(TPoint(frame.left + 50, frame.top + 50)));
  fwtest::Host().rulers = false;
  // Changing the host's setting moves nothing by itself; the layout clears the rulers.
  pane->LayoutAll();
  EXPECT_TRUE(pane->GetRuler(true).GetRect().IsEmpty());
}

TEST_F(Panes, RulerMarksFollowViewPositions) {
  fwtest::Host().rulers = true;
  Open(2000, 1500);
  pane->ScrollTo(40, 30, true);
  const RECT frame = ChildRect(pane->GetFrame());
  pane->SetRulerMarks(100, 60);
  // The mark is kept in pane coordinates: view position 100 scrolled by 40 lies 60 pixels right of
  // the frame's edge.
  EXPECT_EQ(frame.left - 40 + 100, pane->GetRuler(true).Mark());
  EXPECT_EQ(frame.top - 30 + 60, pane->GetRuler(false).Mark());
  pane->SetRulerMarks(PaneRuler::kNoMark, PaneRuler::kNoMark);
  EXPECT_EQ(PaneRuler::kNoMark, pane->GetRuler(true).Mark());
  fwtest::Host().rulers = false;
  // Hiding the rulers also drops their marks, so the call below starts without any.
  pane->LayoutAll();
  pane->SetRulerMarks(5, 5);  // rulers hidden: marks stay removed
  EXPECT_EQ(PaneRuler::kNoMark, pane->GetRuler(true).Mark());
}

TEST_F(Panes, ItemsClickLikeButtons) {
  Open(2000, 1500);
  TGadgetWindow* bar = pane->GetItemBar(true);
  const TRect b = item->GetBounds();
  const LPARAM in = MAKELPARAM(b.left + 3, b.top + 3);
  // Same height as the item but 200 pixels past its right edge, so it is clearly outside.
  const LPARAM out = MAKELPARAM(b.right + 200, b.top + 3);
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, in);
  EXPECT_TRUE(item->IsPressed());
  bar->SendMessage(WM_LBUTTONUP, 0, in);
  EXPECT_EQ(std::vector<int>{104}, pane->clicked);
  // Press, drag out, release outside: no click.
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, in);
  bar->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, out);
  // Leaving the item with the button held releases its pressed look before the button goes up.
  EXPECT_FALSE(item->IsPressed());
  bar->SendMessage(WM_LBUTTONUP, 0, out);
  // Still the one click from the first press.
  EXPECT_EQ(1u, pane->clicked.size());
  // Right click released outside does nothing; inside it reaches RightClicked.
  bar->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, in);
  bar->SendMessage(WM_RBUTTONUP, 0, out);
  EXPECT_EQ(0, item->rightClicks);
  bar->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, in);
  bar->SendMessage(WM_RBUTTONUP, 0, in);
  EXPECT_EQ(1, item->rightClicks);
  EXPECT_EQ(item, pane->FindItem(104));
  // An unknown id gives null.
  EXPECT_EQ(nullptr, pane->FindItem(999));
}

}  // namespace
