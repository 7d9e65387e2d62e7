// Device contexts. TDC wraps an HDC it does not own (built from an existing handle) and
// puts back the pen, brush, font, bitmap and palette that were selected before its own
// selections when it ends. The subclasses own their DC: TClientDC and TWindowDC release
// it, TPaintDC ends the paint, TMemoryDC, TScreenDC and TPrintDC delete it.
#pragma once
#include <windows.h>
#include <cstring>

#include "platform/classlib/TColor.h"
#include "platform/classlib/TGdiObject.h"
#include "platform/classlib/TRect.h"

// A selected object must outlive its selection: GDI does not delete a pen or bitmap properly while
// a context still uses it. Restore the context, or let it end, before the object goes.
class TDC {
 public:
  explicit TDC(HDC handle);
  virtual ~TDC();
  // A copy would restore the same handle a second time and, in the owning classes, release it
  // twice.
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;

  HDC GetHDC() const { return Handle; }
  operator HDC() const { return Handle; }
  bool IsValid() const { return Handle != nullptr; }

  virtual int GetDeviceCaps(int index) const { return ::GetDeviceCaps(Handle, index); }
  int SaveDC() { return ::SaveDC(Handle); }
  // The default of -1 goes back to the latest SaveDC; a positive value is a level that SaveDC
  // returned, and the levels above it are dropped. Neither call touches the Org records.
  bool RestoreDC(int saved = -1) { return ::RestoreDC(Handle, saved) != 0; }

  void SelectObject(const TPen& pen);
  void SelectObject(const TBrush& brush);
  void SelectObject(const TFont& font);
  void SelectObject(const TBitmap& bitmap);
  // With forceBackground true the palette is treated as a background one even when the window is
  // in front. Colours are mapped to the device only when RealizePalette is called afterwards.
  void SelectObject(const TPalette& palette, bool forceBackground = false);
  void RestorePen();
  void RestoreBrush();
  void RestoreFont();
  void RestoreBitmap();
  void RestorePalette();
  void RestoreObjects();
  UINT RealizePalette() { return ::RealizePalette(Handle); }

  TColor SetTextColor(TColor c) { return ::SetTextColor(Handle, c.GetValue()); }
  TColor SetBkColor(TColor c) { return ::SetBkColor(Handle, c.GetValue()); }
  TColor GetTextColor() const { return ::GetTextColor(Handle); }
  TColor GetBkColor() const { return ::GetBkColor(Handle); }
  int SetBkMode(int mode) { return ::SetBkMode(Handle, mode); }
  int SetROP2(int mode) { return ::SetROP2(Handle, mode); }
  int SetMapMode(int mode) { return ::SetMapMode(Handle, mode); }
  int SetStretchBltMode(int mode) { return ::SetStretchBltMode(Handle, mode); }
  UINT SetTextAlign(UINT flags) { return ::SetTextAlign(Handle, flags); }
  // Returns the previous origin, so that the caller can put it back with a second call.
  TPoint SetViewportOrg(const TPoint& p) { TPoint o; ::SetViewportOrgEx(Handle, p.x, p.y, &o); return o; }
  // Converts the points in place, by the mapping mode and origins in force at the time of the
  // call.
  bool DPtoLP(POINT* pts, int count = 1) const { return ::DPtoLP(Handle, pts, count) != 0; }

  // Clipping.
  int SelectClipRgn(const TRegion& rgn) { return ::SelectClipRgn(Handle, rgn); }
  // The clip region can only shrink here. The result is the kind of region left (NULLREGION when
  // nothing remains), or ERROR.
  int IntersectClipRect(const TRect& r) {
    return ::IntersectClipRect(Handle, r.left, r.top, r.right, r.bottom);
  }
  int ExcludeClipRect(const TRect& r) {
    return ::ExcludeClipRect(Handle, r.left, r.top, r.right, r.bottom);
  }
  int GetClipBox(TRect& r) const { return ::GetClipBox(Handle, &r); }

