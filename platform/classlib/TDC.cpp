/*
 * Selects drawing objects into a device context and undoes those selections before the context is
 * given back. The first selection of each kind records the object it replaced, and the restore
 * methods put that object back and clear the record. Derived classes get their handle at
 * construction; their destructors restore first, then release, end or delete the handle, and null
 * it so that the base destructor finds nothing left to do.
 */
#include "platform/classlib/TDC.h"

#include "platform/classlib/TXOwl.h"

TDC::TDC() : Handle(nullptr), OrgPen(nullptr), OrgBrush(nullptr), OrgFont(nullptr),
             OrgBitmap(nullptr), OrgPalette(nullptr) {}

TDC::TDC(HDC handle) : TDC() { Handle = handle; }

TDC::~TDC() { RestoreObjects(); }

void TDC::SelectObject(const TPen& pen) { TakeOrig(::SelectObject(Handle, pen), OrgPen); }
void TDC::SelectObject(const TBrush& brush) { TakeOrig(::SelectObject(Handle, brush), OrgBrush); }
void TDC::SelectObject(const TFont& font) { TakeOrig(::SelectObject(Handle, font), OrgFont); }
void TDC::SelectObject(const TBitmap& bm) { TakeOrig(::SelectObject(Handle, bm), OrgBitmap); }

// Palettes need their own select call, so the first-only rule of TakeOrig is repeated here by
// hand.
void TDC::SelectObject(const TPalette& palette, bool forceBackground) {
  HPALETTE old = ::SelectPalette(Handle, palette, forceBackground);
  if (!OrgPalette) OrgPalette = old;
}

void TDC::RestorePen() {
  if (OrgPen) ::SelectObject(Handle, OrgPen);
  OrgPen = nullptr;
}
void TDC::RestoreBrush() {
  if (OrgBrush) ::SelectObject(Handle, OrgBrush);
  OrgBrush = nullptr;
}
void TDC::RestoreFont() {
  if (OrgFont) ::SelectObject(Handle, OrgFont);
  OrgFont = nullptr;
}
void TDC::RestoreBitmap() {
  if (OrgBitmap) ::SelectObject(Handle, OrgBitmap);
  OrgBitmap = nullptr;
}
void TDC::RestorePalette() {
  if (OrgPalette) ::SelectPalette(Handle, OrgPalette, FALSE);
  OrgPalette = nullptr;
}
// Returns at once without a handle, which covers a context that could not be obtained as well as
// the second call, from ~TDC, after a derived destructor has nulled Handle.
void TDC::RestoreObjects() {
  if (!Handle) return;
  RestorePen();
  RestoreBrush();
  RestoreFont();
  RestoreBitmap();
  RestorePalette();
}

void TDC::FillSolidRect(const TRect& r, TColor c) {
  // With ETO_OPAQUE and a length of zero, ExtTextOut paints just the rectangle in the background
  // colour, so no brush is needed.
  COLORREF old = ::SetBkColor(Handle, c.GetValue());
  ::ExtTextOutA(Handle, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
  ::SetBkColor(Handle, old);
}

TClientDC::TClientDC(HWND wnd) : wnd_(wnd) { Handle = ::GetDC(wnd); }
TClientDC::~TClientDC() {
  RestoreObjects();
  ::ReleaseDC(wnd_, Handle);
  Handle = nullptr;
}

TWindowDC::TWindowDC(HWND wnd) : wnd_(wnd) { Handle = ::GetWindowDC(wnd); }
TWindowDC::~TWindowDC() {
  RestoreObjects();
  ::ReleaseDC(wnd_, Handle);
  Handle = nullptr;
}

TPaintDC::TPaintDC(HWND wnd) : Ps(), wnd_(wnd) { Handle = ::BeginPaint(wnd, &Ps); }
TPaintDC::~TPaintDC() {
  RestoreObjects();
  ::EndPaint(wnd_, &Ps);
  Handle = nullptr;
}

TMemoryDC::TMemoryDC() { Handle = ::CreateCompatibleDC(nullptr); }
TMemoryDC::TMemoryDC(HDC compatible) { Handle = ::CreateCompatibleDC(compatible); }
TMemoryDC::~TMemoryDC() {
  RestoreObjects();
  ::DeleteDC(Handle);
  Handle = nullptr;
}

TScreenDC::TScreenDC() { Handle = ::GetDC(nullptr); }
TScreenDC::~TScreenDC() {
  RestoreObjects();
  ::ReleaseDC(nullptr, Handle);
  Handle = nullptr;
}

TCreatedDC::TCreatedDC(const char* driver, const char* device, const char* output,
                       const DEVMODEA* initData)
    : ShouldDelete(true) {
  Handle = ::CreateDCA(driver, device, output, initData);
}

TCreatedDC::TCreatedDC(HDC handle, bool autoDelete) : ShouldDelete(autoDelete) { Handle = handle; }

TCreatedDC::~TCreatedDC() {
  RestoreObjects();
  // A handle taken with autoDelete false gets its old objects back but stays alive for its owner.
  if (ShouldDelete && Handle) ::DeleteDC(Handle);
  Handle = nullptr;
}
