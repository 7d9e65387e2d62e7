// The document dialogs driven through their messages: the New dialog's stored settings and
// histories, the rotation angle's end codes, the information texts and the about box.
#include "rtx/controls/DocumentDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Sjis.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// Text past 299 bytes is cut, and an id without a control gives an empty string, so a wrong id
// shows up as a failed comparison.
std::string ItemText(HWND dialog, int id) {
  char text[300] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Replaces the whole text in one step and sends no WM_CHAR; the width range test sends its keys
// itself because it is about typing.
void Type(HWND dialog, int id, const char* text) {
  SetDlgItemTextA(dialog, id, text);
  // The numeric fields take typed text when they are told to commit (OK does).
}

// Runs dialog modally with steps done once it is set up.
template <typename D>
struct Driven : D {
  // The arguments after the steps go unchanged to D's constructor. The steps are only stored here,
  // since there is no window for them to work on yet.
  template <typename... A>
  explicit Driven(std::function<void(D&)> steps, A&&... args) : D(std::forward<A>(args)...), steps_(std::move(steps)) {}
  void SetupWindow() override {
    // Must come first: D fills the controls here, and the steps read those initial values.
    D::SetupWindow();
    HWND h = this->GetHandle();
    D& self = *this;
    auto steps = steps_;
    // After the dialog has shown, so that the steps see it as the user does.
    ::PostMessageA(h, WM_NULL, 0, 0);
    // The steps are called directly, inside SetupWindow. That is why they close the dialog with
    // PostMessage: the command waits in the queue until messages are dispatched again, after
    // set-up has finished.
    steps(self);
  }
  std::function<void(D&)> steps_;
};

class NewImage : public ::testing::Test {
 protected:
  // ProgramSettings is shared by all tests, so each one starts from the factory values; the 640 x
  // 480 at 180 dpi expected below comes from them.
  void SetUp() override { ResetSettingsToFactory(); }
};

// Changes colour, unit, width, background and vertical resolution in one run, then checks what OK
// writes and also what it must leave alone.
TEST_F(NewImage, OkStoresTheLastNewImageAndHistories) {
  // Kind 3 opens the dialog with the full colour button checked; choosing grey has to turn it into
  // 4.
  NewImageColourKind.Set(3);
  uint8_t remembered[868];
  std::memcpy(remembered, ProgramSettings, sizeof remembered);
  // The steps switch the unit to centimetres, so these copies can show that the New dialog does
  // not write its unit back.
  const uint8_t unitBefore = SizeDialogUnit.Get();
  const uint8_t flagsBefore = ProgramSettings[219];
  Driven<DocNewSize> d(
      [](DocNewSize& dlg) {
        HWND h = dlg.GetHandle();
        EXPECT_EQ("640", ItemText(h, IDC_SIZE_WIDTH));
        EXPECT_EQ("480", ItemText(h, IDC_SIZE_HEIGHT));
        EXPECT_EQ("180", ItemText(h, IDC_SIZE_RES_X));
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_NEW_FULL));
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_NEW_WHITE));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_NEW_PALETTE)));
        // Read-outs: cm and inch at 180 dpi.
        EXPECT_EQ("9.04", ItemText(h, 5247));
        EXPECT_EQ("3.56", ItemText(h, 5250));
        EXPECT_EQ("ｲﾝﾁ", ItemText(h, 5252));
        // Grey: no palette.
        CheckRadioButton(h, IDC_NEW_MONO, IDC_NEW_GREY, IDC_NEW_GREY);
        // CheckRadioButton only moves the mark and notifies nobody. The click is sent by hand so
        // that the dialog's handler runs and disables the palette control.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_NEW_GREY, BN_CLICKED), (LPARAM)GetDlgItem(h, IDC_NEW_GREY));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_NEW_PALETTE)));
        // 2.54 cm at 180 dpi is 180 pixels.
        SendDlgItemMessageA(h, IDC_SIZE_UNIT, CB_SETCURSEL, kUnitCentimetres, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE either, so the dialog would go on reading the width
        // in the old unit without this message.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_SIZE_UNIT, CBN_SELCHANGE), (LPARAM)GetDlgItem(h, IDC_SIZE_UNIT));
        Type(h, IDC_SIZE_WIDTH, "2.54");
        CheckRadioButton(h, IDC_NEW_BLACK, IDC_NEW_WHITE, IDC_NEW_BLACK);
        Type(h, IDC_SIZE_RES_Y, "200");
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, false);
  ASSERT_EQ(IDOK, d.Execute());
  EXPECT_EQ(4, ProgramSettings[5]);
  EXPECT_EQ(180, NewImageWidth.Get());
  // The height was never edited: showing it in centimetres and storing it again must give back
  // exactly 480 pixels.
  EXPECT_EQ(480, NewImageHeight.Get());
  EXPECT_EQ(180, NewImageResolutionX.Get());
  EXPECT_EQ(200, NewImageResolutionY.Get());
  EXPECT_EQ(0u, NewImageBackground.Get());
  // Byte for byte at their offsets.
  const uint8_t expect5to25[] = {4, 180, 0, 0, 0, 200, 0, 0, 0, 180, 0, 0, 0, 224, 1, 0, 0, 0, 0, 0, 0};
  // Pins the fields to their byte positions. The Get calls above would still pass if a field
  // moved, but stored settings would then be read wrongly.
  EXPECT_EQ(0, std::memcmp(expect5to25, ProgramSettings + 5, sizeof expect5to25));
  EXPECT_STREQ(kDefaultPaletteName, reinterpret_cast<const char*>(ProgramSettings + 311));
  // Histories: the size and the resolution pair at the front.
  EXPECT_EQ(180, ProgramSettings[26]);
  // Only the low byte is compared: 480 is 256 + 224.
  EXPECT_EQ(224, ProgramSettings[28]);  // 480
  EXPECT_EQ(180, ProgramSettings[66]);
  EXPECT_EQ(200, ProgramSettings[68]);
  // Without "remember" the remembered fields stay; unit and keep-ratio memory stay.
  EXPECT_EQ(0, std::memcmp(remembered + 106, ProgramSettings + 106, 13));
  // These 24 bytes are the remembered palette name, which the next test expects to be a copy of
  // the one at 311.
  EXPECT_EQ(0, std::memcmp(remembered + 335, ProgramSettings + 335, 24));
  EXPECT_EQ(unitBefore, SizeDialogUnit.Get());
  EXPECT_EQ(flagsBefore, ProgramSettings[219]);
}

