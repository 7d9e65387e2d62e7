// The transparency dialog driven through its messages: which controls each method shows,
// the preview following the values, and what OK remembers and stores.
#include "rtx/controls/TransparencyDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/RNumEdit.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/core/RtxSettings.h"

namespace {

// Runs the test's steps at the end of SetupWindow, when the children and the preview exist but the
// dialog is still being set up. The steps therefore post OK or Cancel, to be handled once messages
// are processed. No palette is passed, which suits the 24-bit test selection.
struct DrivenTrans : TransParentDlg {
  DrivenTrans(std::function<void(TransParentDlg&)> steps, TransparencySettings& s, const Colorpctldef& f)
      : TransParentDlg(nullptr, s, f, nullptr), steps_(std::move(steps)) {}
  void SetupWindow() override {
    TransParentDlg::SetupWindow();
    steps_(*this);
  }
  std::function<void(TransParentDlg&)> steps_;
};

// Supplies a uniform grey 60 x 40 selection with a full mask. Resetting the settings returns the
// stored method to its factory value, but the widths and angle the dialog keeps for the run
// survive from one test to the next.
class TransparencyDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    ResetSettingsToFactory();
    // 60 pixels of three bytes make 180, already a multiple of four, so the rows need no padding.
    pixels.assign(size_t(60 * 3) * 40, 90);
    mask.assign(size_t(60) * 40, 255);
    floating.bits = 24;
    floating.width = 60;
    floating.height = 40;
    floating.rowBytes = 180;
    floating.maskRowBytes = 60;
    floating.flags = CPF_MASK8;
    floating.pixels = pixels.data();
    floating.mask = mask.data();
  }
  // The dialog hides a control by moving it left of the client area and disabling it, so both are
  // checked; its visible style would tell nothing.
  static bool Shown(HWND dialog, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r.left >= 0 && IsWindowEnabled(GetDlgItem(dialog, id));
  }
  static void Choose(HWND h, int method) {
    // CB_SETCURSEL does not notify the parent, so the selection change must be sent by hand for
    // the dialog to notice it.
    SendDlgItemMessageA(h, IDC_TRANS_METHOD, CB_SETCURSEL, method, 0);
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_TRANS_METHOD, CBN_SELCHANGE), (LPARAM)GetDlgItem(h, IDC_TRANS_METHOD));
  }
  std::vector<uint8_t> pixels, mask;
  Colorpctldef floating{};
};

TEST_F(TransparencyDialog, MethodsShowTheirControls) {
  TransparencySettings s{};
  DrivenTrans d(
      [](TransParentDlg& dlg) {
        HWND h = dlg.GetHandle();
        for (int method = 0; method < 8; ++method) {
          Choose(h, method);
          // Methods 0 to 6 share the slider. Only 3 and 4 add the angle, and 7 swaps everything
          // for the blur buttons.
          EXPECT_EQ(method <= 6, Shown(h, IDC_TRANS_SLIDER)) << method;
          EXPECT_EQ(method == 3 || method == 4, Shown(h, IDC_TRANS_ANGLE)) << method;
          EXPECT_EQ(method == 7, Shown(h, IDC_TRANS_BLUR_FIRST)) << method;
        }
        char label[32];
        Choose(h, kTransWhole);
        GetDlgItemTextA(h, IDC_TRANS_WIDTH_LABEL, label, sizeof label);
        EXPECT_STREQ("増減(&W)：", label);
        PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      },
      s, floating);
  EXPECT_EQ(IDCANCEL, d.Execute());
  // The list stood on kTransWhole when the dialog was cancelled, yet the stored method is still
  // the factory's 0.
  EXPECT_EQ(0, TransparencyMethod.Get());
}

TEST_F(TransparencyDialog, PreviewFollowsAndOkStores) {
  TransparencySettings s{};
  // A nonzero value on entry offers the cut-out box; the second run below leaves it zero and finds
  // the box disabled.
  s.cutOut = 1;
  DrivenTrans d(
      [](TransParentDlg& dlg) {
        HWND h = dlg.GetHandle();
        // The 60 x 40 selection fits the control unreduced, so mask positions below are selection
        // positions.
        EXPECT_EQ(120, dlg.PreviewScale());
        Choose(h, kTransHollow);
        RNumEdit* width = dynamic_cast<RNumEdit*>(dlg.ChildWithId(IDC_TRANS_WIDTH));
        ASSERT_NE(nullptr, width);
        EXPECT_EQ(20, width->GetMaximum());  // half the smaller side
        SetDlgItemTextA(h, IDC_TRANS_WIDTH, "5");
        width->CommitText(false);
        // The edit notification is sent explicitly after the text is committed, so the check below
        // does not depend on the field sending it.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_TRANS_WIDTH, 0x190), (LPARAM)GetDlgItem(h, IDC_TRANS_WIDTH));
        EXPECT_EQ(5, dlg.Settings().edgeWidth);
        const int32_t rb = (dlg.PreviewWidth() + 3) & ~3;
        // With a width of 5, the point (2, 2) lies in the rim and keeps 255, while (30, 20) in the
        // middle is emptied.
        EXPECT_EQ(255, dlg.PreviewMask()[2 * rb + 2]);
        EXPECT_EQ(0, dlg.PreviewMask()[20 * rb + 30]);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_TRANS_CUT_OUT)));
        CheckDlgButton(h, IDC_TRANS_CUT_OUT, BST_CHECKED);
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      s, floating);
  ASSERT_EQ(IDOK, d.Execute());
  EXPECT_EQ(kTransHollow, s.method);
  EXPECT_EQ(5, s.edgeWidth);
  EXPECT_EQ(1, s.cutOut);
  EXPECT_EQ(kTransHollow, TransparencyMethod.Get());
  // The same choice is read from the raw settings bytes, which shows that it reached the stored
  // block.
  EXPECT_EQ(kTransHollow, DrawSettings[81]);
  // The next run starts from what was confirmed.
  TransparencySettings next{};
  DrivenTrans again(
      [](TransParentDlg& dlg) {
        EXPECT_EQ(kTransHollow, dlg.Settings().method);
        EXPECT_EQ(5, dlg.Settings().edgeWidth);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg.GetHandle(), IDC_TRANS_CUT_OUT)));
        PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      },
      next, floating);
  EXPECT_EQ(IDCANCEL, again.Execute());
}

}  // namespace
