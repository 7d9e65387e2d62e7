// Device bitmaps of pictures, masked copies, and DIBs drawn part by part, row by row, with
// clipping, raster operations and a transparent key colour (printing and picture objects).
#include <cstring>
#include <vector>

#include "albumpicture/Drawing.h"

namespace {

// BITMAPINFO declares room for a single colour, so this layout puts a full 256-entry table
// straight after the header; its address can then be cast to BITMAPINFO* for the GDI calls.
struct DibHeader {
  BITMAPINFOHEADER h;
  RGBQUAD colours[256];
};

// A biClrUsed of 0 means the full table of the depth, so 8 bits give 1 << 8 = 256. The cap at 256
// keeps the copy in CopyHeader inside the colours array.
int TableSize(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  return h.biClrUsed ? int(h.biClrUsed > 256 ? 256 : h.biClrUsed) : 1 << h.biBitCount;
}

// Clearing first leaves table entries past the copied ones black. biSize is set to the plain
// header's size because only that part is kept and the colours follow it directly.
void CopyHeader(DibHeader& d, const BITMAPINFO* from) {
  std::memset(&d, 0, sizeof d);
  d.h = from->bmiHeader;
  d.h.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(d.colours, from->bmiColors, size_t(TableSize(from->bmiHeader)) * sizeof(RGBQUAD));
}

// The leftmost pixel is the high bit of its byte: x = 10 reads byte 1 shifted right by 5.
inline int GetBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void PutBit(uint8_t* row, int x, int v) {
  const uint8_t m = uint8_t(0x80 >> (x & 7));
  if (v) row[x >> 3] |= m; else row[x >> 3] &= uint8_t(~m);
}

// Right and bottom are exclusive. A rectangle that misses the bitmap becomes all zeros, and one
// with crossed edges fails the last test, so true means at least one pixel is left.
bool ClipToBitmap(RECT& s, int w, int h) {
  if (s.left < w && s.right > 0 && s.top < h && s.bottom > 0) {
    s = RECT{s.left > 0 ? s.left : 0, s.top > 0 ? s.top : 0, s.right < w ? s.right : w,
             s.bottom < h ? s.bottom : h};
  } else {
    s = RECT{0, 0, 0, 0};
  }
  return s.left < s.right && s.top < s.bottom;
}

// The source rectangle and destination after clipping; false when nothing is left.
bool ClipRects(const RECT& clip, RECT& d, RECT& s, int w, int h) {
  if (!ClipToBitmap(s, w, h)) return false;
  // The sizes are taken before any edge moves, so all four cuts use the original scale. They are
  // 64-bit because the products below can exceed 32 bits.
  const int64_t sw = s.right - s.left, sh = s.bottom - s.top;
  const int64_t dw = d.right - d.left, dh = d.bottom - d.top;
  if (dw <= 0 || dh <= 0) return false;
  if (d.left < clip.left) {
    // Cutting 50 of 200 destination columns fed by 100 source columns moves s.left by 50 * 100 /
    // 200 = 25. The division rounds down, so a source column that is only partly cut off stays.
    s.left += LONG((clip.left - d.left) * sw / dw);
    d.left = clip.left;
  }
  if (d.right > clip.right) {
    s.right -= LONG((d.right - clip.right) * sw / dw);
    d.right = clip.right;
  }
  if (d.top < clip.top) {
    s.top += LONG((clip.top - d.top) * sh / dh);
    d.top = clip.top;
  }
  if (d.bottom > clip.bottom) {
    s.bottom -= LONG((d.bottom - clip.bottom) * sh / dh);
    d.bottom = clip.bottom;
  }
  // A clip beside the destination leaves crossed edges: destination 0..100 with clip 150..200
  // gives left 150 and right 100.
  if (d.left >= d.right || d.top >= d.bottom) return false;
  return ClipToBitmap(s, w, h);
}

// Draws rows of a DIB, one source row per device call.
bool DrawRows(HDC dc, const RECT& clip, RECT d, const DibHeader& header, const void* bits,
              RECT s, DWORD rop) {
  const int w = header.h.biWidth;
  // A negative biHeight marks a DIB stored top row first; only the size is wanted here, and
  // bottomUp below keeps the direction.
  const int h = header.h.biHeight < 0 ? -header.h.biHeight : header.h.biHeight;
  const int bpp = header.h.biBitCount;
  if (w <= 0 || h <= 0 || (bpp != 1 && bpp != 8 && bpp != 24)) return false;
  // Nothing visible counts as success, so false is left for unsupported headers and failed device
  // calls.
  if (!ClipRects(clip, d, s, w, h)) return true;
  const int32_t stride = RowBytes(uint32_t(w), bpp);
  const int sw = s.right - s.left, sh = s.bottom - s.top;
  const int dh = d.bottom - d.top;
  // Holds the clipped part of one source row, moved so that it starts at column 0; the one-row
  // header below describes exactly this.
  std::vector<uint8_t> row(size_t(RowBytes(uint32_t(sw), bpp)) + 4);
  DibHeader one = header;
  one.h.biWidth = sw;
  one.h.biHeight = 1;
  one.h.biSizeImage = 0;
  const bool bottomUp = header.h.biHeight > 0;
  const uint8_t* base = static_cast<const uint8_t*>(bits);
  int lastDrawn = -1;
  for (int y = s.top; y < s.bottom; ++y) {
    // The end of one source row is the start of the next, so enlarged rows neither overlap nor
    // leave gaps, which matters for raster operations that combine with the destination. Two
    // source rows on five destination rows cover 0..2 and 2..5.
    int first = d.top + int(int64_t(y - s.top) * dh / sh);
    int end = d.top + int(int64_t(y - s.top + 1) * dh / sh);
    if (dh == sh) {
      first = d.top + (y - s.top);
      end = first + 1;
    } else if (dh < sh) {
      if (first == lastDrawn) continue;  // only the first source row of each destination row
      // With 5 source rows on 2 destination rows, rows 0 and 3 are drawn. Their computed end
      // equals their start, so the height is set to one row here.
      end = first + 1;
    }
    if (end <= first) continue;
    lastDrawn = first;
    // In a bottom-up DIB of 10 rows, picture row 0 is stored as row 9.
    const uint8_t* src = base + size_t(bottomUp ? h - 1 - y : y) * stride;
    if (bpp == 1) {
      // The part may begin in the middle of a byte, so single bits are moved instead of bytes.
      for (int x = 0; x < sw; ++x) PutBit(row.data(), x, GetBit(src, s.left + x));
    } else if (bpp == 8) {
      std::memcpy(row.data(), src + s.left, size_t(sw));
    } else {
      std::memcpy(row.data(), src + size_t(s.left) * 3, size_t(sw) * 3);
    }
    const int previous = SetStretchBltMode(dc, COLORONCOLOR);
    const int ok = StretchDIBits(dc, d.left, first, d.right - d.left, end - first, 0, 0, sw, 1,
                                 row.data(), reinterpret_cast<const BITMAPINFO*>(&one),
                                 DIB_RGB_COLORS, rop);
    // The old stretch mode goes back before the result is tested, so the early return also leaves
    // the device context as it was.
    SetStretchBltMode(dc, previous);
    if (!ok || ok == int(GDI_ERROR)) return false;
  }
  return true;
}

}  // namespace