// With the box checked, OK writes the answer twice: to the last-new-image settings and to the
// remembered ones.
TEST_F(NewImage, RememberCopiesIntoTheRememberedFields) {
  Driven<DocNewSize> d(
      [](DocNewSize& dlg) {
        HWND h = dlg.GetHandle();
        Type(h, IDC_SIZE_WIDTH, "1000");
        // No click is sent this time, so kind 2 below can only come from the button's state when
        // OK is pressed.
        CheckRadioButton(h, IDC_NEW_MONO, IDC_NEW_GREY, IDC_NEW_256);
        CheckDlgButton(h, IDC_NEW_REMEMBER, BST_CHECKED);
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, false);
  ASSERT_EQ(IDOK, d.Execute());
  EXPECT_EQ(1000, RememberedWidth.Get());
  EXPECT_EQ(480, RememberedHeight.Get());
  EXPECT_EQ(2, RememberedColourKind.Get());
  EXPECT_EQ(0xFFFFFFu, RememberedBackground.Get());
  EXPECT_EQ(0, std::memcmp(ProgramSettings + 311, ProgramSettings + 335, 24));
}

// Picks a history entry and then cancels: the choice may fill the fields but must not reach the
// settings or reorder the histories.
TEST_F(NewImage, CancelChangesNothingAndHistoryChoiceFillsTheFields) {
  uint8_t before[868];
  std::memcpy(before, ProgramSettings, sizeof before);
  Driven<DocNewSize> d(
      [](DocNewSize& dlg) {
        HWND h = dlg.GetHandle();
        // The pop-up lists the default sizes ascending; its item for 1024 x 768.
        const HistoryCopy shown = dlg.HistoryShown(IDC_SIZE_HISTORY);
        int index = -1;
        for (int i = 0; i < kHistoryEntries; ++i)
          if (shown[i].first == 1024) index = i;
        ASSERT_GE(index, 0);
        SendMessageA(h, WM_COMMAND, IDC_SIZE_HISTORY + 0, 0);  // opens and closes the menu
        SendMessageA(h, WM_COMMAND, kHistoryCommandFirst + index, 0);
        EXPECT_EQ("1024", ItemText(h, IDC_SIZE_WIDTH));
        EXPECT_EQ("768", ItemText(h, IDC_SIZE_HEIGHT));
        PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      },
      nullptr, false);
  // The menu of the history button would wait for the user: close it at once.
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    // The menu runs its own message loop, which dispatches this timer while the step that opened
    // it is still waiting. EndMenu lets that step return, and killing the timer first makes it
    // fire once.
    KillTimer(nullptr, id);
    EndMenu();
  });
  EXPECT_EQ(IDCANCEL, d.Execute());
  // Compares the whole settings block, histories included, not just the fields the dialog shows.
  EXPECT_EQ(0, std::memcmp(before, ProgramSettings, sizeof before));
}

