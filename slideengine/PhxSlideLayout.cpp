/*
 * Computes where frame, picture and caption go and how far a photo must be reduced.
 * ComputeSlideLayout first takes the caption band off the screen, then picks a placement by fixed
 * size, frame or neither, and calls LayoutSlide for the frame arithmetic and FitSlideImage for the
 * proportions. The photo's final size is centred last, and its rectangle is widened to multiples
 * of 8. Nothing is kept between calls.
 */
#include "slideengine/PhxSlideLayout.h"

#include <algorithm>

namespace {

// Rounds towards minus infinity, where plain division would round negatives towards zero: -1
// becomes -8, and -8 stays. Up8 mirrors it, so 13 becomes 16.
int32_t Down8(int32_t v) { return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8); }
int32_t Up8(int32_t v) { return -Down8(-v); }
int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }
bool IsZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

RECT WidenToGrid(RECT r) { return RECT{Down8(r.left), Down8(r.top), Up8(r.right), Up8(r.bottom)}; }

RECT CentreIn(const RECT& r, int32_t w, int32_t h) {
  // A rectangle larger than r gets a negative offset and overhangs on both sides. LayoutSlide and
  // ComputeSlideLayout can both cause this.
  const int32_t x = r.left + (Width(r) - w) / 2, y = r.top + (Height(r) - h) / 2;
  return RECT{x, y, x + w, y + h};
}

int32_t SlideCaptionMetrics::Band() const { return textHeight ? std::min(textHeight + textHeight / 3, 50) : 0; }

SIZE FitSlideImage(int32_t pw, int32_t ph, int32_t width, int32_t height) {
  if (width < 1 || height < 1) return SIZE{1, 1};
  // Tries the full height first: 2048 x 512 into 1024 x 768 would be 3072 wide, so the width
  // decides and the height becomes 256. The products are 64-bit so that large photos do not
  // overflow.
  int64_t h = ph, w = int64_t(ph) * width / height;
  if (pw < w) {
    w = pw;
    h = int64_t(pw) * height / width;
  }
  return SIZE{LONG(std::max<int64_t>(w, 1)), LONG(std::max<int64_t>(h, 1))};
}

void LayoutSlide(const SlideFrameMetrics& f, PhxSlideLayout& l) {
  const int32_t p = f.p, u = std::max(f.Unit(), 1);
  if (IsZero(l.picture)) {
    // At least one unit is kept on each side, so a rectangle that is too small ends up with an
    // outer edge larger than it was given.
    l.cx = std::max((Width(l.outer) - 2 * p) / u, 1);
    l.cy = std::max((Height(l.outer) - 2 * p) / u, 1);
    l.outer = CentreIn(l.outer, 2 * p + l.cx * u, 2 * p + l.cy * u);
    l.picture = RECT{Up8(l.outer.left + p), Up8(l.outer.top + p), Down8(l.outer.right - p), Down8(l.outer.bottom - p)};
    return;
  }
  RECT pic = WidenToGrid(l.picture);
  l.cx = (Width(pic) + u - 1) / u;
  l.cy = (Height(pic) + u - 1) / u;
  // Half of what the whole units leave over. For a picture of 100..200 by 100..160 and units of
  // 128, the grid makes it 104 x 64, so ex = 12 and ey = 32.
  const int32_t ex = (l.cx * u - Width(pic)) / 2, ey = (l.cy * u - Height(pic)) / 2;
  const int32_t left = pic.left - ex, top = pic.top - ey;
  l.outer = RECT{left - p, top - p, left + l.cx * u + p, top + l.cy * u + p};
  // The picture grows into that spare room only in steps of 8, which keeps it on the grid: ex = 12
  // adds 8 on each side.
  const int32_t gx = Down8(ex), gy = Down8(ey);
  l.picture = RECT{pic.left - gx, pic.top - gy, pic.right + gx, pic.bottom + gy};
}

PhxSlideLayout ComputeSlideLayout(const SlideLayoutInput& in, int32_t sw, int32_t sh, SIZE& target) {
  PhxSlideLayout l;
  const RECT area{0, 0, in.screenWidth, in.screenHeight - in.caption.Band()};
  target = SIZE{sw, sh};
  if (in.fixedSize) {
    const int32_t fw = std::min(in.fixedWidth, Width(area)), fh = std::min(in.fixedHeight, Height(area));
    l.outer = CentreIn(area, fw, fh);
    if (in.frame) {
      l.picture = RECT{};
      LayoutSlide(*in.frame, l);
    } else {
      l.picture = l.outer;
    }
    target = FitSlideImage(Width(l.picture), Height(l.picture), sw, sh);
  } else if (in.frame) {
    l.picture = CentreIn(area, sw, sh);
    l.outer = RECT{};
    LayoutSlide(*in.frame, l);
    // The frame around the full-size photo does not fit, so the zeroed picture makes LayoutSlide
    // fill the area instead, and the photo is reduced to the opening.
    if (!Inside(l.outer, area)) {
      l.picture = RECT{};
      l.outer = area;
      LayoutSlide(*in.frame, l);
      target = FitSlideImage(Width(l.picture), Height(l.picture), sw, sh);
    }
  } else {
    if (sw > Width(area) || sh > Height(area)) target = FitSlideImage(Width(area), Height(area), sw, sh);
    l.picture = CentreIn(area, target.cx, target.cy);
    l.outer = l.picture;
  }
  if (in.caption.textHeight) {
    const int32_t top = l.outer.bottom + in.caption.Gap();
    l.caption = RECT{area.left, top, area.right, top + in.caption.textHeight};
  }
  // Never enlarged (but in the player): a smaller image keeps its size and is centred.
  if (!in.enlarge && !(target.cx < sw || target.cy < sh)) target = SIZE{sw, sh};
  // Widening can make the rectangle larger than target: 100 x 50 on a 1024 x 768 screen lies at
  // 462..562 and becomes 456..568. The outer edge keeps its earlier value.
  l.picture = WidenToGrid(CentreIn(l.picture, target.cx, target.cy));
  return l;
}
