// Shape wipes: a box, circle, ellipse, star, heart or diamond centred on the picture shrinks
// (the even effect: the old picture inside, the new closing in) or grows (the odd effect: the
// new picture inside). Products that pass 32 bits on screen-sized pictures are computed in
// 64 bits or in reals.
#include <algorithm>
#include <cmath>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectFrame.h"

namespace {

using effect::PixelFrame;

// Inner and outer corners of a five-pointed star with one point up, in thousandths of the
// inner radius, y growing downwards.
const int kStarPoints[10][2] = {{0, 1000},    {1538, 2118},  {951, 309},   {2489, -809},  {587, -809},
                                {0, -2618},   {-587, -809},  {-2489, -809}, {-951, 309}, {-1538, 2118}};

// New pixels outside [left, right] of a row (columns inclusive); the whole row when empty.
void NewOutside(const PixelFrame& f, int row, int left, int right) {
  // An empty range means that the shape has no column in this row. Without this branch, columns
  // between right and left would be painted twice.
  if (left > right) {
    f.NewSpan(row, 0, f.w);
    return;
  }
  // The end column of a span is excluded, so columns left to right keep what the work picture
  // already holds. With left at 0 the first span is empty.
  f.NewSpan(row, 0, left);
  f.NewSpan(row, right + 1, f.w);
}

// r falls from 100 to 0, and the old box keeps r per cent of each half size. On 640 x 480 at r =
// 25 it is 160 wide from a = 240 and 120 high from i = 180, so columns 240 to 399 of rows 180 to
// 299 stay old. The box lies the same distance from top and bottom, so the row order of the buffer
// does not matter.
int BoxIn(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 76
  PixelFrame f(info, fresh, work);
  const int hw = f.w / 2, hh = f.h / 2;
  const int a = hw - r * hw / 100, i = hh - r * hh / 100, box = 2 * (r * hw / 100);
  f.NewRows(0, i);
  f.NewRows(f.h - i, f.h);
  for (int row = i; row < f.h - i; ++row) {
    f.NewSpan(row, 0, a);
    f.NewSpan(row, a + box, 2 * hw);
  }
  return 0;
}

// Here the margins shrink with r instead of the box. On 640 x 480 at r = 25, g = 60 and x0 = 80,
// so columns 80 to 559 of rows 60 to 419 become new.
int BoxOut(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 77
  PixelFrame f(info, fresh, work);
  const int hw = f.w / 2, hh = f.h / 2;
  const int g = r * hh / 100, x0 = r * hw / 100;
  for (int row = g; row < f.h - g; ++row) f.NewSpan(row, x0, x0 + 2 * (hw - x0));
  return 0;
}

// Works row by row: the squared radius less the squared distance to the centre row gives the
// squared half width of the circle in that row. On 640 x 480 the full radius d is 402, so r = 50
// gives 201 in both directions.
template <bool kIn>
int Circle(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 78, 79
  PixelFrame f(info, fresh, work);
  const int e = f.w / 2 - 1, g = f.h / 2 - 1;
  const double dw = f.w - e, dh = f.h - g;
  // Measured to the farthest corner. The added 1 makes up for the truncated root, so the full
  // circle still covers that corner.
  const long long d = (long long)std::sqrt(dw * dw + dh * dh) + 1;
  const long long radius = kIn ? r * d / 100 : d - r * d / 100;
  for (int i = 0; i < f.h; ++i) {
    const long long q = radius * radius - (long long)(i - g) * (i - g);
    // The row passes above or below the circle, so it is wholly outside: all new when shrinking,
    // untouched when growing. The root below needs q to be at least 0.
    if (q < 0) {
      if (kIn) f.NewSpan(i, 0, f.w);
      continue;
    }
    const int s = int(std::sqrt(double(q)));
    const int left = std::max(e - s, 0), right = std::min(e + s, f.w - 1);
    if (kIn) NewOutside(f, i, left, right);
    else f.NewSpan(i, left, right);
  }
  return 0;
}

// The half axes keep the ratio 4 : 3, b being 3a / 4. Requiring such an ellipse to pass through
// the corner gives a^2 = fw^2 + 16 kh^2 / 9. On 640 x 480 that is 320^2 + 320^2, so big is 453,
// and r = 50 gives a = 226 and b = 169.
template <bool kIn>
int Ellipse(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 80, 81
  PixelFrame f(info, fresh, work);
  const int e = f.w / 2 - 1, g = f.h / 2 - 1;
  const double fw = f.w - e - 1, kh = f.h - g - 1;
  const long long big = (long long)std::sqrt(fw * fw + 16.0 * kh * kh / 9.0) + 1;
  const long long a = kIn ? r * big / 100 : big - r * big / 100;
  const long long b = 3 * a / 4;
  // With a below 2, b truncates to 0 and the division by b2 further down would fail. The ellipse
  // counts as gone: everything is new when shrinking, nothing when growing.
  if (3 * a < 4 || b == 0) {
    if (kIn) f.NewRows(0, f.h);
    return 0;
  }
  const double a2 = double(a) * double(a), b2 = double(b) * double(b);
  for (int i = 0; i < f.h; ++i) {
    const double di = double(i - g);
    // The ellipse equation solved for the squared half width in this row. It turns negative beyond
    // the top and bottom of the ellipse.
    const double q = a2 - std::trunc(a2 * di * di / b2);
    if (q < 0) {
      if (kIn) f.NewSpan(i, 0, f.w);
      continue;
    }
    const int s = effect::ClampToInt(std::sqrt(q), 0, 1 << 30);
    if (kIn) {
      if (e - s > 0) f.NewSpan(i, 0, e - s);
      if (e + s < f.w - 1) f.NewSpan(i, e + s + 1, f.w);
    } else {
      f.NewSpan(i, std::max(e - s, 0), std::min(e + s, f.w - 1));
    }
  }
  return 0;
}

// v is the distance from the centre to the inner corners; the tips lie 2.618 times as far out. The
// size does not change evenly with r: on 640 x 480 dg is 400, so shrinking at r = 50 gives v =
// 100, and growing at r = 25 gives v = 200.
template <bool kIn>
int Star(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 82, 83
  PixelFrame f(info, fresh, work);
  const double cx = f.w / 2 - 1 + 0.5, cy = f.h / 2 - 1 + 0.5;
  const double dg = std::sqrt(double(f.w / 2) * (f.w / 2) + double(f.h / 2) * (f.h / 2));
  const double v = kIn ? dg * (r / 100.0) * (r / 100.0) : dg * (1.0 - std::sqrt(r / 100.0));
  double p[10][2];
  for (int i = 0; i < 10; ++i) {
    p[i][0] = cx + kStarPoints[i][0] * v / 1000.0;
    p[i][1] = cy + kStarPoints[i][1] * v / 1000.0;
  }
  if (!kIn) {
    effect::ScanPolygon(p, 10, f.w, f.h, [&](int row, int l, int rr) { f.NewSpan(f.BufferRow(row), l, rr + 1); });
    return 0;
  }
  // In: everything new except the star's spans; the star has at most two spans a row.
  int lastRow = -1, next = 0;
  // Closes a row by painting from the last star span to the right edge. The initial lastRow of -1
  // makes the first call do nothing.
  auto finishRow = [&](int row) {
    if (row >= 0) f.NewSpan(f.BufferRow(row), next, f.w);
  };
  // This sweep relies on spans arriving with rows ascending and, within a row, from left to right.
  // Otherwise next and lastRow would paint new pixels over the star.
  effect::ScanPolygon(p, 10, f.w, f.h, [&](int row, int l, int rr) {
    if (row != lastRow) {
      finishRow(lastRow);
      // Rows between two reported ones hold no part of the star, so they become new as a whole.
      for (int skipped = lastRow + 1; skipped < row; ++skipped) f.NewSpan(f.BufferRow(skipped), 0, f.w);
      lastRow = row;
      next = 0;
    }
    f.NewSpan(f.BufferRow(row), next, l);
    next = rr + 1;
  });
  finishRow(lastRow);
  // Also covers a star that yields no span at all: lastRow is still -1, and every row is painted
  // here.
  for (int row = lastRow + 1; row < f.h; ++row) f.NewSpan(f.BufferRow(row), 0, f.w);
  return 0;
}

// The heart's geometry for a pixel frame.
struct Heart {
  // t is the row where lobes and lower part meet; lx and rx are the lobe centres, n and fl the
  // centre columns of the two lower circles. rho2 and g are the squared radii of the lobes and of
  // the lower circles.
  int t, halfW, lx, rx, n, fl;
  long long rho2, g;
};

// Columns c - s .. c + s, s the largest with s^2 < t2 (none when t2 <= 0), within [low, high].
bool DiscSpan(long long t2, int c, int low, int high, int& first, int& last) {
  if (t2 <= 0) return false;
  // The root only gives a first guess, which the loops correct in whole numbers. For t2 = 25 it is
  // 5, and since 25 is not below 25, s becomes 4; for t2 = 26 it stays 5.
  long long s = (long long)std::sqrt(double(t2));
  while (s > 0 && s * s >= t2) --s;
  while ((s + 1) * (s + 1) < t2) ++s;
  // Both ends are written even if clipping leaves nothing, so callers must go by the result and
  // not by the values.
  first = int(std::max<long long>(c - s, low));
  last = int(std::min<long long>(c + s, high));
  return first <= last;
}

// The lower left outline is an arc about (n, t), the right one an arc about (fl, t), both of
// squared radius g. They pass through the bottom corners of the box fl..n by t..t + v, so the
// heart encloses that box.
Heart MakeHeart(int w, int h, int fl, int n, int t, int v, int u) {
  Heart heart{};
  heart.t = t;
  heart.halfW = w / 2;
  heart.n = n;
  heart.fl = fl;
  const double d = std::sqrt(double(v) * v + double(n - fl) * (n - fl));
  const int k0 = effect::ClampToInt(n - d, -(1 << 30), 1 << 30);
  // The left lobe starts at k0, where the lower arc crosses row t, so the outlines join there.
  // Moving both centres inwards by u makes the lobes overlap. On 640 x 480, shrinking at r = 50:
  // k0 = 80, u = 11, lx = 211 and the lobe radius is 131.
  heart.lx = (w / 2 + k0) / 2 + u;
  heart.rx = (w / 2 + effect::ClampToInt(d + fl, -(1 << 30), 1 << 30)) / 2 - u;
  heart.rho2 = (long long)(k0 - heart.lx) * (k0 - heart.lx);
  heart.g = (long long)(n - fl) * (n - fl) + (long long)v * v;
  return heart;
}

template <bool kIn>
int HeartWipe(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 84, 85
  PixelFrame f(info, fresh, work);
  const int c = r * f.w / 100;
  // Both directions end with the whole new picture and begin with the untouched old one, so the
  // two extremes need no geometry.
  if (c == 0) {
    f.NewRows(0, f.h);
    return 0;
  }
  if (c >= f.w) return 0;
  const int span = int(std::sqrt(double(f.w) * f.w + double(f.h) * f.h) / 35);
  Heart heart;
  if (kIn) {
    // The box inside the heart is r per cent of the picture, centred; in the growing branch it is
    // the remaining 100 - r per cent.
    const int fl = (f.w - c) / 2, n = f.w - 1 - (f.w - c) / 2, t = (f.h - r * f.h / 100) / 2, b = f.h - 1 - t;
    heart = MakeHeart(f.w, f.h, fl, n, t, b - t, r * span / 100);
  } else {
    const int fl = c / 2, n = f.w - 1 - c / 2, t = (r * f.h / 100) / 2;
    heart = MakeHeart(f.w, f.h, fl, n, t, f.h - 1 - 2 * t, span - r * span / 100);
  }
  // Each row holds at most two spans of the heart: one left of the middle column (a lobe or
  // the lower part's left circle) and one right of it.
  for (int i = 0; i < f.h; ++i) {
    const int row = f.BufferRow(i);
    const long long di = (long long)(heart.t - i) * (heart.t - i);
    int first[2], last[2], spans = 0;
    const bool upper = i < heart.t;
    const long long r2 = upper ? heart.rho2 : heart.g;
    // A span that is not counted leaves its array slot to be overwritten by the second call. Above
    // t the halves share the middle column; from t on, the right half starts one column later.
    if (DiscSpan(r2 - di, upper ? heart.lx : heart.n, 0, heart.halfW, first[spans], last[spans])) ++spans;
    if (DiscSpan(r2 - di, upper ? heart.rx : heart.fl, upper ? heart.halfW : heart.halfW + 1, f.w - 1, first[spans],
                 last[spans])) {
      // Overlapping or touching halves become one span, so the spans that remain are disjoint and
      // in order, as the gap painting below needs.
      if (spans == 1 && first[1] <= last[0] + 1) last[0] = std::max(last[0], last[1]);
      else ++spans;
    }
    if (!kIn) {
      for (int k = 0; k < spans; ++k) f.NewSpan(row, first[k], last[k] + 1);
      continue;
    }
    int next = 0;
    for (int k = 0; k < spans; ++k) {
      f.NewSpan(row, next, first[k]);
      next = last[k] + 1;
    }
    f.NewSpan(row, next, f.w);
  }
  return 0;
}

// The edges move 2 columns for every 3 rows, hence tall is about 1.5 times big. On 640 x 480 big
// is 480 and tall 720, which just reaches the corners: in row 0, k = 160 and left = 320 - 480 +
// 160 = 0.
template <bool kIn>
int Diamond(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {  // 86, 87
  PixelFrame f(info, fresh, work);
  const int big = f.w / 2 + (f.h / 2) * 2 / 3, tall = (3 * (f.w / 2)) / 2 + f.h / 2;
  const int a = kIn ? r * big / 100 : big - r * big / 100;
  const int h = kIn ? r * tall / 100 : tall - r * tall / 100;
  const int e = f.w / 2, d = f.h / 2;
  if (kIn) {
    f.NewRows(0, d - h);
    f.NewRows(d + h, f.h);
  }
  for (int i = std::max(d - h, 0); i < std::min(d + h, f.h); ++i) {
    const int k = (2 * std::abs(d - i)) / 3;
    const int left = e - a + k, right = e + a - k;
    if (kIn) {
      // An edge beyond the left border leaves nothing to paint on that side; one beyond the
      // opposite border means that the row misses the visible diamond and is all new.
      if (left > 0 && left <= f.w - 1) f.NewSpan(i, 0, left);
      else if (left > f.w - 1) f.NewSpan(i, 0, f.w);
      if (right >= 0 && right < f.w - 1) f.NewSpan(i, right + 1, f.w);
      else if (right < 0) f.NewSpan(i, 0, f.w);
    } else {
      f.NewSpan(i, std::max(left, 0), std::min(right, f.w - 1) + 1);
    }
  }
  return 0;
}

// Screen variants: each shape is made afresh from its size in per mille.
using ShapeMaker = HRGN (*)(const EffectStepContext* c, int size);  // size: 0 (point) .. 1000 (full)

// Regions are in the coordinates of the target, so the centre includes c->x and c->y, unlike in
// the pixel variants.
HRGN MakeBox(const EffectStepContext* c, int size) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
  const int hw = (c->width / 2) * size / 1000, hh = (c->height / 2) * size / 1000;
  return effect::RectRegion(cx - hw, cy - hh, cx + hw, cy + hh);
}
HRGN MakeCircle(const EffectStepContext* c, int size) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
  const int radius = effect::CornerRadius(c) * size / 1000;
  return effect::EllipticRegion(cx - radius, cy - radius, cx + radius, cy + radius);
}
HRGN MakeEllipse(const EffectStepContext* c, int size) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
  // Stretching the height by 4/3 turns the ellipse into a circle, whose radius to the corner is
  // the full half width. On 640 x 480 this gives big = 452 and tall = 339.
  const double hw = c->width / 2, hh = (c->height / 2) * 4 / 3;
  const int big = int(std::sqrt(hw * hw + hh * hh)), tall = big * 3 / 4;
  const int a = big * size / 1000, b = tall * size / 1000;
  return effect::EllipticRegion(cx - a, cy - b, cx + a, cy + b);
}
HRGN MakeStar(const EffectStepContext* c, int size) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
  const int r0 = effect::CornerRadius(c);
  POINT p[10];
  for (int i = 0; i < 10; ++i) {
    // Scaling in two steps keeps the products small: 2618 * 1000 * r0 in one go would pass 32 bits
    // from r0 = 821 on.
    const int px = kStarPoints[i][0] * r0 / 1000, py = kStarPoints[i][1] * r0 / 1000;
    p[i] = {cx + px * size / 1000, cy + py * size / 1000};
  }
  return effect::PolygonRegion(p, 10);
}
// Joins two overlapping round lobes with a lower part cut from two large circles. For s = 300: e =
// 200, d = 30, f = 400, so the lobes are 430 wide and overlap by 60, and the lower circles have
// radius 600 with centres 200 to either side.
HRGN MakeHeartRegion(const EffectStepContext* c, int size) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
  const int s = effect::CornerRadius(c) * size / 1000;
  const int e = s * 2 / 3, d = s / 10, f = 2 * e;
  HRGN heart = effect::EllipticRegion(cx - f, cy - f, cx + d, cy + d);
  HRGN part = effect::EllipticRegion(cx - d, cy - f, cx + f, cy + d);
  CombineRgn(heart, heart, part, RGN_OR);
  effect::DeleteRegion(part);
  // The rectangle cuts the lens of the two circles off above cy - e, the height of their centres,
  // where the lens is widest and spans cx - f to cx + f.
  HRGN lower = effect::RectRegion(cx - f, cy - e, cx + f, cy + 4 * e);
  part = effect::EllipticRegion(cx - 4 * e, cy - 4 * e, cx + f, cy + f);
  // CombineRgn stores the result in its first region and leaves the sources alone, so part has to
  // be deleted before the variable is used again.
  CombineRgn(lower, lower, part, RGN_AND);
  effect::DeleteRegion(part);
  part = effect::EllipticRegion(cx - f, cy - 4 * e, cx + 4 * e, cy + f);
  CombineRgn(lower, lower, part, RGN_AND);
  effect::DeleteRegion(part);
  CombineRgn(heart, heart, lower, RGN_OR);
  effect::DeleteRegion(lower);
  return heart;
}
// Uses the same full extents as the pixel variant, so the slope of the edges is the same.
HRGN MakeDiamond(const EffectStepContext* c, int size) {
  const int cx = c->x + c->width / 2, cy = c->y + c->height / 2;
  const int big = c->width / 2 + (c->height / 2) * 2 / 3, tall = (3 * (c->width / 2)) / 2 + c->height / 2;
  const int a = big * size / 1000, h = tall * size / 1000;
  const POINT p[4] = {{cx - a, cy}, {cx, cy + h}, {cx + a, cy}, {cx, cy - h}};
  return effect::PolygonRegion(p, 4);
}

