// Position search: the new photo B is slid over its fixed neighbour A inside a window that
// follows from their cells, the two are compared on their contrast maps and then their
// pixels, a short list of candidate placements is narrowed in seven stages (with small
// turns about B's axis), and the best candidate is confirmed by tie points.
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

namespace {
// Codes read like a number pad without 5, and the result is an offset from B's centre: code 4
// returns (tx, 0), a point right of it. Any other code gives 30000, which FindPosition tests
// before using the shift.
CPoint AnchorShift(int code, int tx, int ty) {
  switch (code) {
    case 1: return CPoint(tx, ty);
    case 2: return CPoint(0, ty);
    case 3: return CPoint(-tx, ty);
    case 4: return CPoint(tx, 0);
    case 6: return CPoint(-tx, 0);
    case 7: return CPoint(tx, -ty);
    case 8: return CPoint(0, -ty);
    case 9: return CPoint(-tx, -ty);
    default: return CPoint(30000, 30000);
  }
}

void ApplyCandidate(CKpic* b, const PlacementCandidate& c) {
  b->yaw = c.yaw;
  b->pitch = c.pitch;
  b->roll = c.roll;
  b->focal = c.focal;
}

// Snapshots B's pose as it stands, so B must already be placed with the anchor on the target when
// this runs.
PlacementCandidate MakeCandidate(CKpic* b, CKpic* a, CPoint anchor, const Vec2d& target, double score) {
  PlacementCandidate c;
  c.photo = b;
  c.yaw = b->yaw;
  c.pitch = b->pitch;
  c.roll = b->roll;
  c.focal = b->focal;
  c.anchorX = anchor.x;
  c.anchorY = anchor.y;
  c.neighbour = a;
  c.targetYaw = target.x;
  c.targetPitch = target.y;
  c.score = score;
  return c;
}

Vec2d TargetOf(const PlacementCandidate& c) { return Vec2d(c.targetYaw, c.targetPitch); }

// A cleared list with a copy of the given one.
CandidateList CopyOf(const CandidateList& list) {
  CandidateList l;
  l.CopyFrom(list);
  return l;
}

// An empty rectangle counts as 0, so strides derived from it fall to their lower clamp of 1.
int Area(const CRect& r) { return r.IsRectEmpty() ? 0 : r.Width() * r.Height(); }
}  // namespace

