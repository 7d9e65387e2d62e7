/*
 * Solves for focal lengths from marks that two photos share, using the fact that two scene points
 * enclose the same angle at the camera in both. CollectMarkPairs turns shared marks into records,
 * and the fits read such records. FitTwoFocals searches over A's focal length; for each trial
 * value EstimateSecondFocal supplies a start for B, RefineSecondFocal improves it and PairAngleRms
 * scores the two. TwoPairFocal and FitCommonFocal assume one focal length for both photos and
 * share RunFullSearch. Failures come back as special values such as 100000, so callers must test
 * for them.
 */
#include "mosaro/engine/FocalSolvers.h"

#include <cmath>

#include "mosaro/engine/Geometry.h"
#include "mosaro/engine/Kpic.h"

using namespace vk;

MarkPairRecord gMarkPairs[kMarkPairRecords];

namespace {
struct PointPair {
  Vec2d a, b;
};
PointPair gPointPairs[50];

// The added 1e-9 keeps the length above zero for coinciding points, so FocalRatio's divisor is
// zero only when there are no records.
double SegmentLength(const Vec2d& p, const Vec2d& q) { return (q - p).Length() + 1e-9; }

// Σ |P(t)|² along the segment, t = 0, 0.1, … 1.0 summed in steps of 0.1.
double SegmentSpread(const Vec2d& p, const Vec2d& q) {
  double s = 0;
  // Ten additions of 0.1 come to 0.9999999999999999, so the eleventh sample, at q, is still taken.
  for (double t = 0; t <= 1.0; t += 0.1) {
    Vec2d v = p + (q - p) * t;
    s += v.x * v.x + v.y * v.y;
  }
  return s;
}

double LargestMagnitude(double m, const Vec2d& v) {
  return std::max(m, std::max(std::fabs(v.x), std::fabs(v.y)));
}
}  // namespace

// With u = f², the squared cosine of the angle between the rays gives a·u² + b·u + (k² −
// c²)·r1²·r2² = 0, where k is the cosine of the angle between the points seen from the image
// centre. Points (−1000, 0) and (1000, 0) at 60° give u = 3000000 and 333333, so f is 1732 or 577.
double FocalFromAngle(double alpha, const Vec2d& p1, const Vec2d& p2) {
  double c = std::cos(alpha);
  double r1 = p1.Length(), r2 = p2.Length();
  double k = std::cos(PlaneBearing2Pi(p1.x, p1.y) - PlaneBearing2Pi(p2.x, p2.y));
  double a = 1 - c * c;
  double b = 2 * r1 * r2 * k - (r1 * r1 + r2 * r2) * c * c;
  double d = b * b - 4 * a * (k * k - c * c) * r1 * r1 * r2 * r2;
  double f1 = 1.0, f2 = 1.0;
  if (d > 0 && a != 0) {
    double u1 = (std::sqrt(d) - b) / (2 * a), u2 = (-b - std::sqrt(d)) / (2 * a);
    if (u1 > 0) f1 = std::sqrt(u1);
    if (u2 > 0) f2 = std::sqrt(u2);
  }
  // Squaring lets in a root for the supplementary angle, so each root is put back through
  // ImagePointsAngle: in the example 577 gives 120° and loses to 1732.
  double e1 = f1 < 100 ? kNoValue : std::fabs(ImagePointsAngle(p1, p2, f1) - alpha);
  double e2 = f2 < 100 ? kNoValue : std::fabs(ImagePointsAngle(p1, p2, f2) - alpha);
  if (e1 < e2 && e1 < 0.01) return f1;
  if (e2 < e1 && e2 < 0.01) return f2;
  return 100000.0;
}

int CollectMarkPairs(CKpic* a, CKpic* b) {
  if (!a || !b) return 0;
  int pairs = 0;
  for (const MarkRecord& mb : b->marks) {
    if (mb.state == 0 || mb.link <= 2 || pairs >= 50) continue;
    for (const MarkRecord& ma : a->marks)
      if (ma.key == mb.key) {
        gPointPairs[pairs++] = {ma.imagePoint, mb.imagePoint};
        break;
      }
  }
  // Every two shared marks make one record, so 5 marks give 10. The count stops at 99: 15 marks
  // would make 105, and the caller is given the first 99.
  int count = 0;
  for (int p = 0; p < pairs; ++p)
    for (int q = p + 1; q < pairs; ++q) {
      MarkPairRecord& r = gMarkPairs[count];
      r.a1 = gPointPairs[p].a;
      r.a2 = gPointPairs[q].a;
      r.b1 = gPointPairs[p].b;
      r.b2 = gPointPairs[q].b;
      if (count < kMarkPairRecords - 1) ++count;  // the hundredth entry is overwritten
    }
  return count;
}

