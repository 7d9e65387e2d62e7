#include "rtx/raster/Arcs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kFullTurn = 5760;

// The ellipse as F(x, y) = A x² + B x y + C y² - K = 0 in offsets from the centre. Small
// ellipses keep whole-number coefficients, so that the walk's choices do not depend on
// rounding; large ones are scaled down so that F stays small however far the walk goes.
struct Conic {
  double a, b, c, k;
  double At(double x, double y) const { return a * x * x + b * x * y + c * y * y - k; }
};

Conic ConicCoefficients(int32_t rx, int32_t ry, int32_t rotation) {
  const double theta = rotation * kPi / 2880.0, s = std::sin(theta), s2 = std::sin(2 * theta);
  const double a2 = (double)rx * rx, b2 = (double)ry * ry;
  Conic q = {b2 + (a2 - b2) * s * s, (b2 - a2) * s2, a2 - (a2 - b2) * s * s, a2 * b2};
  if (rx + ry > 400) {
    // Scaled, and kept as they are: rounding the scaled values would move the rim.
    const double m = std::min(rx, ry), scale = 0.1 * m * m;
    q.a /= scale, q.b /= scale, q.c /= scale, q.k /= scale;
    return q;
  }
  q.a = std::round(q.a), q.b = std::round(q.b), q.c = std::round(q.c), q.k = std::round(q.k);
  return q;
}

// One octant of a pixel walk around the ellipse, set up at offset (x, y): the step of each
// axis (x steps back in octants 0-3, y in octants 2-5), the main axis (x in octants 1, 2, 5
// and 6), and the changes of F: d1 for a main step, d2 for a minor one, and how each of the
// two grows with a step (dd1, dd2 along the axis itself, bx across).
struct ArcOctant {
  int32_t sx, sy;
  bool mainX;
  double d1, d2, dd1, dd2, bx;
};

ArcOctant SetupArcOctant(const Conic& f, int32_t octant, int32_t x, int32_t y) {
  ArcOctant o;
  o.sx = octant <= 3 ? -1 : 1;
  o.sy = octant >= 2 && octant <= 5 ? -1 : 1;
  o.mainX = octant == 1 || octant == 2 || octant == 5 || octant == 6;
  o.bx = f.b * o.sx * o.sy;
  const double fx = f.a * (2.0 * x * o.sx + 1) + f.b * y * o.sx;
  const double fy = f.c * (2.0 * y * o.sy + 1) + f.b * x * o.sy;
  o.d1 = o.mainX ? fx : fy;
  o.d2 = o.mainX ? fy : fx;
  o.dd1 = 2 * (o.mainX ? f.a : f.c);
  o.dd2 = 2 * (o.mainX ? f.c : f.a);
  return o;
}

// The pixel of the rim in the direction rotation + angle, found by walking out from the
// centre along that ray (a line of whole steps on the axis nearer the ray, a step across
// whenever the slope has added up to one) until the next step would leave the ellipse; at
// the rim the last step is chosen by the value of F, so that the pixel lies on the rim, or
// just inside it.
LongPoint ArcStartPixel(const Conic& f, bool circle, int32_t rotation, int32_t angle) {
  const int32_t phi = NormalizeAngle16(rotation + angle);
  const int32_t octant = (phi / 720 + 6) % 8;
  const int32_t half = octant / 2;
  int32_t s = SinFixed(phi), c = CosFixed(phi);
  if (half < 2) c = -c;
  if (half == 1 || half == 2) s = -s;
  ArcOctant o = SetupArcOctant(f, octant, 0, 0);
  // The slope of the ray across the main axis, in sixteen-thousandths of a step.
  const int32_t slope = o.mainX ? (c ? (int32_t)((int64_t)s * 16384 / c) : 16384)
                                : (s ? (int32_t)((int64_t)c * 16384 / s) : 16384);
  const int32_t mainX = o.mainX ? o.sx : 0, mainY = o.mainX ? 0 : o.sy;
  const int32_t minorX = o.mainX ? 0 : o.sx, minorY = o.mainX ? o.sy : 0;
  int32_t x = 0, y = 0;
  double d = -f.k;
  int32_t accumulator = -8192;
  const bool turned = rotation % 1440 != 0 || angle % 1440 != 0;
  auto mainStep = [&] {
    o.d1 += o.dd1, o.d2 += o.bx;
    x += mainX, y += mainY;
  };
  auto minorStep = [&] {
    o.d1 += o.bx, o.d2 += o.dd2;
    x += minorX, y += minorY;
  };
  double dm = 0, dd = 0;
  for (int32_t i = 0; i < 24000; ++i) {
    dm = d + o.d1;
    dd = dm + o.d2 + o.bx;
    if (circle ? dd > 0 : (dm > 0 || (turned && dd > 0))) break;
    mainStep();
    d = dm;
    accumulator += slope;
    if (accumulator > 0) {
      accumulator -= 16384;
      d += o.d2;
      minorStep();
    }
  }
  if (circle) {
    if (dd + dm < 0) {
      mainStep();
      minorStep();
    } else if (dm + d < 0) {
      mainStep();
    }
  } else if (octant % 2 == 0) {
    // Stopped across the ray in an octant whose main axis runs along it: a step across
    // that stays inside.
    if (dd > 0 && turned && o.d2 + d <= 0) minorStep();
  } else if (!(dm > 0)) {
    mainStep();
  }
  return LongPoint{x, y};
}

