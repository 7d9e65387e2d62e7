/*
 * Keeps caption, text, range and position in members, so they can be set before or after the
 * window exists; OnInitDialog shows what was stored by then. Work running on the dialog's thread
 * must call PumpAndCheckStop between its steps, since clicks and repaints are handled there and
 * the stop flag is read back. The flag is not cleared again, so a stopped dialog keeps answering
 * true.
 */
#include "mosaro/app/StepProgressDialog.h"

#include <commctrl.h>

#include "mosaro/app/MosaroIds.h"
#include "platform/classlib/TApplication.h"

namespace mosaro {

// TWindow is a virtual base, so this most derived constructor has to initialise it itself.
CStepProgressDialog::CStepProgressDialog(TWindow* parent)
    : TWindow(parent, nullptr, nullptr), CDialog(parent, IDD_STEP_PROGRESS) {}

void CStepProgressDialog::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (HWindow) ::SetWindowTextA(HWindow, caption_.c_str());
}

void CStepProgressDialog::SetText(const std::string& text) {
  text_ = text;
  if (HWindow) ::SetDlgItemTextA(HWindow, IDC_STEP_PROGRESS_TEXT, text_.c_str());
}

void CStepProgressDialog::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  if (HWindow) ::SendDlgItemMessageA(HWindow, IDC_STEP_PROGRESS_BAR, PBM_SETRANGE32, minimum_, maximum_);
}

void CStepProgressDialog::SetPosition(int position) {
  position_ = position;
  if (HWindow) ::SendDlgItemMessageA(HWindow, IDC_STEP_PROGRESS_BAR, PBM_SETPOS, position_, 0);
}

void CStepProgressDialog::HideStopButton() {
  if (!HWindow) stopHidden_ = 1;
}

bool CStepProgressDialog::PumpAndCheckStop() {
  if (TApplication* app = TApplication::Current()) {
    app->PumpWaitingMessages();
  } else {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Gives Tab, Enter and Esc their dialog meaning; a message taken here must not be dispatched
      // a second time.
      if (HWindow && ::IsDialogMessageA(HWindow, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  return stopRequested_ != 0;
}

bool CStepProgressDialog::OnInitDialog() {
  if (!caption_.empty()) ::SetWindowTextA(HWindow, caption_.c_str());
  if (!text_.empty()) ::SetDlgItemTextA(HWindow, IDC_STEP_PROGRESS_TEXT, text_.c_str());
  ::SendDlgItemMessageA(HWindow, IDC_STEP_PROGRESS_BAR, PBM_SETRANGE32, minimum_, maximum_);
  ::SendDlgItemMessageA(HWindow, IDC_STEP_PROGRESS_BAR, PBM_SETPOS, position_, 0);
  RECT w;
  ::GetWindowRect(HWindow, &w);
  if (stopHidden_) {
    // Cut at the middle of the button, which goes.
    HWND stop = ::GetDlgItem(HWindow, IDOK);
    RECT b;
    ::GetWindowRect(stop, &b);
    // With the dialog from 100 to 300 and the button from 250 to 274, the bottom moves to 262 and
    // the height becomes 162.
    w.bottom = (b.top + b.bottom) / 2;
    ::ShowWindow(stop, SW_HIDE);
  }
  // Centred on the owner (on the screen without one).
  RECT o;
  HWND owner = ::GetWindow(HWindow, GW_OWNER);
  if (!owner || !::GetWindowRect(owner, &o)) ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &o, 0);
  const int width = w.right - w.left, height = w.bottom - w.top;
  ::SetWindowPos(HWindow, nullptr, (o.left + o.right - width) / 2, (o.top + o.bottom - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void CStepProgressDialog::OnOK() {
  // The base method is not called, so the dialog stays open.
  if (!stopHidden_) stopRequested_ = 1;
}

void CStepProgressDialog::OnCancel() {
  // Esc can arrive even with the button hidden, hence the same test.
  if (!stopHidden_) stopRequested_ = 1;
}

}  // namespace mosaro