// Angles are hundredths of a degree and the end code adds 36001: -359.99 gives 2, 0.00 gives 36001
// and 359.99 gives 72000. Each confirmed angle thus has a positive code, which leaves 0 free for
// cancel.
TEST(RotateAngle, EndCodes) {
  struct Case {
    const char* typed;
    int32_t result;
  } cases[] = {{"0.00", 0}, {"-359.99", -35999}, {"12.5", 1250}, {"359.99", 35999}};
  for (const Case& c : cases) {
    const char* typed = c.typed;
    Driven<DocRotateAngleDlg> d(
        [typed](DocRotateAngleDlg& dlg) {
          HWND h = dlg.GetHandle();
          EXPECT_EQ("7.00", ItemText(h, IDC_ANGLE_FIELD));
          Type(h, IDC_ANGLE_FIELD, typed);
          PostMessageA(h, WM_COMMAND, IDOK, 0);
        },
        nullptr, 700);
    const int code = d.Execute();
    EXPECT_EQ(c.result + kRotateAngleBias, code) << c.typed;
    // Decodes as a caller has to: a positive code less the bias, anything else 0. Without the bias
    // a negative angle would look like a failed dialog.
    EXPECT_EQ(c.result, code > 0 ? code - kRotateAngleBias : 0);
  }
  Driven<DocRotateAngleDlg> cancel([](DocRotateAngleDlg& dlg) { PostMessageA(dlg.GetHandle(), WM_COMMAND, IDCANCEL, 0); },
                                   nullptr, 700);
  // A plain IDCANCEL is 2, the code of -359.99, so cancelling has to end with 0 instead.
  EXPECT_EQ(0, cancel.Execute());
}

