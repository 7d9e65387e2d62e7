/*
 * Shows the progress of a set-up run in a small dialog. PhxSetupIndicator formats a text and
 * passes it to PhxIndDialog, which shortens it to the control's width; counts become a percentage
 * there before they reach the bar. The dialog measures and fills its controls in SetupWindow, so
 * texts and values have an effect only once it has been created.
 */
#include "phx/controls/SetupProgress.h"

#include <windows.h>

#include <cstdarg>

#include "albumbase/PhxText.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TSystem.h"

namespace {

TWindow* MainWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

}  // namespace

PhxIndDialog::PhxIndDialog() : TDialog(MainWindow(), kSetupProgressDialogId) {
  try {
    text_ = new TStatic(this, 101);
    bar_ = new TGauge(this, 102);
  } catch (...) {
    // Goes on without them: the window still shows that the program works.
    delete text_;
    // When the gauge is what failed, the text control already exists and is deleted here, so both
    // pointers end up null and the later calls skip them.
    text_ = nullptr;
    bar_ = nullptr;
  }
}

void PhxIndDialog::SetupWindow() {
  TDialog::SetupWindow();
  if (TApplication* app = GetApplication()) SetWindowText(app->GetName());
  // Measured once here; SetText fits each text to this width.
  if (text_ && text_->GetHandle()) textWidth_ = text_->GetClientRect().Width();
  if (bar_ && bar_->GetHandle()) bar_->SetRange(0, 100);
  if (!TSystem::Has3dUI()) {
    const TRect r = GetWindowRect();
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - r.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
}

void PhxIndDialog::SetText(const char* text) {
  if (!text_ || !text_->GetHandle()) return;
  ScopedGetDC dc(GetHandle());
  // The width must be measured with the dialog's font, not the one a fresh device context holds.
  HFONT font = (HFONT)SendMessage(WM_GETFONT);
  HGDIOBJ old = font ? ::SelectObject(dc.Get(), font) : nullptr;
  const std::string fitted = FitTextWithEllipsis(text ? text : "", dc.Get(), textWidth_);
  if (old) ::SelectObject(dc.Get(), old);
  text_->SetText(fitted.c_str());
}

int PhxIndDialog::PercentOf(int done, int total) {
  // The upper limit comes first, so a negative total pulls done below zero and the next line lifts
  // it back. MulDiv rounds to the nearest whole: 2 of 3 gives 67.
  if (done > total) done = total;
  if (done < 0) done = 0;
  return total >= 1 ? MulDiv(100, done, total) : 0;
}

void PhxIndDialog::SetGauge(int done, int total) {
  const int percent = PercentOf(done, total);
  if (percent == percent_) return;
  percent_ = percent;
  if (bar_ && bar_->GetHandle()) bar_->SetValue(percent);
}

PhxSetupIndicator::PhxSetupIndicator() {
  try {
    dialog_.reset(new PhxIndDialog);
    dialog_->Create();
  } catch (...) {
    // The destructor does not run for a constructor that throws, so a window already made is
    // closed here. The input lock is a finished member and is released by the unwinding.
    if (dialog_ && dialog_->GetHandle()) dialog_->Destroy(IDCANCEL);
    dialog_.reset();
    throw;
  }
}

PhxSetupIndicator::~PhxSetupIndicator() {
  if (dialog_) dialog_->Destroy(IDCANCEL);
  dialog_.reset();
}

void PhxSetupIndicator::SetText(const char* format, ...) {
  if (!dialog_) return;
  // wvsprintfA takes no buffer length; 1,024 bytes is its own limit.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  wvsprintfA(buffer, format ? format : "", args);
  va_end(args);
  dialog_->SetText(buffer);
}

void PhxSetupIndicator::SetGauge(int done, int total) {
  if (dialog_) dialog_->SetGauge(done, total);
}
