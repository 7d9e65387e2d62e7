#include "rtx/controls/CanvasLayout.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t FloorDiv2(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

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

void CentreContent(CanvasLayout& l) {
  l.contentX = FloorDiv2(l.newWidth - l.contentWidth);
  l.contentY = FloorDiv2(l.newHeight - l.contentHeight);
}

void ApplyNewWidth(CanvasLayout& l, int32_t width) {
  l.newWidth = width;
  if (l.newWidth < l.contentX) l.contentX = l.newWidth - 1;
}

void ApplyNewHeight(CanvasLayout& l, int32_t height) {
  l.newHeight = height;
  if (l.newHeight < l.contentY) l.contentY = l.newHeight - 1;
}

bool ContentPlaceable(const CanvasLayout& l, bool movable, int32_t pw, int32_t ph) {
  return movable && l.newWidth >= pw && l.newHeight >= ph && l.contentWidth != 0;
}

SampleScale ComputeSampleScale(int32_t cw, int32_t ch, int32_t nw, int32_t nh, int32_t pw,
                               int32_t ph) {
  SampleScale s{};
  if (cw <= 0 || ch <= 0 || nw <= 0 || nh <= 0) return s;
  if (nh > nw) {
    s.virtualHeight = std::min(3 * nh, 9999);
    s.virtualWidth = int32_t(int64_t(cw) * s.virtualHeight / ch);
  } else {
    s.virtualWidth = std::min(3 * nw, 9999);
    s.virtualHeight = int32_t(int64_t(ch) * s.virtualWidth / cw);
  }
  if (s.virtualWidth <= 0) s.virtualWidth = 1;
  if (s.virtualHeight <= 0) s.virtualHeight = 1;
  s.maxCornerX = s.virtualWidth > 9999 ? int32_t(int64_t(cw) * 9999 / s.virtualWidth) : cw - 1;
  s.maxCornerY = s.virtualHeight > 9999 ? int32_t(int64_t(ch) * 9999 / s.virtualHeight) : ch - 1;
  s.thumbWidth = int32_t(int64_t(cw) * nw / s.virtualWidth);
  s.thumbHeight = int32_t(int64_t(ch) * nh / s.virtualHeight);
  // Never enlarged: a thumbnail past the picture's size takes that size and the scale
  // follows from it.
  if (s.thumbWidth > pw || s.thumbHeight > ph) {
    s.thumbWidth = std::min(s.thumbWidth, pw);
    s.thumbHeight = std::min(s.thumbHeight, ph);
    if (s.thumbWidth > 0) s.virtualWidth = int32_t(int64_t(cw) * nw / s.thumbWidth);
    if (s.thumbHeight > 0) s.virtualHeight = int32_t(int64_t(ch) * nh / s.thumbHeight);
  }
  return s;
}

int32_t ControlToPicture(int32_t position, int32_t virtualSize, int32_t controlSize) {
  if (controlSize <= 0) return 0;
  return int32_t(int64_t(position) * virtualSize / controlSize);
}

int32_t CanvasSideFromControl(int32_t position, int32_t virtualSize, int32_t controlSize) {
  return std::clamp(ControlToPicture(position, virtualSize, controlSize), 1, 9999);
}

bool FindContentBounds(const Colorpctldef& p, uint32_t background, EdRect* bounds) {
  bool any = false;
  EdRect b{INT32_MAX, -1, -1, -1};
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* row = p.pixels + size_t(y) * p.rowBytes;
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < int32_t(p.width); ++x)
      if (PixelAt(p, row, x) != background) {
        first = x;
        break;
      }
    if (first < 0) continue;
    for (int32_t x = int32_t(p.width) - 1; x >= first; --x)
      if (PixelAt(p, row, x) != background) {
        last = x;
        break;
      }
    b.left = std::min(b.left, first);
    b.right = std::max(b.right, last);
    if (!any) b.top = int32_t(y);
    b.bottom = int32_t(y);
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
  if (2 * rowBytes > workBytes) return;
  uint8_t* span = work;
  uint8_t* blank = work + rowBytes;
  for (int32_t i = 0; i < sourceWidth; ++i) PutPixel(p, blank, i, background);

  // Only the columns that land inside the plane move: the span read shrinks with the
  // target, on the left and on the right.
  int32_t sx = source.left, tx = target.left, n = sourceWidth;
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
    if (lands) ReadSpan(p, row, sx, n, span);
    WriteSpan(p, row, source.left, sourceWidth, blank);
    if (lands) WriteSpan(p, p.pixels + size_t(ty) * p.rowBytes, tx, n, span);
  }
}
