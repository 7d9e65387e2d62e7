// The retouch build frames an icon bitmap with a raised one-pixel edge, drawn by raster
// operation so that it is white and black whatever the pens: light along the top and
// left, dark along the bottom and right.
#include "framework/Iconbitmap.h"

void Iconbitmap::PaintFrame(HDC dc, int width, int height) {
  const int r = width + 1, b = height + 1;
  const int previous = ::SetROP2(dc, R2_WHITE);
  ::MoveToEx(dc, r, 0, nullptr);
  ::LineTo(dc, 0, 0);
  ::LineTo(dc, 0, b);
  ::SetROP2(dc, R2_BLACK);
  ::LineTo(dc, r, b);
  ::LineTo(dc, r, 0);
  ::SetROP2(dc, previous);
}