class ArcSink {
 public:
  ArcSink(PointCollector* collector, LongPoint centre) : c_(collector), centre_(centre) {
    if (c_) c_->count = 0;
  }
  // False once a collector is full.
  bool Put(int32_t x, int32_t y) {
    x += centre_.x, y += centre_.y;
    ++handed_;
    if (!c_) return true;
    if (c_->capacity == 0) {
      if (c_->plot) c_->plot(x, y, c_->context);
      return true;
    }
    if (c_->count >= c_->capacity) return false;
    if (c_->count > 0) {
      const ShapePoint& last = c_->points[c_->count - 1];
      const int64_t dx = x - last.x, dy = y - last.y;
      if (dx * dx + dy * dy < c_->spacing) return true;
    }
    c_->points[c_->count++] = ShapePoint{(int16_t)std::clamp(x, -32768, 32767), (int16_t)std::clamp(y, -32768, 32767)};
    return c_->count < c_->capacity;
  }
  int32_t Handed() const { return handed_; }

 private:
  PointCollector* c_;
  LongPoint centre_;
  int32_t handed_ = 0;
};

int32_t Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

int32_t DrawArc(int32_t rx, int32_t ry, int32_t start, int32_t end, int32_t rotation, LongPoint centre,
                PointCollector* collector) {
  ArcSink sink(collector, centre);
  if (rx < 1 || ry < 1) return 0;
  if (start > end) end += kFullTurn;
  const int32_t span = std::min(end - start, kFullTurn);
  const Conic f = ConicCoefficients(rx, ry, rotation);
  if (f.k < 0) return 0;
  const bool circle = rx == ry;
  const LongPoint to = ArcStartPixel(f, circle, rotation, start + span);
  const LongPoint from = ArcStartPixel(f, circle, rotation, start);
  if ((from.x == 0 && from.y == 0) || (to.x == 0 && to.y == 0)) return 0;
  const bool samePixel = from.x == to.x && from.y == to.y;
  if (samePixel && (rx + ry < 5 || span < 720)) {
    // An ellipse of a few pixels, or a short arc that starts and ends in one pixel.
    if (rx + ry < 5) sink.Put(0, 0);
    else sink.Put(from.x, from.y);
    return sink.Handed();
  }
  // Walk along the rim in the direction of growing angles, one axis step at a time (a
  // 4-connected line), taking whichever of the two forward steps stays nearer the curve.
  // The swept angle is followed too, so that the walk ends even where it passes beside the
  // end pixel without landing on it.
  const double spanRadians = span * kPi / 2880.0;
  const int32_t limit = 8 * (rx + ry) + 16;
  int32_t x = from.x, y = from.y;
  const double beyond = 1.0 / std::max(1.0, std::hypot((double)to.x, (double)to.y));
  double swept = 0, previous = std::atan2((double)y, (double)x);
  if (!sink.Put(x, y)) return sink.Handed();
  for (int32_t i = 1; i <= limit; ++i) {
    const double gx = 2 * f.a * x + f.b * y, gy = f.b * x + 2 * f.c * y;
    const int32_t sx = Sign(-gy), sy = Sign(gx);
    if (sx == 0 && sy == 0) break;
    int32_t nx = x + sx, ny = y;
    if (sx == 0 || (sy != 0 && std::fabs(f.At(x, y + sy)) < std::fabs(f.At(x + sx, y)))) nx = x, ny = y + sy;
    x = nx, y = ny;
    const double now = std::atan2((double)y, (double)x);
    double turn = now - previous;
    if (turn > kPi) turn -= 2 * kPi;
    if (turn < -kPi) turn += 2 * kPi;
    swept += turn;
    previous = now;
    if (!sink.Put(x, y)) break;
    // A full turn starts and ends on the same pixel: it must first go round.
    if (x == to.x && y == to.y && (span < kFullTurn || i >= 10)) break;
    // Passed the end beside its pixel: about a pixel's angle beyond it.
    if (swept >= spanRadians + beyond) break;
  }
  return sink.Handed();
}

std::vector<ShapePoint> CollectArcPoints(int32_t rx, int32_t ry, int32_t start, int32_t end, int32_t rotation,
                                         LongPoint centre, int32_t minSquaredSpacing, int32_t capacity) {
  std::vector<ShapePoint> points((size_t)std::clamp(capacity, 0, 65535));
  if (points.empty()) return points;
  PointCollector collector;
  collector.capacity = (uint16_t)points.size();
  collector.spacing = (uint16_t)std::clamp(minSquaredSpacing, 1, 65535);
  collector.points = points.data();
  DrawArc(rx, ry, start, end, rotation, centre, &collector);
  points.resize(collector.count);
  return points;
}
