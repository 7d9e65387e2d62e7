// The retouch program's answers to the framework: dialogs made while it is the host switch
// the tool windows and the text tool's editing state, and its other answers are the
// program's settings.
#include "rtx/app/RtxFrameworkHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/RDialog.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/controls/ToolTip.h"
#include "rtx/text/TextToolCaret.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/WindowPlacement.h"

namespace {

std::vector<int> gCaret;
void RecordCaret(int show) { gCaret.push_back(show); }

// A registered tool window and the caret handler, both let go at the end.
class ToolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    tool = ::CreateWindowExA(0, "STATIC", "tool", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(tool);
    ASSERT_TRUE(RegisterToolWindow(tool));
    SetTextToolCaretHandler(RecordCaret);
    gCaret.clear();
  }
  void TearDown() override {
    SetFrameworkHost(nullptr);
    SetTextToolCaretHandler(nullptr);
    UnregisterToolWindow(tool);
    ::DestroyWindow(tool);
  }
  HWND tool = nullptr;
};

// The first dialog hides the text tool's editing state and disables the tool windows; the
// last one to close brings both back.
TEST_F(ToolWindows, FirstAndLastDialogSwitchToolWindowsAndCaret) {
  SetFrameworkHost(&RtxFrameworkHost::Instance());
  {
    RDialog a(nullptr, 100);
    EXPECT_FALSE(::IsWindowEnabled(tool));
    EXPECT_EQ(std::vector<int>{0}, gCaret);
    {
      RDialog b(nullptr, 100);
      EXPECT_EQ(2, ModalDialogDepth());
    }
    EXPECT_FALSE(::IsWindowEnabled(tool));
    EXPECT_EQ(std::vector<int>{0}, gCaret);
  }
  EXPECT_TRUE(::IsWindowEnabled(tool));
  EXPECT_EQ((std::vector<int>{0, 1}), gCaret);
  EXPECT_EQ(0, ModalDialogDepth());
}

// Without the program's host a dialog leaves the tool windows alone.
TEST_F(ToolWindows, OtherHostLeavesThemAlone) {
  {
    RDialog a(nullptr, 100);
    EXPECT_TRUE(::IsWindowEnabled(tool));
  }
  EXPECT_TRUE(gCaret.empty());
  EXPECT_EQ(0, ModalDialogDepth());
}

TEST(RtxFrameworkHost, AnswersAreTheProgramSettings) {
  RtxFrameworkHost& host = RtxFrameworkHost::Instance();
  struct Case {
    uint8_t surround;
    int menuMode;
    bool dark, grey, toolShown;
  };
  const Case kCases[] = {
      {0x04, 1, true, false, false}, {0x08, 2, false, true, true}, {0x0C, 0, true, true, false}};
  for (const Case& c : kCases) {
    SetSurroundColor(c.surround);
    SetMenuMode(c.menuMode);
    EXPECT_EQ(c.dark, host.DarkScheme()) << (int)c.surround;
    EXPECT_EQ(c.grey, host.GreyScheme()) << (int)c.surround;
    EXPECT_EQ(PictureSurroundColour(true), host.PictureSurround(true)) << (int)c.surround;
    EXPECT_EQ(c.toolShown, host.StatusBarToolShown()) << c.menuMode;
  }
  SetSurroundColor(0x04);
  SetMenuMode(1);

  SetRulersShown(true);
  EXPECT_TRUE(host.RulersShown());
  host.SetRulerUnit(2);
  EXPECT_EQ(2, RulerUnit());
  EXPECT_EQ(2, host.RulerUnit());
  SetRulersShown(false);
  SetRulerUnit(0);
  EXPECT_EQ(CenterPicture(), host.CenterPicture());
  EXPECT_EQ(FrameMaximized(), host.FrameMaximized());
  EXPECT_EQ(DialogFont(), host.DialogFont());
  EXPECT_EQ(SmallWindowFont(), host.WindowFont());
  EXPECT_NE(nullptr, host.DialogFont());
}

// The one-shot mode entered through the host is the program's flag, and colours its windows.
TEST(RtxFrameworkHost, OneShotModeIsTheProgramFlag) {
  RtxFrameworkHost& host = RtxFrameworkHost::Instance();
  EXPECT_FALSE(host.OneShotMode());
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), host.WindowBackground());
  host.EnterOneShotMode();
  EXPECT_EQ(1, OneShotMode);
  EXPECT_TRUE(host.OneShotMode());
  EXPECT_EQ(kOneShotBackground, host.WindowBackground());
  EXPECT_EQ(kOneShotBackground, host.OneShotBackground());
  OneShotMode = 0;
}

TEST(RtxFrameworkHost, PlacesAsTheProgramDoes) {
  for (int code : {kPlaceCentred, kPlaceInCorner, 5000}) {
    int x = code, y = 40, wx = code, wy = 40;
    RtxFrameworkHost::Instance().PlaceWindow(x, y, 300, 200);
    ComputeWindowPlacement(wx, wy, 300, 200);
    EXPECT_EQ(wx, x) << code;
    EXPECT_EQ(wy, y) << code;
  }
}

}  // namespace
