// Text fitted into rectangles, fills, frames, pattern fills and fitted sizes.
#include <algorithm>
#include <cstring>
#include <string>

#include "phx/imaging/DrawShapes.h"

#include "platform/classlib/TDib.h"
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TModule.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace {

// Width of a text measured with its terminating zero, as the album program measures.
int TextWidth(HDC dc, const std::string& text) {
  SIZE size = {};
  // The extra character is the zero, so even an empty text may have a width. If the call fails,
  // the width stays 0 and the text counts as fitting.
  GetTextExtentPoint32A(dc, text.c_str(), int(text.size() + 1), &size);
  return size.cx;
}

// Lets the fitting loops advance by whole Shift-JIS characters, so that a cut does not split a
// double-byte one.
size_t CharBytes(const char* p) { return size_t(sjis::Next(p) - p); }

// Brush of an 8 x 8 pattern, one byte a row.
HBRUSH PatternBrush(const uint8_t pattern[8]) {
  // CreateBitmap wants rows aligned to 16 bits. The pattern byte is the low byte, which comes
  // first in memory and holds the 8 pixels; the high byte is padding.
  WORD rows[8];
  for (int i = 0; i < 8; ++i) rows[i] = pattern[i];
  ScopedGdiObject<HBITMAP> bitmap(CreateBitmap(8, 8, 1, 1, rows));
  // The brush keeps its own copy of the pattern, so the bitmap may go. Being monochrome, it draws
  // 0 bits in the DC's text colour and 1 bits in its background colour. The caller must delete it.
  return CreatePatternBrush(bitmap.Get());
}

}  // namespace

int TextFitLength(HDC dc, const RECT& rect, const char* text) {
  const int width = rect.right - rect.left;
  if (width >= TextWidth(dc, text)) return -1;
  std::string copy;
  for (const char* p = text; *p;) {
    const size_t n = CharBytes(p);
    copy.append(p, n);
    // The character just added went over the width, so its bytes are taken off again. The result
    // is 0 when even the first character is too wide.
    if (TextWidth(dc, copy) > width) return int(copy.size() - n);
    p += n;
  }
  return int(copy.size());
}

void DrawTextEllipsis(HDC dc, const RECT& rect, const char* text, UINT format, bool centre) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  std::string shown = text;
  const int width = rect.right - rect.left;
  // Texts of 1021 bytes or more are not shortened and go to DrawTextA whole.
  if (TextWidth(dc, shown) > width && shown.size() < 1021) {
    std::string taken;
    for (const char* p = text; *p;) {
      const size_t n = CharBytes(p);
      // Measured with the dots included, so the shortened text fits together with them. If no
      // character fits beside them, the dots alone are drawn.
      if (TextWidth(dc, taken + std::string(p, n) + "...") > width) break;
      taken.append(p, n);
      p += n;
    }
    shown = taken + "...";
  }
  RECT r = rect;
  // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX keeps an ampersand in the text
  // as it is.
  DrawTextA(dc, shown.c_str(), int(shown.size()), &r,
            format | DT_SINGLELINE | DT_NOPREFIX | (centre ? DT_VCENTER : 0));
}

void FillRectRop(HDC dc, int x, int y, int width, int height, COLORREF colour, DWORD rop) {
  if (width <= 0 || height <= 0) return;
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  // Declared after the brush and so destroyed before it: a brush must be out of the DC when it is
  // deleted.
  ScopedSelectObject select(dc, brush.Get());
  PatBlt(dc, x, y, width, height, rop);
}

void FillRectRop(HDC dc, const RECT& r, COLORREF colour, DWORD rop) {
  FillRectRop(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, colour, rop);
}

void DrawFrameRect(HDC dc, int x, int y, int w, int h, COLORREF colour, int t) {
  if (w <= 0 || h <= 0 || t <= 0) return;
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  ScopedSelectObject select(dc, brush.Get());
  // The four strips lie inside the rectangle and do not overlap, so no corner is painted twice.
  // For 10 x 6 with thickness 1 they cover 10 + 5 + 9 + 4 = 28 pixels.
  PatBlt(dc, x, y, w, t, PATCOPY);
  PatBlt(dc, x, y + t, t, h - t, PATCOPY);
  PatBlt(dc, x + t, y + h - t, w - t, t, PATCOPY);
  PatBlt(dc, x + w - t, y + t, t, h - 2 * t, PATCOPY);
}

