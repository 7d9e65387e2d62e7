// The retouch build's part of RDialog: the OLE server it blocks, the cancel message and the
// one-shot colours.
#include "framework/FrameworkHost.h"
#include "framework/RDialog.h"
#include "framework/RDocAppl.h"

const int RDialog::kMaxCodeMadeChildren = 20;

void RDialog::BlockOleServer(bool block) {
  RDocAppl* app = GetDocAppl();
  if (!app) return;
  if (block) {
    app->OleServerBlock();
  } else {
    app->OleServerUnblock();
  }
}

LRESULT RDialog::EvCancelMessage(WPARAM, LPARAM) {
  if (GetPlacement() & kCancelOnRightClick) CmCancel();
  return 0;
}

// In the one-shot mode the dialogs are dark grey with white text; edit fields and lists
// keep the platform's colours so that what the user types stays readable.
HBRUSH RDialog::EvCtlColor(HDC dc, HWND, UINT ctlType) {
  if (!GetFrameworkHost().OneShotMode() || !oneShotBrush_ || ctlType == CTLCOLOR_EDIT ||
      ctlType == CTLCOLOR_LISTBOX) {
    return (HBRUSH)DefaultProcessing();
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  return oneShotBrush_.Get();
}
