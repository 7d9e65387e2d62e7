// Placement of one photo from its linked marks: the error measure, the exact solution
// from two marks, the best pair plus a pattern search, the anchor placements, and the
// photo's own focal length from the angles between its marks.
#include <cmath>
#include <vector>

#include "mosaro/engine/FocalSolvers.h"
#include "mosaro/engine/Kpic.h"

using namespace vk;

// Finds a photo's yaw, pitch and roll, and if wanted its focal length, from marks whose partner
// directions are known. FitFromMarkPairs solves the pose for the pairs of usable marks, keeps the
// best and polishes it with PatternSearchStep. PlacementError reads the marks' stored directions,
// so UpdateMarkGeometry must run after a pose change and before it. SavePlacement and
// RestorePlacement are shared by the pair loop and the search, so the loop restores its best pose
// before the search starts.
static bool IsFitMark(const MarkRecord& m) { return m.state != 0 && m.link > 2; }

double CKpic::PlacementError() {
  int n = GetMarkCount();
  if (n < 1) return -1.0;
  if (focal == 0) return kNoValue;
  double s = 0;
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (IsFitMark(marks[i])) {
      s += ApproxAngularDistanceSq(marks[i].dir, marks[i].partnerDir);
      ++count;
    }
  if (count < 1) return kNoValue;
  // The root mean square angle times the focal length gives pixels: 0.001 at focal 800 is 0.8. Few
  // marks fit almost any pose, so a surcharge follows, making 1.1 with three marks.
  double e = std::sqrt(s / count) * focal;
  if (count < 3) e += 10;
  else if (count == 3) e += 0.3;
  else if (count == 4) e += 0.1;
  return e;
}

bool CKpic::PlaceFromTwoMarks(int i, int j) {
  const MarkRecord* a = &marks[i];
  const MarkRecord* b = &marks[j];
  // The mark farther from the axis becomes the base, because the bearing of a mark close to the
  // axis is poorly determined. If even that one lies on the axis, the pair gives no roll.
  if (b->rayAngle > a->rayAngle) std::swap(a, b);
  if (a->rayAngle == 0) return false;
  double delta = WrapPi(b->rayBearing - a->rayBearing);
  double d = SphericalSide(a->rayAngle, b->rayAngle, delta);
  double c = 0;
  if (delta != 0 && delta != kHalfPi) {
    c = SphericalAngle(a->rayAngle, d, b->rayAngle);
    if (delta < 0) c = -c;
  }
  // View centre, a and b form a spherical triangle, with c its angle at a. Turning from the line
  // a–b by c points to the view centre, which lies a's ray angle away.
  double bearing = WrapPi(InitialBearing(a->partnerDir, b->partnerDir) + c);
  Vec2d view = DestinationDirection(a->partnerDir, bearing, a->rayAngle);
  yaw = view.x;
  pitch = view.y;
  roll = WrapPi(InitialBearing2Pi(view, a->partnerDir) - a->rayBearing);
  return true;
}

double CKpic::FitFromMarkPairs() {
  UpdateMarkRays();
  if (CountLinkedMarks() < 2) {
    layoutState = -1;
    return kNoValue;
  }
  int n = GetMarkCount();
  double best = kNoValue;
  // Saved before the loop so that the restore below brings back the old pose when no pair could be
  // solved.
  SavePlacement();
  int solved = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsFitMark(marks[i])) continue;
    for (int j = i + 1; j < n; ++j) {
      if (!IsFitMark(marks[j])) continue;
      if (!PlaceFromTwoMarks(i, j)) continue;
      ++solved;
      UpdateMarkGeometry();
      double e = PlacementError();
      if (e < best) {
        best = e;
        SavePlacement();
      }
    }
  }
  RestorePlacement();
  if (solved == 0) {
    layoutState = -1;
    return kNoValue;
  }
  if (n < 3) return 1.0;
  best = kNoValue;
  for (int k = 0; k < 50; ++k) {
    double e = PatternSearchStep();
    if (std::fabs(e - best) < 0.025) break;
    if (e < best) best = e;
  }
  residual = best;
  return best;
}

double CKpic::PatternSearchStep() {
  double yaw0 = yaw, pitch0 = pitch, roll0 = roll;
  SavePlacement();
  Vec2d delta = (Direction() - ImagePointToDirection(SmallStep())).Abs();
  // The trial steps are fractions of a pixel: at width 1000 the roll step is 0.0001, which moves a
  // point 500 pixels from the centre by 0.05.
  double deltaRoll = 0.1 / Width();
  UpdateMarkGeometry();
  double best = PlacementError();
  for (int i = 0; i < 27; ++i) {
    Vec3d c = CubeDirection(i);
    yaw = yaw0 + c.x * delta.x;
    pitch = pitch0 + c.y * delta.y;
    roll = roll0 + c.z * deltaRoll;
    UpdateMarkGeometry();
    double e = PlacementError();
    if (e < best) {
      best = e;
      SavePlacement();
    }
  }
  RestorePlacement();
  UpdateMarkGeometry();
  return best;
}

