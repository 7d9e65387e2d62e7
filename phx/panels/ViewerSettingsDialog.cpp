/*
 * Edits the settings of two viewers in one dialog and hands the result to their panes. The command
 * passes both records in, and the dialog works on its own copies. FillControls carries the copies
 * into the controls, UpdateStates greys or hides what the current checks make pointless, and CmOk
 * reads the controls back into the copies. After the dialog ends with OK, the command fetches each
 * record by GetSettings, so CmOk must have stored them before the dialog closes.
 */
#include "phx/panels/ViewerSettingsDialog.h"

#include <commctrl.h>

#include <exception>

#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxAppLink.h"
#include "phx/imaging/PhxWall.h"
#include "phx/controls/PhxPictureControl.h"
#include "phx/panels/PhxBuiltInView.h"
#include "phx/windows/PaneArt.h"

namespace {

enum : int {
  kReset = 15601, kTop = 15605, kBottom = 15606, kStandard = 15609, kColour = 15610, kPicture = 15611,
  kColourButton = 15612, kWallpapers = 15613, kFollow1 = 15616, kFollow2 = 15617, kDelayLabel = 15618,
  kDelay = 15619, kSlow = 15620, kFast = 15621, kFit1 = 15623, kFit2 = 15624, kLinked1 = 15626, kLinked2 = 15627,
};

}  // namespace

// Fit, linked scrolling, bar position, delay and wallpaper have no entry here: no other control
// depends on them, and CmOk reads them at the end.
DEFINE_RESPONSE_TABLE1(PhxBiDialog, PhxDialogBase)
  EV_COMMAND(kFollow1, UpdateStates),
  EV_COMMAND(kFollow2, UpdateStates),
  EV_COMMAND(kStandard, UpdateStates),
  EV_COMMAND(kColour, UpdateStates),
  EV_COMMAND(kPicture, UpdateStates),
  EV_COMMAND(kColourButton, CmColour),
  EV_COMMAND(kReset, CmReset),
  EV_MESSAGE(WM_DRAWITEM, EvDrawItem),
END_RESPONSE_TABLE;

PhxBiDialog::PhxBiDialog(TWindow* parent, const ViewerSettings& first, const ViewerSettings& second)
    : PhxDialogBase(kTemplate, parent),
      records_{first, second},
      colourButton_(new TColorButton(this, kColourButton, static_cast<COLORREF>(first.colour))) {}

bool PhxBiDialog::Checked(int id) const { return ::IsDlgButtonChecked(HWindow, id) == BST_CHECKED; }
void PhxBiDialog::Check(int id, bool on) { ::CheckDlgButton(HWindow, id, on ? BST_CHECKED : BST_UNCHECKED); }

void PhxBiDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  // The wallpapers as pictures with their names, the list's field 48 pixels high and the
  // dialog taller by what it grew.
  wallpapers_.Attach(HWindow, kWallpapers);
  // The field's rectangle is taken before the dialog grows and turned from screen into client
  // coordinates, both corners in one call.
  RECT before;
  ::GetWindowRect(wallpapers_.Handle(), &before);
  ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&before), 2);
  GrowDialogBelow(HWindow, before.bottom, wallpapers_.DropDownHeight(), {});
  wallpapers_.FitDropDown();
  FillControls();
  // Must follow FillControls, since it reads the check marks just set.
  UpdateStates();
}

// Bar position, delay, background kind, wallpaper and colour are shown from the first record
// alone. CmOk writes them to both, so a differing value in the second record is replaced on OK.
void PhxBiDialog::FillControls() {
  const ViewerSettings& a = records_[0];
  const ViewerSettings& b = records_[1];
  Check(kTop, a.barPosition == 0);
  Check(kBottom, a.barPosition != 0);
  Check(kFollow1, a.follow != 0);
  Check(kFollow2, b.follow != 0);
  // The range goes in before the position, because a trackbar holds its position within the range
  // it has at that moment.
  HWND track = ::GetDlgItem(HWindow, kDelay);
  ::SendMessageA(track, TBM_SETRANGE, FALSE, MAKELPARAM(1, 21));
  ::SendMessageA(track, TBM_SETPOS, TRUE, DelayToTrackPosition(a.delay));
  Check(kLinked1, a.linked != 0);
  Check(kLinked2, b.linked != 0);
  Check(kFit1, a.fit != 0);
  Check(kFit2, b.fit != 0);
  Check(kStandard, a.backgroundKind == 0);
  Check(kColour, a.backgroundKind == 1);
  // A kind other than 0 and 1 counts as picture. CmOk stores it as 2, so a record with 5 comes
  // back with 2.
  Check(kPicture, a.backgroundKind != 0 && a.backgroundKind != 1);
  wallpapers_.Select(a.wallpaper);
  colourButton_->SetColour(static_cast<COLORREF>(a.colour));
}

