// Confirmation of a searched placement by tie points: marks are added one at a time (a
// fixed photo's mark copied into the photo and matched, or one of the photo's strong
// features paired with the photo that covers it), the photo is refitted after each, and
// the fit is watched to decide whether the placement is good enough.
#include <cmath>

#include "mosaro/engine/VkCore.h"

using namespace vk;

// Judges whether a photo's tentative placement holds by adding marks until enough are linked and
// watching how the fit changes. Both Confirm methods load the pixels, gather first marks and hand
// over to GrowthLoop, which adds a mark, places the photo again and judges the new fit.
// ConfirmByTiePoints scores by PlacementDrift, against the direction and roll saved before its
// first mark; ConfirmFromKeyPoint scores by the residual alone. The verdict weighs links and score
// against searchThreshold and the shape of connectedRegion.
double CVkCore::PlacementDrift(CKpic* b, const Vec2d& s, double r0) {
  if (!b) return kNoValue;
  double d = AngularDistance(b->Direction(), s) * b->focal;
  // The first 5 units of drift cost nothing. With d = 25, a roll change of 0.05 and a residual of
  // 1, the score is 2 * 2 * 1 * 0.8 = 3.2.
  double e = d >= 5 ? d - 5 : 0;
  double f = std::fabs(b->roll - r0);
  return (f / 0.05 + 1) * (e / 20 + 1) * b->residual * 0.8;
}

void CVkCore::GrowthLoop(CKpic* b, bool byTiePoints, double& q, double r0, const Vec2d& s0,
                         bool* failed) {
  auto quality = [&]() { return byTiePoints ? PlacementDrift(b, s0, r0) : b->residual; };
  int linked = b->CountLinkedMarks(), j = 0, bad = 0;
  *failed = false;
  // The limit of 14 rounds is needed because a round can end without a new link, for instance when
  // a copied mark fails to match.
  while (linked >= 2 && linked <= 7 && j < 14 && !Cancelled()) {
    ++j;
    counters[8] = 10 - linked;
    int a = AddPropagatedMark(b);
    if (a < 1) a = AddFeatureMark(b);
    int occupied = b->GetMarkCount();
    linked = b->CountLinkedMarks();
    double qPrev = q;
    if (a < 0) break;
    if (a > 0 && linked > 1) {
      PlaceByMarks(b, -1);
      occupied = b->GetMarkCount();
      linked = b->CountLinkedMarks();
      q = quality();
    }
    // The score may grow by half, but by no more than 2: from 3 it may reach 4.5, from 6 only 8.
    bool good = qPrev <= 0.01 || (q <= 1.5 * qPrev && q <= qPrev + 2);
    double t = searchThreshold;
    if (good) {
      bool rollOff = std::fabs(b->roll - r0) > 0.1;
      bool trouble = byTiePoints ? (q > 2 * t || linked < occupied - linked)
                                 : (q > 2 * t || linked < occupied - linked || rollOff);
      if (trouble) {
        // A roll off by more than 0.1 ends a key-point run by itself, but a tie-point run only
        // when the score also exceeds twice the threshold.
        bool leave = byTiePoints
                         ? (q > 3 * t || (q > 2 * t && linked < occupied - linked) || (q > 2 * t && rollOff))
                         : (q > 3 * t || (q > 2 * t && linked < occupied - linked) || rollOff);
        if (leave) {
          *failed = true;
          break;
        }
        counters[8] += 3;
        RecheckMarks(b);
      }
    } else {
      if (occupied > 0) b->marks[occupied - 1].link = -1;
      PlaceByMarks(b, -1);
      if (byTiePoints) {
        if (q > b->residual) q = quality();
        // The post-increment lets four bad rounds pass and fails on the fifth.
        if (bad++ > 3) {
          *failed = true;
          break;
        }
        counters[8] += 3;
      } else {
        q = std::min(q, b->residual);
        if (q > 1.5 * qPrev || q > qPrev + 2) {
          if (bad++ > 3) {
            *failed = true;
            break;
          }
          counters[8] += 3;
        }
      }
    }
    counters[7] = (occupied - linked) * 10;
  }
}