TEST(DocumentInfo, ShowsThePicture) {
  // DocInfoDlg keeps a pointer to the picture, not a copy, so the record has to outlive the
  // dialog.
  static vdatadef picture{};
  picture.bits = 8;
  picture.width = 640;
  picture.height = 480;
  picture.xDpi = picture.yDpi = 72;
  picture.colourCount = 256;
  picture.flags = kPictReadOnly;
  picture.background = 3;
  // At 8 bits the background is a palette index. Entry 3 is given distinct red, green and blue
  // values, so that swapped channels would show in both the text and the sample.
  picture.palette[3] = {3, 10, 20, 30};
  Driven<DocInfoDlg> d(
      [](DocInfoDlg& dlg) {
        HWND h = dlg.GetHandle();
        // Only the file name is shown, without the folders of the path.
        EXPECT_EQ("写真の名前がとても長い画像ファイル.bmp", ItemText(h, IDC_INFO_NAME));
        // 640 / 72 x 2.54 = 22.58 cm and 640 / 72 = 8.89 inches; the height goes the same way from
        // 480.
        EXPECT_EQ("22.58", ItemText(h, IDC_INFO_CM_X));
        EXPECT_EQ("16.93", ItemText(h, IDC_INFO_CM_Y));
        EXPECT_EQ("8.89", ItemText(h, IDC_INFO_IN_X));
        EXPECT_EQ("6.67", ItemText(h, IDC_INFO_IN_Y));
        // The byte count is the number passed in, grouped in thousands; it is not worked out from
        // the picture's size.
        EXPECT_EQ("1,000", ItemText(h, IDC_INFO_BYTES));
        EXPECT_EQ("256色", ItemText(h, IDC_INFO_COLOURS));
        EXPECT_EQ("R  10, G  20, B  30", ItemText(h, IDC_INFO_BACK_TEXT));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_INFO_READ_ONLY)));
        ASSERT_NE(nullptr, GetDlgItem(h, IDC_INFO_BACK_SAMPLE));
        // The long name wraps without cutting a character.
        auto* name = dynamic_cast<ml_text*>(dlg.ChildWithId(IDC_INFO_NAME));
        ASSERT_NE(nullptr, name);
        const std::vector<std::string> lines = name->LinesShown();
        ASSERT_GE(lines.size(), 1u);
        std::string joined;
        for (const std::string& l : lines) joined += l;
        // Found at position 0 means the joined lines are the beginning of the name. Lines that do
        // not fit may be missing, but nothing may be changed or dropped in between.
        EXPECT_EQ(0u, std::string("写真の名前がとても長い画像ファイル.bmp").find(joined));
        for (const std::string& l : lines) {
          // Steps over whole characters. If a line ended in a lone lead byte, the last step of 2
          // would pass the end, for example i = 6 for a line of 5 bytes, and the comparison would
          // fail.
          size_t i = 0;
          while (i < l.size()) i += sjis::IsLeadByte(static_cast<unsigned char>(l[i])) ? 2 : 1;
          EXPECT_EQ(l.size(), i) << "a character cut in two";
        }
        // Once the dialog shows: the background's sample is filled with the colour, to its
        // edges; then it closes.
        SetTimer(h, 1, 50, [](HWND dialog, UINT, UINT_PTR timer, DWORD) {
          // A timer callback is a plain function pointer, so this lambda can capture nothing and
          // reaches the controls through the dialog handle. Killing the timer first keeps it from
          // running twice.
          KillTimer(dialog, timer);
          HWND sample = GetDlgItem(dialog, IDC_INFO_BACK_SAMPLE);
          // RDW_UPDATENOW paints before the call returns; otherwise GetPixel could read the sample
          // before its colour is drawn.
          RedrawWindow(sample, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
          RECT c{};
          GetClientRect(sample, &c);
          HDC dc = GetDC(sample);
          EXPECT_EQ(RGB(10, 20, 30), GetPixel(dc, c.right / 2, c.bottom / 2));
          EXPECT_EQ(RGB(10, 20, 30), GetPixel(dc, 0, 0));
          ReleaseDC(sample, dc);
          PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
      },
      nullptr, "C:\\写真\\写真の名前がとても長い画像ファイル.bmp", "タイトル", &picture, 1000);
  EXPECT_EQ(IDOK, d.Execute());
}