// Multiplying the root mean square angle difference by fA makes it read roughly as pixels in photo
// A.
double PairAngleRms(const MarkPairRecord* rec, int n, double fA, double fB) {
  if (fA <= 0 || fB <= 0 || n < 1) return kNoValue;
  double s = 0;
  for (int i = 0; i < n; ++i) {
    double d = ImagePointsAngle(rec[i].a1, rec[i].a2, fA) - ImagePointsAngle(rec[i].b1, rec[i].b2, fB);
    s += d * d;
  }
  return std::sqrt(s / n) * fA;
}

double EstimateSecondFocal(MarkPairRecord* rec, int n, double fA) {
  if (fA < 50 || n < 1) return kHalfHundredThousand;
  double sfa = 0, sa = 0;
  for (int i = 0; i < n; ++i) {
    double alpha = ImagePointsAngle(rec[i].a1, rec[i].a2, fA);
    // Overwritten for each fA tried, so after FitTwoFocals it holds the angles of the last sample,
    // not necessarily those of the result.
    rec[i].cachedAngle = alpha;
    double f = FocalFromAngle(alpha, rec[i].b1, rec[i].b2);
    // Leaves out the 100000 with which FocalFromAngle reports failure. Wide angles weigh more:
    // 1000 at 0.2 and 2000 at 0.6 average to 1750.
    if (f > 100 && f < 100000) {
      sfa += f * alpha;
      sa += alpha;
    }
  }
  return sa == 0 ? kHalfHundredThousand : sfa / sa;
}

namespace {
// The search of TwoPairFocal and FitCommonFocal: all three values every pass.
struct FullSearch {
  double step0, converge, shrink, grow;
  int passes;
  double lo, hi;  // x outside: that x is the result (0, 0: no bound)
  double hLimit, failValue;
};

// Three-point descent: the step shrinks when the middle is lowest and grows from the second move
// in a row after that. It ends once h is under converge · x; running out of passes or exceeding
// hLimit gives failValue.
template <typename E>
double RunFullSearch(double x, const FullSearch& p, E error) {
  double h = x * p.step0;
  int counter = 0;
  for (int pass = 0; pass < p.passes; ++pass) {
    double em = error(x - h), e0 = error(x), ep = error(x + h);
    if (e0 <= em && e0 <= ep) {
      if (h < p.converge * x) return x;
      h *= p.shrink;
      counter = 0;
    } else if (em < e0 && em < ep) {
      x -= h;
      // After this cap x − h is at least (x + 100) / 2, so the lower sample stays above 100 while
      // x does.
      if (--counter < -1) h = std::min(h * p.grow, (x - 100) / 2);
    } else if (ep < e0 && ep < em) {
      x += h;
      if (++counter > 1) h *= p.grow;
    }
    if (p.hi > 0 && (x < p.lo || x > p.hi)) return x;
    if (h > p.hLimit) return p.failValue;
  }
  return p.failValue;
}
}  // namespace

double TwoPairFocal(const MarkPairRecord& r) {
  double m = 100;
  for (const Vec2d* v : {&r.a1, &r.a2, &r.b1, &r.b2}) m = LargestMagnitude(m, *v);
  FullSearch p{0.1, 0.02, 0.5, 2.0, 51, 0, 0, 100000, 100000.0};
  return RunFullSearch(10 * m, p, [&](double x) {
    // At long focal lengths angles shrink about as 1/x, so their bare difference would fall
    // towards zero and draw the search outwards; the factor x cancels that.
    return std::fabs(ImagePointsAngle(r.a1, r.a2, x) - ImagePointsAngle(r.b1, r.b2, x)) * x;
  });
}

// Both photos take the same x. For f0 = 5000 the start is 3000, and an x outside 2400 to 3750 ends
// the search as its result.
double FitCommonFocal(const MarkPairRecord* rec, int n, double f0) {
  double start = std::min(f0, 3000.0);
  FullSearch p{0.02, 0.02, 0.7, 1.6, 51, 0.8 * start, 1.25 * start, 3000, 3000.0};
  return RunFullSearch(start, p, [&](double x) { return PairAngleRms(rec, n, x, x); });
}

