// The frame's tool bar in the running application: built from the stored layout at the
// start, without the full-menu buttons in a simple menu, rebuilt when the options sheet's
// tool-bar page changes the layout, and shown or hidden by the View menu's toggle.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/GadgetPager.h"
#include "framework/RDocData.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/controls/PrefsSheet.h"
#include "rtx/controls/PrefsSheetIds.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/RemoteQuor.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/toolwindows/FlatToolBar.h"

namespace {

class BlankMaker : public DocumentMaker {
 public:
  RDocData* OpenFile(const OpenFileRequest&) override { return nullptr; }
  RDocData* NewBlank() override { return new RDocData(TheApp); }
  void MarkModified(RDocData*) override {}
  void Print(RDocData*) override {}
};

// The bar's gadgets: a command for a button, 0 for a separator.
std::vector<int> Gadgets(RFlatToolBar* bar) {
  std::vector<int> out;
  for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g))
    out.push_back(dynamic_cast<RFlatSeparatorGadget*>(g) ? 0 : g->GetId());
  return out;
}

// Whether the View menu shows the tool-bar command checked once the frame prepared it.
bool ToolBarChecked(HWND frame) {
  HMENU bar = ::GetMenu(frame);
  for (int i = 0; i < ::GetMenuItemCount(bar); ++i) {
    HMENU sub = ::GetSubMenu(bar, i);
    if (!sub || ::GetMenuState(sub, 10036, MF_BYCOMMAND) == (UINT)-1) continue;
    ::SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)sub, i);
    return (::GetMenuState(sub, 10036, MF_BYCOMMAND) & MF_CHECKED) != 0;
  }
  ADD_FAILURE() << "no menu holds the tool-bar command";
  return false;
}

int Buttons(const std::vector<int>& gadgets) {
  int n = 0;
  for (int g : gadgets) n += g != 0;
  return n;
}

struct DrivenSheet : quor_prefs_sheet {
  explicit DrivenSheet(std::function<void(DrivenSheet&)> steps) : quor_prefs_sheet(nullptr), steps_(std::move(steps)) {}
  void SetupWindow() override {
    quor_prefs_sheet::SetupWindow();
    steps_(*this);
  }
  std::function<void(DrivenSheet&)> steps_;
};

class FrameToolBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetDocumentMaker(&maker);
  }
  void TearDown() override {
    SetDocumentMaker(nullptr);
    ResetSettingsToFactory();
  }
  suitetest::TempFolder dir{"toolbar"};
  BlankMaker maker;
};

