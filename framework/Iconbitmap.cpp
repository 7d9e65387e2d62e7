#include "framework/Iconbitmap.h"

#include "framework/FrameworkHost.h"
#include "platform/classlib/TApplication.h"

DEFINE_RESPONSE_TABLE1(Iconbitmap, IconbitmapBase)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

Iconbitmap::Iconbitmap(TWindow* parent, int controlId, int bitmapId)
    : IconbitmapBase(parent, controlId) {
  const COLORREF background = GetFrameworkHost().WindowBackground();
  if (background != CLR_INVALID) SetBkgndColor(background);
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
    PaintFrame(dc, bm.bmWidth, bm.bmHeight);
  }
  ::EndPaint(GetHandle(), &ps);
}
