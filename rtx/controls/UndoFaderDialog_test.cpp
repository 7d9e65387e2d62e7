// The undo fader's dialog driven through its messages: the amounts, the picture preview,
// Cancel restoring exactly and the amount kept for the next run.
#include "rtx/controls/UndoFaderDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/RNumEdit.h"
#include "rtx/controls/ControlClasses.h"
#include "rtx/controls/DocumentDialogIds.h"

namespace {

// Execute runs SetupWindow and with it the steps, so each test acts on a live dialog before its
// message loop takes over. A step that closes the dialog must therefore post its command rather
// than send it, so that it is handled after setup has returned.
struct DrivenFader : UndoFaderDlg {
  DrivenFader(std::function<void(UndoFaderDlg&)> steps, UndoFadeSettings& s, const Colorpctldef& t,
              const uint8_t* a, const uint8_t* b)
      : UndoFaderDlg(nullptr, s, t, a, b, nullptr), steps_(std::move(steps)) {}
  void SetupWindow() override {
    // The base call comes first because the steps look up and operate its controls.
    UndoFaderDlg::SetupWindow();
    steps_(*this);
  }
  std::function<void(UndoFaderDlg&)> steps_;
};

class Fader : public ::testing::Test {
 protected:
  // A 4 x 4 picture of 24 bits takes 4 * 3 = 12 bytes a row. The dialog writes into live, while
  // after and before stay untouched as the two images it fades between.
  void SetUp() override {
    RegisterControlClasses(GetModuleHandleA(nullptr));
    after.assign(size_t(12) * 4, 200);
    before.assign(size_t(12) * 4, 100);
    live = after;
    mask.assign(size_t(4) * 4, 0);
    mask[0] = 255;  // outside the selection
    target.bits = 24;
    target.width = target.height = 4;
    target.rowBytes = 12;
    target.pixels = live.data();
    target.mask = mask.data();
    target.maskRowBytes = 4;
  }
  // Setting the text alone is not enough: the field has to commit it, and the dialog has to be
  // notified. SendMessageA returns only when the dialog has handled the notification, so callers
  // can check the result at once.
  void SetAmount(UndoFaderDlg& d, const char* text) {
    HWND h = d.GetHandle();
    SetDlgItemTextA(h, IDC_FADE_AMOUNT, text);
    dynamic_cast<RNumEdit*>(d.ChildWithId(IDC_FADE_AMOUNT))->CommitText(false);
    SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_FADE_AMOUNT, 0x190), (LPARAM)GetDlgItem(h, IDC_FADE_AMOUNT));
  }
  std::vector<uint8_t> after, before, live, mask;
  Colorpctldef target{};
};

// The kept amount belongs to the whole process, so the 70 holds only while no earlier run has
// changed it.
TEST_F(Fader, AmountsAndKeptAmount) {
  EXPECT_EQ(70, RememberedFadeAmount());
  struct Case {
    const char* amount;
    uint8_t value;
  } cases[] = {{"0", 200}, {"100", 100}, {"50", 150}};
  for (const Case& c : cases) {
    live = after;
    // Assigning to live may move its storage, so the target is pointed at it again.
    target.pixels = live.data();
    UndoFadeSettings s{};
    DrivenFader d(
        [&](UndoFaderDlg& dlg) {
          SetAmount(dlg, c.amount);
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg.GetHandle(), IDC_FADE_REFERENCE)));
          PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0);
        },
        s, target, after.data(), before.data());
    ASSERT_EQ(IDOK, d.Execute());
    // Byte 12 + 3 is the first of row 1, pixel 1, where the weight is 0. At 50 it lies halfway
    // between 200 and 100, at 150.
    EXPECT_EQ(c.value, live[12 + 3]) << c.amount;
    EXPECT_EQ(200, live[0]) << "weight 255 is never touched";
  }
  // The last accepted case was 50, so the order of the cases matters here.
  EXPECT_EQ(50, RememberedFadeAmount());
}

TEST_F(Fader, PreviewInThePictureAndCancelRestoresExactly) {
  UndoFadeSettings s{};
  DrivenFader d(
      [&](UndoFaderDlg& dlg) {
        HWND h = dlg.GetHandle();
        SetAmount(dlg, "100");
        // BM_CLICK is sent, so the dialog has handled the click before the next check reads the
        // picture.
        SendDlgItemMessageA(h, IDC_FADE_PREVIEW_CHECK, BM_CLICK, 0, 0);
        EXPECT_TRUE(dlg.DocumentPreviewShown());
        EXPECT_EQ(100, live[12]);
        SendDlgItemMessageA(h, IDC_FADE_RANGE, BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_FADE_REFERENCE)));
        PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      },
      s, target, after.data(), before.data());
  EXPECT_EQ(IDCANCEL, d.Execute());
  EXPECT_EQ(after, live);
}

// The small preview: inside the selection the fade, outside it the transparency
// checkerboard (the pixel at the preview's top left is its light grey 192).
TEST_F(Fader, ThePreviewShowsTheCheckerboardOutsideTheSelection) {
  UndoFadeSettings s{};
  COLORREF outside = 0, inside = 0;
  DrivenFader d(
      [&](UndoFaderDlg& dlg) {
        SetAmount(dlg, "100");
        HWND sample = GetDlgItem(dlg.GetHandle(), IDC_FADE_PREVIEW);
        ShowWindow(dlg.GetHandle(), SW_SHOW);
        RedrawWindow(sample, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT c{};
        GetClientRect(sample, &c);
        // With a client area 100 wide, x is (100 - 4) / 2 = 48, the preview's first column. The
        // next column belongs to the pixel beside it, whose weight is 0.
        const int x = (c.right - 4) / 2, y = (c.bottom - 4) / 2;  // the 4 x 4 preview, centred
        HDC dc = GetDC(sample);
        outside = GetPixel(dc, x, y);
        inside = GetPixel(dc, x + 1, y);
        ReleaseDC(sample, dc);
        PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0);
      },
      s, target, after.data(), before.data());
  EXPECT_EQ(IDCANCEL, d.Execute());
  EXPECT_EQ(RGB(192, 192, 192), outside);
  EXPECT_EQ(RGB(100, 100, 100), inside) << "the fade at 100 %";
}

}  // namespace