  // Drawing.
  bool MoveTo(int x, int y) { return ::MoveToEx(Handle, x, y, nullptr) != 0; }
  bool MoveTo(const TPoint& p) { return MoveTo(p.x, p.y); }
  // The end point is not painted but becomes the current position: with a one-pixel pen and
  // unscaled units, MoveTo(0, 0) and LineTo(5, 0) paint x from 0 to 4.
  bool LineTo(int x, int y) { return ::LineTo(Handle, x, y) != 0; }
  bool LineTo(const TPoint& p) { return LineTo(p.x, p.y); }
  // Outlines with the selected pen and fills with the selected brush. The right and bottom edges
  // are excluded, so a rectangle from 0 to 10 covers pixels 0 to 9.
  bool Rectangle(const TRect& r) { return ::Rectangle(Handle, r.left, r.top, r.right, r.bottom) != 0; }
  bool Ellipse(const TRect& r) { return ::Ellipse(Handle, r.left, r.top, r.right, r.bottom) != 0; }
  bool RoundRect(const TRect& r, int w, int h) {
    return ::RoundRect(Handle, r.left, r.top, r.right, r.bottom, w, h) != 0;
  }
  bool Polyline(const POINT* p, int n) { return ::Polyline(Handle, p, n) != 0; }
  bool Polygon(const POINT* p, int n) { return ::Polygon(Handle, p, n) != 0; }
  bool FillRect(const TRect& r, const TBrush& b) { return ::FillRect(Handle, &r, b) != 0; }
  bool FillRect(const TRect& r, HBRUSH b) { return ::FillRect(Handle, &r, b) != 0; }
  bool FrameRect(const TRect& r, const TBrush& b) { return ::FrameRect(Handle, &r, b) != 0; }
  bool InvertRect(const TRect& r) { return ::InvertRect(Handle, &r) != 0; }
  void FillSolidRect(const TRect& r, TColor c);
  bool DrawEdge(const TRect& r, UINT edge, UINT flags) {
    // The platform call takes a writable rectangle and shrinks it when flags has BF_ADJUST; the
    // copy keeps the caller's rectangle unchanged.
    TRect rr(r);
    return ::DrawEdge(Handle, &rr, edge, flags) != 0;
  }
  // Drawn by XOR, so a second call with the same rectangle removes the focus mark.
  bool DrawFocusRect(const TRect& r) { return ::DrawFocusRect(Handle, &r) != 0; }
  TColor SetPixel(int x, int y, TColor c) { return ::SetPixel(Handle, x, y, c.GetValue()); }
  TColor GetPixel(int x, int y) const { return ::GetPixel(Handle, x, y); }
  bool PatBlt(const TRect& r, DWORD rop = PATCOPY) {
    return ::PatBlt(Handle, r.left, r.top, r.Width(), r.Height(), rop) != 0;
  }
  bool BitBlt(int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop = SRCCOPY) {
    return ::BitBlt(Handle, x, y, w, h, src, sx, sy, rop) != 0;
  }
  // Copies without scaling: the size comes from dst, and srcPos gives only the source corner.
  bool BitBlt(const TRect& dst, HDC src, const TPoint& srcPos, DWORD rop = SRCCOPY) {
    return BitBlt(dst.left, dst.top, dst.Width(), dst.Height(), src, srcPos.x, srcPos.y, rop);
  }
  // Scales when the two rectangles differ in size; the mode set by SetStretchBltMode decides how
  // lines are merged or dropped when shrinking.
  bool StretchBlt(const TRect& dst, HDC src, const TRect& srcRect, DWORD rop = SRCCOPY) {
    return ::StretchBlt(Handle, dst.left, dst.top, dst.Width(), dst.Height(), src, srcRect.left,
                        srcRect.top, srcRect.Width(), srcRect.Height(), rop) != 0;
  }
  // Draws straight from bits in memory, with no bitmap selected into a source context. The usage
  // value tells whether the colour table in info holds RGB values or palette indexes.
  int StretchDIBits(const TRect& dst, const TRect& src, const void* bits, const BITMAPINFO* info,
                    UINT usage = DIB_RGB_COLORS, DWORD rop = SRCCOPY) {
    return ::StretchDIBits(Handle, dst.left, dst.top, dst.Width(), dst.Height(), src.left,
                           src.top, src.Width(), src.Height(), bits, info, usage, rop);
  }

