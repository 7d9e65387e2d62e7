// The retouch build frames an icon bitmap with a sunken one-pixel edge.
#include "framework/Iconbitmap.h"
#include "platform/Scoped.h"

void Iconbitmap::PaintFrame(HDC dc, int width, int height) {
  // Sunken frame: dark along the top and left, light along the bottom and right.
  const int r = width + 1, b = height + 1;
  ScopedSelectObject select(dc, ::GetStockObject(BLACK_PEN));
  ::MoveToEx(dc, 0, b, nullptr);
  ::LineTo(dc, 0, 0);
  ::LineTo(dc, r + 1, 0);
  ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
  ::MoveToEx(dc, r, 1, nullptr);
  ::LineTo(dc, r, b);
  ::LineTo(dc, 0, b);
}
