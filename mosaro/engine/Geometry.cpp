/*
 * Converts between directions (yaw, pitch) and plane points, and measures angles, bearings and
 * distances on the sphere. The spherical triangles use colatitudes, 90° minus pitch, so their pole
 * is the point straight down. UnprojectPoint relies on DestinationDirection for the fisheye, and
 * ImagePointsAngle chains UnprojectPoint with AngularDistance, so a change to the linear case also
 * reaches the focal length solvers. Nothing here keeps state between calls.
 */
#include "mosaro/engine/Geometry.h"

#include <cmath>

using namespace vk;

// The result lies in (−π, π], so −π itself becomes π. It goes one turn at a time, which suits
// angles only a few turns out.
double WrapPi(double a) {
  while (a > kPi) a -= kTwoPi;
  while (a <= -kPi) a += kTwoPi;
  return a;
}

// For line orientations, which repeat after half a turn.
double WrapHalfPi(double a) {
  while (a > kHalfPi) a -= kPi;
  while (a <= -kHalfPi) a += kPi;
  return a;
}

// Rounding can push a cosine slightly past 1, for which acos would return NaN.
static double ClampedAcos(double v) { return std::acos(Clamp(v, -1.0, 1.0)); }

double AngleFromAxis(double yaw, double pitch) {
  return ClampedAcos(std::cos(WrapPi(yaw)) * std::cos(pitch));
}

double AngularDistance(const Vec2d& d1, const Vec2d& d2) {
  double c1 = kHalfPi - d1.y, c2 = kHalfPi - d2.y;
  return ClampedAcos(std::sin(c1) * std::sin(c2) * std::cos(WrapPi(d1.x - d2.x)) +
                     std::cos(c1) * std::cos(c2));
}

// Treats the sphere as flat, with yaw narrowed by the cosine of the mean pitch, so it holds for
// small separations. Wrapping keeps yaws 3.1 and −3.1 only 0.083 apart.
double ApproxAngularDistanceSq(const Vec2d& d1, const Vec2d& d2) {
  double dy = WrapPi(d1.x - d2.x), dp = WrapPi(d1.y - d2.y);
  double c = dy * std::cos((d1.y + d2.y) / 2);
  return dp * dp + c * c;
}

double ApproxAngularDistance(const Vec2d& d1, const Vec2d& d2) {
  return std::sqrt(ApproxAngularDistanceSq(d1, d2));
}

double SphericalSide(double p, double q, double angle) {
  double v = std::cos(p) * std::cos(q) + std::sin(p) * std::sin(q) * std::cos(angle);
  if (v < -1 || v > 1) return 0;
  return std::acos(v);
}

// The angle between sides p and q, opposite s. A side with zero sine leaves it undefined and gives
// 0.
double SphericalAngle(double p, double q, double s) {
  double sp = std::sin(p), sq = std::sin(q);
  if (sp == 0 || sq == 0) return 0;
  double g = (std::cos(s) - std::cos(p) * std::cos(q)) / (sp * sq);
  if (g < -1.000001 || g > 1.000001) return 0;
  if (g < -1) g = -1;
  if (g > 1) g = 1;
  return std::acos(g);
}

// Solves the triangle of pole, start and destination: first the destination's colatitude c, then
// the yaw change d at the pole. From (0, 0) with bearing π/2 and t = 0.5, c is π/2 and d is 0.5,
// giving (−0.5, 0). The yaw is not wrapped.
Vec2d DestinationDirection(const Vec2d& start, double bearing, double t) {
  double b = WrapPi(bearing);
  t = std::fabs(t);
  double c0 = kHalfPi - start.y;
  double c = SphericalSide(c0, t, b);
  if (c == 0) return Vec2d(0.0, kHalfPi);
  if (c == kPi) return Vec2d(0.0, -kHalfPi);
  double d = SphericalAngle(c0, c, t);
  return Vec2d(b < 0 ? start.x + d : start.x - d, kHalfPi - c);
}

double InitialBearing(const Vec2d& d1, const Vec2d& d2) {
  return std::atan2(std::sin(d1.x - d2.x) * std::cos(d2.y),
                    std::cos(d1.y) * std::sin(d2.y) -
                        std::cos(d2.x - d1.x) * std::sin(d1.y) * std::cos(d2.y));
}

