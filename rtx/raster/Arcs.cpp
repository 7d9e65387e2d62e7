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

// The pixel where the ray from the centre in the direction rotation + angle meets the
// ellipse.
LongPoint RimPixel(int32_t rx, int32_t ry, int32_t rotation, int32_t angle) {
  const double t = angle * kPi / 2880.0, phi = (rotation + angle) * kPi / 2880.0;
  const double cx = std::cos(t) / rx, sy = std::sin(t) / ry;
  const double r = 1.0 / std::sqrt(cx * cx + sy * sy);
  return LongPoint{(int32_t)std::lround(r * std::cos(phi)), (int32_t)std::lround(r * std::sin(phi))};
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
  const LongPoint from = RimPixel(rx, ry, rotation, start);
  const LongPoint to = RimPixel(rx, ry, rotation, start + span);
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
