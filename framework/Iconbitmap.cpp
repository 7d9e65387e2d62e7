/*
 * Loads a bitmap resource once at construction and copies it to the window at each paint. Drawing
 * at (1, 1) leaves a one-pixel margin, where the build's PaintFrame may draw its edge.
 */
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
  bitmap_.Reset(::LoadBitmapA(inst, MAKEINTRESOURCEA(bitmapId)));
}

void Iconbitmap::EvPaint() {
  PAINTSTRUCT ps;
  // Runs even without a bitmap: BeginPaint validates the update region, and otherwise WM_PAINT
  // would keep coming.
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (bitmap_) {
    BITMAP bm{};
    ::GetObjectA(bitmap_.Get(), sizeof bm, &bm);
    {
      ScopedCreateDC mem(::CreateCompatibleDC(dc));
      ScopedSelectObject select(mem.Get(), bitmap_.Get());
      ::BitBlt(dc, 1, 1, bm.bmWidth, bm.bmHeight, mem.Get(), 0, 0, SRCCOPY);
    }
    PaintFrame(dc, bm.bmWidth, bm.bmHeight);
  }
  ::EndPaint(GetHandle(), &ps);
}