// Returns 1 for an accepted placement, -1 when no usable candidate or too few linked marks remain,
// and 0 when a confirmation fails at a level that stops there. Otherwise the last confirmation's
// result is passed on.
int CVkCore::FindPosition(CKpic* a, CKpic* b, int direction, int level) {
  if (!a || !b || Cancelled()) return -1;
  LoadPhotoPixels(b);
  if (!b->featuresComplete) b->BuildFeatureGrid();
  candidates.Clear();
  int wB = b->Width(), hB = b->Height(), wA = a->Width(), hA = a->Height();
  CPoint cB(wB / 2, hB / 2), tB(wB / 3, hB / 3), uB(wB / 10, hB / 10);
  int codeB = RotateDirectionCode(direction, b->rotation);
  int codeA = RotateDirectionCode(direction, a->rotation);
  CPoint shift = AnchorShift(codeB, tB.x, tB.y);
  if (shift.x == 30000) return -1;
  CPoint anchor = cB + shift;
  CPoint cA(wA / 2, hA / 2), a3(wA / 3, hA / 3), a4(wA / 4, hA / 4), a6(wA / 6, hA / 6), a7(wA / 7, hA / 7);
  CPoint r = cA;
  CRect window(0, 0, 0, 0);
  // Even codes are side neighbours, odd ones diagonal. For code 4 and A of 640x480, the centre
  // moves to (160, 240) and the window spans x -160 to 480 and y 172 to 308, before clipping to A.
  if (codeA % 2 == 0) {
    switch (codeA) {
      case 2: r += CPoint(0, -a4.y); window.InflateRect(a7.x, cA.y); break;
      case 4: r += CPoint(-a4.x, 0); window.InflateRect(cA.x, a7.y); break;
      case 6: r += CPoint(a4.x, 0); window.InflateRect(cA.x, a7.y); break;
      case 8: r += CPoint(0, a4.y); window.InflateRect(a7.x, cA.y); break;
      default: return -1;
    }
    window.OffsetRect(r);
    if (level == 2 || level == 3) {
      if (!TwoDimensional()) window.InflateRect(a7.x, a7.y);
      else {
        window.InflateRect(a6.x, a6.y);
        window.InflateRect(a6.x, a6.y);
      }
      // The two levels try different parts of B. With code 4 and B 640 wide the anchor starts at x
      // = 533; level 2 pushes it outwards to 597 and level 3 back towards the centre, to 469.
      int sign = level == 2 ? 1 : -1;
      switch (codeB) {
        case 2: anchor += CPoint(0, sign * uB.y); break;
        case 4: anchor += CPoint(sign * uB.x, 0); break;
        case 6: anchor += CPoint(-sign * uB.x, 0); break;
        case 8: anchor += CPoint(0, -sign * uB.y); break;
        default: return -1;
      }
    }
  } else {
    // For a diagonal neighbour only level 1 limits the window, to a third of A's size on either
    // side of the shifted centre; other levels search all of A.
    if (level == 1) {
      switch (codeA) {
        case 1: r += CPoint(-a7.x, -a7.y); break;
        case 3: r += CPoint(a7.x, -a7.y); break;
        case 7: r += CPoint(-a7.x, a7.y); break;
        case 9: r += CPoint(a7.x, a7.y); break;
        default: return -1;
      }
      window.OffsetRect(r);
      window.InflateRect(a3.x, a3.y);
    } else {
      window = a->size;
    }
  }
  window &= a->size;
  // GridSearch takes B's roll on entry as its base for turns, so the reset has to come first.
  ResetFocalAndRoll(b, nullptr);
  if (GridSearch(a, window, b, anchor, candidates) < 0) return -1;

  // Assessment and acceptance.
  double limit = searchThreshold;
  // Needs a positive layoutState and more than 4 linked marks. With a limit of 10, a residual of 5
  // passes at once, while 12 gets one refinement and must then drop below 7. A single column or
  // row has a looser last chance, judged on the residual left by that refinement. The call can
  // therefore change B's fit and layoutState.
  auto acceptance = [&]() {
    if (!(b->layoutState > 0 && b->CountLinkedMarks() > 4)) return false;
    if (b->residual < 0.6 * limit) return true;
    if (b->residual < 1.5 * limit) {
      b->layoutState = 3;
      RefineMarks(b, 0.25, 4);
      b->FitFromMarkPairs();
      RecheckMarks(b);
      b->layoutState = 0;
      if (b->residual < 0.7 * limit) return true;
    }
    if (SingleColumn() && b->residual < 1.2 * limit) return true;
    if (SingleRow() && b->residual < limit) return true;
    return false;
  };
  if (SingleColumn()) {
    CandidateList rescored;
    for (PlacementCandidate c : candidates.Items()) {
      if (!c.photo) continue;
      c.score *= (10 * RightAngleDeviation(c.roll) + 1) * (5 * c.yaw + 1);
      rescored.Insert(c, 5, 0);
    }
    candidates = rescored;
  }
  // Lower scores are better, and a null photo marks an entry without a candidate, so it is tested
  // before the score.
  PlacementCandidate c = candidates.Head();
  if (!c.photo || c.score > (SingleColumn() ? 40000 : 20000)) return -1;
  // With fewer than two fixed photos, the focal restarts from the longer side of the reference
  // photo, 640 for 640x480. Calling this before both attempts keeps the first from influencing the
  // focal of the second.
  auto startFocal = [&]() {
    if (fixedCount < 2) {
      CKpic* ref = GetReferencePhoto();
      compositionFocal = ref->focal = (double)std::max(ref->Width(), ref->Height());
    }
  };
  // Has to run before acceptance(): in a single column it raises the residual by B's deviation
  // from a right angle, and acceptance judges that raised value. The layout is backed up only when
  // its quality figure is lower than the stored one.
  auto keepBest = [&](int res) {
    if (res > 0 && SingleColumn()) b->residual *= 10 * RightAngleDeviation(b->roll) + 1;
    if (b->layoutState > 0 || res >= 0) {
      double e = b->PlacementQuality(compositionFocal);
      if (e < b->backup.score) b->BackupLayout(compositionFocal, e);
    }
  };
  startFocal();
  UnplacePhoto(b);
  ResetFocalAndRoll(b, nullptr);
  // Applied last, so that neither the unplacing nor the reset can overwrite the candidate's angles
  // and focal.
  ApplyCandidate(b, c);
  counters[7] -= 10;
  int res = ConfirmByTiePoints(b);
  keepBest(res);
  if (res < 1 && level == 1) return 0;
  if (acceptance()) return 1;
  startFocal();
  UnplacePhoto(b);
  ResetFocalAndRoll(b, nullptr);
  ApplyCandidate(b, c);
  // The second attempt starts from the matched pair itself: the candidate's anchor pixel in B and
  // the composition point of its target direction.
  res = ConfirmFromKeyPoint(b, c.anchorX, c.anchorY, DirectionToPoint(TargetOf(c)));
  keepBest(res);
  if (res < 1 && (level == 1 || level == 2)) return 0;
  int linked = b->CountLinkedMarks(), occupied = b->GetMarkCount();
  // Refuses B unless more than about a third of its marks are linked: with 9 marks, 3 linked fail
  // and 4 pass. No marks at all also fails, as 0 >= 0.
  if (occupied / 3 >= linked) return -1;
  // acceptance() stands last because it may refit B; the cheaper tests have to pass first.
  if (b->layoutState > 0 && linked > 4 && linked >= occupied / 2 && b->residual < limit && acceptance())
    return 1;
  b->layoutState = 0;
  return res;
}