TEST(AboutBox, TitleNoticeAndPicture) {
  Driven<AboutQuor> d(
      [](AboutQuor& dlg) {
        HWND h = dlg.GetHandle();
        EXPECT_EQ("RTX", ItemText(h, IDC_ABOUT_TITLE));
        EXPECT_EQ("Version 1", ItemText(h, IDC_ABOUT_NOTICE));
        RECT r;
        GetWindowRect(h, &r);
        // The dialog has to sit in the middle of the screen from left to right; the 2 pixels allow
        // for halves lost in the integer divisions.
        EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, (r.left + r.right) / 2, 2);
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, "RTX", "Version 1");
  EXPECT_EQ(IDOK, d.Execute());
}

}  // namespace

namespace {

class Grid : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
};

// 1.00 cm at 254 dpi is 100 pixels, so 1600 sixteenths; 1.00 inch at 72 dpi is 72 pixels, so 1152.
// Dots are whole pixels and ignore the dpi: 5 x 16 = 80.
TEST_F(Grid, StoredSpacingInSixteenths) {
  EXPECT_EQ(1600, GridSetingDlg::StoredSpacingToSixteenths(100, kUnitCentimetres, 254));
  EXPECT_EQ(80, GridSetingDlg::StoredSpacingToSixteenths(5, kUnitDots, 72));
  EXPECT_EQ(1152, GridSetingDlg::StoredSpacingToSixteenths(100, kUnitInches, 72));
}

TEST_F(Grid, LineChecksSnapAndOk) {
  // Static because the chooser is a plain function pointer and its lambda cannot capture a local.
  static HWND asked;
  SetGridColourChooser([](HWND, uint32_t current, const char* title, int help, HWND anchor) -> int64_t {
    EXPECT_EQ(0x0000FFu, current);
    EXPECT_STREQ("ｸﾞﾘｯﾄﾞｶﾗｰ", title);
    EXPECT_EQ(7094, help);
    asked = anchor;
    // A value that is not negative counts as a choice; -1 would mean cancelled and leave the
    // colour as it was.
    return 0x123456;
  });
  GridShown.Set(true);
  Driven<GridSetingDlg> d(
      [](GridSetingDlg& dlg) {
        HWND h = dlg.GetHandle();
        // BM_CLICK acts like the user's click: it toggles the box and notifies the dialog.
        // CheckDlgButton only sets the mark, which is why the forced state further down triggers
        // no handler.
        auto click = [h](int id) {
          SendDlgItemMessageA(h, id, BM_CLICK, 0, 0);
        };
        EXPECT_EQ("5", ItemText(h, IDC_GRID_STEP_X));
        // Unchecking both: the last one stays checked.
        click(IDC_GRID_VERTICAL);
        EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(h, IDC_GRID_VERTICAL));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_GRID_STEP_Y)));
        // Horizontal is the last line kind still on, so the dialog has to check it again after
        // this click.
        click(IDC_GRID_HORIZONTAL);
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_GRID_HORIZONTAL));
        // Snap with no line kind: both come on. Force the state first.
        CheckDlgButton(h, IDC_GRID_HORIZONTAL, BST_UNCHECKED);
        click(IDC_GRID_SNAP);
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_GRID_HORIZONTAL));
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_GRID_VERTICAL));
        click(IDC_GRID_COLOUR);
        EXPECT_EQ(0x123456u, dlg.Colour());
        EXPECT_EQ(GetDlgItem(h, IDC_GRID_COLOUR), asked) << "anchored at the well";
        SetDlgItemTextA(h, IDC_GRID_STEP_X, "12");
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, 72);
  ASSERT_EQ(IDOK, d.Execute());
  // Removes the lambda so that no later test calls it.
  SetGridColourChooser(nullptr);
  EXPECT_EQ(12, GridStepX.Get());
  // The vertical step keeps its 5 although its field was disabled for part of the run.
  EXPECT_EQ(5, GridStepY.Get());
  EXPECT_EQ(0x80 | 0x10 | 0x20 | 0x40, GridFlags.Get());
  EXPECT_EQ(0x123456u, GridColour.Get());
  // The new spacing went to the front of the history, in sixteenths.
  const HistoryCopy h = ReadHistory(ProgramSettings + kGridHistoryOffset);
  // The step setting holds 12 whole dots, while the history holds 12 x 16 = 192, a form that does
  // not depend on the unit.
  EXPECT_EQ(12 * 16, h[0].first);
  EXPECT_EQ(5 * 16, h[0].second);
}

