// Device contexts and bitmaps of the document face, on the class library's TDC/TMemoryDC
// and TBitmap: memory DCs compatible with the screen or another DC, device-dependent
// bitmaps, single pixels and the raw bits of a bitmap.
#pragma once
#include <windows.h>

#include <memory>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TGdiObject.h"
#include "platform/classlib/docview/CObject.h"

class CBitmap;
class CPen;
class CBrush;
class CFont;

class CDC {
 public:
  CDC() {}
  ~CDC() {}
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory DC compatible with other (the screen when null).
  BOOL CreateCompatibleDC(CDC* other);
  // Wraps a DC made elsewhere; it is not deleted here.
  void Attach(HDC dc);
  void DeleteDC() { dc_.reset(); }
  HDC GetSafeHdc() const { return dc_ ? dc_->GetHDC() : nullptr; }
  operator HDC() const { return GetSafeHdc(); }
  int GetDeviceCaps(int index) const { return dc_ ? dc_->GetDeviceCaps(index) : 0; }

  // Selects the bitmap, pen, brush or font; the DC's first ones come back when the DC is
  // deleted.
  BOOL SelectObject(CBitmap* bitmap);
  BOOL SelectObject(CPen* pen);
  BOOL SelectObject(CBrush* brush);
  BOOL SelectObject(CFont* font);
  BOOL MoveTo(int x, int y) { return ::MoveToEx(GetSafeHdc(), x, y, nullptr); }
  BOOL LineTo(int x, int y) { return ::LineTo(GetSafeHdc(), x, y); }
  BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(GetSafeHdc(), l, t, r, b); }
  BOOL TextOut(int x, int y, const char* text, int length = -1);
  COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(GetSafeHdc(), c); }
  int SetBkMode(int mode) { return ::SetBkMode(GetSafeHdc(), mode); }
  BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(GetSafeHdc(), x, y, c); }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(GetSafeHdc(), x, y); }
  void FillSolidRect(int x, int y, int w, int h, COLORREF c);

 protected:
  // Takes a DC of the library's to own (a window's client or painting DC).
  void Adopt(TDC* dc) { dc_.reset(dc); }

 private:
  std::unique_ptr<TDC> dc_;
};

class CBitmap : public CObject {
 public:
  CBitmap() {}
  ~CBitmap() override {}
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL DeleteObject();
  HBITMAP GetSafeHandle() const { return bitmap_ ? (HBITMAP)*bitmap_ : nullptr; }
  operator HBITMAP() const { return GetSafeHandle(); }
  TBitmap* GetTBitmap() const { return bitmap_.get(); }
  // The bitmap's raw rows (device-dependent layout); the bytes copied.
  DWORD GetBitmapBits(DWORD count, void* bits) const;
  DWORD SetBitmapBits(DWORD count, const void* bits);
  BOOL GetBitmap(BITMAP* info) const;

 private:
  std::unique_ptr<TBitmap> bitmap_;
};
