// The album build's part of RDialog: no OLE server to block, and the cancel message and
// control colours are the platform's.
#include "framework/RDialog.h"

const int RDialog::kMaxCodeMadeChildren = 30;
const bool RDialog::kPlacesInCorner = false;

void RDialog::BlockOleServer(bool) {}

LRESULT RDialog::EvCancelMessage(WPARAM, LPARAM) { return DefaultProcessing(); }

HBRUSH RDialog::EvCtlColor(HDC, HWND, UINT) { return (HBRUSH)DefaultProcessing(); }
