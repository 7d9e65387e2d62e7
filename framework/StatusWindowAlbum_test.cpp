// The album build's status bar: the progress mode, fields that follow their text, window
// designs, the selection mode's default text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/FrameworkTestSupport.h"
#include "framework/StatusLayout.h"
#include "framework/StatusWindow.h"
#include "framework/StatusWindowTestFixture.h"

namespace {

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

}  // namespace