// The mask is ORed in first, turning its white places white and leaving its black places alone.
// ANDing the picture then puts its colours into the white places; elsewhere the picture must be
// white for the destination to survive.
bool TransparentBlit(HDC dc, const RECT& r, HDC memoryDc, HBITMAP picture, HBITMAP mask, int sx,
                     int sy) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!picture && !mask) return false;
  HGDIOBJ previous = nullptr;
  BOOL ok = FALSE;
  if (mask) {
    previous = SelectObject(memoryDc, mask);
    ok = BitBlt(dc, r.left, r.top, w, h, memoryDc, sx, sy, SRCPAINT);
    if (picture) {
      SelectObject(memoryDc, picture);
      ok = BitBlt(dc, r.left, r.top, w, h, memoryDc, sx, sy, SRCAND);
    }
  } else {
    previous = SelectObject(memoryDc, picture);
    ok = BitBlt(dc, r.left, r.top, w, h, memoryDc, sx, sy, SRCCOPY);
  }
  // The earlier bitmap is selected again so that the caller can delete its own ones; GDI does not
  // delete a bitmap that is still selected.
  SelectObject(memoryDc, previous);
  return ok != FALSE;
}

HBITMAP CreateMaskBitmap(HDC dc, const ImageRecord& image) {
  if (!image.mask) return nullptr;
  DibHeader d = {};
  d.h.biSize = sizeof(BITMAPINFOHEADER);
  d.h.biWidth = image.width;
  // The negative height tells GDI that the plane starts with the top row.
  d.h.biHeight = -image.height;
  d.h.biPlanes = 1;
  // The header follows the mask's own kind, not the picture's depth: masks from plug-ins
  // come in either kind whatever the depth, and rows read with the other kind's width
  // would be wrong (or run past the mask).
  if (image.flags & kImageMask8) {
    d.h.biBitCount = 8;
    // A grey ramp makes each mask value appear as the grey of the same level, 0 black and 255
    // white.
    for (int i = 0; i < 256; ++i) d.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  } else {
    d.h.biBitCount = 1;
    d.colours[1] = RGBQUAD{255, 255, 255, 0};
  }
  return CreateDIBitmap(dc, &d.h, CBM_INIT, image.mask, reinterpret_cast<BITMAPINFO*>(&d),
                        DIB_RGB_COLORS);
}

HBITMAP CreateImageBitmap(HDC dc, const ImageRecord& image) {
  if (image.bits != 1 && image.bits != 8 && image.bits != 24) return nullptr;
  DibHeader d = {};
  d.h.biSize = sizeof(BITMAPINFOHEADER);
  d.h.biWidth = image.width;
  d.h.biHeight = -image.height;
  d.h.biPlanes = 1;
  d.h.biBitCount = image.bits;
  if (image.bits == 8) {
    d.h.biClrUsed = 256;
    // Entries past the picture's palette, or the whole table when it has none, stay black from the
    // zeroed header.
    const int n = PaletteSize(image);
    for (int i = 0; i < n && image.palette; ++i)
      d.colours[i] = RGBQUAD{image.palette[i].blue, image.palette[i].green, image.palette[i].red, 0};
  } else if (image.bits == 1) {
    d.colours[1] = RGBQUAD{255, 255, 255, 0};
  }
  // The new bitmap belongs to the caller, who must release it with DeleteObject.
  return CreateDIBitmap(dc, &d.h, CBM_INIT, image.pixels, reinterpret_cast<BITMAPINFO*>(&d),
                        DIB_RGB_COLORS);
}

bool DrawDibRop(HDC dc, const RECT& clip, const RECT& dest, const BITMAPINFO* header,
                const void* bits, const RECT& source, DWORD rop) {
  // The header is copied into a full-sized one because DrawRows changes a copy of it per row; the
  // pixel bits are read in place.
  DibHeader d;
  CopyHeader(d, header);
  return DrawRows(dc, clip, dest, d, bits, source, rop);
}
