// The retouch build's part of RDialog: the OLE server it blocks, the cancel message and the
// one-shot colours.
#include "framework/FrameworkHost.h"
#include "framework/RDialog.h"
#include "framework/OneShotColours.h"
#include "framework/RDocAppl.h"

const int RDialog::kMaxCodeMadeChildren = 20;
const bool RDialog::kPlacesInCorner = true;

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

HBRUSH OneShotChildColours(HDC dc, UINT ctlType, HBRUSH brush) {
  if (!brush || ctlType == CTLCOLOR_EDIT || ctlType == CTLCOLOR_LISTBOX) return nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  return brush;
}

// In the one-shot mode the dialogs are dark grey with white text.
HBRUSH RDialog::EvCtlColor(HDC dc, HWND, UINT ctlType) {
  HBRUSH brush = GetFrameworkHost().OneShotMode() ? OneShotChildColours(dc, ctlType, oneShotBrush_.Get()) : nullptr;
  return brush ? brush : (HBRUSH)DefaultProcessing();
}