void PhxBiDialog::UpdateStates() {
  ::EnableWindow(::GetDlgItem(HWindow, kFollow1), TRUE);
  ::EnableWindow(::GetDlgItem(HWindow, kFollow2), TRUE);
  // Both viewers share one delay, so its controls stay usable while at least one of them follows.
  const BOOL delay = Checked(kFollow1) || Checked(kFollow2);
  for (int id : {int(kDelay), int(kDelayLabel), int(kSlow), int(kFast)}) ::EnableWindow(::GetDlgItem(HWindow, id), delay);
  ::EnableWindow(::GetDlgItem(HWindow, kFit1), TRUE);
  ::EnableWindow(::GetDlgItem(HWindow, kFit2), TRUE);
  ::ShowWindow(::GetDlgItem(HWindow, kColourButton), Checked(kColour) ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(HWindow, kWallpapers), Checked(kPicture) ? SW_SHOW : SW_HIDE);
}

// Changes the dialog's copies and controls but not the settings block, so leaving with Cancel
// still drops the reset.
void PhxBiDialog::CmReset() {
  DefaultViewerSettings(0, records_[0]);
  DefaultViewerSettings(1, records_[1]);
  FillControls();
  UpdateStates();
}

// The chooser works on the custom colours every colour button of the program shares.
void PhxBiDialog::CmColour() { colourButton_->ChooseColor(); }

// For WM_DRAWITEM wp is the id of the control to draw. What neither the wallpaper list nor the
// colour button draws goes on to the default processing.
LRESULT PhxBiDialog::EvDrawItem(WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
  if (d && wp == kWallpapers) return wallpapers_.Draw(*d) ? TRUE : DefaultProcessing();
  if (wp != kColourButton || !d) return DefaultProcessing();
  colourButton_->DrawItem(*d);
  return TRUE;
}

void PhxBiDialog::CmOk() {
  const int bar = Checked(kTop) ? 0 : 1;
  const int kind = Checked(kStandard) ? 0 : Checked(kColour) ? 1 : 2;
  HWND track = ::GetDlgItem(HWindow, kDelay);
  // With no wallpaper selected this is CB_ERR, and both records then keep the wallpaper they had.
  const LRESULT selection = ::SendDlgItemMessageA(HWindow, kWallpapers, CB_GETCURSEL, 0, 0);
  for (int n = 0; n < 2; ++n) {
    ViewerSettings& s = records_[n];
    s.barPosition = bar;
    s.follow = Checked(n ? kFollow2 : kFollow1) ? 1 : 0;
    if (track) s.delay = TrackPositionToDelay(static_cast<int>(::SendMessageA(track, TBM_GETPOS, 0, 0)));
    s.linked = Checked(n ? kLinked2 : kLinked1) ? 1 : 0;
    s.fit = Checked(n ? kFit2 : kFit1) ? 1 : 0;
    s.backgroundKind = kind;
    s.colour = static_cast<int32_t>(colourButton_->Colour());
    if (selection != CB_ERR) s.wallpaper = static_cast<int32_t>(selection);
  }
  PhxDialogBase::CmOk();
}

void BuiltInViewerSettingsCommand() {
  PhxMonitoringLock lock;
  ViewerSettingsBlock& block = GetViewerSettingsBlock();
  HWND main = GetMainWindowHandle();
  PhxBiDialog* dialog = nullptr;
  try {
    dialog = new PhxBiDialog(main ? TWindow::GetWindowPtr(main) : nullptr, block.viewer[0], block.viewer[1]);
    if (dialog->Execute() == IDOK) {
      // Without the viewer area the edits are dropped: neither a pane nor the settings block is
      // changed.
      if (PhxBuiltInView* view = GetBuiltInView()) {
        for (int n = 0; n < 2; ++n) {
          ViewerSettings s;
          dialog->GetSettings(n, s);
          s.mask = kViewerAllFields;
          view->Splitter()->PaneOf(n)->ApplySettings(s);
          block.viewer[n] = s;
        }
      }
    }
  } catch (...) {
    ShowCaughtException(main);
  }
  // Reached after an exception too. If the constructor threw, the pointer is still null and delete
  // does nothing.
  delete dialog;
}
