/*
 * Works out where the content sits on a new canvas and how the sample control's pixels map to
 * picture pixels. The placing functions change the caller's CanvasLayout in place and keep no
 * state. ComputeSampleScale gives the virtual size that the two conversions at the end take to
 * turn a mouse position back into picture pixels. Products are formed in 64 bits before they are
 * divided.
 */
#include "rtx/controls/CanvasLayout.h"

#include <algorithm>
#include <cstring>

namespace {

// Plain division rounds towards zero: -3 / 2 is -1, while this gives -((3 + 1) / 2) = -2.
int32_t FloorDiv2(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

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
  // All zeros for an empty control or canvas, which also keeps the divisions below from dividing
  // by zero.
  if (cw <= 0 || ch <= 0 || nw <= 0 || nh <= 0) return s;
  // The longer canvas side sets the scale at three times its length, at most 9999; the other
  // follows from the control's shape. A 200 x 100 control with a 5000 x 1000 canvas stands for
  // 9999 x 4999.
  if (nh > nw) {
    s.virtualHeight = std::min(3 * nh, 9999);
    s.virtualWidth = int32_t(int64_t(cw) * s.virtualHeight / ch);
  } else {
    s.virtualWidth = std::min(3 * nw, 9999);
    s.virtualHeight = int32_t(int64_t(ch) * s.virtualWidth / cw);
  }
  // The division can round down to 0 in a very narrow control, and both values are divisors below.
  if (s.virtualWidth <= 0) s.virtualWidth = 1;
  if (s.virtualHeight <= 0) s.virtualHeight = 1;
  // When a 200 pixel wide control stands for 19998, the corner stops at 200 * 9999 / 19998 = 100.
  s.maxCornerX = s.virtualWidth > 9999 ? int32_t(int64_t(cw) * 9999 / s.virtualWidth) : cw - 1;
  s.maxCornerY = s.virtualHeight > 9999 ? int32_t(int64_t(ch) * 9999 / s.virtualHeight) : ch - 1;
  s.thumbWidth = int32_t(int64_t(cw) * nw / s.virtualWidth);
  s.thumbHeight = int32_t(int64_t(ch) * nh / s.virtualHeight);
  // Never enlarged: a thumbnail past the picture's size takes that size and the scale
  // follows from it.
  if (s.thumbWidth > pw || s.thumbHeight > ph) {
    s.thumbWidth = std::min(s.thumbWidth, pw);
    s.thumbHeight = std::min(s.thumbHeight, ph);
    // A thumbnail rounded down to 0 keeps the earlier scale, as it can't be a divisor.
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