// Each trial moves B itself, so B is left in the last pose tried, not the best one. The caller
// must apply a candidate from the list afterwards. Returns 1 with the list filled, or -1 when a
// stage finds nothing that stands out or the run is cancelled between stages.
int CVkCore::GridSearch(CKpic* a, CRect window, CKpic* b, CPoint anchor, CandidateList& list) {
  if (!a || !b || Cancelled()) return -1;
  if (LoadPhotoPixels(a) < 0 || !a->BuildContrastMaps(&workers_)) return -1;
  if (LoadPhotoPixels(b) < 0 || !b->BuildContrastMaps(&workers_)) return -1;
  b->WeightFeatures();
  window &= a->size;
  int wA = a->Width(), hA = a->Height();
  // Larger photos get a coarser grid: a longer side of 640 gives s = 1 and steps of 16 pixels,
  // 1600 gives 3 and 48, and from 2250 on it stays at 4 and 64.
  int s = Clamp(std::max(wA, hA) / 750 + 1, 1, 4);
  int coarse = 16 * s;
  double b0 = b->roll;
  // When the rolls differ by more than 0.05 radians, each grid point is tried with B's own roll
  // and again with A's.
  bool twoRolls = std::fabs(a->roll - b0) > 0.05;
  double best = kNoValue, sum = 0;
  int n = 0;
  list.Clear();
  const int N = 80;
  // An angle worth about 32 pixels at A's focal, 0.05 for a focal of 640. Later stages shrink it
  // along with their step; stage 7 keeps the 4 pixels of stage 5.
  double separation = 32 / a->focal;
  // Scores from kHalfMillion up stay out of the mean, so refused placements cannot make an
  // ordinary score look good beside it.
  auto accumulate = [&](double score) {
    if (score < kHalfMillion) {
      sum += score;
      ++n;
    }
  };
  auto step = [&]() {
    counters[7] -= 1;
    PollProgress();
    return !Cancelled();
  };
  // Stage 1: the coarse grid.
  bool stop = false;
  for (int x = window.left; x <= window.right && !stop; x += coarse) {
    if (!step()) {
      stop = true;
      break;
    }
    for (int y = window.top; y <= window.bottom; y += coarse) {
      Vec2d dir = a->PixelToDirection(x, y);
      for (int turn = 0; turn < (twoRolls ? 2 : 1); ++turn) {
        b->roll = turn == 0 ? b0 : a->roll;
        b->PlacePixelAt(Vec2d(anchor), dir);
        double score = CoarseSimilarity(a, b, x, y, N, best);
        if (list.Insert(MakeCandidate(b, a, anchor, dir, score), 15, separation) == 1) best = score;
        accumulate(score);
      }
    }
  }
  if (n == 0 || Cancelled()) return -1;
  double mean = sum / n;
  list.Prune(2.5);
  // The best placement must stand out from the average: with a mean of 1000 it may score 630 at
  // most. The next two stages add to the same sum and relax the factor to 0.85 and 0.9.
  if (list.Head().score > 0.63 * mean) return -1;
  // Stage 2: step 16 around the coarse candidates.
  if (s > 1) {
    // Works through a copy because the inserts below change the list. The list is not cleared, so
    // the coarse candidates compete with their refinements, and the centre point p is skipped as
    // already scored.
    CandidateList l = CopyOf(list);
    l.Prune(2.5);
    best = l.Head().score;
    separation = 25 / a->focal;
    for (const PlacementCandidate& c : l.Items()) {
      if (!c.photo) continue;
      ApplyCandidate(b, c);
      CPoint p = a->DirectionToPixelPoint(TargetOf(c));
      CRect square(p.x, p.y, p.x, p.y);
      square.InflateRect(coarse, coarse);
      square &= a->size;
      CPoint k(c.anchorX, c.anchorY);
      for (int x = square.left; x <= square.right; x += 16)
        for (int y = square.top; y <= square.bottom; y += 16) {
          if (CPoint(x, y) == p) continue;
          Vec2d dir = a->PixelToDirection(x, y);
          b->PlacePixelAt(Vec2d(k), dir);
          double score = CoarseSimilarity(a, b, x, y, N, best);
          list.Insert(MakeCandidate(b, a, k, dir, score), 10, separation);
          accumulate(score);
        }
    }
    list.Prune(2.5);
    if (n == 0 || list.Head().score > 0.85 * (sum / n)) return -1;
    if (!step()) return -1;
  }
  // Stage 3: turns about B's axis.
  if (connectedRegion.Width() > 0) {
    CandidateList l = CopyOf(list);
    best = l.Head().score;
    l.Prune(2.5);
    for (const PlacementCandidate& c : l.Items()) {
      if (!c.photo) continue;
      ApplyCandidate(b, c);
      CPoint p = a->DirectionToPixelPoint(TargetOf(c));
      CPoint k(c.anchorX, c.anchorY);
      double r0 = c.roll;
      // Eases the end bound by 1e-12 so that rounding does not drop the last turn.
      for (double t = r0 - 0.2; t <= r0 + 0.2 + 1e-12; t += 0.02) {
        if (t == r0) continue;
        b->roll = t;
        // Changing the roll moves the anchor off its target, so B is placed again after every
        // turn.
        b->PlacePixelAt(Vec2d(k), TargetOf(c));
        // Turning costs score: a turn of 0.1 raises 1000 to 1200, so it wins only if the match
        // improves by more than that.
        double score = CoarseSimilarity(a, b, p.x, p.y, N, best) * (1 + 2 * std::fabs(r0 - t));
        list.Insert(MakeCandidate(b, a, k, TargetOf(c), score), 10, separation);
        accumulate(score);
      }
    }
    if (n == 0 || list.Head().score > 0.9 * (sum / n)) return -1;
    if (!step()) return -1;
  }
  list.Prune(1.5);
  if (Cancelled()) return -1;
  // Stage 4: key points, step 8.
  sum = 0;
  n = 0;
  {
    CandidateList l = CopyOf(list);
    l.Prune(1.5);
    separation = 8 / a->focal;
    list.Clear();
    CRect inner = a->size;
    inner.DeflateRect(20, 20);
    for (const PlacementCandidate& c : l.Items()) {
      if (!c.photo) continue;
      ApplyCandidate(b, c);
      // The direction midway between the two photos is the first guess for a key point. The order
      // is the feature nearest to it, then a point chosen inside the overlap, then the midpoint
      // itself. Each must land in A at least 20 pixels from the edge, and a candidate with none is
      // dropped.
      Vec2d m = MidDirection(b->Direction(), a->Direction());
      auto imageOf = [&](CPoint k) { return a->DirectionToPixelPoint(b->PixelToDirection(k.x, k.y)); };
      CPoint key, q;
      bool found = false;
      CPoint first = b->DirectionToPixelPoint(m);
      CPoint nearest = b->NearestFeature(first.x, first.y, 0);
      // (0, 0) is taken to mean that no feature was found.
      if (nearest != CPoint(0, 0) && inner.PtInRect(imageOf(nearest))) {
        key = nearest;
        found = true;
      }
      if (!found) {
        CRect o = ProjectOutline(b, a);
        CRect shrunk = o;
        shrunk.DeflateRect(20, 20);
        CPoint flat = b->FlattestPointInRect(shrunk.IsRectEmpty() ? o : shrunk);
        if (inner.PtInRect(imageOf(flat))) {
          key = flat;
          found = true;
        }
      }
      if (!found && inner.PtInRect(imageOf(first))) {
        key = first;
        found = true;
      }
      if (!found) continue;
      q = imageOf(key);
      CRect square(q.x, q.y, q.x, q.y);
      // Reaches 24 pixels each way in steps of 8, both ends included: up to 49 placements per
      // candidate.
      square.InflateRect(24, 24);
      square &= a->size;
      for (int x = square.left; x <= square.right; x += 8)
        for (int y = square.top; y <= square.bottom; y += 8) {
          Vec2d dir = a->PixelToDirection(x, y);
          b->PlacePixelAt(Vec2d(key), dir);
          double score = BlockSimilarity(a, b, key.x, key.y);
          list.Insert(MakeCandidate(b, a, key, dir, score), 5, separation);
          accumulate(score);
        }
    }
  }
  // n was reset for this stage, so zero means no key point gave a usable block score.
  if (n == 0) return -1;
  if (!step()) return -1;
  // Stage 5: step 4 around the key points.
  {
    CandidateList l = CopyOf(list);
    l.Prune(2.0);
    separation = 4 / a->focal;
    // The unmoved placement is part of the new grid unless clipping shifts it, so clearing the
    // list does not lose the centre.
    list.Clear();
    for (const PlacementCandidate& c : l.Items()) {
      if (!c.photo) continue;
      ApplyCandidate(b, c);
      CPoint k(c.anchorX, c.anchorY);
      CPoint q = a->DirectionToPixelPoint(TargetOf(c));
      CRect square(q.x, q.y, q.x, q.y);
      square.InflateRect(8, 8);
      square &= a->size;
      for (int x = square.left; x <= square.right; x += 4)
        for (int y = square.top; y <= square.bottom; y += 4) {
          Vec2d dir = a->PixelToDirection(x, y);
          b->PlacePixelAt(Vec2d(k), dir);
          list.Insert(MakeCandidate(b, a, k, dir, BlockSimilarity(a, b, k.x, k.y)), 5, separation);
        }
    }
  }
  if (!step()) return -1;
  // Stage 6: fine turns.
  {
    // The list keeps its unturned entries here, so a turn replaces its original only by scoring
    // better after the surcharge, 5% at 0.05.
    CandidateList l = CopyOf(list);
    l.Prune(2.0);
    for (const PlacementCandidate& c : l.Items()) {
      if (!c.photo) continue;
      ApplyCandidate(b, c);
      CPoint k(c.anchorX, c.anchorY);
      double r0 = c.roll;
      for (double t = r0 - 0.05; t <= r0 + 0.05 + 1e-12; t += 0.01) {
        if (t == r0) continue;
        b->roll = t;
        b->PlacePixelAt(Vec2d(k), TargetOf(c));
        double score = BlockSimilarity(a, b, k.x, k.y) * (1 + std::fabs(r0 - t));
        list.Insert(MakeCandidate(b, a, k, TargetOf(c), score), 5, separation);
      }
    }
  }
  if (!step()) return -1;
  // Stage 7: single pixels.
  {
    CandidateList l = CopyOf(list);
    l.Prune(2.0);
    list.Clear();
    for (const PlacementCandidate& c : l.Items()) {
      if (!c.photo) continue;
      ApplyCandidate(b, c);
      // Charges the whole turn since the start of the search, not just the last step: a roll 0.2
      // away from b0 multiplies every score by 1.2.
      double w = 1 + std::fabs(b0 - c.roll);
      CPoint k(c.anchorX, c.anchorY);
      CPoint q = a->DirectionToPixelPoint(TargetOf(c));
      CRect square(q.x, q.y, q.x, q.y);
      square.InflateRect(5, 5);
      square &= a->size;
      // The right and bottom ends are excluded, giving offsets -5 to 4, at most 100 placements per
      // candidate.
      for (int x = square.left; x < square.right; ++x)
        for (int y = square.top; y < square.bottom; ++y) {
          Vec2d dir = a->PixelToDirection(x, y);
          b->PlacePixelAt(Vec2d(k), dir);
          list.Insert(MakeCandidate(b, a, k, dir, PixelSimilarity(a, b, k.x, k.y) * w), 3, separation);
        }
      PollProgress();
      if (Cancelled()) break;
    }
  }
  list.Prune(2.0);
  return 1;
}

