// The camera model of a photo: pixel ↔ undistorted image-plane point (principal point and
// one radial coefficient: distorted radius = r × (1 + k r)) ↔ direction on the sphere
// (focal length, viewing direction and roll), and the visibility tests.
#include <algorithm>
#include <cmath>

#include "mosaro/engine/Kpic.h"

using namespace vk;

// Converts between photo pixels, points on the undistorted image plane and directions (yaw,
// pitch), and tests whether a direction or pixel lies inside the photo. A pixel goes outward
// through PixelToImagePoint and ImagePointToDirection; a direction comes back through
// DirectionToImagePoint and ImagePointToPixel. The conversions read the photo's current pose,
// focal length and lens values. CellDirections caches the outward path for cell centres, so
// Refresh must run after a camera change before At is called.
Vec2d CKpic::PixelToImagePoint(const Vec2d& p) const {
  Vec2d d = p - principal;
  double r = d.Length();
  if (std::fabs(lensK) >= 1e-8 && r > 10) {
    // Solves k·ρ² + ρ − r = 0 for the undistorted radius ρ. With lensK 0.0001 and r 1100, c is
    // 1.44 and ρ = 0.2 / 0.0002 = 1000, which × 1.1 gives 1100 again. When c is not positive the
    // distance stays uncorrected.
    double c = 4 * lensK * r + 1;
    if (c > 0) d *= ((std::sqrt(c) - 1) / (2 * lensK)) / r;
  }
  return d;
}

Vec2d CKpic::ImagePointToPixel(const Vec2d& q) const {
  Vec2d d = q;
  if (std::fabs(lensK) >= 1e-8) {
    // The factor stays within 0.7 to 1.3, so a point far outside the photo cannot fold back
    // through the centre when lensK is negative.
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
  return DirectionToImagePoint(d, std::tan(d.y), CameraTurn());
}

CKpic::Turn CKpic::CameraTurn() const {
  return Turn{std::sin(pitch), std::cos(pitch), std::sin(roll), std::cos(roll)};
}

Vec2d CKpic::DirectionToImagePoint(const Vec2d& d, double t, const Turn& k) const {
  double dyaw = d.x - yaw;
  double cy = std::cos(dyaw);
  double e = t * k.sinPitch + k.cosPitch * cy;
  // From 90° off the viewing axis onward nothing projects onto the image plane, and dividing by e
  // would mirror the point to the front.
  if (e <= 0) return InvalidPhotoPoint();
  double y = (t * k.cosPitch - k.sinPitch * cy) / e;
  double x = std::sin(dyaw) / e;
  return Vec2d((k.cosRoll * x + k.sinRoll * y) * focal, (-k.sinRoll * x + k.cosRoll * y) * focal);
}

Vec2d CKpic::DirectionToPixelPos(const Vec2d& d) const {
  return DirectionToPixelPos(d, std::tan(d.y), CameraTurn());
}

Vec2d CKpic::DirectionToPixelPos(const Vec2d& d, double tanPitch, const Turn& turn) const {
  Vec2d q = DirectionToImagePoint(d, tanPitch, turn);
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

void CellDirections::Refresh(const CKpic& photo, int cell) {
  const double pose[9] = {photo.yaw, photo.pitch, photo.roll, photo.focal, photo.lensK,
                          photo.principal.x, photo.principal.y, (double)photo.Width(), (double)photo.Height()};
  if (cell == cell_ && camera_ != 0 && std::equal(pose, pose + 9, pose_)) return;
  std::copy(pose, pose + 9, pose_);
  ++camera_;  // every entry is out of date now
  const int across = std::max(photo.Width() / cell, 0), down = std::max(photo.Height() / cell, 0);
  // Tiles are dropped when the grid changes, and also when the counter has wrapped to 0, since old
  // stamps could then match a new camera. 0 is kept as the stamp of no camera.
  if (cell != cell_ || across != across_ || down != down_ || camera_ == 0) {
    cell_ = cell;
    across_ = across;
    down_ = down;
    tilesAcross_ = (across + kTile - 1) / kTile;
    tiles_.assign((size_t)tilesAcross_ * ((down + kTile - 1) / kTile), std::vector<Entry>());
    if (camera_ == 0) camera_ = 1;
  }
}

const CellDirections::Entry& CellDirections::At(const CKpic& photo, int u, int v) {
  // Cells outside the grid are worked out anew on each call in spare_, so that reference holds
  // only until the next such call.
  Entry* e = &spare_;
  if (u >= 0 && v >= 0 && u < across_ && v < down_) {
    std::vector<Entry>& tile = tiles_[(size_t)(v / kTile) * tilesAcross_ + u / kTile];
    if (tile.empty()) tile.resize(kTile * kTile);
    e = &tile[(size_t)(v % kTile) * kTile + u % kTile];
  }
  if (e == &spare_ || e->made != camera_) {
    e->direction = photo.PixelToDirection(cell_ * u + cell_ / 2, cell_ * v + cell_ / 2);
    e->tanPitch = std::tan(e->direction.y);
    e->made = e == &spare_ ? 0 : camera_;
  }
  return *e;
}
