// The camera model of a photo: pixel ↔ undistorted image-plane point (principal point and
// one radial coefficient: distorted radius = r × (1 + k r)) ↔ direction on the sphere
// (focal length, viewing direction and roll), and the visibility tests.
#include <cmath>

#include "mosaro/engine/Kpic.h"

using namespace vk;

Vec2d CKpic::PixelToImagePoint(const Vec2d& p) const {
  Vec2d d = p - principal;
  double r = d.Length();
  if (std::fabs(lensK) >= 1e-8 && r > 10) {
    double c = 4 * lensK * r + 1;
    if (c > 0) d *= ((std::sqrt(c) - 1) / (2 * lensK)) / r;
  }
  return d;
}

Vec2d CKpic::ImagePointToPixel(const Vec2d& q) const {
  Vec2d d = q;
  if (std::fabs(lensK) >= 1e-8) {
    double s = Clamp(d.Length() * lensK, -0.3, 0.3);
    d *= 1 + s;
  }
  return d + principal;
}

Vec2d CKpic::ImagePointToDirection(const Vec2d& q) const {
  if (focal <= 50) return Vec2d(0.0, 0.0);
  double cr = std::cos(roll), sr = std::sin(roll);
  double x = (q.x * cr - q.y * sr) / focal;
  double y = (q.x * sr + q.y * cr) / focal;
  double t = std::tan(pitch), c = std::cos(pitch);
  double delta = std::atan2(x, (1 - y * t) * c);
  return Vec2d(yaw + delta, WrapHalfPi(std::atan2(std::cos(delta) * (y + t), 1 - y * t)));
}

Vec2d CKpic::DirectionToImagePoint(const Vec2d& d) const {
  double t = std::tan(d.y);
  double dyaw = d.x - yaw;
  double e = t * std::sin(pitch) + std::cos(pitch) * std::cos(dyaw);
  if (e <= 0) return InvalidPhotoPoint();
  double y = (t * std::cos(pitch) - std::sin(pitch) * std::cos(dyaw)) / e;
  double x = std::sin(dyaw) / e;
  double cr = std::cos(roll), sr = std::sin(roll);
  return Vec2d((cr * x + sr * y) * focal, (-sr * x + cr * y) * focal);
}

Vec2d CKpic::DirectionToPixelPos(const Vec2d& d) const {
  Vec2d q = DirectionToImagePoint(d);
  if (q == InvalidPhotoPoint()) return q;  // stays far outside every picture
  return ImagePointToPixel(q);
}

double CKpic::OffAxisAngle(const Vec2d& q) const {
  return std::atan2(std::sqrt(q.x * q.x + q.y * q.y), focal);
}

bool CKpic::SeesDirection(const Vec2d& d) const {
  if (AngularDistance(Direction(), d) > kThirdPi) return false;
  return size.PtInRect(DirectionToPixelPoint(d));
}

bool CKpic::SeesDirectionInside(const Vec2d& d) const {
  CRect inner = size;
  inner.DeflateRect(20, 20);
  return inner.PtInRect(DirectionToPixelPoint(d));
}

bool CKpic::IsInsideMargin(int x, int y, int margin) const {
  CRect inner = size;
  inner.DeflateRect(margin, margin);
  return inner.PtInRect(CPoint(x, y));
}
