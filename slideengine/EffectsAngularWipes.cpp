// Angular wipes: a hand turning about the centre (clock, 360 degrees; multi, eight hands of 45
// degrees), about the middle of an edge (180 degrees) or about a corner (90 degrees); the area
// it has swept shows the new picture.
//
// The pixel handlers cut the swept sector into pieces of at most 90 degrees and find each
// piece's columns in a row from its two bounding half-planes. A hand lying along a row makes
// that half-plane's coefficient zero: the whole row is then inside or outside, and no
// quotient by a zero tangent is ever turned into a column.
#include <algorithm>
#include <cmath>

#include "slideengine/EffectFamilies.h"
#include "slideengine/EffectFrame.h"

namespace {

using effect::PixelFrame;

constexpr double kRadian = 3.14159265358979323846 / 180.0;

// The hand's geometry for one effect; the pivot in picture coordinates (0..W, 0..H, y down).
struct Sweep {
  enum Pivot { kCentre, kTop, kBottom, kLeft, kRight, kTopRight, kTopLeft, kBottomRight, kBottomLeft };
  Pivot pivot;
  bool fan;  // eight hands 45 degrees apart
  double (*angle)(int m);  // current angle from the per mille still to come
  double start;
};

double Clock1(int m) { return 450 - m * 360 / 1000; }
double Clock2(int m) { return m * 360 / 1000 - 270; }
double Multi1(int m) { return 45 - m * 45.0 / 1000; }
double Multi2(int m) { return m * 45.0 / 1000 - 45; }
double Top1(int m) { return 360 - m * 180 / 1000; }
double Top2(int m) { return m * 180 / 1000 + 180; }
double Bottom1(int m) { return 180 - m * 180 / 1000; }
double Bottom2(int m) { return m * 180 / 1000; }
double Left1(int m) { return 450 - m * 180 / 1000; }
double Left2(int m) { return m * 180 / 1000 - 90; }
double Right1(int m) { return 270 - m * 180 / 1000; }
double Right2(int m) { return m * 180 / 1000 + 90; }
double TopRight1(int m) { return 270 - m * 90 / 1000; }
double TopRight2(int m) { return m * 90 / 1000 + 180; }
double TopLeft1(int m) { return 360 - m * 90 / 1000; }
double TopLeft2(int m) { return m * 90 / 1000 + 270; }
double BottomRight1(int m) { return 180 - m * 90 / 1000; }
double BottomRight2(int m) { return m * 90 / 1000 + 90; }
double BottomLeft1(int m) { return 90 - m * 90 / 1000; }
double BottomLeft2(int m) { return m * 90 / 1000; }

const Sweep kSweeps[20] = {
    {Sweep::kCentre, false, Clock1, 90},        {Sweep::kCentre, false, Clock2, 90},
    {Sweep::kCentre, true, Multi1, 0},          {Sweep::kCentre, true, Multi2, 0},
    {Sweep::kTop, false, Top1, 180},            {Sweep::kTop, false, Top2, 360},
    {Sweep::kBottom, false, Bottom1, 0},        {Sweep::kBottom, false, Bottom2, 180},
    {Sweep::kLeft, false, Left1, 270},          {Sweep::kLeft, false, Left2, 90},
    {Sweep::kRight, false, Right1, 90},         {Sweep::kRight, false, Right2, 270},
    {Sweep::kTopRight, false, TopRight1, 180},  {Sweep::kTopRight, false, TopRight2, 270},
    {Sweep::kTopLeft, false, TopLeft1, 270},    {Sweep::kTopLeft, false, TopLeft2, 360},
    {Sweep::kBottomRight, false, BottomRight1, 90}, {Sweep::kBottomRight, false, BottomRight2, 180},
    {Sweep::kBottomLeft, false, BottomLeft1, 0}, {Sweep::kBottomLeft, false, BottomLeft2, 90},
};

POINT PivotOf(Sweep::Pivot pivot, int w, int h) {
  switch (pivot) {
    case Sweep::kCentre: return {w / 2, h / 2};
    case Sweep::kTop: return {w / 2, 0};
    case Sweep::kBottom: return {w / 2, h};
    case Sweep::kLeft: return {0, h / 2};
    case Sweep::kRight: return {w, h / 2};
    case Sweep::kTopRight: return {w, 0};
    case Sweep::kTopLeft: return {0, 0};
    case Sweep::kBottomRight: return {w, h};
    case Sweep::kBottomLeft: return {0, h};
  }
  return {0, 0};
}

int RadiusOf(Sweep::Pivot pivot, int w, int h) {
  double dx = w, dy = h;
  if (pivot == Sweep::kCentre) dx = w / 2, dy = h / 2;
  else if (pivot == Sweep::kTop || pivot == Sweep::kBottom) dx = w / 2;
  else if (pivot == Sweep::kLeft || pivot == Sweep::kRight) dy = h / 2;
  return int(std::sqrt(dx * dx + dy * dy));
}

// The ray at angle a through the pivot, its sine and cosine taken once for all rows.
struct Ray {
  double s, c;
  explicit Ray(double a) : s(std::sin(a * kRadian)), c(std::cos(a * kRadian)) {}
};

// Narrows [left, right) (pixel columns) to the pixels whose centres lie on the inner side
// of the ray through the pivot: anticlockwise of it when ccw, else clockwise.
void ClipByRay(const Ray& ray, bool ccw, double px, double py, double y, double& left, double& right) {
  // Anticlockwise of the ray (screen, y down): -s (x - px) + c (py - y) >= 0.
  double coefficient = -ray.s, constant = ray.s * px + ray.c * (py - y);
  if (!ccw) coefficient = -coefficient, constant = -constant;
  if (std::fabs(coefficient) < 1e-9) {
    if (constant < -1e-9) right = left;  // the whole row lies outside
    return;
  }
  const double x = -constant / coefficient;  // boundary in centre coordinates
  if (coefficient > 0) {
    if (x - 0.5 > left) left = std::ceil(x - 0.5);
  } else {
    if (x - 0.5 + 1 < right) right = std::floor(x - 0.5) + 1;
  }
}

// New pixels inside the sector between angles a < b (b - a at most 90).
void NewSector(const PixelFrame& f, POINT pivot, double a, double b) {
  if (b - a < 1e-9) return;
  const Ray first(a), second(b);
  for (int row = 0; row < f.h; ++row) {
    const double y = row + 0.5;
    double left = 0, right = f.w;
    ClipByRay(first, true, pivot.x, pivot.y, y, left, right);
    ClipByRay(second, false, pivot.x, pivot.y, y, left, right);
    if (left >= right) continue;
    f.NewSpan(f.BufferRow(row), effect::ClampToInt(left, 0, f.w), effect::ClampToInt(right, 0, f.w));
  }
}

void NewSwept(const PixelFrame& f, POINT pivot, double a, double b) {
  if (a > b) std::swap(a, b);
  for (double from = a; from < b; from += 90) NewSector(f, pivot, from, std::min(from + 90, b));
}

template <int kEffect>
int AngularPixel(int r, const BITMAPINFO* info, const uint8_t* fresh, uint8_t* work) {
  PixelFrame f(info, fresh, work);
  const Sweep& sweep = kSweeps[kEffect - 90];
  const POINT pivot = PivotOf(sweep.pivot, f.w, f.h);
  const double now = sweep.angle(r * 10);
  if (!sweep.fan) {
    NewSwept(f, pivot, sweep.start, now);
    return 0;
  }
  for (int k = 0; k < 8; ++k) NewSwept(f, pivot, sweep.start + 45 * k, now + 45 * k);
  return 0;
}

// The screen's sector between angles a and b: a circle of radius R about the pivot cut by a
// polygon through the pivot and points 2R away, turned by 90 degrees while below the larger
// angle. The caller deletes the region.
HRGN SectorRegion(POINT pivot, int radius, double a, double b) {
  if (a > b) std::swap(a, b);
  if (b - a < 1e-9) return effect::RectRegion(0, 0, 0, 0);
  POINT p[8];
  int n = 0;
  p[n++] = pivot;
  auto at = [&](double t) {
    return POINT{pivot.x + int(std::cos(t * kRadian) * 2 * radius), pivot.y + int(-std::sin(t * kRadian) * 2 * radius)};
  };
  for (double t = a; t < b && n < 7; t += 90) p[n++] = at(t);
  p[n++] = at(b);
  HRGN polygon = effect::PolygonRegion(p, n);
  HRGN circle = effect::EllipticRegion(pivot.x - radius, pivot.y - radius, pivot.x + radius + 1, pivot.y + radius + 1);
  CombineRgn(polygon, polygon, circle, RGN_AND);
  effect::DeleteRegion(circle);
  return polygon;
}

// The area swept by per mille m.
template <int kEffect>
HRGN AngularArea(const EffectStepContext* c, int m) {
  const Sweep& sweep = kSweeps[kEffect - 90];
  POINT pivot = PivotOf(sweep.pivot, c->width, c->height);
  pivot.x += c->x;
  pivot.y += c->y;
  const int radius = RadiusOf(sweep.pivot, c->width, c->height) + 2;
  const double now = sweep.angle(m);
  if (!sweep.fan) return SectorRegion(pivot, radius, sweep.start, now);
  HRGN fan = effect::RectRegion(0, 0, 0, 0);
  for (int k = 0; k < 8; ++k) {
    HRGN wing = SectorRegion(pivot, radius, sweep.start + 45 * k, now + 45 * k);
    CombineRgn(fan, fan, wing, RGN_OR);
    effect::DeleteRegion(wing);
  }
  return fan;
}

template <int kEffect>
void FillAngular(EffectSlot* table) {
  table[kEffect] = {AngularPixel<kEffect>, effect::AreaStep<AngularArea<kEffect>>};
  if constexpr (kEffect < 109) FillAngular<kEffect + 1>(table);
}

}  // namespace

void FillAngularWipeEffects(EffectSlot* table) { FillAngular<90>(table); }