double InitialBearing2Pi(const Vec2d& d1, const Vec2d& d2) {
  double b = InitialBearing(d1, d2);
  return b < 0 ? b + kTwoPi : b;
}

Vec2d MidDirection(const Vec2d& d1, const Vec2d& d2) {
  return DestinationDirection(d1, InitialBearing(d1, d2), AngularDistance(d1, d2) / 2);
}

double DirectionBearing(double yaw, double pitch) {
  double b = std::atan2(-std::sin(yaw) * std::cos(pitch), std::sin(pitch));
  return b < 0 ? b + kTwoPi : b;
}

double PlaneBearing(double x, double y) { return std::atan2(-x, y); }

double PlaneBearing2Pi(double x, double y) {
  double b = PlaneBearing(x, y);
  return b < 0 ? b + kTwoPi : b;
}

double RayAngle(const Vec2d& p, double f) { return std::atan2(std::sqrt(p.x * p.x + p.y * p.y), f); }

double ImagePointsAngle(const Vec2d& p1, const Vec2d& p2, double f) {
  return AngularDistance(UnprojectPoint(11, p1, f), UnprojectPoint(11, p2, f));
}

// The distance to the nearest multiple of 90°: both 80° and 100° give 10°.
double RightAngleDeviation(double a) {
  double r = std::fmod(std::fabs(a), kHalfPi);
  return r > kQuarterPi ? kHalfPi - r : r;
}

static int Family(int method) {
  if (method == 21) return 21;
  if (method == 31) return 31;
  return 11;
}

Vec2d ProjectDirection(int method, const Vec2d& d, double f) {
  switch (Family(method)) {
    case 21:
      return Vec2d(f * d.x, f * std::tan(d.y));
    case 31: {
      double theta = AngleFromAxis(d.x, d.y), psi = DirectionBearing(d.x, d.y);
      double r = f * 2 * std::tan(theta / 2);
      return Vec2d(-std::sin(psi) * r, std::cos(psi) * r);
    }
    default: {
      if (!(d.x > -kPi && d.x < kPi && d.y > -kHalfPi && d.y < kHalfPi)) return InvalidPhotoPoint();
      double c = std::cos(d.x);
      // From 90° of yaw on, the tangent would bring the point back on the wrong side, so it goes
      // far out towards its own side instead.
      if (c <= 0) return Vec2d(d.x > 0 ? 32766.0 : -32766.0, d.y > 0 ? 32766.0 : -32766.0);
      return Vec2d(f * std::tan(d.x), f * std::tan(d.y) / c);
    }
  }
}

Vec2d UnprojectPoint(int method, const Vec2d& p, double f) {
  switch (Family(method)) {
    case 21:
      return Vec2d(p.x / f, std::atan2(p.y, f));
    case 31: {
      double rho = std::sqrt(p.x * p.x + p.y * p.y) / f;
      double theta = 2 * std::atan(rho / 2);
      Vec2d d = DestinationDirection(Vec2d(0.0, 0.0), PlaneBearing(p.x, p.y), theta);
      // Three full turns leave sines and cosines unchanged but take yaw out of range, so the
      // linear projection answers such a direction with InvalidPhotoPoint.
      if (theta > kFiveSixthsPi) d.x += kSixPi;
      return d;
    }
    default: {
      double yaw = std::atan2(p.x, f);
      // The cosine allows for the longer distance to points off to the side: with f = 1000, (1000,
      // 1000) has yaw 45° but pitch 35.3°.
      return Vec2d(yaw, std::atan2(std::cos(yaw) * p.y, f));
    }
  }
}

// Both callers floor first, so the cast drops no fraction. NaN fails both comparisons and must be
// caught before the cast, which is undefined for it.
static int LimitCoordinate(double v) {
  if (std::isnan(v)) return 32766;  // no point at all: as far out as the limit
  if (v > 32766) return 32766;
  if (v < -32766) return -32767;
  return (int)v;
}

CPoint RoundPoint(const Vec2d& p) {
  return CPoint(LimitCoordinate(std::floor(p.x + 0.5)), LimitCoordinate(std::floor(p.y + 0.5)));
}

CPoint FloorPoint(const Vec2d& p) {
  return CPoint(LimitCoordinate(std::floor(p.x)), LimitCoordinate(std::floor(p.y)));
}
