#include "framework/SzDialog.h"

#include <commctrl.h>

DEFINE_RESPONSE_TABLE1(SzDialog, RDialog)
  EV_WM_SIZE,
  EV_WM_GETMINMAXINFO,
END_RESPONSE_TABLE;

SzDialog::SzDialog(TResId resId, TWindow* parent, bool withStatusBar)
    : RDialog(parent, resId), wantStatusBar_(withStatusBar) {
  if (withStatusBar) {
    statusFont_.Reset(CreateFontA(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, kStatusFontFace));
    // Without its font the dialog goes on without a status bar.
    if (!statusFont_) wantStatusBar_ = false;
  }
}

void SzDialog::SetupWindow() {
  RDialog::SetupWindow();
  if (wantStatusBar_ && !statusBar_) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    statusBar_ = ::CreateWindowExA(0, STATUSCLASSNAMEA, "",
                                   WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NOPARENTALIGN |
                                       CCS_NORESIZE,
                                   0, 0, 10, 10, GetHandle(), nullptr, *GetModule(), nullptr);
    if (statusBar_) ::SendMessageA(statusBar_, WM_SETFONT, (WPARAM)statusFont_.Get(), FALSE);
  }
  RECT wr, cr;
  ::GetWindowRect(GetHandle(), &wr);
  ::GetClientRect(GetHandle(), &cr);
  minWidth_ = (wr.right - wr.left) * 2 / 3;
  minHeight_ = (wr.bottom - wr.top) * 2 / 3;
  clientWidth_ = cr.right;
  clientHeight_ = cr.bottom;
  screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
  screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
  laidOut_ = true;
  PlaceMessageBar();
}

void SzDialog::SetMessage(const char* text) {
  if (statusBar_) ::SendMessageA(statusBar_, SB_SETTEXTA, 0, (LPARAM)(text ? text : ""));
}

void SzDialog::PlaceMessageBar() {
  if (!statusBar_ || !GetHandle()) return;
  RECT cr, br;
  ::GetClientRect(GetHandle(), &cr);
  ::GetWindowRect(statusBar_, &br);
  const int h = br.bottom - br.top;
  ::SetWindowPos(statusBar_, nullptr, 0, cr.bottom - h, cr.right, h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void SzDialog::EvSize(UINT sizeType, const TSize& size) {
  DefaultProcessing();
  (void)sizeType;
  if (laidOut_) {
    PlaceMessageBar();
    OnResized(size.cx - clientWidth_, size.cy - clientHeight_);
    ::InvalidateRect(GetHandle(), nullptr, TRUE);
  }
  clientWidth_ = size.cx;
  clientHeight_ = size.cy;
}

void SzDialog::EvGetMinMaxInfo(MINMAXINFO& info) {
  DefaultProcessing();
  if (!laidOut_) return;
  info.ptMinTrackSize.x = minWidth_;
  info.ptMinTrackSize.y = minHeight_;
  LimitMaximumTrackSize(info);
}

void SzDialog::MoveControl(int id, int dx, int dy, int dWidth, int dHeight) {
  HWND item = ::GetDlgItem(GetHandle(), id);
  if (!item) return;
  RECT r;
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&r, 2);
  ::MoveWindow(item, r.left + dx, r.top + dy, r.right - r.left + dWidth,
               r.bottom - r.top + dHeight, FALSE);
}
