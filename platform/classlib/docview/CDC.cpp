/*
 * Wraps GDI device contexts and bitmaps in objects that each hold one class library object in a
 * unique_ptr. A CDC must first be given a DC, for instance by CreateCompatibleDC or Attach; until
 * then selecting and drawing fail or do nothing. A CBitmap likewise holds nothing until one of its
 * create calls succeeds.
 */
#include "platform/classlib/docview/CDC.h"

#include <cstring>

#include "platform/classlib/docview/CGdi.h"

BOOL CDC::CreateCompatibleDC(CDC* other) {
  // The new DC is made before reset drops the old one, so other may be this very object.
  dc_.reset(other && other->GetSafeHdc() ? new TMemoryDC(other->GetSafeHdc()) : new TMemoryDC());
  return dc_->IsValid();
}

void CDC::Attach(HDC dc) { dc_.reset(new TCreatedDC(dc, false)); }

BOOL CDC::SelectObject(CBitmap* bitmap) {
  if (!dc_ || !bitmap || !bitmap->GetTBitmap()) return FALSE;
  dc_->SelectObject(*bitmap->GetTBitmap());
  return TRUE;
}

BOOL CDC::SelectObject(CPen* pen) {
  if (!dc_ || !pen || !pen->GetSafeHandle()) return FALSE;
  // The cast relies on a CPen holding a TPen.
  dc_->SelectObject(*static_cast<const TPen*>(pen->Get()));
  return TRUE;
}

BOOL CDC::SelectObject(CBrush* brush) {
  if (!dc_ || !brush || !brush->GetSafeHandle()) return FALSE;
  dc_->SelectObject(*static_cast<const TBrush*>(brush->Get()));
  return TRUE;
}

BOOL CDC::SelectObject(CFont* font) {
  if (!dc_ || !font || !font->GetSafeHandle()) return FALSE;
  dc_->SelectObject(*static_cast<const TFont*>(font->Get()));
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const char* text, int length) {
  if (!text) return FALSE;
  return ::TextOutA(GetSafeHdc(), x, y, text, length < 0 ? static_cast<int>(std::strlen(text)) : length);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c) {
  HDC dc = GetSafeHdc();
  if (!dc) return;
  // Right and bottom lie outside the fill: x 10 with w 5 covers 10 to 14.
  RECT r = {x, y, x + w, y + h};
  HBRUSH brush = ::CreateSolidBrush(c);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel,
                           const void* bits) {
  HBITMAP h = ::CreateBitmap(width, height, planes, bitsPerPixel, bits);
  if (!h) return FALSE;
  // Reached only with a new handle, so a failed call leaves the earlier bitmap in place.
  bitmap_.reset(new TBitmap(h, true));
  return TRUE;
}

// A fresh memory DC holds a monochrome bitmap, and a bitmap made from it is monochrome too; pass a
// window's DC for colours.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  if (!dc || !dc->GetSafeHdc()) return FALSE;
  HBITMAP h = ::CreateCompatibleBitmap(dc->GetSafeHdc(), width, height);
  if (!h) return FALSE;
  bitmap_.reset(new TBitmap(h, true));
  return TRUE;
}

BOOL CBitmap::DeleteObject() {
  if (!bitmap_) return FALSE;
  bitmap_.reset();
  return TRUE;
}

DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const {
  return bitmap_ ? (DWORD)::GetBitmapBits(*bitmap_, (LONG)count, bits) : 0;
}

DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
  return bitmap_ ? (DWORD)::SetBitmapBits(*bitmap_, count, bits) : 0;
}

BOOL CBitmap::GetBitmap(BITMAP* info) const {
  return bitmap_ && ::GetObjectA(*bitmap_, sizeof(BITMAP), info) != 0;
}