namespace {
// The visiting rule of the map comparisons: every visited cell counts, and one in stride
// is used.
struct Sampler {
  // Counts skipped cells too and carries over from one area to the next, so a second area
  // continues the same rhythm.
  int64_t k = 0;
  bool Use(int stride) { return (k++ % stride) == 0; }
  // How many calls from now Use would first answer true.
  int64_t Next(int stride) const { return (stride - k % stride) % stride; }
};
}  // namespace

// Mean colour distance between the 16-pixel contrast maps for B's current pose. Roughly N cells
// near (x, y), a pixel of A, are sampled first to reject poor placements early, then about N over
// the whole overlap.
double CVkCore::CoarseSimilarity(CKpic* a, CKpic* b, int x, int y, int N, double best) {
  if (!a || !b || Cancelled()) return -1;
  CRect gA = DivideRect(a->size, 16), gB = DivideRect(b->size, 16);
  int wA = gA.Width(), hA = gA.Height(), wB = gB.Width();
  if (a->contrast16.GetSize() < wA * hA || b->contrast16.GetSize() < wB * gB.Height()) return kNoValue;
  CRect ov = DivideRect(ProjectOutline(a, b), 16) & gA;
  CRect window(0, 0, 0, 0);
  window.InflateRect(wA / 6, hA / 6);
  window.OffsetRect(x / 16, y / 16);
  window &= ov;
  // Aims at N samples: 800 cells with N = 80 give every 10th cell, and fewer than 80 cells give
  // all of them.
  int stride1 = Clamp(Area(window) / N, 1, 1000);
  double sum = 0;
  int n = 0;
  Sampler sampler;
  a->cells16.Refresh(*a, 16);
  const CKpic::Turn turnB = b->CameraTurn();
  auto visit = [&](const CRect& area, int stride) {
    // The cells column by column, every stride-th of the sampler's count: straight to them.
    const int rows = std::max((int)(area.bottom - area.top), 0);
    const int64_t total = (int64_t)std::max((int)(area.right - area.left), 0) * rows;
    // Jumps straight to the cells Use would pick. With 10 rows, i = 23 is column 2, row 3.
    for (int64_t i = sampler.Next(stride); i < total; i += stride) {
      const int u = area.left + (int)(i / rows), v = area.top + (int)(i % rows);
      CPoint pb = b->DirectionToPixelPoint(a->cells16.At(*a, u, v), turnB);
      CPoint cb(pb.x / 16, pb.y / 16);
      if (!gB.PtInRect(cb)) continue;
      int d = ColorSum::FromPixel(a->contrast16[v * wA + u])
                  .Distance(ColorSum::FromPixel(b->contrast16[cb.y * wB + cb.x]));
      if (d >= 0) {
        sum += d;
        ++n;
      }
    }
    // Advances past the skipped cells as well, as if each had been visited, or the next area would
    // start at the wrong phase.
    sampler.k += total;
  };
  visit(window, stride1);
  // With few samples the bar is loosened first: 20 of 80 multiply best by 4. best is a by-value
  // copy, so the caller's figure is untouched.
  if (n > 0) {
    if (n + n / 3 < N) best *= N / n;
    if (sum / n > 2.5 * best) return kNoValue;
  }
  int stride2 = Clamp(Area(ov) / N, 1, 1000);
  // Adds to the same sum, so cells near the target can count twice and weigh more than the rest.
  visit(ov, stride2);
  // n * stride2 estimates how many cells the samples stand for. For a 40x30 map it must exceed 60,
  // a twentieth; this also rules out dividing by zero.
  if (n * stride2 <= hA * wA / 20) return kNoValue;
  double result = sum / n;
  if (n < N) result *= std::sqrt((double)(N / n));
  return result;
}