// 4096 dots are 65536 sixteenths, one more than 16 bits can hold. The step is stored all the same,
// but the history must stay byte for byte as it was.
TEST_F(Grid, SpacingPastTheHistoryIsUsedButNotRemembered) {
  uint8_t before[kHistoryBytes];
  std::memcpy(before, ProgramSettings + kGridHistoryOffset, sizeof before);
  Driven<GridSetingDlg> d(
      [](GridSetingDlg& dlg) {
        SetDlgItemTextA(dlg.GetHandle(), IDC_GRID_STEP_X, "4096");
        PostMessageA(dlg.GetHandle(), WM_COMMAND, IDOK, 0);
      },
      nullptr, 72);
  ASSERT_EQ(IDOK, d.Execute());
  EXPECT_EQ(4096, GridStepX.Get());
  EXPECT_EQ(0, std::memcmp(before, ProgramSettings + kGridHistoryOffset, sizeof before));
}

}  // namespace

namespace {

struct ResizeCall {
  int calls = 0;
  int32_t w = 0, h = 0, xDpi = 0, yDpi = 0;
  bool newImage = false;
} gResize;

// Reports success without touching the picture, so tests that scale check the recorded request and
// not the picture's size.
bool RecordResize(vdatadef&, int32_t w, int32_t h, int32_t x, int32_t y, bool n) {
  // The new value is complete before it is assigned, so the old count can be read on the right.
  gResize = {gResize.calls + 1, w, h, x, y, n};
  return true;
}

class ImageSize : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    gResize = {};
    SetImageResizer(&RecordResize);
    picture = vdatadef{};
    picture.bits = 24;
    picture.width = 4000;
    picture.height = 3000;
    picture.xDpi = picture.yDpi = 72;
  }
  // Runs even when an ASSERT ends a test early, so the recorder never stays installed.
  void TearDown() override { SetImageResizer(nullptr); }
  vdatadef picture;
};

