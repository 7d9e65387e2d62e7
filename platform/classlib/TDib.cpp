/*
 * Holds a bitmap in two byte vectors, one for the header with its colour table and one for the
 * pixel rows, and fills them from a resource, a bitmap handle or a requested size. Size and row
 * length are computed from the stored header, so it has to be in place before the pixel memory is
 * sized. MapUIColors changes the copy in memory and StretchBlt draws that copy, so colours are
 * mapped before drawing.
 */
#include "platform/classlib/TDib.h"

#include <cstring>

#include "platform/classlib/TXOwl.h"

namespace {
int ColorCount(const BITMAPINFOHEADER& h) {
  // A count of 0 in the header stands for the full table of the depth: 16 entries at 4 bits, 256
  // at 8 bits, none above that.
  if (h.biClrUsed) return (int)h.biClrUsed;
  return h.biBitCount <= 8 ? 1 << h.biBitCount : 0;
}
}  // namespace

TDib::TDib(TModule& module, TResId resId) { LoadFromResource(module, resId); }
TDib::TDib(HINSTANCE instance, TResId resId) { LoadFromResource(instance, resId); }

void TDib::LoadFromResource(HINSTANCE instance, TResId resId) {
  HRSRC res = ::FindResourceA(instance, resId, (const char*)RT_BITMAP);
  HGLOBAL mem = res ? ::LoadResource(instance, res) : nullptr;
  auto* p = mem ? static_cast<const unsigned char*>(::LockResource(mem)) : nullptr;
  if (!p) throw TXOwl(std::string("bitmap resource missing"));
  DWORD size = ::SizeofResource(instance, res);
  auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(p);
  // Offset of the pixels in the resource. A 16-colour picture with a 40-byte header and a full
  // table gives 40 + 16 * 4 = 104.
  size_t headerSize = h->biSize + ColorCount(*h) * sizeof(RGBQUAD);
  if (h->biCompression == BI_BITFIELDS) headerSize += 3 * sizeof(DWORD);
  // Must come before the copies: with headerSize beyond size, the range for the pixels would run
  // backwards.
  if (headerSize > size) throw TXOwl(std::string("bitmap resource damaged"));
  header_.assign(p, p + headerSize);
  bits_.assign(p + headerSize, p + size);
}

TDib::TDib(int width, int height, int bitCount) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bitCount;
  h.biCompression = BI_RGB;
  int colors = bitCount <= 8 ? 1 << bitCount : 0;
  header_.assign(sizeof h + colors * sizeof(RGBQUAD), 0);
  std::memcpy(header_.data(), &h, sizeof h);
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, which makes 16 bytes per row.
  bits_.assign((size_t)BytesPerLine() * height, 0);
}

TDib::TDib(HBITMAP bitmap) {
  BITMAP bm = {};
  if (!::GetObjectA(bitmap, sizeof bm, &bm)) throw TXOwl(std::string("invalid bitmap"));
  // Deeper bitmaps are all read as 24-bit, which needs no colour table and is the pixel form
  // MapUIColors can change.
  int bitCount = bm.bmBitsPixel <= 8 ? bm.bmBitsPixel : 24;
  *this = TDib(bm.bmWidth, bm.bmHeight, bitCount);
  HDC dc = ::GetDC(nullptr);
  ::GetDIBits(dc, bitmap, 0, bm.bmHeight, bits_.data(), (BITMAPINFO*)header_.data(),
              DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
}

int TDib::NumColors() const { return ColorCount(info()->bmiHeader); }

void TDib::MapUIColors(UINT mapColors, const TColor* bkColor) {
  // Map through a table taken before any change, so that a replaced colour is not
  // replaced a second time when it equals another fixed colour.
  struct Rule {
    UINT flag;
    COLORREF from;
    COLORREF to;
  } rules[] = {
      {MapText, RGB(0, 0, 0), ::GetSysColor(COLOR_BTNTEXT)},
      {MapFrame, RGB(0, 0, 0), ::GetSysColor(COLOR_WINDOWFRAME)},
      {MapFace, RGB(192, 192, 192),
       bkColor ? bkColor->GetValue() : ::GetSysColor(COLOR_BTNFACE)},
      {MapShadow, RGB(128, 128, 128), ::GetSysColor(COLOR_BTNSHADOW)},
      {MapHighlight, RGB(255, 255, 255), ::GetSysColor(COLOR_BTNHIGHLIGHT)},
  };
  if (BitCount() == 24) {
    // No colour table: the (small) picture's pixels themselves.
    for (int y = 0; y < Height(); ++y) {
      unsigned char* p = bits_.data() + (size_t)y * BytesPerLine();
      for (int x = 0; x < Width(); ++x, p += 3) {
        // The bytes of a 24-bit pixel are stored blue, green, red.
        COLORREF c = RGB(p[2], p[1], p[0]);
        // The first matching rule wins: with MapText and MapFrame both set, black becomes the
        // button text colour.
        for (const Rule& r : rules) {
          if ((mapColors & r.flag) && c == r.from) {
            p[0] = GetBValue(r.to);
            p[1] = GetGValue(r.to);
            p[2] = GetRValue(r.to);
            break;
          }
        }
      }
    }
    return;
  }
  RGBQUAD* colors = GetColors();
  for (int i = 0; i < NumColors(); ++i) {
    RGBQUAD& q = colors[i];
    COLORREF c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    for (const Rule& r : rules) {
      if ((mapColors & r.flag) && c == r.from) {
        q.rgbRed = GetRValue(r.to);
        q.rgbGreen = GetGValue(r.to);
        q.rgbBlue = GetBValue(r.to);
        break;
      }
    }
  }
}

int TDib::StretchBlt(HDC dc, const TRect& dst, DWORD rop) const {
  return ::StretchDIBits(dc, dst.left, dst.top, dst.Width(), dst.Height(), 0, 0, Width(),
                         Height(), bits_.data(), info(), DIB_RGB_COLORS, rop);
}