void FillPatternRect(HDC dc, int x, int y, int w, int h, const uint8_t pattern[8],
                     COLORREF colour) {
  if (w < 1 || h < 1) return;
  ScopedGdiObject<HBRUSH> brush(PatternBrush(pattern));
  ScopedCreateDC memory(CreateCompatibleDC(dc));
  ScopedGdiObject<HBITMAP> area(CreateCompatibleBitmap(dc, w, h));
  ScopedSelectObject selectArea(memory.Get(), area.Get());
  // The area as it is, cleared where the pattern bit is 0 (pattern bits: 0 black, 1 white).
  BitBlt(memory.Get(), 0, 0, w, h, dc, x, y, SRCCOPY);
  // Memory pixel (0, 0) stands for (x, y), so the origin is shifted to keep both brushes in step.
  // For x = 10, -10 % 8 is -2, which becomes 6; memory column 0 then shows pattern column 2, as
  // column 10 does in the target. Adding 8 is needed because the remainder can be negative.
  SetBrushOrgEx(memory.Get(), ((-x) % 8 + 8) % 8, ((-y) % 8 + 8) % 8, nullptr);
  SetTextColor(memory.Get(), RGB(0, 0, 0));
  SetBkColor(memory.Get(), RGB(255, 255, 255));
  {
    ScopedSelectObject selectBrush(memory.Get(), brush.Get());
    PatBlt(memory.Get(), 0, 0, w, h, 0x00A000C9);  // destination AND pattern
  }
  // The colour where the bit is 0, black elsewhere; then the kept area ORed over it.
  const COLORREF oldText = SetTextColor(dc, colour);
  const COLORREF oldBack = SetBkColor(dc, RGB(0, 0, 0));
  const int oldMode = SetBkMode(dc, OPAQUE);
  {
    ScopedSelectObject selectBrush(dc, brush.Get());
    PatBlt(dc, x, y, w, h, PATCOPY);
    BitBlt(dc, x, y, w, h, memory.Get(), 0, 0, SRCPAINT);
  }
  // The DC is the caller's, so its colours and mode are put back.
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SetBkMode(dc, oldMode);
}

void FillPatternRect(HDC dc, const RECT& r, const uint8_t pattern[8], COLORREF colour) {
  FillPatternRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, pattern, colour);
}

void FitSizeStep1000(int W, int H, int& width, int& height, bool fit) {
  const int w = width, h = height;
  if (W < 0 || H < 0 || w < 0 || h < 0 || (w == W && h == H)) return;
  // Growing stops here at the latest: sizes beyond it are not drawable anyway.
  constexpr int kMaxStep = 1000 * 65536;
  auto sw = [&](int k) { return MulDiv(w, k, 1000); };
  auto sh = [&](int k) { return MulDiv(h, k, 1000); };
  int k;
  if (fit) {
    if (w < W && h < H) {
      // Takes the last step before either side would pass the box. With both sides zero nothing
      // grows, and kMaxStep ends the loop.
      for (k = 1000; k < kMaxStep && sw(k + 1) <= W && sh(k + 1) <= H; ++k) {
      }
    } else {
      // MulDiv rounds to nearest, which decides the step: 200 x 100 into 96 x 96 stops at 482,
      // where 96.4 becomes 96, and gives 96 x 48.
      for (k = 999; k > 0 && !(sw(k) <= W && sh(k) <= H); --k) {
      }
    }
  } else {
    if (w < W || h < H) {
      for (k = 1001; k < kMaxStep && !(sw(k) >= W && sh(k) >= H); ++k) {
      }
    } else {
      // Shrinks while the next smaller step still covers the box: 200 x 100 over 96 x 96 stops at
      // 955, giving 191 x 96.
      for (k = 1000; k > 1 && sw(k - 1) >= W && sh(k - 1) >= H; --k) {
      }
    }
  }
  width = sw(k);
  height = sh(k);
}

// Button pictures are drawn in the fixed interface greys; the class library maps them to
// the user's 3-D colours before the picture becomes a device bitmap.
HBITMAP LoadMappedBitmap(HINSTANCE module, int id) {
  TDib dib(module, TResId(id));
  dib.MapUIColors(TDib::MapFace | TDib::MapText | TDib::MapShadow | TDib::MapHighlight);
  // The temporary screen DC lives until the end of this statement, long enough for the call. The
  // new bitmap holds its own pixels and outlives the TDib.
  HBITMAP bitmap = ::CreateDIBitmap(ScopedGetDC(nullptr).Get(), &dib.GetInfo()->bmiHeader, CBM_INIT, dib.GetBits(),
                                    dib.GetInfo(), DIB_RGB_COLORS);
  if (!bitmap) throw TXOutOfMemory();
  return bitmap;
}

namespace {

// Turns a failed load into null, so that SetGlyphPair can skip one picture and still set the
// other.
HBITMAP LoadMappedBitmapOrNone(HINSTANCE module, int id) {
  try {
    return LoadMappedBitmap(module, id);
  } catch (const std::exception&) {
    return nullptr;
  }
}

void SetGlyphPair(HINSTANCE module, TGlyphButton& button, int normal, int disabled) {
  if (HBITMAP b = LoadMappedBitmapOrNone(module, normal)) button.SetGlyph(b, true);
  if (HBITMAP b = LoadMappedBitmapOrNone(module, disabled)) button.SetDisabledGlyph(b, true);
}

}  // namespace

void SetPrevNextGlyphs(TWindow* parent, TGlyphButton& first, TGlyphButton& second) {
  TModule* module = parent ? parent->GetModule() : nullptr;
  // Without a parent or its module, the bitmaps come from the running program's own file.
  HINSTANCE instance = module ? static_cast<HINSTANCE>(*module) : GetModuleHandleA(nullptr);
  SetGlyphPair(instance, first, 401, 403);
  SetGlyphPair(instance, second, 402, 404);
}