// The source is 100 x 100. With both bits set, 10 x 10 shrinks both ways and gives -1 for
// truecolour or grey; 10 x 200 grows in one direction and gives 514; a palette picture falls back
// to 1.
TEST_F(ImageSize, ScaleMethods) {
  struct Case {
    uint8_t bits;
    bool truecolour;
    int32_t tw, th, method;
  } cases[] = {{0x00, true, 10, 10, 1},     {0x10, true, 10, 10, 1538}, {0x20, false, 10, 10, 1540},
               {0x30, true, 10, 10, -1},    {0x30, true, 10, 200, 514}, {0x30, false, 10, 10, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(c.method, ChooseScaleMethod(c.bits, c.truecolour, 100, 100, c.tw, c.th)) << int(c.bits);
}

TEST_F(ImageSize, UnchangedPixelsChangeOnlyTheResolution) {
  Driven<DocSizeChange> d(
      [](DocSizeChange& dlg) {
        HWND h = dlg.GetHandle();
        EXPECT_EQ("4000", ItemText(h, 5227));
        EXPECT_EQ("  72", ItemText(h, 5229));
        SetDlgItemTextA(h, IDC_SIZE_RES_X, "300");
        SetDlgItemTextA(h, IDC_SIZE_RES_Y, "300");
        // The chosen correction must be remembered as 0x20 even though nothing gets scaled in this
        // run.
        SendDlgItemMessageA(h, IDC_SIZE_CORRECTION, CB_SETCURSEL, 2, 0);
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, picture);
  ASSERT_EQ(IDOK, d.Execute());
  // With the pixel size unchanged the dialog writes the new resolution straight into the picture
  // and does not call the resizer.
  EXPECT_EQ(0, gResize.calls);
  EXPECT_EQ(300, picture.xDpi);
  EXPECT_EQ(300, picture.yDpi);
  EXPECT_EQ(4000, picture.width);
  EXPECT_EQ(0x20, ProgramSettings[219] & 0x30);
}

TEST_F(ImageSize, KeptRatioScalesAndRemembers) {
  ProgramSettings[219] |= 0x01;  // keep ratio
  Driven<DocSizeChange> d(
      [](DocSizeChange& dlg) {
        HWND h = dlg.GetHandle();
        EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(h, IDC_KEEP_RATIO));
        SetDlgItemTextA(h, IDC_SIZE_WIDTH, "6000");
        // Text set from outside counts only once it is committed. The notification after it then
        // makes the dialog work out the height: 6000 x 3000 / 4000 = 4500.
        dlg.Block().widthEdit->CommitText(false);
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_SIZE_WIDTH, 0x190), (LPARAM)GetDlgItem(h, IDC_SIZE_WIDTH));
        EXPECT_EQ("4500", ItemText(h, IDC_SIZE_HEIGHT));
        // Percent read-out: 150 %.
        EXPECT_EQ("150", ItemText(h, 5253));
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, picture);
  ASSERT_EQ(IDOK, d.Execute());
  ASSERT_EQ(1, gResize.calls);
  EXPECT_EQ(6000, gResize.w);
  EXPECT_EQ(4500, gResize.h);
  EXPECT_FALSE(gResize.newImage);
  EXPECT_EQ(0x01, ProgramSettings[219] & 0x01);
  const HistoryCopy sizes = ReadHistory(ProgramSettings + kSizeHistoryOffset);
  EXPECT_EQ(6000, sizes[0].first);
  EXPECT_EQ(4500, sizes[0].second);
}

// Globals, because the message box hook and the mask query are plain functions without captures.
std::vector<std::string> gSizeBoxes;
int32_t gStoredMasks = 0;

// Answers at once with IDOK, so no real box appears and waits for a user.
int RecordSizeBox(HWND, const char* text, const char*, UINT) {
  gSizeBoxes.push_back(text);
  return IDOK;
}

// A width typed key by key that lies outside 1 to 9999 pixels, a minus included (the field
// keeps the sign it was given), is refused on OK with the range; the picture keeps its size.
TEST_F(ImageSize, AWidthOutsideTheRangeIsRefusedWithTheRangeAMinusToo) {
  const TMessageBoxHook before = SetClasslibMessageBoxHook(RecordSizeBox);
  for (const char* typed : {"-5", "0", "100000"}) {
    SCOPED_TRACE(typed);
    gSizeBoxes.clear();
    gResize = {};
    std::string shown;
    Driven<DocSizeChange> d(
        [&](DocSizeChange& dlg) {
          HWND h = dlg.GetHandle();
          HWND width = GetDlgItem(h, IDC_SIZE_WIDTH);
          // Selects the old width so that the first key replaces it instead of being added to it.
          SendMessageA(width, EM_SETSEL, 0, -1);
          for (const char* c = typed; *c; ++c) SendMessageA(width, WM_CHAR, (WPARAM)(unsigned char)*c, 1);
          shown = ItemText(h, IDC_SIZE_WIDTH);
          // Sent, not posted: the refusal is over before the cancel is queued. Had OK been
          // accepted, Execute would return IDOK and the check below would fail.
          SendMessageA(h, WM_COMMAND, IDOK, 0);
          PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
        },
        nullptr, picture);
    EXPECT_EQ(IDCANCEL, d.Execute());
    // The field must keep what was typed; the range is applied on OK and not by correcting the
    // text on the way.
    EXPECT_EQ(typed, shown);
    // Comparing the whole list also catches a second box for the same mistake.
    EXPECT_EQ(std::vector<std::string>{"入力された値は無効です。1 ～ 9999 で入力し直してください。"}, gSizeBoxes);
    EXPECT_EQ(0, gResize.calls);
    EXPECT_EQ(4000, picture.width);
  }
  SetClasslibMessageBoxHook(before);
}

TEST_F(ImageSize, ReadOnlyPicturesAndSeveralMasksGoToANewImage) {
  const char* readOnly = "この画像は編集禁止画像のため、このまま画像スタイルを変更できません。新しい画像を作成します。";
  const char* masks = "この画像には複数のマスクデータがあるため、このまま画像スタイルを変更できません。新しい画像を作成します。";
  // One mask is no obstacle, two are. A picture that is read-only and also has three masks gets
  // only the read-only message, so that test comes first.
  struct Case {
    uint32_t flags;
    int32_t masks;
    const char* box;
  } cases[] = {{0, 0, nullptr}, {0, 1, nullptr}, {kPictReadOnly, 1, readOnly}, {0, 2, masks}, {kPictReadOnly, 3, readOnly}};
  SetMaskCountQuery([](const vdatadef&) { return gStoredMasks; });
  TMessageBoxHook before = SetClasslibMessageBoxHook([](HWND, const char* text, const char*, UINT) {
    gSizeBoxes.push_back(text);
    return IDOK;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.masks);
    picture.flags = c.flags;
    gStoredMasks = c.masks;
    gSizeBoxes.clear();
    gResize = {};
    Driven<DocSizeChange> d(
        [](DocSizeChange& dlg) {
          HWND h = dlg.GetHandle();
          SetDlgItemTextA(h, IDC_SIZE_WIDTH, "2000");
          dlg.Block().widthEdit->CommitText(false);
          SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_SIZE_WIDTH, 0x190), (LPARAM)GetDlgItem(h, IDC_SIZE_WIDTH));
          PostMessageA(h, WM_COMMAND, IDOK, 0);
        },
        nullptr, picture);
    ASSERT_EQ(IDOK, d.Execute());
    ASSERT_EQ(1, gResize.calls);
    EXPECT_EQ(2000, gResize.w);
    EXPECT_EQ(c.box != nullptr, gResize.newImage);
    if (c.box) {
      ASSERT_EQ(1u, gSizeBoxes.size());
      EXPECT_EQ(c.box, gSizeBoxes[0]);
    } else {
      EXPECT_TRUE(gSizeBoxes.empty());
    }
  }
  SetClasslibMessageBoxHook(before);
  SetMaskCountQuery(nullptr);
}

