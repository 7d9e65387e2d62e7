// GDI objects of the class library: pens, brushes, fonts, bitmaps, palettes and regions.
// Each owns its handle and deletes it, unless it was made from a handle with
// autoDelete false (a borrowed handle). Copying is not allowed.
#pragma once
#include <windows.h>

#include "platform/classlib/TColor.h"
#include "platform/classlib/TModule.h"
#include "platform/classlib/TRect.h"

class TDib;

// Common base of the wrappers. Its constructors are protected, so an object is made through a
// derived class, which either creates a handle and calls CheckValid or passes an existing handle
// in.
class TGdiObject {
 public:
  virtual ~TGdiObject();
  // Two owning wrappers around one handle would both delete it, so copying is ruled out.
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;
  // The handle is lent, not handed over: for an owned object it stops being valid when the wrapper
  // is destroyed.
  HGDIOBJ GetHandle() const { return Handle; }
  operator HGDIOBJ() const { return Handle; }
  bool IsValid() const { return Handle != nullptr; }
  // Answers the number of bytes written, 0 on failure. The structure obj points to must suit the
  // kind of object, such as BITMAP for a bitmap or LOGFONTA for a font.
  int GetObject(int size, void* obj) const { return ::GetObjectA(Handle, size, obj); }

 protected:
  // Starts as owning with no handle, so a derived constructor only has to fill in Handle.
  TGdiObject() : Handle(nullptr), ShouldDelete(true) {}
  // Takes the handle as it is, without CheckValid, so a null one does not throw here; IsValid
  // tells the caller.
  TGdiObject(HGDIOBJ h, bool autoDelete) : Handle(h), ShouldDelete(autoDelete) {}
  // Throws TXOutOfMemory-like TXOwl when the platform refused the object.
  void CheckValid();
  HGDIOBJ Handle;
  bool ShouldDelete;
};

class TPen : public TGdiObject {
 public:
  // Dashed and dotted styles hold only for a width of 1 or less; Windows draws wider pens of those
  // styles solid.
  TPen(TColor color, int width = 1, int style = PS_SOLID);
  // Borrowed by default: the caller still has to delete the handle unless autoDelete is true. The
  // other handle constructors below follow the same rule.
  TPen(HPEN handle, bool autoDelete = false) : TGdiObject(handle, autoDelete) {}
  explicit TPen(const LOGPEN& lp);
  operator HPEN() const { return (HPEN)Handle; }
};

class TBrush : public TGdiObject {
 public:
  explicit TBrush(TColor color);
  TBrush(TColor color, int hatchStyle);
  // The brush does not take over the pattern bitmap, which the caller still has to delete.
  explicit TBrush(HBITMAP pattern);
  TBrush(HBRUSH handle, bool autoDelete = false) : TGdiObject(handle, autoDelete) {}
  operator HBRUSH() const { return (HBRUSH)Handle; }
};

class TFont : public TGdiObject {
 public:
  // A positive height asks for a cell height, a negative one for a character height, and 0 lets
  // Windows choose a default.
  TFont(const char* facename, int height = 0, int width = 0, int escapement = 0,
        int orientation = 0, int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE,
        BYTE italic = 0, BYTE underline = 0, BYTE strikeout = 0, BYTE charSet = DEFAULT_CHARSET,
        BYTE outputPrecision = OUT_DEFAULT_PRECIS, BYTE clipPrecision = CLIP_DEFAULT_PRECIS,
        BYTE quality = DEFAULT_QUALITY);
  explicit TFont(const LOGFONTA& lf);
  TFont(HFONT handle, bool autoDelete = false) : TGdiObject(handle, autoDelete) {}
  operator HFONT() const { return (HFONT)Handle; }
  // This overload hides the base GetObject for callers of TFont, so the base call is qualified.
  // False means nothing was copied into lf.
  bool GetObject(LOGFONTA& lf) const { return TGdiObject::GetObject(sizeof lf, &lf) != 0; }
  int GetHeight() const;  // cell height in the screen's device units
  TSize GetTextExtent(const char* text) const;
};

class TBitmap : public TGdiObject {
 public:
  TBitmap(TModule& module, TResId resId);
  TBitmap(HINSTANCE instance, TResId resId);
  // A bitmap compatible with the device context, of the given size.
  TBitmap(HDC dc, int width, int height);
  // With null bits the bitmap is created but its pixels are undefined until something is drawn.
  TBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
  explicit TBitmap(const TDib& dib);
  TBitmap(HBITMAP handle, bool autoDelete = false) : TGdiObject(handle, autoDelete) {}
  operator HBITMAP() const { return (HBITMAP)Handle; }
  int Width() const;
  int Height() const;
  TSize Size() const { return TSize(Width(), Height()); }
};

class TPalette : public TGdiObject {
 public:
  explicit TPalette(const LOGPALETTE* lp);
  TPalette(const PALETTEENTRY* entries, int count);
  TPalette(HPALETTE handle, bool autoDelete = false) : TGdiObject(handle, autoDelete) {}
  operator HPALETTE() const { return (HPALETTE)Handle; }
  int GetNumEntries() const;
  // Answers the number of entries copied; with null entries Windows answers the palette's entry
  // count instead.
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
    return ::GetPaletteEntries((HPALETTE)Handle, start, count, entries);
  }
  UINT GetNearestPaletteIndex(TColor c) const {
    return ::GetNearestPaletteIndex((HPALETTE)Handle, c.GetValue());
  }
};

class TRegion : public TGdiObject {
 public:
  TRegion();  // empty
  explicit TRegion(const TRect& r);
  TRegion(const TRect& r, int ellipseW, int ellipseH);  // rounded corners
  TRegion(const POINT* points, int count, int fillMode = ALTERNATE);
  TRegion(HRGN handle, bool autoDelete = false) : TGdiObject(handle, autoDelete) {}
  operator HRGN() const { return (HRGN)Handle; }
  bool Contains(const TPoint& p) const { return ::PtInRegion((HRGN)Handle, p.x, p.y) != 0; }
  bool Touches(const TRect& r) const { return ::RectInRegion((HRGN)Handle, &r) != 0; }
  TRect GetRgnBox() const { TRect r; ::GetRgnBox((HRGN)Handle, &r); return r; }
  TRegion& operator+=(const TRegion& o) { return Combine(o, RGN_OR); }
  TRegion& operator-=(const TRegion& o) { return Combine(o, RGN_DIFF); }
  TRegion& operator&=(const TRegion& o) { return Combine(o, RGN_AND); }
  TRegion& operator^=(const TRegion& o) { return Combine(o, RGN_XOR); }
  // Adding a TSize moves the region by that offset, while adding a TRegion forms a union.
  TRegion& operator+=(const TSize& d) { ::OffsetRgn((HRGN)Handle, d.cx, d.cy); return *this; }

 private:
  // The result is written into this region's existing handle and o is left unchanged. On a
  // borrowed handle the owner's region therefore changes too.
  TRegion& Combine(const TRegion& o, int mode) {
    ::CombineRgn((HRGN)Handle, (HRGN)Handle, (HRGN)o.Handle, mode);
    return *this;
  }
};