int CVkCore::ConfirmByTiePoints(CKpic* b) {
  if (!b) return -6;
  if (Cancelled()) return -1;
  LoadPhotoPixels(b);
  counters[8] = 10;
  Vec2d s0 = b->Direction();
  double r0 = b->roll;
  for (int added = 0; added < 4 && !Cancelled();) {
    if (AddPropagatedMark(b) < 1) break;
    ++added;
  }
  for (int added = 0; added < 4 && !Cancelled();) {
    if (AddFeatureMark(b) < 1) break;
    ++added;
  }
  if (b->CountLinkedMarks() <= 1) return -2;
  RefineMarks(b, 1.0, 8);
  b->layoutState = 1;
  b->FitFromMarkPairs();
  double t = searchThreshold;
  if (b->residual > 2 * t) return -2;
  counters[8] -= 1;
  double q = PlacementDrift(b, s0, r0);
  bool failed = false;
  GrowthLoop(b, true, q, r0, s0, &failed);
  counters[8] = 1;
  if (PollProgress() == 1) return -1;
  int linked = b->CountLinkedMarks();
  q = PlacementDrift(b, s0, r0);
  engineState = 4;
  if (linked >= 4) {
    if (SingleColumn() && std::fabs(b->roll) > 0.1 && q > 0.3 * t) return -1;
    if (SingleRow() && std::fabs(b->roll) > 0.25 && q > 0.3 * t) return -1;
    // Six links and a score below half the threshold pass even if GrowthLoop failed; the next two
    // tests lower that case to 0.
    if (linked >= 6 && q < t / 2) return 1;
    if (linked >= 6 && q < t) return failed ? 0 : 1;
    if (!TwoDimensional() && q < t) return failed ? 0 : 1;
    if (q >= 2 * t) return 0;
    // Reached with a score from one to two thresholds, or below one in a two-dimensional layout
    // with four or five links. Nothing here takes layoutState back from 3 when the result is 0.
    b->layoutState = 3;
    counters[8] += 30;
    RefineMarks(b, 1.0, 4);
    counters[8] -= 5;
    RefineMarks(b, 0.25, 4);
    counters[8] -= 4;
    b->FitFromMarkPairs();
    counters[8] -= 5;
    q = PlacementDrift(b, s0, r0);
    if (q >= t) return 0;
    if (b->CountLinkedMarks() < linked) AddFeatureMark(b);
    return b->CountLinkedMarks() > 5 ? 1 : 0;
  }
  // Two or three links give 0 at best, and only outside a two-dimensional layout, with the roll
  // within 0.05 and the focal length within 5 per cent of the composition's.
  if (linked >= 2) {
    if (TwoDimensional() || std::fabs(b->roll) > 0.05 || q > 2 * t) return -1;
    double ratio = compositionFocal > 0 ? b->focal / compositionFocal : kNoValue;
    if (ratio < 0.95 || ratio > 1.05) return -1;
    CKpic* ref = GetReferencePhoto();
    if (SingleColumn() && ref && std::fabs(b->yaw - ref->yaw) > 0.1) return -1;
    if (SingleRow() && ref && std::fabs(b->pitch - ref->pitch) > 0.1) return -1;
    return 0;
  }
  return -1;
}