// Finer comparison on the 4-pixel maps: a sparse sample of the whole overlap plus every cell
// around the key point (kx, ky), a pixel of B. B must already be placed.
double CVkCore::BlockSimilarity(CKpic* a, CKpic* b, int kx, int ky) {
  if (!a || !b) return kNoValue;
  if (LoadPhotoPixels(b) < 0 || !b->BuildContrastMaps(&workers_)) return kNoValue;
  if (LoadPhotoPixels(a) < 0 || !a->BuildContrastMaps(&workers_)) return kNoValue;
  CRect gA = DivideRect(a->size, 4), gB = DivideRect(b->size, 4);
  int wA = gA.Width(), wB = gB.Width();
  if (a->contrast4.GetSize() != Area(gA)) return kNoValue;
  CRect ov = DivideRect(ProjectOutline(a, b), 4);
  int stride = Clamp(Area(ov) / (TwoDimensional() ? 235 : 400), 1, 1000);
  double sum = 0;
  int n = 0;
  Sampler sampler;
  a->cells4.Refresh(*a, 4);
  const CKpic::Turn turnB = b->CameraTurn();
  auto use = [&](int u, int v) {
    if (!gA.PtInRect(CPoint(u, v))) return;
    CPoint pb = b->DirectionToPixelPoint(a->cells4.At(*a, u, v), turnB);
    CPoint cb(pb.x / 4, pb.y / 4);
    if (!gB.PtInRect(cb)) return;
    int d = ColorSum::FromPixel(a->contrast4[v * wA + u])
                .Distance(ColorSum::FromPixel(b->contrast4[cb.y * wB + cb.x]));
    if (d >= 0) {
      sum += d;
      ++n;
    }
  };
  for (int u = ov.left; u < ov.right; ++u)
    for (int v = ov.top; v < ov.bottom; ++v)
      if (sampler.Use(stride)) use(u, v);
  // Tested before the dense pass, so cells around the key point cannot make up for a small
  // overlap. With 19200 cells in A and a stride of 24, more than 40 samples are needed.
  if (n <= Area(gA) / stride / 20) return kNoValue;
  CPoint q = a->DirectionToPixelPoint(b->PixelToDirection(kx, ky));
  CRect dense(q.x / 4, q.y / 4, q.x / 4, q.y / 4);
  dense.InflateRect(8, 8);
  dense &= ov;
  for (int u = dense.left; u < dense.right; ++u)
    for (int v = dense.top; v < dense.bottom; ++v) use(u, v);
  return sum / n;
}

