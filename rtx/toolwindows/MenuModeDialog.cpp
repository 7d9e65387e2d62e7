#include "rtx/toolwindows/MenuModeDialog.h"

#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/core/base/Messages.h"
#include "rtx/toolwindows/MenuModeDialogIds.h"

namespace {

constexpr int kModeRadios[] = {IDC_MENU_MODE_PAINT, IDC_MENU_MODE_RETOUCH, IDC_MENU_MODE_FULL};

}  // namespace

DEFINE_RESPONSE_TABLE1(SelectMenuModeDlg, RDialog)
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

SelectMenuModeDlg::SelectMenuModeDlg(int& mode, TWindow* parent) : RDialog(parent, IDD_MENU_MODE), mode_(mode) {}

void SelectMenuModeDlg::SetupWindow() {
  RDialog::SetupWindow();
  // The template's icon control is its first child; it shows the system's exclamation.
  if (HWND icon = ::GetWindow(HWindow, GW_CHILD))
    ::SendMessageA(icon, STM_SETICON, (WPARAM)::LoadIconA(nullptr, IDI_EXCLAMATION), 0);
  // A value outside 0 to 2 shows the full menu chosen.
  const int checked = mode_ == 0 || mode_ == 1 ? kModeRadios[mode_] : IDC_MENU_MODE_FULL;
  ::CheckRadioButton(HWindow, IDC_MENU_MODE_PAINT, IDC_MENU_MODE_FULL, checked);
  // The group is entered at its checked button: an automatic radio button that takes the
  // focus from the dialog's navigation (or its activation) is checked by that, which would
  // otherwise change the offered mode to the first one.
  for (int id : kModeRadios) {
    HWND radio = ::GetDlgItem(HWindow, id);
    const LONG_PTR style = ::GetWindowLongPtrA(radio, GWL_STYLE);
    ::SetWindowLongPtrA(radio, GWL_STYLE, id == checked ? style | WS_TABSTOP : style & ~(LONG_PTR)WS_TABSTOP);
  }
  ::SetFocus(::GetDlgItem(HWindow, checked));
  ::SetWindowTextA(HWindow, kProgramTitle);
}

void SelectMenuModeDlg::CmOk() {
  for (int mode = 0; mode < 3; ++mode) {
    if (::IsDlgButtonChecked(HWindow, kModeRadios[mode]) == BST_CHECKED) {
      mode_ = mode;
      break;
    }
  }
  RDialog::CmOk();
}

int ChooseMenuMode(int mode, TWindow* parent) {
  int chosen = mode;
  try {
    SelectMenuModeDlg dialog(chosen, parent);
    if (dialog.Execute() != IDOK) return mode;
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
    return mode;
  }
  return chosen;
}
