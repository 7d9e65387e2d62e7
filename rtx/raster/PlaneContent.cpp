/*
 * Finds the rectangle of pixels that differ from a background colour, and moves a rectangular
 * block to another place on the same plane. PixelAt and PutPixel know how pixels are packed in a
 * row; the search and the span copies build on them. A move carries one row at a time through the
 * caller's work buffer, whose first half holds the saved pixels and whose second half holds a
 * ready row of background.
 */
#include "rtx/raster/PlaneContent.h"

#include <algorithm>
#include <cstring>

#include "rtx/core/base/BitRows.h"

namespace {

uint32_t PixelAt(const Colorpctldef& p, const uint8_t* row, int32_t x) {
  switch (p.bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    default: {
      const uint8_t* q = row + x * 3;
      return uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    }
  }
}

// Takes 1, 8 and 24 bits; the value's low byte is stored first, which is blue at 24 bits.
void PutPixel(const Colorpctldef& p, uint8_t* row, int32_t x, uint32_t v) {
  switch (p.bits) {
    case 1: {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = uint8_t(v & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit);
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    default: {
      uint8_t* q = row + x * 3;
      q[0] = uint8_t(v);
      q[1] = uint8_t(v >> 8);
      q[2] = uint8_t(v >> 16);
    }
  }
}

// The span of x pixels from x0 of row into out (packed: whole bytes a pixel, or bits).
void ReadSpan(const Colorpctldef& p, const uint8_t* row, int32_t x0, int32_t n, uint8_t* out) {
  if (p.bits == 8 || p.bits == 24) {
    const int32_t bpp = p.bits / 8;
    std::memcpy(out, row + x0 * bpp, size_t(n) * bpp);
  } else {
    for (int32_t i = 0; i < n; ++i) PutPixel(p, out, i, PixelAt(p, row, x0 + i));
  }
}

void WriteSpan(const Colorpctldef& p, uint8_t* row, int32_t x0, int32_t n, const uint8_t* in) {
  if (p.bits == 8 || p.bits == 24) {
    const int32_t bpp = p.bits / 8;
    std::memcpy(row + x0 * bpp, in, size_t(n) * bpp);
  } else {
    for (int32_t i = 0; i < n; ++i) PutPixel(p, row, x0 + i, PixelAt(p, in, i));
  }
}

}  // namespace

bool FindContentBounds(const Colorpctldef& p, uint32_t background, EdRect* bounds, const EdRect* area) {
  // Both ends of an EdRect are included, so a plane of 40 by 10 becomes {0, 39, 0, 9}.
  const EdRect a = area ? *area : EdRect{0, int32_t(p.width) - 1, 0, int32_t(p.height) - 1};
  // Set bits on a clear background across whole rows: the bit-row search, a byte at a time.
  const bool bitRows = p.bits == 1 && background == 0 && a.left == 0 && a.right == int32_t(p.width) - 1;
  bool any = false;
  EdRect b{INT32_MAX, -1, -1, -1};
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    const uint8_t* row = p.pixels + size_t(y) * uint32_t(p.rowBytes);
    int32_t first = -1, last = -1;
    if (bitRows) {
      if (!FindSetBitRange(row, &first, &last, int32_t(p.width))) continue;
    } else {
      for (int32_t x = a.left; x <= a.right; ++x)
        if (PixelAt(p, row, x) != background) {
          first = x;
          break;
        }
      if (first < 0) continue;
      // This scan can stop at first without a check for failure, because that pixel is known to
      // differ.
      for (int32_t x = a.right; x >= first; --x)
        if (PixelAt(p, row, x) != background) {
          last = x;
          break;
        }
    }
    b.left = std::min(b.left, first);
    b.right = std::max(b.right, last);
    // Rows are visited downwards, so the first hit fixes the top and each later hit pushes the
    // bottom down.
    if (!any) b.top = y;
    b.bottom = y;
    any = true;
  }
  if (any) *bounds = b;
  return any;
}

void MovePictureBlock(const Colorpctldef& p, uint32_t background, EdRect target, EdRect source,
                      uint8_t* work, uint32_t workBytes) {
  const int32_t width = int32_t(p.width), height = int32_t(p.height);
  // The source is the content of this plane; keep it there.
  source.left = std::max(source.left, 0);
  source.right = std::min(source.right, width - 1);
  if (source.right < source.left) return;
  const int32_t sourceWidth = source.right - source.left + 1;
  const uint32_t rowBytes = p.bits == 1 ? uint32_t(sourceWidth + 7) / 8 : uint32_t(sourceWidth) * (p.bits / 8);
  // Room is needed for the span and the blank row together: 4 pixels at 24 bits need 24 bytes.
  // With less, the plane is left as it was.
  if (2 * rowBytes > workBytes) return;
  uint8_t* span = work;
  uint8_t* blank = work + rowBytes;
  for (int32_t i = 0; i < sourceWidth; ++i) PutPixel(p, blank, i, background);

  // Only the columns that land inside the plane move: the span read shrinks with the
  // target, on the left and on the right.
  int32_t sx = source.left, tx = target.left, n = sourceWidth;
  // A source of x 0 to 3 sent to x -1 reads 3 pixels from x 1 and writes them at x 0.
  if (tx < 0) {
    sx -= tx;
    n += tx;
    tx = 0;
  }
  if (tx + n > width) n = width - tx;

  const int32_t dy = target.top - source.top;
  const int32_t top = std::max(source.top, 0), bottom = std::min(source.bottom, height - 1);
  const bool upward = source.top < target.top;  // bottom-up, so no row is overwritten unread
  for (int32_t i = 0; i <= bottom - top; ++i) {
    const int32_t y = upward ? bottom - i : top + i;
    const int32_t ty = y + dy;
    const bool lands = ty >= 0 && ty < height && n > 0;
    uint8_t* row = p.pixels + size_t(y) * p.rowBytes;
    // The row is read before it is blanked and written last; in a sideways move both spans lie on
    // one row, and blanking later would erase the moved pixels.
    if (lands) ReadSpan(p, row, sx, n, span);
    WriteSpan(p, row, source.left, sourceWidth, blank);
    if (lands) WriteSpan(p, p.pixels + size_t(ty) * p.rowBytes, tx, n, span);
  }
}