// Compares the photos' own pixels in a window of at most 16x16 around the key point's image in A,
// clipped to the overlap.
double CVkCore::PixelSimilarity(CKpic* a, CKpic* b, int kx, int ky) {
  if (!a || !b) return kNoValue;
  if (LoadPhotoPixels(a) < 0 || LoadPhotoPixels(b) < 0 || !a->IsLoaded() || !b->IsLoaded()) return kNoValue;
  CRect ov = ProjectOutline(a, b);
  CPoint q = a->DirectionToPixelPoint(b->PixelToDirection(kx, ky));
  CRect window(q.x, q.y, q.x, q.y);
  window.InflateRect(8, 8);
  window &= ov;
  double sum = 0;
  int n = 0;
  for (int x = window.left; x < window.right; ++x)
    for (int y = window.top; y < window.bottom; ++y) {
      CPoint pb = b->DirectionToPixelPoint(a->PixelToDirection(x, y));
      if (!b->size.PtInRect(pb)) continue;
      sum += ColorSum::FromPixel(a->PixelAt(x, y)).Distance(ColorSum::FromPixel(b->PixelAt(pb.x, pb.y)));
      ++n;
    }
  // Ten pixels or fewer are too little to judge by, and the test also covers an empty window.
  return n <= 10 ? kNoValue : sum / n;
}