  // Text.
  bool TextOut(int x, int y, const char* s, int len = -1) {
    // A negative length means that s ends with a zero; otherwise len is in bytes, not characters,
    // which matters for double-byte text.
    return ::TextOutA(Handle, x, y, s, len < 0 ? (int)std::strlen(s) : len) != 0;
  }
  bool TextOut(const TPoint& p, const char* s, int len = -1) { return TextOut(p.x, p.y, s, len); }
  // The rectangle is writable because DT_CALCRECT stores the needed size in it instead of drawing.
  // A len of -1 is passed on, as DrawText measures the string itself.
  int DrawText(const char* s, int len, TRect& r, UINT format) {
    return ::DrawTextA(Handle, s, len, &r, format);
  }
  TSize GetTextExtent(const char* s, int len = -1) const {
    // Zeroed first, so a failed measurement gives an empty size. The font selected at the time
    // decides the result.
    SIZE sz = {};
    ::GetTextExtentPoint32A(Handle, s, len < 0 ? (int)std::strlen(s) : len, &sz);
    return TSize(sz);
  }
  bool GetTextMetrics(TEXTMETRICA& tm) const { return ::GetTextMetricsA(Handle, &tm) != 0; }

 protected:
  // For the derived classes, which set Handle in their own constructor bodies.
  TDC();
  // Keeps only the first object replaced. Selecting pen A and then pen B leaves orig at the pen
  // that was there before A, so one restore undoes both.
  void TakeOrig(HGDIOBJ previous, HGDIOBJ& orig) {
    if (!orig) orig = previous;
  }
  HDC Handle;
  // Null means that nothing of that kind has been selected since the start or the last restore.
  HGDIOBJ OrgPen, OrgBrush, OrgFont, OrgBitmap;
  HPALETTE OrgPalette;
};

class TClientDC : public TDC {
 public:
  explicit TClientDC(HWND wnd);
  ~TClientDC() override;

 private:
  // Kept because ReleaseDC needs the window as well as the handle.
  HWND wnd_;
};

// Covers the whole window, with its caption and borders; the origin is the window's corner, not
// that of the client area.
class TWindowDC : public TDC {
 public:
  explicit TWindowDC(HWND wnd);
  ~TWindowDC() override;

 private:
  HWND wnd_;
};

// For use while handling WM_PAINT: BeginPaint validates the update region, so the area is not
// asked for again unless it is invalidated anew.
class TPaintDC : public TDC {
 public:
  explicit TPaintDC(HWND wnd);
  ~TPaintDC() override;
  // Filled by BeginPaint, with the area to repaint in rcPaint; EndPaint needs the same structure
  // back.
  PAINTSTRUCT Ps;

 private:
  HWND wnd_;
};

// A memory DC compatible with the screen (or with the given DC); deleted at the end.
class TMemoryDC : public TDC {
 public:
  // A new memory context holds a one-pixel monochrome bitmap, so a bitmap must be selected before
  // drawing into it is of use.
  TMemoryDC();
  explicit TMemoryDC(HDC compatible);
  ~TMemoryDC() override;
};

class TScreenDC : public TDC {
 public:
  TScreenDC();
  ~TScreenDC() override;
};

// A DC made with CreateDC (deleted at the end), or one taken from elsewhere.
class TCreatedDC : public TDC {
 public:
  TCreatedDC(const char* driver, const char* device, const char* output,
             const DEVMODEA* initData = nullptr);
  TCreatedDC(HDC handle, bool autoDelete);
  ~TCreatedDC() override;

 protected:
  bool ShouldDelete;
};