void CKpic::PlacePixelAt(const Vec2d& p, const Vec2d& target) {
  Vec2d q = PixelToImagePoint(p);
  double theta = OffAxisAngle(q);
  double b = WrapPi(PlaneBearing2Pi(q.x, q.y) + kPi + roll);
  Vec2d view = DestinationDirection(target, b, theta);
  yaw = view.x;
  pitch = view.y;
  Vec2d aim = target;
  // Away from the equator the bearing back along an arc is not simply the outward one plus π. Two
  // rounds therefore shift the aim by the error that remains; roll is kept.
  for (int k = 0; k < 2; ++k) {
    Vec2d cur = PixelPosToDirection(p);
    aim += target - cur;
    view = DestinationDirection(aim, b, theta);
    yaw = view.x;
    pitch = view.y;
  }
}

void CKpic::PlaceFromOriginMark() {
  int i = FindOriginMark();
  if (i < 0) {
    yaw = pitch = 0.0;
    return;
  }
  UpdateMarkRays();
  double theta = marks[i].rayAngle;
  double b = WrapPi(kPi + marks[i].rayBearing + roll);
  Vec2d view = DestinationDirection(Vec2d(0.0, 0.0), b, theta);
  yaw = view.x;
  pitch = view.y;
  Vec2d aim(0.0, 0.0);
  for (int k = 0; k < 2; ++k) {
    UpdateMarkGeometry();
    aim += Vec2d(0.0, 0.0) - marks[i].dir;
    view = DestinationDirection(aim, b, theta);
    yaw = view.x;
    pitch = view.y;
  }
}

double CKpic::PairFocal(int i, int j) const {
  if (i == j || marks[i].state == 0 || marks[j].state == 0) return 100000.0;
  return FocalFromAngle(AngularDistance(marks[i].partnerDir, marks[j].partnerDir),
                        marks[i].imagePoint, marks[j].imagePoint);
}

double CKpic::FocalResidual() {
  int n = GetMarkCount();
  if (n < 2) return kNoValue;
  double s = 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (!IsFitMark(marks[i])) continue;
    for (int j = i + 1; j < n; ++j) {
      if (!IsFitMark(marks[j])) continue;
      // Compares angles between marks, not positions, so the residual depends on the focal length
      // but not on the pose.
      double e = AngularDistance(marks[i].partnerDir, marks[j].partnerDir) -
                 ImagePointsAngle(marks[i].imagePoint, marks[j].imagePoint, focal);
      s += e * e;
      ++count;
    }
  }
  if (count == 0) return kNoValue;
  return std::sqrt(s / count) * focal;
}

double CKpic::EstimateFocal() {
  int n = GetMarkCount();
  if (n < 2) return kNoValue;
  struct Estimate {
    uint32_t v, w;
  };
  std::vector<Estimate> est;
  for (int i = 0; i < n; ++i) {
    if (marks[i].link <= 2) continue;
    for (int j = i + 1; j < n; ++j) {
      if (marks[j].link <= 2) continue;
      double f = PairFocal(i, j);
      if (f > 100 && f < 1000000)
        est.push_back({(uint32_t)(f * 100), (uint32_t)((marks[i].imagePoint - marks[j].imagePoint).Length() * 100)});
    }
  }
  auto weightedMean = [&](double lo, double hi, bool all, double* mean) {
    double sv = 0, sw = 0;
    for (const Estimate& e : est)
      if (all || (lo < e.v && e.v < hi)) {
        sv += (double)e.v * e.w;
        sw += e.w;
      }
    if (sw == 0) return false;
    *mean = sv / sw;
    return true;
  };
  double m;
  if (est.empty() || !weightedMean(0, 0, true, &m)) return kNoValue;
  double kept;
  // A second mean drops outliers: estimates 800 and 820 of weight 3 and 2000 of weight 1 average
  // 980, the band is 686 to 1274, and the result is 810. Pairs of marks farther apart weigh more.
  if (!weightedMean((double)(uint32_t)(m * 0.7), (double)(uint32_t)(m * 1.3), false, &kept))
    return kNoValue;
  focal = kept / 100;
  return FocalResidual();
}

void CKpic::FitFreeFocal() {
  EstimateFocal();  // a failed estimate leaves the focal length as it was
  FitFromMarkPairs();
  UpdateMarkGeometry();
}

void CKpic::FitFixedFocal() {
  FitFromMarkPairs();
  UpdateMarkGeometry();
}

double CKpic::PlacementQuality(double fRef) {
  int n = CountLinkedMarks();
  if (n < 2 || fRef <= 0) return kNoValue;
  if (n < 3) return kNoValue / 3;
  // Smaller is better. A focal length twice fRef multiplies the value by 10 × 0.69 + 1, about 7.9,
  // and residual must come from a fit already made.
  return (double)(GetMarkCount() / n) * (2 * RightAngleDeviation(roll) + 1) *
         (10 * std::fabs(std::log(focal / fRef)) + 1) * (5 * residual / std::sqrt((double)n));
}
