/*
 * Keeps a resizable dialog's size limits, its last client size and its optional message bar. The
 * constructor prepares the font, Setup makes the bar and records the sizes, and from then on
 * Resized reports changes and LimitTracking applies the limits. Until Setup has run, Resized
 * returns false and LimitTracking leaves the platform's values alone.
 */
#include "framework/DialogSizing.h"

#include <commctrl.h>

DialogSizing::DialogSizing(bool withMessageBar, const char* fontFace, bool limitToScreen)
    : wantMessageBar_(withMessageBar), limitToScreen_(limitToScreen) {
  if (!withMessageBar) return;
  // A negative height asks for characters 15 pixels high, without the internal leading.
  messageFont_.Reset(CreateFontA(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, fontFace));
  // Without its font the dialog goes on without a message bar.
  if (!messageFont_) wantMessageBar_ = false;
}

void DialogSizing::Setup(HWND dialog, HINSTANCE instance) {
  // A repeated call keeps the existing bar but records the sizes anew.
  if (wantMessageBar_ && !messageBar_) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    // The bar does not size itself (CCS_NORESIZE): it is made as tall as a line of its font
    // with its borders, or the text is cut off.
    TEXTMETRICA tm{};
    {
      ScopedGetDC screen(nullptr);
      ScopedSelectObject font(screen.Get(), messageFont_.Get());
      ::GetTextMetricsA(screen.Get(), &tm);
    }
    // A text height of 16 with one-pixel borders gives 16 + 4 + 4 = 24.
    const int height = tm.tmHeight + 4 * ::GetSystemMetrics(SM_CYBORDER) + 4;
    // The width of 10 is provisional: PlaceMessageBar stretches the bar to the client width at the
    // end of Setup.
    messageBar_ = ::CreateWindowExA(0, STATUSCLASSNAMEA, "",
                                    WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NOPARENTALIGN |
                                        CCS_NORESIZE,
                                    0, 0, 10, height, dialog, nullptr, instance, nullptr);
    // The bar uses this font handle without owning it, so the font must live as long as the bar.
    if (messageBar_) ::SendMessageA(messageBar_, WM_SETFONT, (WPARAM)messageFont_.Get(), FALSE);
  }
  RECT wr, cr;
  ::GetWindowRect(dialog, &wr);
  ::GetClientRect(dialog, &cr);
  // A dialog 600 pixels wide may shrink to 400. This is the whole window, borders included, as
  // ptMinTrackSize expects.
  minWidth_ = (wr.right - wr.left) * 2 / 3;
  minHeight_ = (wr.bottom - wr.top) * 2 / 3;
  maxWidth_ = GetSystemMetrics(SM_CXSCREEN);
  maxHeight_ = GetSystemMetrics(SM_CYSCREEN);
  clientWidth_ = cr.right;
  clientHeight_ = cr.bottom;
  ready_ = true;
  PlaceMessageBar(dialog);
}

bool DialogSizing::Resized(HWND dialog, int clientWidth, int clientHeight, int& dx, int& dy) {
  // Taken before the old size is overwritten: from 400 to 430 gives dx 30. The changes add up over
  // several calls, so a caller that skips one while ready leaves its layout behind.
  dx = clientWidth - clientWidth_;
  dy = clientHeight - clientHeight_;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  if (ready_) PlaceMessageBar(dialog);
  return ready_;
}

void DialogSizing::LimitTracking(MINMAXINFO& info) const {
  if (!ready_) return;
  info.ptMinTrackSize.x = minWidth_;
  info.ptMinTrackSize.y = minHeight_;
  // Without this option the platform's own maximum stays in force.
  if (limitToScreen_) {
    info.ptMaxTrackSize.x = maxWidth_;
    info.ptMaxTrackSize.y = maxHeight_;
  }
}

void DialogSizing::SetMessage(const char* text) {
  // A null text clears the first part of the bar; without a bar the message is dropped.
  if (messageBar_) ::SendMessageA(messageBar_, SB_SETTEXTA, 0, (LPARAM)(text ? text : ""));
}

void DialogSizing::PlaceMessageBar(HWND dialog) {
  if (!messageBar_ || !dialog) return;
  RECT cr, br;
  ::GetClientRect(dialog, &cr);
  ::GetWindowRect(messageBar_, &br);
  // The bar keeps the height it was created with; only its width and top follow the client area.
  const int h = br.bottom - br.top;
  ::SetWindowPos(messageBar_, nullptr, 0, cr.bottom - h, cr.right, h,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);

}

void DialogSizing::MoveControl(HWND dialog, int id, int dx, int dy, int dWidth, int dHeight) {
  HWND item = ::GetDlgItem(dialog, id);
  // An id the dialog does not have is passed over, so a shared layout may name it.
  if (!item) return;
  // Read in screen coordinates, then mapped to the dialog's client area, which is what MoveWindow
  // expects for a child.
  RECT r;
  ::GetWindowRect(item, &r);
  ::MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
  ::MoveWindow(item, r.left + dx, r.top + dy, r.right - r.left + dWidth,
               r.bottom - r.top + dHeight, FALSE);
}
