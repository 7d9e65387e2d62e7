/*
 * Gives the colour panels their common ground: reporting a pick to the parent, matching the colour
 * to the picture's palette, and flat fills.
 */
#include "rtx/colour/CCWin.h"

#include "platform/Scoped.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/PictureRecord.h"

DEFINE_RESPONSE_TABLE1(CCWin, RControl)
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

CCWin::CCWin(TWindow* parent, int id, int x, int y, int w, int h) : RControl(parent, id, "", x, y, w, h) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void CCWin::SetupWindow() {
  RControl::SetupWindow();
  ::SetWindowPos(HWindow, nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CCWin::NearestPaletteIndex() {
  const vdatadef* p = gCurrentPicture;
  if (!p) return 0;
  // A 1-bit picture has only 2 palette entries to search; other depths search 256.
  const int count = p->bits == 1 ? 2 : 256;
  return NearestColorIndex(count, p->palette, colour_ >> 16 & 0xFF, colour_ >> 8 & 0xFF, colour_ & 0xFF);
}

void CCWin::Notify(UINT code) {
  // The send returns after the parent has handled it, so colour_ and ground_ must be set
  // beforehand.
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(Attr.Id, code), (LPARAM)HWindow);
}

bool CCWin::EvEraseBkgnd(HDC dc) {
  RECT r;
  ::GetClientRect(HWindow, &r);
  ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  return true;
}

void FillRgb(HDC dc, const RECT& r, uint32_t rgb) {
  // A COLORREF keeps red in its low byte, so red 0xFF0000 becomes 0x0000FF; the mask drops
  // kColourIsIndex.
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(SwapRedBlue(rgb & 0xFFFFFF)));
  ::FillRect(dc, &r, brush.Get());
}
