// The gadget pager scrolls a tool bar wider than its window, one gadget per arrow step.
#include <gtest/gtest.h>

#include "framework/FrameworkTestSupport.h"
#include "framework/GadgetPager.h"
#include "framework/Iconbitmap.h"
#include "platform/classlib/TGadget.h"
#include "platform/classlib/TDialog.h"
#include "platform/classlib/TGadgetWindow.h"

// What the build under test does where the builds differ (framework/album or
// framework/retouch).
#include "FrameworkTestBuild.h"

namespace {

constexpr int kPagerId = 77;

class Box : public TGadget {
 public:
  explicit Box(int id) : TGadget(id, None) { SetShrinkWrap(false, false); }
  void GetDesiredSize(TSize& size) override { size = TSize(23, 20); }
};

class Host : public TWindow {
 public:
  Host() : TWindow((TWindow*)nullptr, "PagerHost") {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 300;
    Attr.H = 120;
  }
  LRESULT PagerNotify(NMHDR& nm) {
    ++notifications;
    return pager && pager->HandleNotify(nm) ? 0 : DefaultProcessing();
  }
  GadgetPager* pager = nullptr;
  int notifications = 0;
  DECLARE_RESPONSE_TABLE(Host);
};

DEFINE_RESPONSE_TABLE1(Host, TWindow)
  EV_NOTIFY_ALL_CODES(kPagerId, PagerNotify),
END_RESPONSE_TABLE;

class Pagers : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new fwtest::TestAppl;
    host = new Host;
    pager = new GadgetPager(host, kPagerId, "", 0, 0, 100, 30);
    host->pager = pager;
    bar = new TGadgetWindow(pager, TGadgetWindow::Horizontal);
    bar->SetShrinkWrap(true, true);
    for (int i = 0; i < 10; ++i) bar->Insert(*new Box(1000 + i));
  }
  void TearDown() override {
    delete host;
    delete app;
  }
  fwtest::TestAppl* app = nullptr;
  Host* host = nullptr;
  GadgetPager* pager = nullptr;
  TGadgetWindow* bar = nullptr;
};

TEST_F(Pagers, NothingBeforeWindowsExist) {
  pager->SetChild(bar, true);
  EXPECT_EQ(8, pager->GetScrollStep());
  EXPECT_EQ(nullptr, pager->GetChild());
  EXPECT_EQ(0, pager->GetContentExtent());
  EXPECT_EQ(0, pager->GetPagerPos());
}

TEST_F(Pagers, ScrollsAWideBarByOneGadget) {
  host->Create();
  pager->SetChild(bar, true);
  ASSERT_EQ(bar, pager->GetChild());
  EXPECT_EQ(23, pager->GetScrollStep());
  const int extent = pager->GetContentExtent();
  EXPECT_EQ(bar->FirstGadget()->GetBounds().left + 10 * 23, extent);

  NMPGCALCSIZE calc{};
  calc.hdr.code = PGN_CALCSIZE;
  calc.dwFlag = PGF_CALCWIDTH;
  EXPECT_TRUE(pager->HandleNotify(calc.hdr));
  EXPECT_EQ(extent, calc.iWidth);
  NMPGSCROLL scroll{};
  scroll.hdr.code = PGN_SCROLL;
  scroll.iDir = PGF_SCROLLRIGHT;
  EXPECT_TRUE(pager->HandleNotify(scroll.hdr));
  EXPECT_EQ(23, scroll.iScroll);
  NMHDR other{};
  other.code = NM_CLICK;
  EXPECT_FALSE(pager->HandleNotify(other));

  // The parent's layout gives the pager less room than the bar needs; the pager asks its
  // owner for the bar's extent and offers an arrow to scroll.
  RECT pr;
  ::GetWindowRect(pager->GetHandle(), &pr);
  EXPECT_EQ(0, pr.right - pr.left);  // the extent along the bar is left to the layout
  ::MoveWindow(pager->GetHandle(), 0, 0, 100, pr.bottom - pr.top, TRUE);
  ::SendMessageA(pager->GetHandle(), PGM_RECALCSIZE, 0, 0);
  EXPECT_GT(host->notifications, 0);
  const LRESULT right = ::SendMessageA(pager->GetHandle(), PGM_GETBUTTONSTATE, 0, PGB_BOTTOMORRIGHT);
  EXPECT_NE(PGF_INVISIBLE, right);
  pager->SetPagerPos(46);
  EXPECT_EQ(46, pager->GetPagerPos());
  RECT br;
  ::GetWindowRect(bar->GetHandle(), &br);
  ::MapWindowPoints(nullptr, pager->GetHandle(), (POINT*)&br, 2);
  EXPECT_LT(br.left, 0);
}

// The bitmap at (1, 1); in the retouch build a raised frame around it (light top and left,
// dark bottom and right).
TEST_F(Pagers, IconBitmapPaintsInADialog) {
  TDialog* dialog = new TDialog(nullptr, 100);
  Iconbitmap* icon = new Iconbitmap(dialog, 104, 200);
  dialog->Create();
  ::ShowWindow(dialog->GetHandle(), SW_SHOWNORMAL);
  ::RedrawWindow(icon->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = ::GetDC(icon->GetHandle());
  EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc, 1, 1));
  EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(dc, 16, 12));
  if (fwtest::build::kIconbitmapFramed) {
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 0, 0));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 0, 8));
    EXPECT_EQ(RGB(255, 255, 255), ::GetPixel(dc, 8, 0));
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, 17, 5));
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, 8, 13));
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc, 17, 13));
  }
  ::ReleaseDC(icon->GetHandle(), dc);
  delete dialog;
}

TEST_F(Pagers, IconBitmapLoadsItsBitmap) {
  host->Create();
  Iconbitmap* icon = new Iconbitmap(host, 0, 200);
  ASSERT_NE(nullptr, icon->GetBitmap());
  BITMAP bm{};
  ::GetObjectA(icon->GetBitmap(), sizeof bm, &bm);
  EXPECT_EQ(16, bm.bmWidth);
  EXPECT_EQ(12, bm.bmHeight);
  delete icon;
}

}  // namespace
