#include "framework/Iconbitmap.h"

#include "platform/classlib/TApplication.h"

DEFINE_RESPONSE_TABLE1(Iconbitmap, IconbitmapBase)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

Iconbitmap::Iconbitmap(TWindow* parent, int controlId, int bitmapId)
    : IconbitmapBase(parent, controlId) {
  TApplication* app = TApplication::Current();
  HINSTANCE inst = app ? app->GetInstance() : GetModuleHandleA(nullptr);
  bitmap_ = ::LoadBitmapA(inst, MAKEINTRESOURCEA(bitmapId));
}

Iconbitmap::~Iconbitmap() {
  if (bitmap_) DeleteObject(bitmap_);
}

void Iconbitmap::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (bitmap_) {
    BITMAP bm{};
    ::GetObjectA(bitmap_, sizeof bm, &bm);
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bitmap_);
    ::BitBlt(dc, 1, 1, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
#ifndef FRAMEWORK_ALBUM_BUILD
    // Sunken frame: dark along the top and left, light along the bottom and right.
    const int r = bm.bmWidth + 1, b = bm.bmHeight + 1;
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(dc, 0, b, nullptr);
    ::LineTo(dc, 0, 0);
    ::LineTo(dc, r + 1, 0);
    ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
    ::MoveToEx(dc, r, 1, nullptr);
    ::LineTo(dc, r, b);
    ::LineTo(dc, 0, b);
    ::SelectObject(dc, oldPen);
#endif
  }
  ::EndPaint(GetHandle(), &ps);
}
