// The album build's status bar: the progress mode, fields that follow their text, window
// designs, the selection mode's default text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/FrameworkTestSupport.h"
#include "framework/PhxIndGauge.h"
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
    auto* gauge = dynamic_cast<PhxIndGauge*>(status->Gauge());
    ASSERT_NE(nullptr, gauge);
    EXPECT_TRUE(::IsWindowVisible(gauge->GetHandle()));
    EXPECT_EQ(25, gauge->Percent());
    EXPECT_EQ(50, gauge->Done());
    EXPECT_EQ(200, gauge->Total());
    progress.SetPos(500);  // clamped into the range
    EXPECT_EQ(200, progress.GetPos());
    EXPECT_EQ(100, gauge->Percent());
    progress.SetRange(-100, 100);  // the position stays, the gauge shows it in the new range
    EXPECT_EQ(100, progress.GetPos());
    EXPECT_EQ(200, gauge->Done());
    EXPECT_EQ(200, gauge->Total());
    progress.SetRange(-100, -50);  // clamped to the new maximum
    EXPECT_EQ(-50, progress.GetPos());
    EXPECT_EQ(50, gauge->Done());
    const std::vector<int> e = Edges();
    const int room = StatusRoom(Input());
    EXPECT_EQ(std::max(100, room / 5), e[0]);
    EXPECT_EQ(room, e[1]);
    EXPECT_EQ(0, e[2]);
    EXPECT_EQ(0, e[4]);
    // The gauge covers pane 1 from the text pane's edge and the spacing to the room's end.
    RECT g;
    ::GetWindowRect(gauge->GetHandle(), &g);
    ::MapWindowPoints(nullptr, status->GetHandle(), (POINT*)&g, 2);
    const StatusLayoutInput in = Input();
    EXPECT_EQ(e[0] + in.gap, g.left);
    EXPECT_EQ(e[1], g.right);
    EXPECT_EQ(in.vBorder, g.top);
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
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  SIZE cell{s.cx + tm.tmAveCharWidth, s.cy};
  ::SelectObject(dc, old);
  ::ReleaseDC(status->GetHandle(), dc);
  const std::vector<int> e = Edges();
  int b[3] = {};
  ::SendMessageA(status->GetHandle(), SB_GETBORDERS, 0, (LPARAM)b);
  // One character cell more than the text (its terminating position) and the border.
  EXPECT_EQ(cell.cx + 2 + b[2], e[4] - e[3]);
  EXPECT_GT(cell.cx, s.cx);
}

