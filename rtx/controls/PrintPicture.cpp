/*
 * Draws a picture record into a clipped rectangle of a device context with StretchDIBits.
 * StretchPictureToDC checks the record, builds the bitmap header and then either hands over the
 * whole picture with its edges trimmed to the clip, or walks the source rows. In the second case
 * BandRows gives each row its place and PrintRow scales it through BandSourcePixel into a small
 * buffer. The mapping and stretch modes of the context are changed only for the drawing and put
 * back before the function returns.
 */
#include "rtx/controls/PrintPicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/Memory.h"

namespace {

// Owns the header from MakeBitmapInfo and frees it on whichever path StretchPictureToDC returns.
struct InfoBlock {
  BITMAPINFO* info;
  ~InfoBlock() { FreeBlock(info); }
};

// Rectangles that do not overlap give all zeros, which Empty recognises.
PrintRect Intersect(const PrintRect& a, const PrintRect& b) {
  PrintRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return PrintRect{};
  return r;
}

bool Empty(const PrintRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// StretchDIBits answers the lines drawn: 0 or GDI_ERROR when it failed.
bool Drawn(int lines) { return lines != 0 && lines != int(GDI_ERROR); }

void CopyPixel(const uint8_t* src, int32_t sx, uint8_t* dst, int32_t dx, int bits) {
  if (bits == 24) {
    std::memcpy(dst + dx * 3, src + sx * 3, 3);
  } else if (bits == 8) {
    dst[dx] = src[sx];
  } else {
    // The leftmost pixel is the highest bit: pixel 10 sits in byte 1 at shift 7 - 2 = 5.
    const bool on = (src[sx >> 3] >> (7 - (sx & 7))) & 1;
    uint8_t& b = dst[dx >> 3];
    const uint8_t bit = uint8_t(0x80 >> (dx & 7));
    // Sets or clears the one bit, so the other seven pixels of the byte keep their values.
    b = on ? uint8_t(b | bit) : uint8_t(b & ~bit);
  }
}

// One band: source row scaled to the band's width, repeated over its rows, drawn 1:1 into
// the part inside the clip.
bool PrintRow(HDC dc, const BITMAPINFO* info, const Colorpctldef& picture, const PrintRect& band,
              int32_t sourceRow, const PrintRect& clip) {
  const PrintRect drawn = Intersect(band, clip);
  // A band outside the clip counts as success; false here would end the caller's loop.
  if (Empty(drawn)) return true;
  const int bits = picture.bits;
  const int32_t w = drawn.Width(), h = drawn.Height();
  // DIB rows are padded to 4 bytes: 3 pixels of 24 bits take (72 + 31) / 32 * 4 = 12 bytes.
  const int32_t rowBytes = ((w * bits + 31) / 32) * 4;
  std::vector<uint8_t> buffer;
  try {
    buffer.assign(size_t(rowBytes) * h, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint8_t* src = picture.pixels + size_t(picture.rowBytes) * sourceRow;
  for (int32_t x = 0; x < w; ++x) {
    // Counted from the band's own left edge, not the clipped one, so clipping does not shift the
    // scaling. With the band at 2 and the clip at 4, the first pixel drawn is band column 2.
    const int32_t bandX = drawn.left - band.left + x;
    CopyPixel(src, BandSourcePixel(bandX, int32_t(picture.width), band.Width()), buffer.data(), x, bits);
  }
  // Only the first line is scaled; the others repeat it.
  for (int32_t y = 1; y < h; ++y)
    std::memcpy(buffer.data() + size_t(rowBytes) * y, buffer.data(), size_t(rowBytes));
  // The copy below reads this many colour entries from info, so info must hold the full table for
  // its depth.
  const size_t colours = bits == 24 ? 0 : (bits == 8 ? 256 : 2);
  std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
  std::memcpy(header.data(), info, header.size());
  auto* copy = reinterpret_cast<BITMAPINFO*>(header.data());
  copy->bmiHeader.biWidth = w;
  // Negative for rows from the top down; the sizes describe the buffer, not the picture info came
  // from.
  copy->bmiHeader.biHeight = -h;
  copy->bmiHeader.biSizeImage = DWORD(rowBytes) * h;
  return Drawn(::StretchDIBits(dc, drawn.left, drawn.top, w, h, 0, 0, w, h, buffer.data(), copy,
                               DIB_RGB_COLORS, SRCCOPY));
}

}  // namespace

bool StretchPictureToDC(HDC dc, const Colorpctldef& picture, const PalletDef* palette,
                        const PrintRect& destination, const PrintRect& clip, bool rowBands) {
  if (picture.bits != 1 && picture.bits != 8 && picture.bits != 24) return false;
  if (!picture.pixels || picture.width == 0 || picture.height == 0) return false;
  InfoBlock block{MakeBitmapInfo(&picture, palette)};
  if (!block.info) return false;
  block.info->bmiHeader.biHeight = -LONG(picture.height);  // rows top down
  const int oldMode = ::SetMapMode(dc, MM_TEXT);
  // COLORONCOLOR leaves out surplus lines when shrinking instead of merging their colours.
  const int oldStretch = ::SetStretchBltMode(dc, COLORONCOLOR);
  bool ok = true;
  const int32_t W = destination.Width(), H = destination.Height();
  const int32_t w = int32_t(picture.width), h = int32_t(picture.height);
  if (W <= 0 || H <= 0 || Empty(clip)) {
    ok = true;  // nothing on the page to draw
  } else if (!rowBands) {
    // The destination edges outside the clip move onto it, the source edges with them.
    PrintRect d = destination;
    int32_t sl = 0, st = 0, sr = w, sb = h;
    // Maps a destination edge to the nearest source edge. With clip 4, origin 2, 4 source pixels
    // and a span of 8 it gives (2 * 4 * 2 + 8) / 16 = 1.
    auto edge = [](int32_t e, int32_t origin, int32_t size, int32_t span) {
      return int32_t((int64_t(e - origin) * size * 2 + span) / (int64_t(span) * 2));
    };
    // The source edges are worked out from the untrimmed destination, since d changes as the lines
    // go on.
    if (d.left < clip.left) { sl = edge(clip.left, destination.left, w, W); d.left = clip.left; }
    if (d.right > clip.right) { sr = edge(clip.right, destination.left, w, W); d.right = clip.right; }
    if (d.top < clip.top) { st = edge(clip.top, destination.top, h, H); d.top = clip.top; }
    if (d.bottom > clip.bottom) { sb = edge(clip.bottom, destination.top, h, H); d.bottom = clip.bottom; }
    sl = std::max(0, sl); st = std::max(0, st); sr = std::min(w, sr); sb = std::min(h, sb);
    if (sr > sl && sb > st && !Empty(d)) {
      // StretchDIBits counts a top-down source's rows from the bottom of the picture.
      ok = Drawn(::StretchDIBits(dc, d.left, d.top, d.Width(), d.Height(), sl, h - sb, sr - sl,
                                 sb - st, picture.pixels, block.info, DIB_RGB_COLORS, SRCCOPY));
    }
  } else {
    // The first failed band ends the loop, yet the modes are still restored below.
    for (int32_t i = 0; i < h && ok; ++i) {
      int32_t first, end;
      BandRows(i, h, H, &first, &end);
      // When shrinking, BandRows gives an empty range to rows that are dropped.
      if (end <= first) continue;
      PrintRect band{destination.left, destination.top + first, destination.right,
                     destination.top + end};
      ok = PrintRow(dc, block.info, picture, band, i, clip);
    }
  }
  ::SetStretchBltMode(dc, oldStretch);
  ::SetMapMode(dc, oldMode);
  return ok;
}
