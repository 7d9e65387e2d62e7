/*
 * Draws a button frame as four one-pixel runs of background colour, and puts the caller's
 * background colour back afterwards.
 */
#include "framework/ButtonFrame.h"

namespace {

// A solid run of pixels, filled without a brush.
void Run(HDC dc, int x, int y, int w, int h, COLORREF c) {
  if (w <= 0 || h <= 0) return;
  RECT r{x, y, x + w, y + h};
  ::SetBkColor(dc, c);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

}  // namespace

void DrawFlatButtonFrame(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
  const COLORREF old = ::GetBkColor(dc);
  const int w = r.right - r.left, h = r.bottom - r.top;
  Run(dc, r.left, r.top, w - 2, 1, a);
  Run(dc, r.left, r.top + 1, 1, h - 2, a);
  // Drawn after the left run, whose last pixel it covers: the bottom-left corner takes b.
  Run(dc, r.left, r.bottom - 2, w - 1, 1, b);
  Run(dc, r.right - 2, r.top, 1, h - 1, b);
  ::SetBkColor(dc, old);
}
