/*
 * Fills rectangles through the text background colour, and builds a raised edge from four such
 * fills.
 */
#include "rtx/controls/ControlDrawing.h"

void FillSolidRect(HDC dc, int left, int top, int width, int height, COLORREF colour) {
  const RECT r{left, top, left + width, top + height};
  // ETO_OPAQUE fills with the background colour, so no brush is needed; the old colour is put back
  // afterwards.
  const COLORREF old = ::SetBkColor(dc, colour);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  ::SetBkColor(dc, old);
}

void DrawRaisedClientEdge(HDC dc, const RECT& r) {
  const int bx = ::GetSystemMetrics(SM_CXBORDER), by = ::GetSystemMetrics(SM_CYBORDER);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  FillSolidRect(dc, r.left, r.top, r.right - r.left, by, light);
  FillSolidRect(dc, r.left, r.top, bx, r.bottom - r.top, light);
  // Drawn after the light sides, so the bottom left and top right corners end up dark.
  FillSolidRect(dc, r.left, r.bottom - by, r.right - r.left, by, dark);
  FillSolidRect(dc, r.right - bx, r.top, bx, r.bottom - r.top, dark);
}