// fB is the start and, on convergence only, the result; on other exits it keeps its old value.
// Five halvings take the first step of 0.0004 · x below the 0.00002 · x required.
double RefineSecondFocal(const MarkPairRecord* rec, int n, double fA, double& fB) {
  if (fA < 50) return kNoValue;
  auto E = [&](double x) { return PairAngleRms(rec, n, fA, x); };
  double x = fB, h = 0.0004 * x;
  double e0 = E(x), em = E(x - h), ep = E(x + h);
  int counter = 0;
  for (int pass = 0; pass < 51; ++pass) {
    if (e0 <= em && e0 <= ep) {
      if (h < 0.00002 * x) {
        fB = x;
        return e0;
      }
      h /= 2;
      counter = 0;
      em = E(x - h);
      ep = E(x + h);
    } else if (em < e0 && e0 < ep) {
      // The samples shift with x: the old middle becomes the upper one, so ep must be set before
      // e0 is replaced.
      x -= h;
      ep = e0;
      e0 = em;
      if (--counter < -3) h = std::min(2 * h, (x - 100) / 2);
      em = E(x - h);
      ep = E(x + h);  // the step may have grown
    } else if (em > e0 && e0 > ep) {
      x += h;
      em = e0;
      e0 = ep;
      if (++counter > 3) h *= 2;
      ep = E(x + h);
      em = E(x - h);
    } else {
      // The middle is a peak or ties with a side here: move to the lower side, or with equal sides
      // only widen the step.
      if (em < e0 && em < ep) {
        x -= h;
        e0 = em;
        h = std::min(2 * h, (x - 100) / 2);
      } else if (ep < e0 && ep < em) {
        x += h;
        e0 = ep;
      } else {
        h = std::min(2 * h, (x - 100) / 2);
      }
      em = E(x - h);
      ep = E(x + h);
    }
    if (h > 0.002 * x) return e0;
  }
  return e0;
}

// fA is the start and receives A's result, while B's is returned. Each sample runs a whole inner
// fit of B, and bestFB keeps B's value from the lowest error seen so far.
double FitTwoFocals(MarkPairRecord* rec, int n, double& fA) {
  double bestE = kNoValue, bestFB = 100000.0;
  auto E = [&](double x, double* fbOut) {
    double fb = EstimateSecondFocal(rec, n, x);
    RefineSecondFocal(rec, n, x, fb);
    double e = PairAngleRms(rec, n, x, fb);
    if (e < bestE) {
      bestE = e;
      bestFB = fb;
    }
    if (fbOut) *fbOut = fb;
    return e;
  };
  double x = fA, h = 0.05 * x;
  double e0 = E(x, nullptr), em = E(x - h, nullptr), ep = E(x + h, nullptr);
  if (!(e0 < kNoValue || em < kNoValue || ep < kNoValue)) {
    fA = 100000.0;
    return 100000.0;
  }
  int counter = 0;
  for (int pass = 0; pass <= 60; ++pass) {
    if (e0 < em && e0 < ep) {
      if (h < 0.002 * x) {
        fA = x;
        return bestFB;
      }
      h /= 2;
      counter = 0;
      em = E(x - h, nullptr);
      ep = E(x + h, nullptr);
    } else if (em < e0 && e0 < ep) {
      x -= h;
      ep = e0;
      e0 = em;
      if (--counter < -2) h = std::min(1.8 * h, (x - 100) / 2);
      em = E(x - h, nullptr);
      ep = E(x + h, nullptr);
    } else if (em > e0 && e0 > ep) {
      x += h;
      em = e0;
      e0 = ep;
      if (++counter > 2) h *= 2;
      ep = E(x + h, nullptr);
      em = E(x - h, nullptr);
    } else {
      if (em < e0 && em < ep) {
        x -= h;
        e0 = em;
        h = std::min(2 * h, (x - 100) / 2);
      } else if (ep < e0 && ep < em) {
        x += h;
        e0 = ep;
      } else {
        h = std::min(2 * h, (x - 100) / 2);
      }
      em = E(x - h, nullptr);
      ep = E(x + h, nullptr);
    }
    if (x > 100000) break;
  }
  // Without convergence both photos get the x last reached.
  fA = x;
  return x;
}

// A linear projection stretches things away from the image centre, so the segment with the larger
// spread is expected to be the longer one too.
bool TwoPairCheck(const MarkPairRecord& r) {
  double sA = SegmentSpread(r.a1, r.a2), sB = SegmentSpread(r.b1, r.b2);
  double lA = SegmentLength(r.a1, r.a2), lB = SegmentLength(r.b1, r.b2);
  return sA < sB ? lA < lB : lA > lB;
}

// At small angles image length grows in proportion to focal length, so total lengths of 200 in A
// and 300 in B suggest that fB is 1.5 times fA.
double FocalRatio(const MarkPairRecord* rec, int n) {
  double la = 0, lb = 0;
  for (int i = 0; i < n; ++i) {
    la += SegmentLength(rec[i].a1, rec[i].a2);
    lb += SegmentLength(rec[i].b1, rec[i].b2);
  }
  return la == 0 ? 1.0 : lb / la;
}
