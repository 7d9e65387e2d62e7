/*
 * Passes the dialog's set-up, size and tracking messages to its sizing object, after the inherited
 * handling has run.
 */
#include "framework/SzDialog.h"

DEFINE_RESPONSE_TABLE1(SzDialog, RDialog)
  EV_WM_SIZE,
  EV_WM_GETMINMAXINFO,
END_RESPONSE_TABLE;

SzDialog::SzDialog(TResId resId, TWindow* parent, bool withStatusBar)
    : RDialog(parent, resId), sizing_(withStatusBar, kStatusFontFace, kLimitToScreen) {}

void SzDialog::SetupWindow() {
  RDialog::SetupWindow();
  sizing_.Setup(GetHandle(), *GetModule());
}

void SzDialog::EvSize(UINT, const TSize& size) {
  DefaultProcessing();
  int dx, dy;
  // Derived dialogs move their controls only when a change is reported; dx and dy start
  // uninitialised.
  if (sizing_.Resized(GetHandle(), size.cx, size.cy, dx, dy)) {
    OnResized(dx, dy);
    ::InvalidateRect(GetHandle(), nullptr, TRUE);
  }
}

void SzDialog::EvGetMinMaxInfo(MINMAXINFO& info) {
  DefaultProcessing();
  sizing_.LimitTracking(info);
}
