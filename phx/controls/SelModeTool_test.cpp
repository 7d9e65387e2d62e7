// The album status bar's selection-mode tool: its two equal buttons, the label that follows
// the selection action, its place in the bar and its hiding during progress.
#include "phx/controls/SelModeTool.h"

#include <gtest/gtest.h>

#include <vector>

#include "phx/controls/BarsTestFixture.h"
#include "phx/controls/PhxTextButtonGadget.h"

namespace {

using barstest::BarsFixture;

class SelectionTool : public BarsFixture {
 protected:
  void SetUp() override {
    BarsFixture::SetUp();
    bar = new PhxStatusBar(frame, 151);
    bar->Create();
    tool = dynamic_cast<SelModeTool*>(bar->IndicatorBar());
  }
  std::vector<TGadget*> Gadgets() {
    std::vector<TGadget*> out;
    for (TGadget* g = tool->FirstGadget(); g; g = g->NextGadget()) out.push_back(g);
    return out;
  }
  PhxStatusBar* bar = nullptr;
  SelModeTool* tool = nullptr;
};

TEST_F(SelectionTool, TwoEqualButtonsHiddenUntilTheModeStarts) {
  ASSERT_NE(nullptr, tool);
  ASSERT_NE(nullptr, tool->GetHandle());
  EXPECT_FALSE(::IsWindowVisible(tool->GetHandle()));
  const std::vector<TGadget*> g = Gadgets();
  ASSERT_EQ(2u, g.size());
  EXPECT_EQ(CM_NOTHING_3, g[0]->GetId());
  EXPECT_EQ(CM_HELP_ONEPOINT, g[1]->GetId());
  EXPECT_EQ(" ｶﾞｲﾄﾞﾒﾆｭｰに戻る ", static_cast<PhxTextButtonGadget*>(g[1])->GetText());
  TSize a, b;
  g[0]->GetDesiredSize(a);
  g[1]->GetDesiredSize(b);
  EXPECT_EQ(a.cx, b.cx);
  EXPECT_EQ(a.cy, b.cy);
  // One character cell more than the text, and 4.
  SIZE text{};
  TEXTMETRICA tm{};
  {
    HDC dc = ::GetDC(bar->GetHandle());
    HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(bar->GetHandle(), WM_GETFONT, 0, 0));
    ::GetTextExtentPoint32A(dc, " ｶﾞｲﾄﾞﾒﾆｭｰに戻る ", lstrlenA(" ｶﾞｲﾄﾞﾒﾆｭｰに戻る "), &text);
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(bar->GetHandle(), dc);
  }
  EXPECT_EQ(text.cx + tm.tmAveCharWidth + 4, a.cx);
}

TEST_F(SelectionTool, ModeShowsTheActionAndProgressHidesIt) {
  ASSERT_NE(nullptr, tool);
  bar->SetSelectionMode(true, "印刷する写真", "写真を選んでください");
  EXPECT_TRUE(::IsWindowVisible(tool->GetHandle()));
  EXPECT_EQ("印刷する写真", tool->Label()->GetText());
  EXPECT_EQ("写真を選んでください", bar->Part(3)->GetText());
  // Pane 2 holds the tool: its right edge is the tool's width and the spacing.
  int borders[3] = {};
  ::SendMessageA(bar->GetHandle(), SB_GETBORDERS, 0, (LPARAM)borders);
  EXPECT_EQ(tool->GetWindowRect().Width() + borders[2], bar->RightEdges()[2]);
  EXPECT_GT(tool->GetWindowRect().Width(), 0);

  bar->BeginProgress("登録中");
  EXPECT_FALSE(::IsWindowVisible(tool->GetHandle()));
  bar->EndProgress();
  EXPECT_TRUE(::IsWindowVisible(tool->GetHandle()));

  // A guide button press posts its command to the tool's window.
  TGadget* guide = Gadgets()[1];
  MSG m;
  while (::PeekMessageA(&m, tool->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
  }
  const LPARAM at = MAKELPARAM(guide->GetBounds().left + 3, guide->GetBounds().top + 3);
  ::SendMessageA(tool->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(tool->GetHandle(), WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(::PeekMessageA(&m, tool->GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ((WPARAM)CM_HELP_ONEPOINT, m.wParam);

  bar->SetSelectionMode(false, nullptr, nullptr);
  EXPECT_FALSE(::IsWindowVisible(tool->GetHandle()));
  EXPECT_EQ("", bar->Part(3)->GetText());
}

}  // namespace
