/*
 * Runs two modal dialogs: one scales and rotates by numbers, the other chooses the size at which a
 * part is placed. Both keep the size in a SizeUnitBlock, in sixteenths of a dot, and pass edits
 * and unit changes on to it. The constructors fill the block, SetupWindow connects it to the
 * controls, and CmOk commits typed text before reading any result. The Run functions hand values
 * back to the caller only when the dialog ends with IDOK. The scale dialog also keeps its ratio
 * choice and a history of percentages in the program settings.
 */
#include "rtx/controls/TransformDialogs.h"

#include "framework/RNumEdit.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/core/RtxSettings.h"

namespace {

// Bit 2 of the flag byte: keep the ratio in the numeric scale/rotate dialog (changed at
// once by its check and history choices).
constexpr SettingsBits KeepRatioNumericScale{ProgramSettings, 219, 0x04};

bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

// ---- ExpAngleDlg ----

DEFINE_RESPONSE_TABLE1(ExpAngleDlg, RDialog)
  EV_CHILD_NOTIFY(IDC_SCALE_WIDTH, 0x190, OnWidth),
  EV_CHILD_NOTIFY(IDC_SCALE_HEIGHT, 0x190, OnHeight),
  EV_CHILD_NOTIFY(IDC_SIZE_UNIT, CBN_SELCHANGE, OnUnit),
  EV_COMMAND(IDC_SCALE_KEEP_RATIO, KeepRatioClicked),
  EV_COMMAND(IDC_SCALE_FIT, ModeClicked),
  EV_COMMAND(IDC_SCALE_SIZE, ModeClicked),
  EV_COMMAND(IDC_SCALE_HISTORY, HistoryButton),
  EV_HISTORY_CHOICES(ChooseHistory),
END_RESPONSE_TABLE;

// Only values are prepared here, as the control windows don't exist until SetupWindow. The start
// size is kept beside the current one because percentages are worked out against it.
ExpAngleDlg::ExpAngleDlg(TWindow* parent, int32_t width, int32_t height, int32_t angle, const TransformPicture& picture)
    : RDialog(parent, IDD_RTX_SCALE_ROTATE),
      widthEdit_(new RFixNumEdit(this, IDC_SCALE_WIDTH)),
      heightEdit_(new RFixNumEdit(this, IDC_SCALE_HEIGHT)),
      angleEdit_(new RFixNumEdit(this, IDC_ANGLE_FIELD)),
      picture_(picture),
      angle_(angle) {
  block_.widthEdit = widthEdit_;
  block_.heightEdit = heightEdit_;
  // Sixteenths keep fractions of a dot through unit changes: 200 dots are held as 3200.
  block_.width = block_.startWidth = width * 16;
  block_.height = block_.startHeight = height * 16;
  // A missing or negative resolution becomes 72, so conversions to other units get a positive
  // value.
  block_.resolutionX = picture.xDpi > 0 ? picture.xDpi : 72;
  block_.resolutionY = picture.yDpi > 0 ? picture.yDpi : 72;
  block_.unit = kUnitPercent;
  block_.lastUnit = kUnitPercent;
  block_.linkMode = KeepRatioNumericScale.Get() ? 1 : 0;
}

// The base call comes first because it creates the controls. The unit list must be in the block
// before Init and UpdateUnits run.
void ExpAngleDlg::SetupWindow() {
  RDialog::SetupWindow();
  block_.unitList = ::GetDlgItem(HWindow, IDC_SIZE_UNIT);
  block_.Init();
  block_.UpdateUnits();
  ::CheckDlgButton(HWindow, IDC_SCALE_KEEP_RATIO, block_.linkMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  angleEdit_->SetShowDecimals(true);
  angleEdit_->SetDelayedCommit(true);
  angleEdit_->SetRange(-35900, 35900);
  ::SendMessageA(angleEdit_->GetHandle(), EM_LIMITTEXT, 7, 0);
  // The angle goes in and comes out in the edit's own integer unit, with no conversion here.
  angleEdit_->SetValue(angle_);
  ::CheckRadioButton(HWindow, IDC_SCALE_FIT, IDC_SCALE_SIZE, IDC_SCALE_SIZE);
}

void ExpAngleDlg::OnWidth() { block_.OnWidthEdited(); }
void ExpAngleDlg::OnHeight() { block_.OnHeightEdited(); }
void ExpAngleDlg::OnUnit() { block_.UpdateUnits(); }

// The choice is saved immediately, so cancelling the dialog does not undo it. linkMode is set
// before the width handler runs, so the handler already sees the new link.
void ExpAngleDlg::KeepRatioClicked() {
  const bool on = IsChecked(HWindow, IDC_SCALE_KEEP_RATIO);
  KeepRatioNumericScale.Set(on);
  block_.linkMode = on ? 1 : 0;
  if (on) block_.OnWidthEdited();
}

// Serves both radio buttons by reading the resulting state. The angle field is not in the list,
// since an angle can go with either mode.
void ExpAngleDlg::ModeClicked() {
  const bool size = IsChecked(HWindow, IDC_SCALE_SIZE);
  for (int id : {IDC_SCALE_WIDTH, IDC_SCALE_HEIGHT, IDC_SIZE_UNIT, IDC_SCALE_HISTORY, IDC_SCALE_KEEP_RATIO})
    ::EnableWindow(::GetDlgItem(HWindow, id), size);
}

HistoryCopy ExpAngleDlg::HistoryShown() const {
  return SortedHistory(ReadHistory(ProgramSettings + kScaleHistoryOffset));
}

// History entries are whole percentages of the start size, turned into the unit on display. With a
// start width of 3200, an entry of 50 gives 1600, shown as 100 dots. The 64-bit product avoids
// overflow before the division.
std::string ExpAngleDlg::HistoryItemText(const HistoryPair& e) const {
  if (block_.unit == kUnitPercent) return WholePairText(e.first, e.second);
  const int32_t w = int32_t(int64_t(e.first) * block_.startWidth / 100);
  const int32_t h = int32_t(int64_t(e.second) * block_.startHeight / 100);
  if (block_.unit == kUnitDots) return WholePairText(w / 16, h / 16);
  return CentiPairText(ToUnit(w, block_.unit, block_.resolutionX), ToUnit(h, block_.unit, block_.resolutionY));
}

void ExpAngleDlg::HistoryButton() {
  // Kept in a member because ChooseHistory looks the command up by position, so it must use the
  // same list the menu was built from.
  shown_ = HistoryShown();
  TrackHistoryMenu(BuildHistoryMenu(shown_, [this](const HistoryPair& e) { return HistoryItemText(e); }),
                   ::GetDlgItem(HWindow, IDC_SCALE_HISTORY), HWindow);
}

void ExpAngleDlg::ChooseHistory(UINT command) {
  const int index = int(command - kHistoryCommandFirst);
  // Rejects commands outside the menu's range, and empty entries, which have a first value of 0.
  if (index < 0 || index >= kHistoryEntries || shown_[index].first == 0) return;
  const HistoryPair e = shown_[index];
  block_.width = int32_t(int64_t(e.first) * block_.startWidth / 100);
  block_.height = int32_t(int64_t(e.second) * block_.startHeight / 100);
  // ShowPercentPair takes hundredths of a percent, so an entry of 50 is passed as 5000.
  if (block_.unit == kUnitPercent)
    block_.ShowPercentPair(e.first * 100, e.second * 100);
  else
    block_.UpdateUnits();
  if (block_.width != block_.height) {
    // The link mode, the saved setting and the check box hold the same choice and are changed
    // together.
    block_.linkMode = 0;
    KeepRatioNumericScale.Set(false);
    ::CheckDlgButton(HWindow, IDC_SCALE_KEEP_RATIO, BST_UNCHECKED);
  }
}

// Text still being typed is committed first, so that CanClose and the code below see the final
// values. If CanClose refuses, the history, the angle and the fit flag stay as they were.
void ExpAngleDlg::CmOk() {
  widthEdit_->CommitText(false);
  heightEdit_->CommitText(false);
  angleEdit_->CommitText(false);
  if (!CanClose()) return;
  // Fitting takes the picture's own size and adds nothing to the history; otherwise the
  // percentages are stored for the next time.
  if (IsChecked(HWindow, IDC_SCALE_FIT)) {
    block_.width = picture_.width * 16;
    block_.height = picture_.height * 16;
    fit_ = 1;
  } else {
    PushSizeHistory(block_.WidthPercent(), block_.HeightPercent(), ProgramSettings + kScaleHistoryOffset);
  }
  // Copied into a member because the caller asks for the angle after the dialog has closed.
  angle_ = angleEdit_->GetValue();
  RDialog::CmOk();
}

// The result tells the caller how to read width and height: 0 means cancelled with nothing
// changed, 1 means scale factors, 2 the picture's size in dots, and 3 a chosen size in dots. The
// angle is written in the last three cases.
int RunNumericScaleRotateDialog(int32_t* width, int32_t* height, int32_t* angle, const TransformPicture& picture,
                                TWindow* parent) {
  ExpAngleDlg* dialog = new ExpAngleDlg(parent, *width, *height, *angle, picture);
  int result = 0;
  if (dialog->Execute() == IDOK) {
    // A reference into the dialog object, so the dialog may be deleted only after the last use of
    // it.
    SizeUnitBlock& b = dialog->Block();
    *angle = dialog->Angle();
    if (dialog->FitChosen()) {
      *width = picture.width;
      *height = picture.height;
      result = 2;
    } else if (b.unit == kUnitPercent) {
      *width = b.startWidth > 0 ? int32_t(int64_t(b.width) * 25600 / b.startWidth) : 25600;
      *height = b.startHeight > 0 ? int32_t(int64_t(b.height) * 25600 / b.startHeight) : 25600;
      // Here 25600 stands for 100 percent: a start width of 3200 and a width of 1600 give 12800,
      // or 50 percent. A start size of 0 gives 25600 instead of a division by zero.
      result = 1;
    } else {
      *width = b.width / 16;
      *height = b.height / 16;
      // Division by 16 drops the fraction: 1607 becomes 100 dots.
      result = 3;
    }
  }
  delete dialog;
  return result;
}

// ---- CorvLibSizeDlg ----

DEFINE_RESPONSE_TABLE1(CorvLibSizeDlg, RDialog)
  EV_CHILD_NOTIFY(IDC_PARTS_WIDTH, 0x190, OnWidth),
  EV_CHILD_NOTIFY(IDC_PARTS_HEIGHT, 0x190, OnHeight),
  EV_CHILD_NOTIFY(IDC_SIZE_UNIT, CBN_SELCHANGE, OnUnit),
  EV_COMMAND(IDC_PARTS_FIT, ModeClicked),
  EV_COMMAND(IDC_PARTS_PERCENT_MODE, ModeClicked),
  EV_COMMAND(IDC_PARTS_SIZE_MODE, ModeClicked),
  EV_COMMAND(IDC_SCALE_KEEP_RATIO, KeepRatioClicked),
END_RESPONSE_TABLE;

// The low four bits of size.mode hold the way of sizing; 8 means a free size with the ratio kept,
// which this dialog links with mode 2, not the 1 used in ExpAngleDlg.
CorvLibSizeDlg::CorvLibSizeDlg(TWindow* parent, PartsPlacementSize& size, const TransformPicture& picture,
                               uint32_t bits, bool grey)
    : RDialog(parent, IDD_RTX_PARTS_SIZE),
      size_(size),
      widthEdit_(new RFixNumEdit(this, IDC_PARTS_WIDTH)),
      heightEdit_(new RFixNumEdit(this, IDC_PARTS_HEIGHT)),
      percentEdit_(new RNumEdit(this, IDC_PARTS_PERCENT)),
      bits_(bits),
      grey_(grey) {
  block_.widthEdit = widthEdit_;
  block_.heightEdit = heightEdit_;
  block_.width = block_.startWidth = size.width * 16;
  block_.height = block_.startHeight = size.height * 16;
  block_.resolutionX = picture.xDpi > 0 ? picture.xDpi : 72;
  block_.resolutionY = picture.yDpi > 0 ? picture.yDpi : 72;
  block_.unit = kUnitDots;
  block_.lastUnit = kUnitInches;
  block_.linkMode = (size.mode & 0x0F) == 8 ? 2 : 0;
}

void CorvLibSizeDlg::SetupWindow() {
  RDialog::SetupWindow();
  block_.unitList = ::GetDlgItem(HWindow, IDC_SIZE_UNIT);
  block_.Init();
  block_.UpdateUnits();
  percentEdit_->SetRange(1, 999);
  // A stored percentage outside 1 to 999 is shown as 100.
  percentEdit_->SetValue(size_.percentage >= 1 && size_.percentage <= 999 ? size_.percentage : 100);
  // Bit 2 is tested before bit 1, so a value of 3 selects percent, and anything with neither bit
  // selects the size mode. Bits 0x10 and 0x20 are separate options. A disabled option keeps its
  // check mark, and CmOk still stores it.
  const int32_t mode = size_.mode & 0x0F;
  ::CheckRadioButton(HWindow, IDC_PARTS_FIT, IDC_PARTS_SIZE_MODE,
                     (mode & 2) ? IDC_PARTS_PERCENT_MODE : (mode & 1) ? IDC_PARTS_FIT : IDC_PARTS_SIZE_MODE);
  ::CheckDlgButton(HWindow, IDC_SCALE_KEEP_RATIO, mode == 8 ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, IDC_PARTS_ANTIALIAS, (size_.mode & 0x10) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, IDC_PARTS_WHITE, (size_.mode & 0x20) ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(HWindow, IDC_PARTS_ANTIALIAS), bits_ == 24 || grey_);
  ::EnableWindow(::GetDlgItem(HWindow, IDC_PARTS_WHITE), bits_ != 1);
  // Checking a radio button from code sends no click command, so the fields are enabled or
  // disabled by hand.
  ModeClicked();
}

void CorvLibSizeDlg::OnWidth() { block_.OnWidthEdited(); }
void CorvLibSizeDlg::OnHeight() { block_.OnHeightEdited(); }
void CorvLibSizeDlg::OnUnit() { block_.UpdateUnits(); }

// Enables only the fields of the chosen mode; with fit chosen, both the size and the percent
// fields are off.
void CorvLibSizeDlg::ModeClicked() {
  const bool size = IsChecked(HWindow, IDC_PARTS_SIZE_MODE);
  for (int id : {IDC_PARTS_WIDTH, IDC_PARTS_HEIGHT, IDC_SIZE_UNIT, IDC_SCALE_KEEP_RATIO})
    ::EnableWindow(::GetDlgItem(HWindow, id), size);
  ::EnableWindow(percentEdit_->GetHandle(), IsChecked(HWindow, IDC_PARTS_PERCENT_MODE));
}

void CorvLibSizeDlg::KeepRatioClicked() {
  if (IsChecked(HWindow, IDC_SCALE_KEEP_RATIO)) {
    // Unlike the scale dialog, nothing is saved at this point; the choice reaches the caller as
    // mode 8 when OK is pressed.
    block_.linkMode = 2;
    block_.OnWidthEdited();
  } else {
    block_.linkMode = 0;
  }
}

// Writes only the values of the chosen mode: fit changes neither size nor percentage, and percent
// leaves width and height alone. Nothing is written if CanClose refuses.
void CorvLibSizeDlg::CmOk() {
  widthEdit_->CommitText(false);
  heightEdit_->CommitText(false);
  percentEdit_->CommitText(false);
  if (!CanClose()) return;
  int32_t mode;
  if (IsChecked(HWindow, IDC_PARTS_FIT)) {
    mode = 1;
  } else if (IsChecked(HWindow, IDC_PARTS_PERCENT_MODE)) {
    mode = 2;
    size_.percentage = percentEdit_->GetValue();
  } else {
    size_.width = block_.width / 16;
    size_.height = block_.height / 16;
    mode = IsChecked(HWindow, IDC_SCALE_KEEP_RATIO) ? 8 : 4;
  }
  // The options are added to the sizing mode: percent with both options gives 2 + 0x10 + 0x20 =
  // 0x32.
  if (IsChecked(HWindow, IDC_PARTS_ANTIALIAS)) mode |= 0x10;
  if (IsChecked(HWindow, IDC_PARTS_WHITE)) mode |= 0x20;
  size_.mode = mode;
  RDialog::CmOk();
}

bool RunPartsPlacementSizeDialog(TWindow* parent, PartsPlacementSize& size, const TransformPicture& picture,
                                 uint32_t bits, bool grey) {
  // The dialog works on a copy, so the caller's size stays unchanged unless OK is chosen.
  PartsPlacementSize copy = size;
  CorvLibSizeDlg dialog(parent, copy, picture, bits, grey);
  if (dialog.Execute() != IDOK) return false;
  size = copy;
  return true;
}