// In: the new picture outside a shape shrinking with m; out: inside one growing as m falls.
template <ShapeMaker kMake, bool kIn>
HRGN ShapeArea(const EffectStepContext* c, int m) {
  // m falls from 1000 to 0, so the growing shape takes the complement. On either path the returned
  // region is not deleted here and passes to the caller.
  if (!kIn) return kMake(c, 1000 - m);
  HRGN area = effect::TargetRegion(c);
  HRGN shape = kMake(c, m);
  CombineRgn(area, area, shape, RGN_DIFF);
  effect::DeleteRegion(shape);
  return area;
}

}  // namespace

// Each slot pairs the pixel variant, driven by per cent, with the screen variant, driven by per
// mille. The direction flag has to agree in both, true for even numbers and false for odd ones.
void FillShapeWipeEffects(EffectSlot* table) {
  table[76] = {BoxIn, effect::AreaStep<ShapeArea<MakeBox, true>>};
  table[77] = {BoxOut, effect::AreaStep<ShapeArea<MakeBox, false>>};
  table[78] = {Circle<true>, effect::AreaStep<ShapeArea<MakeCircle, true>>};
  table[79] = {Circle<false>, effect::AreaStep<ShapeArea<MakeCircle, false>>};
  table[80] = {Ellipse<true>, effect::AreaStep<ShapeArea<MakeEllipse, true>>};
  table[81] = {Ellipse<false>, effect::AreaStep<ShapeArea<MakeEllipse, false>>};
  table[82] = {Star<true>, effect::AreaStep<ShapeArea<MakeStar, true>>};
  table[83] = {Star<false>, effect::AreaStep<ShapeArea<MakeStar, false>>};
  table[84] = {HeartWipe<true>, effect::AreaStep<ShapeArea<MakeHeartRegion, true>>};
  table[85] = {HeartWipe<false>, effect::AreaStep<ShapeArea<MakeHeartRegion, false>>};
  table[86] = {Diamond<true>, effect::AreaStep<ShapeArea<MakeDiamond, true>>};
  table[87] = {Diamond<false>, effect::AreaStep<ShapeArea<MakeDiamond, false>>};
}
