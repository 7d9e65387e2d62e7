// The status bar: right-aligned fields, guidance text, and the album build's progress mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/FrameworkTestSupport.h"
#include "framework/StatusLayout.h"
#include "framework/StatusWindow.h"
#include "platform/classlib/TDecoratedFrame.h"

namespace {

class StatusBars : public ::testing::Test {
 protected:
  void SetUp() override {
    app = new fwtest::TestAppl;
    frame = new TFrameWindow(nullptr, "StatusTest");
    frame->Attr.Style |= WS_VISIBLE;
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = 700;
    frame->Attr.H = 300;
    status = new StatusWindow(frame, 150);
    frame->Create();
  }
  void TearDown() override {
    delete frame;
    delete app;
  }
  std::string PartText(int index) {
    char buf[256] = {};
    ::SendMessageA(status->GetHandle(), SB_GETTEXTA, index, (LPARAM)buf);
    return buf;
  }
  std::vector<int> Edges() {
    int edges[StatusWindow::kMaxParts] = {};
    const int n = (int)::SendMessageA(status->GetHandle(), SB_GETPARTS, StatusWindow::kMaxParts, (LPARAM)edges);
    return std::vector<int>(edges, edges + n);
  }
  StatusLayoutInput Input() {
    StatusLayoutInput in;
    int b[3] = {};
    ::SendMessageA(status->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
    in.hBorder = b[0];
    in.vBorder = b[1];
    in.gap = b[2];
    RECT cr;
    ::GetClientRect(status->GetHandle(), &cr);
    in.clientWidth = cr.right;
    in.clientHeight = cr.bottom;
    for (int i = 0; i < status->CountParts(); ++i) in.widths.push_back(status->Part(i)->GetWidth());
    return in;
  }
  fwtest::TestAppl* app = nullptr;
  TFrameWindow* frame = nullptr;
  StatusWindow* status = nullptr;
};

TEST_F(StatusBars, FieldsAlignToTheRight) {
  new StatusGadget(status, "ABC", 80, 0);
  new StatusGadget(status, "表示", 50, 0);
  StatusLayoutInput in = Input();
#ifdef FRAMEWORK_ALBUM_BUILD
  const std::vector<int> want = LayoutAlbumStatusParts(in);
#else
  const std::vector<int> want = LayoutStatusParts(in);
#endif
  EXPECT_EQ(want, Edges());
  EXPECT_EQ(StatusRoom(in), Edges().back());
  const int last = status->CountParts() - 1;
  EXPECT_EQ("表示", PartText(last));
  EXPECT_EQ("ABC", PartText(last - 1));
}

TEST_F(StatusBars, RemovingAPartRenumbers) {
  StatusGadget* a = new StatusGadget(status, "A", 40, 0);
  StatusGadget* b = new StatusGadget(status, "B", 40, 0);
  const int indexB = b->GetIndex();
  delete a;
  EXPECT_EQ(indexB - 1, b->GetIndex());
  EXPECT_EQ("B", PartText(b->GetIndex()));
  EXPECT_EQ((size_t)status->CountParts(), Edges().size());
}

TEST_F(StatusBars, GuidanceNestsAndRestores) {
  status->ShowHelpText(30001);
  EXPECT_STREQ("ヘルプの一行", status->GetGuidanceText());
  {
    Guidance outer("外側", status);
    EXPECT_EQ("外側", PartText(StatusWindow::kGuidancePart));
    {
      Guidance inner(30002u, status);
      EXPECT_EQ("処理中です", PartText(StatusWindow::kGuidancePart));
    }
    EXPECT_EQ("外側", PartText(StatusWindow::kGuidancePart));
  }
  EXPECT_EQ("ヘルプの一行", PartText(StatusWindow::kGuidancePart));
  status->ShowHelpText(0xFFFF);
  EXPECT_EQ(nullptr, status->GetGuidanceText());
  EXPECT_EQ(status, StatusWindow::Main());
}

TEST(StatusBarFrames, BottomDecorationOfADecoratedFrame) {
  fwtest::TestAppl app;
  TDecoratedFrame* frame = new TDecoratedFrame(nullptr, "Decorated", new TWindow((TWindow*)nullptr, nullptr));
  frame->Attr.Style |= WS_VISIBLE;
  frame->Attr.W = 600;
  frame->Attr.H = 400;
  StatusWindow* status = new StatusWindow(frame, 150);
  frame->Create();
  EXPECT_EQ(TDecoratedFrame::Bottom, frame->GetLocation(*status));
  RECT cr, sr;
  ::GetClientRect(frame->GetHandle(), &cr);
  ::GetWindowRect(status->GetHandle(), &sr);
  ::MapWindowPoints(nullptr, frame->GetHandle(), (POINT*)&sr, 2);
  EXPECT_EQ(cr.bottom, sr.bottom);
  EXPECT_EQ(cr.right, sr.right - sr.left);
  delete frame;
}

#ifndef FRAMEWORK_ALBUM_BUILD
// The host's tool bar takes the left end while the host shows it.
TEST_F(StatusBars, HostToolBarCountsWhileShown) {
  fwtest::Host().statusToolShown = true;
  status->RebuildIndicator();
  ASSERT_NE(nullptr, status->IndicatorBar());
  int b[3] = {};
  ::SendMessageA(status->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
  EXPECT_EQ(94, status->IndicatorBar()->GetWindowRect().Width());
  EXPECT_EQ(94 + b[2], Edges()[0]);
  StatusWindow::HideMainIndicator();
  EXPECT_FALSE(::IsWindowVisible(status->IndicatorBar()->GetHandle()));
  EXPECT_TRUE(status->ShowIndicator());
  EXPECT_TRUE(::IsWindowVisible(status->IndicatorBar()->GetHandle()));
  fwtest::Host().statusToolShown = false;
  status->LayoutParts();
  EXPECT_EQ(0, Edges()[0]);
}
#else
TEST_F(StatusBars, ProgressModeShowsGauge) {
  new StatusGadget(status, "件数", 60, 0);
  {
    Indicator progress("読み込み中", status);
    EXPECT_TRUE(status->InProgress());
    EXPECT_EQ("読み込み中", PartText(0));
    progress.SetRange(0, 200);
    progress.SetPos(50);
    ASSERT_NE(nullptr, status->Gauge());
    EXPECT_TRUE(::IsWindowVisible(status->Gauge()->GetHandle()));
    EXPECT_EQ(50, (int)::SendMessageA(status->Gauge()->GetHandle(), PBM_GETPOS, 0, 0));
    progress.SetPos(500);  // clamped into the range
    EXPECT_EQ(200, progress.GetPos());
    const std::vector<int> e = Edges();
    const int room = StatusRoom(Input());
    EXPECT_EQ(std::max(100, room / 5), e[0]);
    EXPECT_EQ(room, e[1]);
    {
      Indicator nested("二重", status);  // already showing: nothing happens
      EXPECT_EQ("読み込み中", PartText(0));
    }
    EXPECT_TRUE(status->InProgress());
  }
  EXPECT_FALSE(status->InProgress());
  EXPECT_EQ("", PartText(0));
  EXPECT_FALSE(::IsWindowVisible(status->Gauge()->GetHandle()));
}

// A field without a width of its own is as wide as its text.
TEST_F(StatusBars, FieldFollowsItsText) {
  StatusGadget* field = new StatusGadget(status, "", 0, 0);
  ASSERT_EQ(4, field->GetIndex());
  field->SetText("ABCDEFGH");
  HDC dc = ::GetDC(status->GetHandle());
  HGDIOBJ old = ::SelectObject(dc, (HFONT)status->SendMessage(WM_GETFONT));
  SIZE s{};
  ::GetTextExtentPoint32A(dc, "ABCDEFGH", 8, &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(status->GetHandle(), dc);
  const std::vector<int> e = Edges();
  int b[3] = {};
  ::SendMessageA(status->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
  EXPECT_EQ(s.cx + 2 + b[2], e[4] - e[3]);
}

bool GreenDesign(StatusDesign& d) {
  d.colour = RGB(10, 200, 30);
  return true;
}

// With a window design the bar paints its background and part texts itself.
TEST_F(StatusBars, DesignPaintsTheBar) {
  new StatusGadget(status, "件数", 80, 0);
  SetStatusDesignProvider(GreenDesign);
  ::RedrawWindow(status->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = ::GetDC(status->GetHandle());
  RECT part;
  ::SendMessageA(status->GetHandle(), SB_GETRECT, 3, (LPARAM)&part);
  EXPECT_EQ(RGB(10, 200, 30), ::GetPixel(dc, (part.left + part.right) / 2, part.bottom - 2));
  ::ReleaseDC(status->GetHandle(), dc);
  SetStatusDesignProvider(nullptr);
  ::RedrawWindow(status->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  dc = ::GetDC(status->GetHandle());
  EXPECT_NE(RGB(10, 200, 30), ::GetPixel(dc, (part.left + part.right) / 2, part.bottom - 2));
  ::ReleaseDC(status->GetHandle(), dc);
}

TEST_F(StatusBars, SelectionModeDefaultText) {
  status->SetSelectionMode(true, "選択", "既定の文");
  EXPECT_EQ("既定の文", PartText(3));
  status->SetGuidanceText("一時");
  EXPECT_EQ("一時", PartText(3));
  status->ShowHelpText(0);
  EXPECT_EQ("既定の文", PartText(3));
  EXPECT_GT(Edges()[2], 0);
  status->SetSelectionMode(false, nullptr, nullptr);
  EXPECT_EQ("", PartText(3));
  EXPECT_EQ(0, Edges()[2]);
}

// A guidance shown over the default text gives back whatever default is current at its end,
// not the one it covered.
TEST_F(StatusBars, GuidanceOverTheDefaultTextRestoresTheCurrentDefault) {
  status->SetSelectionMode(true, "選択", "既定の文");
  {
    Guidance g("作業中", status);
    EXPECT_EQ("作業中", PartText(3));
    status->SetSelectionMode(false, nullptr, nullptr);
  }
  EXPECT_EQ("", PartText(3));
  status->SetSelectionMode(true, "選択", "既定の文");
  {
    Guidance g("作業中", status);
    status->SetSelectionMode(true, "選択", "別の既定");
  }
  EXPECT_EQ("別の既定", PartText(3));
}
#endif

}  // namespace