TEST_F(ImageSize, PercentUnitPushesPercentagesAndTheUnitIsRemembered) {
  SizeDialogUnit.Set(kUnitPercent);
  // With the ratio free, halving the width must leave the height at 100 %.
  ProgramSettings[219] &= ~0x01;
  Driven<DocSizeChange> d(
      [](DocSizeChange& dlg) {
        HWND h = dlg.GetHandle();
        EXPECT_EQ("100.00", ItemText(h, IDC_SIZE_WIDTH));
        SetDlgItemTextA(h, IDC_SIZE_WIDTH, "50");
        dlg.Block().widthEdit->CommitText(false);
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDC_SIZE_WIDTH, 0x190), (LPARAM)GetDlgItem(h, IDC_SIZE_WIDTH));
        PostMessageA(h, WM_COMMAND, IDOK, 0);
      },
      nullptr, picture);
  ASSERT_EQ(IDOK, d.Execute());
  EXPECT_EQ(kUnitPercent, SizeDialogUnit.Get());
  const HistoryCopy percents = ReadHistory(ProgramSettings + kPercentHistoryOffset);
  // Percentages are kept in hundredths: 50.00 % is 5000. The resizer still receives pixels, 4000 x
  // 50 % = 2000.
  EXPECT_EQ(5000, percents[0].first);
  EXPECT_EQ(10000, percents[0].second);
  EXPECT_EQ(2000, gResize.w);
  EXPECT_EQ(3000, gResize.h);
}

}  // namespace