int CVkCore::ConfirmFromKeyPoint(CKpic* b, int kx, int ky, CPoint target) {
  if (!b) return -6;
  if (Cancelled()) return -1;
  LoadPhotoPixels(b);
  counters[8] = 10;
  double r0 = b->roll;
  double t = searchThreshold;
  if (b->CountLinkedMarks() == 0) {
    int i = TiePointAt(b, kx, ky, target.x, target.y);
    if (i >= 0) {
      if (RefineMark(b, i) != 1) {
        // PairFromFeatures is given mark i, so it has to run before that mark is deleted; packing
        // can then renumber the slots, so i is set anew.
        int g = PairFromFeatures(b, i);
        DeleteMarkPair(b, i);
        b->PackMarks();
        if (g != 1) return -2;
        i = 0;
      }
      b->marks[i].link = 3;
    }
    if (b->CountLinkedMarks() == 0) {
      if (ConsolidatePairs(b) != 1) return -2;
      if (b->residual > 2 * t) return -2;
    }
    counters[8] -= 1;
  }
  if (b->CountLinkedMarks() == 1) {
    PlaceFromFirstMark(b);
    if (PairFromFeatures(b, b->FirstLinkedMark()) != 1) {
      ConsolidatePairs(b);
      if (b->residual > 3 * t) DropFoundPairs(b);
    }
    RefreshLinks(b);
    b->FitFromMarkPairs();
    b->UpdateMarkGeometry();
    RefineMarks(b, 1.0, 8);
    if (b->CountLinkedMarks() < 2) return -2;
    b->FitFromMarkPairs();
    b->UpdateMarkGeometry();
    RefineMarks(b, 1.0, 8);
  }
  counters[8] -= 1;
  double q = b->residual;
  bool failed = false;
  GrowthLoop(b, false, q, r0, b->Direction(), &failed);
  counters[8] = 1;
  if (PollProgress() == 1) return -1;
  int linked = b->CountLinkedMarks();
  if (linked <= 3) {
    engineState = 4;
    return -1;
  }
  if (SingleColumn() && std::fabs(r0 - b->roll) > 0.1 && q > 0.3 * t) return -1;
  if (SingleRow() && std::fabs(r0 - b->roll) > 0.25 && q > 0.3 * t) return -1;
  if (linked >= 6 && q < t) return 1;
  // What follows tunes the focal length and lens coefficient as well as the marks, so it runs only
  // while connectedRegion has no width.
  if (q >= 2 * t || connectedRegion.Width() != 0) return 0;
  b->layoutState = 3;
  counters[8] += 30;
  RefineMarksOfFixed(1.0, 4);
  counters[8] -= 5;
  RefineMarksOfFixed(0.25, 4);
  counters[8] -= 4;
  SearchFocalLength();
  counters[8] -= 3;
  RecheckAllMarks();
  counters[8] -= 2;
  SearchLensCoefficient();
  return b->residual < t ? 1 : 3;
}

// Returns 1 once a mark is added, even if MatchMark did not accept it: the slot then stays with
// link -3, so its key is not tried again. Callers must count links to learn whether it holds. 0
// means nothing to copy, or cancelled.
int CVkCore::AddPropagatedMark(CKpic* b) {
  if (!b) return 0;
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* s = static_cast<CKpic*>(photos.GetNext(pos));
    if (s == b) break;
    if (s->layoutState < 3) continue;
    if (method >= 10 && method <= 29 && std::fabs(s->yaw - b->yaw) > kPi) continue;
    for (int i = 0; i < CKpic::kMarkSlots; ++i) {
      const MarkRecord& src = s->marks[i];
      if (src.state <= 0 || src.link != 0 || b->HasMarkKey(src.key)) continue;
      if (!b->SeesDirectionInside(src.dir)) continue;
      int slot = b->AddMark(src.key, b->DirectionToPixelPos(src.dir));
      if (slot < 0) continue;
      MarkRecord& m = b->marks[slot];
      m.state = src.state == 4 ? 4 : 3;
      m.link = 3;
      m.partnerDir = src.dir;
      if (MatchMark(b, slot, 1.0, 4) != 1) b->marks[slot].link = -3;
      if (!Cancelled()) return 1;
      b->marks[slot].state = 0;
      b->marks[slot].link = 0;
      return 0;
    }
  }
  return 0;
}

int CVkCore::AddFeatureMark(CKpic* b) {
  if (!b) return -1;
  if (!b->featuresComplete) b->BuildFeatureGrid();
  b->WeightFeatures();
  int g = b->featureStep;
  CPoint previous(-1, -1);
  for (int attempt = 0; attempt < 50; ++attempt) {
    CPoint c = b->BestFeatureCell();
    if (c == previous) return -1;
    previous = c;
    FeaturePoint& f = b->features[c.x][c.y];
    // The cell that gave this photo's last pair is passed over, so that consecutive calls do not
    // pair the same feature again.
    if (b == lastFeaturePhoto_ && c == lastFeatureCell_) {
      f.weight = 0;
      continue;
    }
    if ((long long)f.score * f.weight <= 0) return -1;
    Vec2d p(c.x * g + g / 2, c.y * g + g / 2);
    CKpic* u = MakeVerifiedPair(b, p);
    if (Cancelled()) return 0;
    if (u && u != b) {
      lastFeaturePhoto_ = b;
      lastFeatureCell_ = c;
      return attempt < 48 ? 1 : -1;
    }
    f.weight = 0;
    // p was passed by reference, so the damping is centred wherever MakeVerifiedPair left it.
    CPoint r = RoundPoint(p);
    b->DampFeaturesNear(r.x, r.y);
  }
  return 0;
}