TEST_F(FrameToolBar, BuiltFromTheLayoutAndRebuiltByTheOptionsPage) {
  RemoteQuor remote;  // the start-up lock is let go once the start is over
  QuorAppl app;
  app.InitInstance();
  QuorFrame* frame = app.Frame();
  ASSERT_NE(nullptr, frame);
  RFlatToolBar* bar = frame->ToolBar();
  ASSERT_NE(nullptr, bar);
  ASSERT_NE(nullptr, bar->GetHandle());
  EXPECT_EQ(frame->ToolPager()->GetHandle(), ::GetParent(bar->GetHandle()));
  EXPECT_EQ(TDecoratedFrame::Top, frame->GetLocation(*frame->ToolPager()));
  EXPECT_TRUE(::IsWindowVisible(frame->ToolPager()->GetHandle()));
  EXPECT_EQ(TGadgetWindow::Horizontal, bar->GetDirection());
  // The factory layout in the simple retouch menu: 27 commands less the 6 of the full menu,
  // 9 separators and one closing the bar.
  std::vector<int> gadgets = Gadgets(bar);
  EXPECT_EQ(21, Buttons(gadgets));
  EXPECT_EQ(31u, gadgets.size());
  const std::vector<int> head{10020, 10021, 24333, 0, 10009, 0, 10008, 24337, 0, 3, 2, 4, 0, 1, 16, 0, 31, 32, 10000, 0};
  EXPECT_EQ(head, std::vector<int>(gadgets.begin(), gadgets.begin() + 20));
  EXPECT_EQ(0, gadgets.back());
  EXPECT_EQ(10065, gadgets[gadgets.size() - 2]);
  // Large pictures by default (a screen wider than 800 pixels): the command's own bitmap.
  auto* first = dynamic_cast<RFlatButtonGadget*>(bar->FirstGadget());
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(10020, first->PictureId());
  EXPECT_EQ(31, first->GetBounds().Width());
  // A tip names the command.
  NMTTDISPINFOA tip{};
  tip.hdr.idFrom = 10065;
  tip.hdr.code = TTN_NEEDTEXTA;
  bar->EvNeedText(tip.hdr);
  EXPECT_STREQ("ヘルプ", tip.lpszText);

  // The full menu shows the mask buttons too.
  app.SetMenuMode(2);
  bar = frame->ToolBar();
  gadgets = Gadgets(bar);
  EXPECT_EQ(27, Buttons(gadgets));
  EXPECT_EQ(std::vector<int>({0, 169, 168, 176, 177, 174, 0, 10065, 0}), std::vector<int>(gadgets.end() - 9, gadgets.end()));

  // "全追加(&A)", the left side and small pictures, then OK: the frame's bar follows.
  {
    DrivenSheet sheet([](DrivenSheet& s) {
      HWND page = s.Page(3)->GetHandle();
      ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_TB_ADD_ALL, BN_CLICKED), (LPARAM)::GetDlgItem(page, IDC_TB_ADD_ALL));
      ::SendDlgItemMessageA(page, IDC_TB_POSITION, CB_SETCURSEL, 2, 0);
      ::SendDlgItemMessageA(page, IDC_TB_SIZE, CB_SETCURSEL, 1, 0);
      ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  bar = frame->ToolBar();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(TDecoratedFrame::Left, frame->GetLocation(*frame->ToolPager()));
  EXPECT_EQ(TGadgetWindow::Vertical, bar->GetDirection());
  EXPECT_TRUE(frame->ToolPager()->IsVertical());
  gadgets = Gadgets(bar);
  EXPECT_EQ(41u, gadgets.size());
  EXPECT_EQ(40, Buttons(gadgets));
  EXPECT_EQ(10020, gadgets[0]);
  EXPECT_EQ(12013, gadgets[39]);
  first = dynamic_cast<RFlatButtonGadget*>(bar->FirstGadget());
  EXPECT_EQ(5100, first->PictureId());
  EXPECT_EQ(23, first->GetBounds().Height());

  // OK with nothing changed keeps the very same bar.
  {
    DrivenSheet sheet([](DrivenSheet& s) { ::PostMessageA(s.GetHandle(), WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(IDOK, sheet.Execute());
  }
  EXPECT_EQ(bar, frame->ToolBar());

  // Back to the simple menu: the nine full-menu commands leave the bar.
  app.SetMenuMode(1);
  EXPECT_EQ(31, Buttons(Gadgets(frame->ToolBar())));
  ASSERT_TRUE(TheClient->CanClose());
}

TEST_F(FrameToolBar, AHiddenBarStaysOutOfTheFrameUntilTheToggleShowsIt) {
  // A settings file that hides the bar (its flag clear).
  ResetSettingsToFactory();
  PanelFlags.Set(PanelFlags.Get() & ~0x8u);
  ASSERT_TRUE(WriteSettingsFile());
  RemoteQuor remote;
  QuorAppl app;
  app.InitInstance();
  QuorFrame* frame = app.Frame();
  ASSERT_NE(nullptr, frame->ToolPager());
  EXPECT_EQ(TDecoratedFrame::None, frame->GetLocation(*frame->ToolPager()));
  EXPECT_FALSE(frame->ToolPager()->GetHandle() && ::IsWindowVisible(frame->ToolPager()->GetHandle()));
  HWND hwnd = frame->GetHandle();
  app.SetMenuMode(2);  // the full menu, whose View menu has the toggle
  EXPECT_EQ(TDecoratedFrame::None, frame->GetLocation(*frame->ToolPager()));
  EXPECT_FALSE(ToolBarChecked(hwnd));

  // The View menu's toggle brings the very same bar back at its side, then hides it again.
  RFlatToolBar* bar = frame->ToolBar();
  ASSERT_NE(nullptr, bar);
  RECT before{};
  ::GetClientRect(TheClient->GetHandle(), &before);
  ::SendMessageA(hwnd, WM_COMMAND, 10036, 0);
  EXPECT_EQ(0x8u, PanelFlags.Get() & 0x8u);
  EXPECT_EQ(bar, frame->ToolBar());
  EXPECT_EQ(TDecoratedFrame::Top, frame->GetLocation(*frame->ToolPager()));
  ASSERT_NE(nullptr, frame->ToolPager()->GetHandle());
  EXPECT_TRUE(::IsWindowVisible(frame->ToolPager()->GetHandle()));
  EXPECT_EQ(frame->ToolPager()->GetHandle(), ::GetParent(bar->GetHandle()));
  RECT shown{};
  ::GetClientRect(TheClient->GetHandle(), &shown);
  EXPECT_LT(shown.bottom, before.bottom);  // the client gave the bar its room
  EXPECT_TRUE(ToolBarChecked(hwnd));

  ::SendMessageA(hwnd, WM_COMMAND, 10036, 0);
  EXPECT_EQ(0u, PanelFlags.Get() & 0x8u);
  EXPECT_EQ(bar, frame->ToolBar());
  EXPECT_EQ(TDecoratedFrame::None, frame->GetLocation(*frame->ToolPager()));
  EXPECT_FALSE(::IsWindowVisible(frame->ToolPager()->GetHandle()));
  RECT hidden{};
  ::GetClientRect(TheClient->GetHandle(), &hidden);
  EXPECT_EQ(before.bottom, hidden.bottom);
  EXPECT_FALSE(ToolBarChecked(hwnd));

  // On the right side the bar stands upright when it comes back.
  ToolBarPosition.Set(3);
  ::SendMessageA(hwnd, WM_COMMAND, 10036, 0);
  ASSERT_NE(nullptr, frame->ToolBar());
  EXPECT_EQ(TDecoratedFrame::Right, frame->GetLocation(*frame->ToolPager()));
  EXPECT_EQ(TGadgetWindow::Vertical, frame->ToolBar()->GetDirection());
  EXPECT_TRUE(frame->ToolPager()->IsVertical());
  EXPECT_TRUE(::IsWindowVisible(frame->ToolPager()->GetHandle()));
  ASSERT_TRUE(TheClient->CanClose());
}

}  // namespace
