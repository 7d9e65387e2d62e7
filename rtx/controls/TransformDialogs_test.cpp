// The numeric scale/rotate and parts size dialogs driven through their run functions, as
// the transform tool and the parts selection call them.
#include "rtx/controls/TransformDialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/core/RtxSettings.h"

namespace {

// Steps run on the dialog the run function opens, from a timer once it is up.
std::function<void(HWND)> gSteps;

// Arms a thread timer before the run function is called, because that call blocks in its own
// message loop, which then dispatches the timer. The steps travel through gSteps since a timer
// callback cannot capture. Ticks are ignored until a dialog is visible.
void StartSteps(std::function<void(HWND)> steps) {
  gSteps = std::move(steps);
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = RDialog::TopDialog() ? RDialog::TopDialog()->GetHandle() : nullptr;
    if (!dialog || !IsWindowVisible(dialog)) return;
    // The timer goes first: steps may run message loops of their own, such as a menu's, and a live
    // timer would enter this callback again with gSteps already emptied.
    KillTimer(nullptr, id);
    auto steps = std::move(gSteps);
    steps(dialog);
  });
}


class Transform : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
};

TEST_F(Transform, FitGivesThePictureSize) {
  StartSteps([](HWND h) {
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_SCALE_SIZE));
    // The start size of 200 x 100 pixels counts as 100 %, so the field opens at 100.00 and not at
    // 200.
    EXPECT_EQ(std::string("100.00"), [&] { char t[32]; GetDlgItemTextA(h, IDC_SCALE_WIDTH, t, 32); return std::string(t); }());
    SendDlgItemMessageA(h, IDC_SCALE_FIT, BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_SCALE_WIDTH)));
    SetDlgItemTextA(h, IDC_ANGLE_FIELD, "-12.5");
    // OK is posted, not sent, so the steps finish while the dialog still exists.
    PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  int32_t w = 200, h = 100, angle = 450;
  EXPECT_EQ(2, RunNumericScaleRotateDialog(&w, &h, &angle, {640, 480, 72, 72}));
  // Fit reports the picture's 640 x 480; the starting 200 x 100 plays no part. The typed -12.5
  // degrees comes back in hundredths as -1250, replacing 450.
  EXPECT_EQ(640, w);
  EXPECT_EQ(480, h);
  EXPECT_EQ(-1250, angle);
}

TEST_F(Transform, HistoryChoiceAndPercentResult) {
  for (bool square : {false, true}) {
    // Set again in each pass, because confirming the 200 x 100 start leaves the bit clear; only
    // the square start keeps it.
    ProgramSettings[219] |= 0x04;  // keep ratio on
    StartSteps([](HWND h) {
      EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_SCALE_KEEP_RATIO));
      auto* dlg = dynamic_cast<ExpAngleDlg*>(RDialog::TopDialog());
      ASSERT_NE(nullptr, dlg);
      const HistoryCopy shown = dlg->HistoryShown();
      int index = -1;
      for (int i = 0; i < kHistoryEntries; ++i)
        if (shown[i].first == 50) index = i;
      ASSERT_GE(index, 0);
      // Opening the pop-up remembers what it shows; the menu is closed at once.
      SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) { KillTimer(nullptr, id); EndMenu(); });
      // This send returns only when the pop-up has closed, so the timer that ends the menu must
      // already be running.
      SendMessageA(h, WM_COMMAND, IDC_SCALE_HISTORY, 0);
      SendMessageA(h, WM_COMMAND, kHistoryCommandFirst + index, 0);
      char t[32];
      GetDlgItemTextA(h, IDC_SCALE_WIDTH, t, sizeof t);
      EXPECT_STREQ("50.00", t);
      PostMessageA(h, WM_COMMAND, IDOK, 0);
    });
    int32_t w = 200, h = square ? 200 : 100, angle = 0;
    EXPECT_EQ(1, RunNumericScaleRotateDialog(&w, &h, &angle, {640, 480, 72, 72}));
    // Percentages come back times 256: 50 x 256 = 12800.
    EXPECT_EQ(12800, w);
    EXPECT_EQ(12800, h);
    EXPECT_EQ(square, (ProgramSettings[219] & 0x04) != 0) << square;
    // The chosen pair has to stand at the front of the stored history.
    EXPECT_EQ(50, ReadHistory(ProgramSettings + kScaleHistoryOffset)[0].first);
  }
}

TEST_F(Transform, PartsSizeKeepsTheHeightEqual) {
  PartsPlacementSize size{4, 120, 80, 100};
  StartSteps([](HWND h) {
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_PARTS_SIZE_MODE));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_PARTS_PERCENT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_PARTS_ANTIALIAS)));  // an 8-bit picture
    // Ticking the ratio box takes the height from 80 to the width's 120, and the mode changes from
    // 4 to 8.
    SendDlgItemMessageA(h, IDC_SCALE_KEEP_RATIO, BM_CLICK, 0, 0);
    char t[32];
    GetDlgItemTextA(h, IDC_PARTS_HEIGHT, t, sizeof t);
    EXPECT_STREQ("120", t);
    SendDlgItemMessageA(h, IDC_PARTS_WHITE, BM_CLICK, 0, 0);
    PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(RunPartsPlacementSizeDialog(nullptr, size, {640, 480, 72, 72}, 8, false));
  EXPECT_EQ(8 | 0x20, size.mode);
  EXPECT_EQ(120, size.width);
  EXPECT_EQ(120, size.height);
  // Cancel leaves the record alone; the percentage mode takes its field.
  StartSteps([](HWND h) { PostMessageA(h, WM_COMMAND, IDCANCEL, 0); });
  PartsPlacementSize before = size;
  EXPECT_FALSE(RunPartsPlacementSizeDialog(nullptr, size, {640, 480, 72, 72}, 8, false));
  // Comparing raw bytes is exact here, since the record is four 32-bit values without padding.
  EXPECT_EQ(0, memcmp(&before, &size, sizeof size));
  StartSteps([](HWND h) {
    SendDlgItemMessageA(h, IDC_PARTS_PERCENT_MODE, BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_PARTS_PERCENT)));
    SetDlgItemTextA(h, IDC_PARTS_PERCENT, "250");
    PostMessageA(h, WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(RunPartsPlacementSizeDialog(nullptr, size, {640, 480, 72, 72}, 24, false));
  // The white option is not touched in this run; 0x20 comes from the record confirmed in the first
  // one.
  EXPECT_EQ(2 | 0x20, size.mode);
  EXPECT_EQ(250, size.percentage);
}

}  // namespace