// The gauge drawn into a memory DC: 37 % of 100 pixels splits the colours at 37 and the
// centred figure changes colour there too.
TEST(PhxIndGaugeDraw, SplitsColoursWhereTheBarEnds) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 100, 20);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  HFONT font = ::CreateFontA(18, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  const COLORREF hi = ::GetSysColor(COLOR_HIGHLIGHT), win = ::GetSysColor(COLOR_WINDOW);
  const COLORREF hiText = ::GetSysColor(COLOR_HIGHLIGHTTEXT), winText = ::GetSysColor(COLOR_WINDOWTEXT);
  struct Case {
    int percent, split;
  } cases[] = {{37, 37}, {0, 0}, {100, 100}, {1, 1}, {99, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    PhxIndGauge::Draw(dc, RECT{0, 0, 100, 20}, c.percent, font);
    int wrong = 0, textLeft = 0, textRight = 0;
    for (int x = 0; x < 100; ++x) {
      for (int y = 0; y < 20; ++y) {
        const COLORREF p = ::GetPixel(dc, x, y);
        const bool left = x < c.split;
        if (p == (left ? hi : win)) continue;
        if (p == (left ? hiText : winText)) {
          (left ? textLeft : textRight)++;
          continue;
        }
        ++wrong;  // anti-aliasing would show here; the fonts here draw without it
      }
    }
    EXPECT_EQ(0, wrong);
    // "37%" is centred: it lies on both sides of the split at 37 pixels.
    if (c.percent == 37) {  // the figure lies on both sides of the split
      EXPECT_GT(textLeft, 0);
      EXPECT_GT(textRight, 0);
    }
    if (c.percent == 0) {
      EXPECT_GT(textRight, 0);
    }
    if (c.percent == 100) {
      EXPECT_GT(textLeft, 0);
    }
  }
  ::SelectObject(dc, old);
  ::DeleteObject(font);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
}

// The gauge repaints only when the whole percentage changes.
TEST_F(StatusBars, GaugeRepaintsOnlyOnNewPercentages) {
  Indicator progress("多数", status);
  auto* gauge = dynamic_cast<PhxIndGauge*>(status->Gauge());
  ASSERT_NE(nullptr, gauge);
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&m);
  const unsigned before = gauge->DrawCount();
  for (int i = 0; i <= 10000; ++i) progress.SetGauge(i, 10000);
  EXPECT_LE(gauge->DrawCount() - before, 101u);
  EXPECT_EQ(100, gauge->Percent());
  progress.SetGauge(5, 0);  // no total: 0 %
  EXPECT_EQ(0, gauge->Percent());
  progress.SetGauge(7, 5);  // done beyond the total: 100 %
  EXPECT_EQ(100, gauge->Percent());
  EXPECT_EQ(5, gauge->Done());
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

bool BlueTextDesign(StatusDesign& d) {
  d.colour = RGB(10, 200, 30);
  d.text = RGB(0, 0, 255);
  return true;
}

// The design paint draws as the program's own bar: the grip's diagonals in the corner, a
// framed field with its text in the design's text colour, the guidance unframed.
TEST_F(StatusBars, DesignPaintGripFramesAndTexts) {
  new StatusGadget(status, "ＷＷＷＷ", 80, 0);
  status->SetGuidanceText("案内");
  SetStatusDesignProvider(BlueTextDesign);
  ::RedrawWindow(status->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  HDC dc = ::GetDC(status->GetHandle());
  RECT cr;
  ::GetClientRect(status->GetHandle(), &cr);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  const int x0 = cr.right - 13, y1 = cr.bottom - 2;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(light, ::GetPixel(dc, x0 + 4 * i, y1));
    EXPECT_EQ(dark, ::GetPixel(dc, x0 + 4 * i + 1, y1));
    EXPECT_EQ(dark, ::GetPixel(dc, x0 + 4 * i + 2, y1));
    EXPECT_EQ(RGB(10, 200, 30), ::GetPixel(dc, x0 + 4 * i + 3, y1));
  }
  const StatusLayoutInput in = Input();
  const int right = StatusRoom(in);  // the field's right edge
  const int top = in.vBorder + 1;
  EXPECT_EQ(dark, ::GetPixel(dc, right - 80, top + 4));   // left side of the frame
  EXPECT_EQ(dark, ::GetPixel(dc, right - 40, top));       // its top
  // The frame's right and bottom sides stand one pixel inside its rectangle, which reaches
  // one past the bar's bottom: the last column stays the design's colour.
  EXPECT_EQ(light, ::GetPixel(dc, right - 2, top + 4));   // its right side
  EXPECT_EQ(RGB(10, 200, 30), ::GetPixel(dc, right - 1, top + 4));
  EXPECT_EQ(light, ::GetPixel(dc, right - 40, cr.bottom - 1));  // its bottom
  auto blue = [&](int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x)
      for (int y = top; y < cr.bottom; ++y) n += ::GetPixel(dc, x, y) == RGB(0, 0, 255);
    return n;
  };
  EXPECT_GT(blue(right - 78, right - 2), 0);        // the field's text
  EXPECT_GT(blue(in.hBorder, in.hBorder + 40), 0);  // the guidance
  ::ReleaseDC(status->GetHandle(), dc);
  SetStatusDesignProvider(nullptr);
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
