// The resizable dialog base: two thirds of the set-up size as minimum, the screen as
// maximum, the layout hears each change after set-up, the message bar stays at the
// bottom; combo-box drop-downs are fitted to the room the screen leaves.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/PhxSizableDialog.h"

namespace {

class GrowDialog : public PhxSizableDialog {
 public:
  explicit GrowDialog(bool bar) : PhxSizableDialog(103, nullptr, bar) {}
  // The dialog is 300 x 240 pixels when the size rules take their measure.
  void SetupWindow() override {
    ::SetWindowPos(GetHandle(), nullptr, 0, 0, 300, 240, SWP_NOMOVE | SWP_NOZORDER);
    PhxSizableDialog::SetupWindow();
  }
  void LayoutControls(int dx, int dy) override {
    calls.push_back({dx, dy});
    MoveControl(IDOK, dx, 0, 0, 0);
    MoveControl(104, 0, 0, dx, dy);
  }
  std::vector<std::pair<int, int>> calls;
};

class Sizable : public ::testing::Test {
 protected:
  void SetUp() override { ctltest::App(); }
};

TEST_F(Sizable, TrackingBetweenTwoThirdsAndTheScreen) {
  GrowDialog d(false);
  d.Create();
  MINMAXINFO info{};
  ::SendMessageA(d.GetHandle(), WM_GETMINMAXINFO, 0, (LPARAM)&info);
  EXPECT_EQ(info.ptMinTrackSize.x, 200);
  EXPECT_EQ(info.ptMinTrackSize.y, 160);
  EXPECT_EQ(info.ptMaxTrackSize.x, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(info.ptMaxTrackSize.y, GetSystemMetrics(SM_CYSCREEN));
  // The platform enforces it: asked for less, the dialog stays at the minimum.
  ::SetWindowPos(d.GetHandle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  RECT wr;
  ::GetWindowRect(d.GetHandle(), &wr);
  EXPECT_GE(wr.right - wr.left, 200);
  EXPECT_GE(wr.bottom - wr.top, 160);
}

// The resize inside the set-up is only remembered; the first one after it passes the
// whole change since then.
TEST_F(Sizable, LayoutHearsEveryChangeAfterSetup) {
  GrowDialog d(false);
  d.Create();
  EXPECT_TRUE(d.calls.empty());
  const RECT button0 = ctltest::ChildRect(d.GetHandle(), IDOK);
  const RECT list0 = ctltest::ChildRect(d.GetHandle(), 104);
  ::SetWindowPos(d.GetHandle(), nullptr, 0, 0, 340, 270, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(d.calls.size(), 1u);
  EXPECT_EQ(d.calls[0], std::make_pair(40, 30));
  const RECT button1 = ctltest::ChildRect(d.GetHandle(), IDOK);
  const RECT list1 = ctltest::ChildRect(d.GetHandle(), 104);
  EXPECT_EQ(button1.left - button0.left, 40);
  EXPECT_EQ(list1.right - list0.right, 40);
  EXPECT_EQ(list1.bottom - list0.bottom, 30);
  ::SetWindowPos(d.GetHandle(), nullptr, 0, 0, 320, 280, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(d.calls.size(), 2u);
  EXPECT_EQ(d.calls[1], std::make_pair(-20, 10));
}

TEST_F(Sizable, MessageBarAlongTheBottom) {
  GrowDialog with(true);
  with.Create();
  HWND bar = with.Sizing().MessageBar();
  ASSERT_NE(bar, nullptr);
  with.SetMessage("準備中です");
  char buf[64] = {};
  ::SendMessageA(bar, SB_GETTEXTA, 0, (LPARAM)buf);
  EXPECT_STREQ(buf, "準備中です");
  ::SetWindowPos(with.GetHandle(), nullptr, 0, 0, 360, 300, SWP_NOMOVE | SWP_NOZORDER);
  RECT cr, br;
  ::GetClientRect(with.GetHandle(), &cr);
  ::GetWindowRect(bar, &br);
  ::MapWindowPoints(nullptr, with.GetHandle(), (POINT*)&br, 2);
  EXPECT_EQ(br.bottom, cr.bottom);
  EXPECT_EQ(br.left, 0);
  EXPECT_EQ(br.right, cr.right);

  GrowDialog without(false);
  without.Create();
  EXPECT_EQ(without.Sizing().MessageBar(), nullptr);
  without.SetMessage("無視");  // nothing to show it in
}

TEST(ComboFitting, HeightByRoom) {
  const struct { int items, room, want; } cases[] = {
      {30, 200, 24 + 199},  // 11 rows of 18 fit, plus 1
      {5, 200, 24},         // all items fit: unchanged
      {0, 10, 24 + 1},      // no items counts as one, which does not fit in 10
      {0, 18, 24},          // one row fits exactly
      {12, 215, 24 + 199},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FittedComboHeight(24, c.items, c.room), c.want) << c.items << " " << c.room;
}

TEST_F(Sizable, DropDownsFittedToTheScreen) {
  GrowDialog d(false);
  d.Create();
  HWND combo = ::GetDlgItem(d.GetHandle(), 105);
  for (int i = 0; i < 80; ++i) ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"項目");
  RECT before, desktop;
  ::GetWindowRect(combo, &before);
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  const int room = std::max(desktop.bottom - before.bottom, before.top - desktop.top);
  ASSERT_LT(room, 80 * 18);
  COMBOBOXINFO info{sizeof info};
  FitComboDropDowns(d.GetHandle());
  RECT after;
  ::GetWindowRect(combo, &after);
  // The closed part keeps its height; the list is as long as the room allows.
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  ::SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(::GetComboBoxInfo(combo, &info));
  RECT list;
  ::GetWindowRect(info.hwndList, &list);
  ::SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_LE(list.bottom - list.top, room / 18 * 18 + 1);
  EXPECT_GT(list.bottom - list.top, 200);
}

}  // namespace
