/*
 * Creates the Windows GDI objects behind the wrapper classes and measures fonts, bitmaps and
 * palettes. Each constructor here stores a new handle in Handle, and the base destructor later
 * deletes it. A null handle becomes an exception before the constructor finishes: TXOwl for a
 * missing bitmap resource, TXOutOfMemory through CheckValid otherwise. Text measurement borrows
 * the screen's device context and gives it back before returning.
 */
#include "platform/classlib/TGdiObject.h"

#include <cstring>
#include <vector>

#include "platform/classlib/TDib.h"
#include "platform/classlib/TXOwl.h"

TGdiObject::~TGdiObject() {
  // Windows will not delete a pen, brush, font or bitmap that is still selected into a device
  // context, so select it out before its wrapper goes away.
  if (Handle && ShouldDelete) ::DeleteObject(Handle);
}

void TGdiObject::CheckValid() {
  // A throw from a derived constructor still runs the base destructor, which finds a null Handle
  // and deletes nothing.
  if (!Handle) throw TXOutOfMemory();
}

TPen::TPen(TColor color, int width, int style) {
  Handle = ::CreatePen(style, width, color.GetValue());
  CheckValid();
}

TPen::TPen(const LOGPEN& lp) {
  Handle = ::CreatePenIndirect(&lp);
  CheckValid();
}

TBrush::TBrush(TColor color) {
  Handle = ::CreateSolidBrush(color.GetValue());
  CheckValid();
}

TBrush::TBrush(TColor color, int hatchStyle) {
  Handle = ::CreateHatchBrush(hatchStyle, color.GetValue());
  CheckValid();
}

TBrush::TBrush(HBITMAP pattern) {
  Handle = ::CreatePatternBrush(pattern);
  CheckValid();
}

TFont::TFont(const char* facename, int height, int width, int escapement, int orientation,
             int weight, BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeout,
             BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality) {
  Handle = ::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                         strikeout, charSet, outputPrecision, clipPrecision, quality,
                         pitchAndFamily, facename);
  CheckValid();
}

TFont::TFont(const LOGFONTA& lf) {
  Handle = ::CreateFontIndirectA(&lf);
  CheckValid();
}

namespace {
TEXTMETRICA FontMetrics(HFONT font) {
  TEXTMETRICA tm = {};
  HDC dc = ::GetDC(nullptr);
  // The previous font goes back before the release, so the borrowed context does not keep this one
  // selected.
  HGDIOBJ old = ::SelectObject(dc, font);
  ::GetTextMetricsA(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return tm;
}
}  // namespace

int TFont::GetHeight() const { return FontMetrics((HFONT)Handle).tmHeight; }

// The length passed is a byte count, as the ANSI call expects, so text must be a terminated,
// non-null string.
TSize TFont::GetTextExtent(const char* text) const {
  SIZE s = {};
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, Handle);
  ::GetTextExtentPoint32A(dc, text, (int)std::strlen(text), &s);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return TSize(s);
}

TBitmap::TBitmap(TModule& module, TResId resId) {
  Handle = module.LoadBitmap(resId);
  if (!Handle) throw TXOwl(std::string("bitmap resource missing"));
}

TBitmap::TBitmap(HINSTANCE instance, TResId resId) {
  Handle = ::LoadBitmapA(instance, resId);
  if (!Handle) throw TXOwl(std::string("bitmap resource missing"));
}

TBitmap::TBitmap(HDC dc, int width, int height) {
  // The format comes from what dc holds: a fresh memory context still has its monochrome bitmap
  // and gives a monochrome result.
  Handle = ::CreateCompatibleBitmap(dc, width, height);
  CheckValid();
}

TBitmap::TBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  Handle = ::CreateBitmap(width, height, planes, bitCount, bits);
  CheckValid();
}

TBitmap::TBitmap(const TDib& dib) {
  HDC dc = ::GetDC(nullptr);
  // CBM_INIT copies the pixels into the new bitmap, which does not need the TDib afterwards.
  Handle = ::CreateDIBitmap(dc, &dib.GetInfo()->bmiHeader, CBM_INIT, dib.GetBits(),
                            dib.GetInfo(), DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  CheckValid();
}

int TBitmap::Width() const {
  BITMAP bm = {};
  GetObject(sizeof bm, &bm);
  return bm.bmWidth;
}

int TBitmap::Height() const {
  BITMAP bm = {};
  GetObject(sizeof bm, &bm);
  return bm.bmHeight;
}

TPalette::TPalette(const LOGPALETTE* lp) {
  Handle = ::CreatePalette(lp);
  CheckValid();
}

TPalette::TPalette(const PALETTEENTRY* entries, int count) {
  // LOGPALETTE already contains one entry, so the buffer has one to spare: 16 entries take 8 + 64
  // = 72 bytes.
  std::vector<char> buf(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)count;
  std::memcpy(lp->palPalEntry, entries, count * sizeof(PALETTEENTRY));
  Handle = ::CreatePalette(lp);
  CheckValid();
}

int TPalette::GetNumEntries() const {
  // For a palette GetObject writes just a 16-bit entry count, hence the WORD.
  WORD n = 0;
  GetObject(sizeof n, &n);
  return n;
}

TRegion::TRegion() {
  // An empty region still needs a real handle, because CombineRgn writes into an existing region.
  Handle = ::CreateRectRgn(0, 0, 0, 0);
  CheckValid();
}

TRegion::TRegion(const TRect& r) {
  Handle = ::CreateRectRgnIndirect(&r);
  CheckValid();
}

TRegion::TRegion(const TRect& r, int ellipseW, int ellipseH) {
  // The last two arguments are the full width and height of the corner ellipse: 10 by 10 gives a
  // corner radius of 5.
  Handle = ::CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, ellipseW, ellipseH);
  CheckValid();
}

TRegion::TRegion(const POINT* points, int count, int fillMode) {
  Handle = ::CreatePolygonRgn(points, count, fillMode);
  CheckValid();
}
