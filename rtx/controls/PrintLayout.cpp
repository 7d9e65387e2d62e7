/*
 * Turns paper margins, printer metrics and picture sizes into device units, without any shared
 * state. PrintableRect converts the margins through MarginToDevice; its width and height bound
 * FitToRect, while NaturalPrintSize works from resolutions alone. PlaceOnPage centres either size,
 * and BandRows and BandSourcePixel map source rows and pixels onto the result.
 */
#include "rtx/controls/PrintLayout.h"

#include <windows.h>

#include <algorithm>

// Adds half a unit before dividing by 2540: 1500 at 600 dpi gives 1802540 / 5080 = 354.
int32_t MarginToDevice(int32_t margin100mm, int32_t dpi) {
  int64_t v = int64_t(margin100mm) * dpi * 2 + 2540;
  int64_t q = v / 5080;
  // Integer division truncates toward zero, so a negative remainder needs one more step down:
  // -9460 / 5080 must give -2, not -1.
  if (v < 0 && q * 5080 != v) --q;  // floor
  return int32_t(q);
}

PrintRect PrintableRect(const PrinterMetrics& m, int32_t marginLeft, int32_t marginRight,
                        int32_t marginTop, int32_t marginBottom) {
  const int32_t l = MarginToDevice(marginLeft, m.dpiX), r = MarginToDevice(marginRight, m.dpiX);
  const int32_t t = MarginToDevice(marginTop, m.dpiY), b = MarginToDevice(marginBottom, m.dpiY);
  PrintRect rect;
  // Page coordinates start at the printable corner, so the offset is already part of the margin:
  // 354 - 100 = 254.
  rect.left = std::max(0, l - m.offsetX);
  rect.top = std::max(0, t - m.offsetY);
  // The far border is physicalW - pageW - offsetX, and only the margin beyond it counts: 4760 -
  // (354 - 100) = 4506.
  rect.right = m.pageW - std::max(0, r + m.pageW + m.offsetX - m.physicalW);
  rect.bottom = m.pageH - std::max(0, b + m.pageH + m.offsetY - m.physicalH);
  return rect;
}

PrintSize FitToRect(int32_t width, int32_t height, int32_t rectW, int32_t rectH, int32_t dpiX,
                    int32_t dpiY, bool correctAspect) {
  PrintSize s;
  if (rectW <= 0 || rectH <= 0 || width <= 0 || height <= 0) return s;
  if (correctAspect && dpiX > 0 && dpiY > 0) {
    // The side with the finer resolution grows: 100 x 100 at 600 x 300 dpi becomes 200 x 100.
    if (dpiY < dpiX)
      width = ::MulDiv(width, dpiX, dpiY);
    else if (dpiX < dpiY)
      height = ::MulDiv(height, dpiY, dpiX);
  }
  s.ok = true;
  if (width < rectW && height < rectH) {
    s.width = width;
    s.height = height;
    // Each step scales the original size, so rounding does not add up. MulDiv answers -1 on
    // overflow, which also ends the loop.
    for (int32_t k = 1001;; ++k) {
      int32_t w = ::MulDiv(width, k, 1000), h = ::MulDiv(height, k, 1000);
      if (w < 0 || h < 0 || w >= rectW || h >= rectH) break;
      s.width = w;
      s.height = h;
    }
    return s;
  }
  // 4000 x 3000 in 1000 x 1000 stops at k = 250 with 1000 x 750; k = 0 would fit any rectangle
  // that gets here.
  for (int32_t k = 999; k >= 0; --k) {
    int32_t w = ::MulDiv(width, k, 1000), h = ::MulDiv(height, k, 1000);
    if (w >= 0 && h >= 0 && w <= rectW && h <= rectH) {
      s.width = w;
      s.height = h;
      return s;
    }
  }
  return PrintSize{};
}

PrintSize NaturalPrintSize(int32_t width, int32_t height, int32_t xRes, int32_t yRes,
                           int32_t dpiX, int32_t dpiY, int32_t fallbackDpi) {
  if (xRes <= 0) xRes = fallbackDpi;
  if (yRes <= 0) yRes = fallbackDpi;
  PrintSize s;
  if (xRes <= 0 || yRes <= 0) return s;
  s.width = int32_t(int64_t(dpiX) * width / xRes);
  s.height = int32_t(int64_t(dpiY) * height / yRes);
  s.ok = true;
  return s;
}

void PlaceOnPage(const PrintRect& printable, int32_t width, int32_t height, PrintRect* destination,
                 PrintRect* clip) {
  PrintRect d;
  d.left = printable.left + (printable.Width() - width) / 2;
  d.top = printable.top + (printable.Height() - height) / 2;
  d.right = d.left + width;
  d.bottom = d.top + height;
  PrintRect c;
  c.left = std::max(d.left, printable.left);
  c.top = std::max(d.top, printable.top);
  c.right = std::min(d.right, printable.right);
  c.bottom = std::min(d.bottom, printable.bottom);
  // A destination wholly outside becomes all zeros instead of an inverted rectangle.
  if (c.right <= c.left || c.bottom <= c.top) c = PrintRect{};
  if (destination) *destination = d;
  if (clip) *clip = c;
}

void BandRows(int32_t i, int32_t h, int32_t H, int32_t* first, int32_t* end) {
  *first = *end = 0;
  if (h <= 0 || H <= 0 || i < 0 || i >= h) return;
  if (H == h) {
    *first = i;
    *end = i + 1;
  } else if (H < h) {
    // For 10 rows into 4, row 3 gives 12 / 10 = 1 and is kept; row 4 gives 16 / 10 = 1 again and
    // is dropped.
    int32_t r = int32_t(int64_t(i) * H / h);
    if (i > 0 && int32_t(int64_t(i - 1) * H / h) == r) return;
    *first = r;
    *end = r + 1;
  } else {
    *first = int32_t(int64_t(i) * H / h);
    *end = int32_t(int64_t(i + 1) * H / h);
  }
}

int32_t BandSourcePixel(int32_t x, int32_t w, int32_t n) {
  if (w <= 0 || n <= 0) return 0;
  // The largest b with b * n < (x + 1) * w: for x = 0, w = 10, n = 4 it is 9 / 4 = 2.
  int64_t b = ((int64_t(x) + 1) * w - 1) / n;
  return int32_t(std::min<int64_t>(b, w - 1));
}
