// Tie points and local matching: where a partner mark goes (the earliest placed photo that
// covers a direction), candidate points from the feature grid, and the matching that moves
// a mark onto the pixel that corresponds to its partner: a template and a search area
// sampled at a scale, a contrast remap, a mean squared colour difference over 40 × 40
// samples, and a hill climb over integer offsets.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "mosaro/engine/EngineScratch.h"
#include "mosaro/engine/VkCore.h"

using namespace vk;

namespace {
// Far above the 1000000 that PickBestOffset starts from, so an offset with this cost is not
// chosen, and above the limit AcceptOffset tests.
constexpr int kInvalidCost = 100000000;
int gCost[40][40];
int gFlag[40][40];  // 0 not costed, 1 costed, −3 costed and spent

// Offsets -20 to 19 map to indexes 0 to 39.
inline int& CostAt(int dx, int dy) { return gCost[dx + 20][dy + 20]; }
inline int& FlagAt(int dx, int dy) { return gFlag[dx + 20][dy + 20]; }

// White doubles as the mark for no pixel, so truly white pixels are left out of the cost as well.
bool IsMissing(const ColorSum& c) { return c.Equals(255, 255, 255); }

ColorSum SampleOf(const CKpic* photo, const CPoint& p) {
  if (!photo->size.PtInRect(p)) return ColorSum::FromPixel(0xFFFFFFFF);  // missing: white
  return ColorSum::FromPixel(photo->PixelAt(p.x, p.y));
}
}  // namespace

void ClearOffsetGrid() {
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) gCost[i][j] = gFlag[i][j] = 0;
}

// Costs an offset once; the patterns of successive rounds overlap, and a cell that is already
// flagged returns at once. Clamping keeps the cell inside the grid for offsets beyond it, which
// receive the invalid cost.
void OffsetCost(int dx, int dy) {
  int cx = Clamp(dx, -19, 19), cy = Clamp(dy, -19, 19);
  if (FlagAt(cx, cy) != 0) return;
  int cost = kInvalidCost;
  if (dx >= -19 && dx < 19 && dy >= -19 && dy < 19) {
    long long sum = 0;
    int count = 0;
    for (int i = 0; i < 40; ++i)
      for (int j = 0; j < 40; ++j) {
        const ColorSum& t = gTemplateSamples[i][j];
        // With i from 0 to 39 and dx from -19 to 18 the index runs from 1 to 77, inside the 80
        // search samples.
        const ColorSum& s = gSearchSamples[i + dx + 20][j + dy + 20];
        if (IsMissing(t) || IsMissing(s)) continue;
        sum += ColorSum::SquaredDiff(t, s);
        ++count;
      }
    // At least 1500 of the 1600 sample pairs must be present; otherwise a few lucky samples at a
    // photo's edge could look like a good match.
    if (count > 1499) cost = (int)(sum / count);
  }
  CostAt(cx, cy) = cost;
  FlagAt(cx, cy) = 1;
}

// Looks for the cheapest costed offset within r of m. Cells that do not beat the best so far are
// spent, so later calls skip them, yet their flag stays non-zero and they are not costed again. On
// equal costs the first one scanned wins, and (0, 0) comes back when nothing qualifies.
CPoint PickBestOffset(CPoint m, int r) {
  CPoint best(0, 0);
  int bestCost = 1000000;
  for (int dx = std::max(-20, (int)m.x - r); dx <= std::min(19, (int)m.x + r); ++dx)
    for (int dy = std::max(-20, (int)m.y - r); dy <= std::min(19, (int)m.y + r); ++dy) {
      if (FlagAt(dx, dy) != 1) continue;
      if (CostAt(dx, dy) < bestCost) {
        bestCost = CostAt(dx, dy);
        best = CPoint(dx, dy);
      } else {
        FlagAt(dx, dy) = -3;
      }
    }
  return best;
}

// Rejects a minimum at the rim with -4, since its neighbours would leave the range that can be
// costed, and one beside an invalid cost with -1, since the true minimum may lie there.
int AcceptOffset(CPoint o) {
  if (!(o.x >= -18 && o.x < 18 && o.y >= -18 && o.y < 18)) return -4;
  for (const POINT& n : kEightNeighbours)
    if (CostAt(o.x + n.x, o.y + n.y) > 99999999) return -1;
  return 1;
}

// Stretches the template's channel range linearly onto that of the search window, so that a
// difference in exposure does not count as a difference in content. For a template range of 50 to
// 150 and a search range of 40 to 240, the value 100 becomes (50 * 200) / 100 + 40 = 140.
void NormaliseTemplate() {
  auto range = [](auto&& sample, int from, int to, bool early, int* hi, int* lo) {
    *hi = 0;
    *lo = 255;
    for (int i = from; i <= to; ++i) {
      for (int j = from; j <= to; ++j) {
        const ColorSum& c = sample(i, j);
        *hi = std::max(*hi, c.MaxChannel());
        *lo = std::min(*lo, c.MinChannel());
      }
      // Once the range is nearly the full one, further rows could hardly widen it.
      if (early && *hi > 239 && *lo <= 16) break;
    }
  };
  int tmax, tmin, smax, smin;
  range([](int i, int j) -> const ColorSum& { return gTemplateSamples[i][j]; }, 0, 39, true, &tmax, &tmin);
  // Only the middle of the search window is measured, about the part the template covers at offset
  // zero.
  range([](int i, int j) -> const ColorSum& { return gSearchSamples[i][j]; }, 20, 58, true, &smax, &smin);
  // No remap when both ends already agree to within 10, or when a range is so narrow that
  // stretching it would mainly amplify noise.
  if ((std::abs(tmax - smax) < 10 && std::abs(tmin - smin) < 10) || std::abs(tmax - tmin) < 10 ||
      std::abs(smax - smin) < 10 || smax - smin < 64)
    return;
  int div = tmax == tmin ? 1 : tmax - tmin;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      ColorSum& c = gTemplateSamples[i][j];
      for (int32_t* v : {&c.r, &c.g, &c.b}) *v = ((*v - tmin) * (smax - smin)) / div + smin;
    }
}

void CVkCore::EvaluateOffset(CPoint o) {
  PollProgress();
  if (!Cancelled()) OffsetCost(o.x, o.y);
}

// Climbs from offset zero, where n sets the size of the first ring. Wide rings cross local minima,
// then knight moves and the eight neighbours settle the result. The search ends when the centre
// beats its neighbours or after 100 rounds. A cancelled search also returns (0, 0), so the caller
// has to test Cancelled before using the offset.
CPoint CVkCore::FindBestOffset(int n) {
  if (Cancelled()) return CPoint(0, 0);
  ClearOffsetGrid();
  CPoint best(0, 0);
  auto evaluate = [&](CPoint m, const POINT* pattern, int count) {
    for (int i = 0; i < count; ++i) EvaluateOffset(CPoint(m.x + pattern[i].x, m.y + pattern[i].y));
    return !Cancelled();
  };
  for (int round = 0; round < 100; ++round) {
    CPoint m = best;
    EvaluateOffset(m);
    if (Cancelled()) return CPoint(0, 0);
    if (n >= 4) {
      if (!evaluate(m, kRing4, 12)) return CPoint(0, 0);
      if (n >= 8) {
        if (!evaluate(m, kRing8, 12)) return CPoint(0, 0);
        best = PickBestOffset(m, 8);
      } else {
        best = PickBestOffset(m, 4);
      }
      if (best != m) continue;
      // The wide ring has done its work once it no longer moves the centre. The same round goes on
      // to the knight moves, and later rounds use the ring of 4 alone.
      if (n >= 8) n = 4;
    }
    if (!evaluate(m, kKnightMoves, 8)) return CPoint(0, 0);
    best = PickBestOffset(m, 2);
    if (best != m) {
      // A successful knight move shows that the minimum is further off, so a search begun without
      // rings now gets one.
      if (n <= 2) n = 4;
      continue;
    }
    if (!evaluate(m, kEightNeighbours, 8)) return CPoint(0, 0);
    best = PickBestOffset(m, 1);
    if (best == m) return best;
  }
  return best;
}

// Fills the two sample grids for one mark at s pixels per sample. The template is read from q
// through directions, laid out in p's pixel geometry, so the turn and distortion between the
// photos are already taken out and only a shift is left to find. Returns 1 when filled and -2 when
// a window leaves its photo or pixels cannot be loaded.
int CVkCore::SampleMatchWindows(CKpic* q, CKpic* p, const Vec2d& qp, const Vec2d& pp, double s) {
  int r = (int)(20 * s);
  CPoint pc = RoundPoint(pp);
  if (!p->IsInsideMargin(pc.x, pc.y, r)) return -2;
  // Where the present placement puts the partner mark on p; the template is laid out around this
  // point, the search window around the mark itself.
  Vec2d w = p->DirectionToPixelPos(q->PixelPosToDirection(qp));
  CPoint wc = RoundPoint(w);
  int e = (int)(20 * s);
  const CPoint corners[4] = {{wc.x - e, wc.y - e}, {wc.x + e, wc.y - e}, {wc.x + e, wc.y + e}, {wc.x - e, wc.y + e}};
  for (const CPoint& c : corners)
    if (!q->size.PtInRect(q->DirectionToPixelPoint(p->PixelPosToDirection(Vec2d(c.x, c.y))))) return -2;
  if (LoadPhotoPixels(q) < 0 || !q->IsLoaded()) return -2;
  for (int dx = -20; dx < 20; ++dx)
    for (int dy = -20; dy < 20; ++dy) {
      Vec2d at = w + Vec2d(dx * s, dy * s);
      gTemplateSamples[dx + 20][dy + 20] = SampleOf(q, q->DirectionToPixelPoint(p->PixelPosToDirection(at)));
    }
  if (LoadPhotoPixels(p) < 0 || !p->IsLoaded()) return -2;
  // Twice the template's reach, so that it can shift by up to 20 samples. Only the inner half was
  // tested against the border; samples beyond the photo come back as missing.
  for (int dx = -40; dx < 40; ++dx)
    for (int dy = -40; dy < 40; ++dy)
      gSearchSamples[dx + 40][dy + 40] = SampleOf(p, RoundPoint(pp + Vec2d(dx * s, dy * s)));
  NormaliseTemplate();
  return 1;
}

// Moves a mark to the best match of its partner. Returns 1 when moved, 0 when cancelled or
// excluded, -2 when no match could be tried, or AcceptOffset's code. The link records the outcome:
// 2 when the windows could not be used, 0 when the partner is gone, -1 when the match was
// rejected.
int CVkCore::MatchMark(CKpic* p, int i, double s, int n) {
  if (!p || Cancelled() || p->exclusion < 0) return 0;
  if (i < 0 || i >= CKpic::kMarkSlots) return -2;
  MarkRecord& m = p->marks[i];
  if (m.state == 0 || m.link == 0) return -2;
  Vec2d q = m.pos;
  int r = (int)(20 * s);
  CPoint c = RoundPoint(q);
  if (!p->IsInsideMargin(c.x, c.y, r)) {
    m.link = 2;
    return -2;
  }
  int slot = -1;
  CKpic* partner = FindLinkedPartner(p, m.key, &slot);
  if (!partner) {
    // The origin mark has no partner by design, so its link must not be cleared.
    if (m.key == kOriginKey) return -2;
    m.link = 0;
    return -2;
  }
  if (SampleMatchWindows(partner, p, partner->marks[slot].pos, q, s) != 1) {
    m.link = 2;
    return -2;
  }
  CPoint o = FindBestOffset(n);
  if (Cancelled()) return 0;
  int accepted = AcceptOffset(o);
  if (accepted != 1) {
    m.link = -1;
    return accepted;
  }
  // Offsets count samples, not pixels: at s = 8 an offset of (3, -2) moves the mark by (24, -16).
  m.pos = q + Vec2d(s * o.x, s * o.y);
  m.imagePoint = p->PixelToImagePoint(m.pos);
  if (m.link == -1) m.link = 2;
  return 1;
}

int CVkCore::RefineMark(CKpic* p, int i) {
  if (!p || i < 0 || i >= CKpic::kMarkSlots) return -2;
  Vec2d remembered = p->marks[i].pos;
  int r = 0;
  // Coarse scales bring the mark near, fine ones place it. Only the result at scale 1 decides:
  // near a border the 160 pixel margin of scale 8 may fail while the 20 pixels of scale 1 still
  // fit.
  for (double s : {8.0, 4.0, 2.0, 1.0}) r = MatchMark(p, i, s, 8);
  if (r != 1) p->marks[i].pos = remembered;
  return r;
}

// Relies on placed photos standing first in the list: the walk gives up at p itself or at the
// first unplaced photo. Photos in state 1 are passed over but do not end it.
CKpic* CVkCore::FindCoveringPhoto(CKpic* p, const Vec2d& d) {
  POSITION pos = photos.GetHeadPosition();
  while (pos) {
    CKpic* q = static_cast<CKpic*>(photos.GetNext(pos));
    if (!q || q == p || q->layoutState <= 0) return nullptr;
    if (q->layoutState == 1) continue;
    // For these methods a photo more than half a turn away in yaw does not count as covering the
    // direction.
    if (method >= 10 && method <= 29 && std::fabs(q->yaw - d.x) > kPi) continue;
    if (q->SeesDirectionInside(d)) return q;
  }
  return nullptr;
}

// Puts the partner half of a pair on the photo that covers d. The slot used is handed back through
// lastCoveringSlot_, which the next successful call overwrites, so callers read it straight away.
CKpic* CVkCore::AddMarkOnCoveringPhoto(CKpic* p, int key, const Vec2d& d) {
  CKpic* q = FindCoveringPhoto(p, d);
  if (!q || q == p) return nullptr;
  MarkRecord m;
  m.state = 1;
  m.link = 0;
  m.key = key;
  m.imagePoint = q->DirectionToImagePoint(d);
  m.pos = q->ImagePointToPixel(m.imagePoint);
  m.rayAngle = RayAngle(m.imagePoint, q->focal);
  m.rayBearing = PlaneBearing2Pi(m.imagePoint.x, m.imagePoint.y);
  m.dir = d;
  m.partnerDir = Vec2d(0.0, 0.0);
  lastCoveringSlot_ = q->FreeMarkSlot();
  q->marks[lastCoveringSlot_] = m;
  return q;
}

// Scores a 5 by 5 grid of points around d on the covering photo and moves d to the best one. With
// featureStep 16 the spacing is 4, so the grid reaches 8 pixels each way. On failure d keeps its
// value.
CKpic* CVkCore::BestFeatureNear(CKpic* p, Vec2d& d) {
  CKpic* q = FindCoveringPhoto(p, d);
  if (!q || q == p) return nullptr;
  if (LoadPhotoPixels(q) < 0) return nullptr;
  q->BuildFeatureGrid();
  CPoint c = RoundPoint(q->DirectionToPixelPos(d));
  int h = std::max(1, q->featureStep / 4);
  CRect inner = q->size;
  inner.DeflateRect(20, 20);
  int best = -10;
  bool kept = false;
  CPoint at;
  for (int x = c.x - 2 * h; x <= c.x + 2 * h; x += h)
    for (int y = c.y - 2 * h; y <= c.y + 2 * h; y += h) {
      if (!inner.PtInRect(CPoint(x, y))) continue;
      int s = q->FeatureScore(x, y, nullptr, nullptr);
      if (s > best) {
        best = s;
        at = CPoint(x, y);
        kept = true;
      }
    }
  // No candidate point lies on the covering photo: no pair can be made here.
  if (!kept) return nullptr;
  d = q->PixelToDirection(at.x, at.y);
  return q;
}

// Makes a pair and keeps it only if matching confirms it. The partner mark sits on a good feature
// of the covering photo, the mark on p starts where the placement sees that feature, and two
// matching passes then move it. A failed second pass clears both marks.
CKpic* CVkCore::MakeVerifiedPair(CKpic* p, Vec2d& pt) {
  if (!p) return nullptr;
  int key = NewUniqueKey();
  Vec2d d = p->PixelPosToDirection(pt);
  CKpic* q = BestFeatureNear(p, d);
  if (!q || q == p) return nullptr;
  pt = p->DirectionToPixelPos(d);
  CKpic* r = AddMarkOnCoveringPhoto(p, key, d);
  if (!r || r == p) return nullptr;
  int rSlot = lastCoveringSlot_;
  r->marks[rSlot].state = 4;
  int slot = p->AddMark(key, pt);
  if (slot >= 0) {
    MarkRecord& m = p->marks[slot];
    m.state = 4;
    m.link = 1;
    m.partnerDir = d;
    MatchMark(p, slot, 2.0, 8);
    // The first pass closes the larger gap and its result is ignored; this one, at half a pixel
    // per sample, decides.
    int last = MatchMark(p, slot, 0.5, 8);
    if (last == 1 && !Cancelled()) {
      p->marks[slot].link = 3;
      pt = p->marks[slot].pos;
      return r;
    }
    p->marks[slot].state = 0;
    p->marks[slot].link = 0;
  }
  r->marks[rSlot].state = 0;
  return nullptr;
}

// Adds a new pair near mark i, which itself stays as it is. Features are tried from the nearest
// outwards, and those that fail are damped so that the next attempt gets another one. Returns 1
// for a pair, 0 when cancelled or without a free slot, -1 when the features run out.
int CVkCore::PairFromFeatures(CKpic* p, int i) {
  if (!p || i < 0 || i >= CKpic::kMarkSlots) return -1;
  CPoint a = RoundPoint(p->marks[i].pos);
  p->BuildFeatureGrid();
  p->WeightFeatures();
  CPoint prev(-1, -1);
  for (int attempt = 0; attempt < 48; ++attempt) {
    if (Cancelled()) return 0;
    CPoint f = p->NearestFeature(a.x, a.y, 0);
    // (0, 0) stands for no feature, and the same feature twice running means that damping no
    // longer brings up a new one.
    if (f == prev || f == CPoint(0, 0)) return -1;
    prev = f;
    Vec2d d = p->PixelToDirection(f.x, f.y);
    int key = NewUniqueKey();
    CKpic* q = AddMarkOnCoveringPhoto(p, key, d);
    if (!q || q == p) {
      p->DampFeaturesNear(f.x, f.y);
      continue;
    }
    int qSlot = lastCoveringSlot_;
    q->marks[qSlot].state = 4;
    int slot = p->AddMark(key, Vec2d(f.x, f.y));
    if (slot < 0) {
      q->marks[qSlot].state = 0;
      return 0;
    }
    MarkRecord& m = p->marks[slot];
    m.state = 4;
    m.link = 1;
    m.partnerDir = d;
    if (RefineMark(p, slot) == 1) {
      p->marks[slot].link = 3;
      return 1;
    }
    // RefineMark has put the mark back on its feature, so the damping hits the point that failed.
    CPoint back = RoundPoint(p->marks[slot].pos);
    p->DampFeaturesNear(back.x, back.y);
    p->marks[slot].state = 0;
    p->marks[slot].link = 0;
    q->marks[qSlot].state = 0;
  }
  return -1;
}

// Makes a pair from pixel (x, y) of p and point (u, v) of the composition. The given pixel is used
// if it scores above 50; otherwise the nearest feature is tried, first with limit 50 and then
// twice with limit 0, damping the failed point in between. Returns the slot on p, or -2 when no
// placed photo covers a candidate.
int CVkCore::TiePointAt(CKpic* p, int x, int y, int u, int v) {
  if (!p) return -1;
  Vec2d d0 = PointToDirection(u, v);
  p->BuildFeatureGrid();
  p->WeightFeatures();
  int s = p->FeatureScore(x, y, nullptr, nullptr);
  int key = NewUniqueKey();
  CPoint q(x, y);
  Vec2d d = d0;
  CKpic* cover = nullptr;
  if (s > 50) cover = AddMarkOnCoveringPhoto(p, key, d0);
  if (s <= 50 || !cover) {
    q = p->NearestFeature(x, y, 50);
    if (q != CPoint(0, 0)) {
      d = p->PixelToDirection(q.x, q.y);
      cover = AddMarkOnCoveringPhoto(p, key, d);
    }
    if (!cover) {
      p->DampFeaturesNear(q.x, q.y);
      q = p->NearestFeature(x, y, 0);
      if (q != CPoint(0, 0)) {
        d = p->PixelToDirection(q.x, q.y);
        cover = AddMarkOnCoveringPhoto(p, key, d);
      }
    }
    if (!cover) {
      p->DampFeaturesNear(q.x, q.y);
      q = p->NearestFeature(x, y, 0);
      if (q == CPoint(0, 0)) return -2;
      d = p->PixelToDirection(q.x, q.y);
      cover = AddMarkOnCoveringPhoto(p, key, d);
      if (!cover) return -2;
    }
  }
  cover->marks[lastCoveringSlot_].state = 4;
  p->focal = compositionFocal;
  MarkRecord m;
  // States 4 and 5 both lie above 2, so DropFoundPairs can later remove this mark together with
  // its partner.
  m.state = 5;
  m.link = 1;
  m.key = key;
  m.pos = Vec2d(q.x, q.y);
  m.partnerDir = d;
  int slot = p->FreeMarkSlot();
  p->marks[slot] = m;
  p->SetMarkRay(slot);
  return slot;
}

// Alternates between adding a mark and placing the photo again, so that each new mark starts from
// a better placement. It needs at least three linked marks in the end, and a residual above 10
// after the refit discards the found pairs.
int CVkCore::ConsolidatePairs(CKpic* p) {
  if (!p) return -1;
  for (int round = 0; round < 5 && !Cancelled(); ++round) {
    int a = AddFeatureMark(p);
    int b = p->CountLinkedMarks();
    if (a < 1 || b < 2) break;
    PlaceByMarks(p, -1);
  }
  if (p->CountLinkedMarks() <= 2) return -1;
  RefineMarks(p, 1.0, 8);
  RefitPhoto(p);
  if (p->residual > 10.0) {
    DropFoundPairs(p);
    return -1;
  }
  return 1;
}

namespace {
// A photo's channel total at a point between pixels, from its four neighbours; false
// outside the pixels' centres.
bool TotalBetweenPixels(const CKpic* photo, const Vec2d& at, double* v) {
  const int w = photo->Width(), h = photo->Height();
  const double fx = std::floor(at.x), fy = std::floor(at.y);
  const int x = (int)fx, y = (int)fy;
  // All four neighbours must exist: at width 100 the last usable x is 98.
  if (x < 0 || y < 0 || x + 1 >= w || y + 1 >= h) return false;
  const double ax = at.x - fx, ay = at.y - fy;
  auto total = [&](int px, int py) {
    const uint32_t c = photo->PixelAt(px, py);
    return (double)((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF));
  };
  // Weighted by distance: totals of 300 and 400 at ax = 0.25 give 325.
  const double top = total(x, y) * (1 - ax) + total(x + 1, y) * ax;
  const double bottom = total(x, y + 1) * (1 - ax) + total(x + 1, y + 1) * ax;
  *v = top * (1 - ay) + bottom * ay;
  return true;
}

// Brings samples to mean 0 and spread 1; false when they hardly vary.
bool Standardise(std::vector<double>& v, double* spread) {
  double sum = 0, sum2 = 0;
  for (double x : v) sum += x, sum2 += x * x;
  const double n = (double)v.size(), mean = sum / n, var = sum2 / n - mean * mean;
  // Written as a negation so that a variance that is not a number fails too.
  if (!(var > 1.0)) return false;
  *spread = std::sqrt(var);
  for (double& x : v) x = (x - mean) / *spread;
  return true;
}
}  // namespace

// Places a mark to a fraction of a pixel. Returns 1 when moved; every 0 leaves the mark untouched,
// because the position is written only after the steps have settled.
int CVkCore::MatchMarkFine(CKpic* p, int i) {
  if (!p || Cancelled() || p->exclusion < 0 || i < 0 || i >= CKpic::kMarkSlots) return 0;
  MarkRecord& m = p->marks[i];
  // Links of -1 and -4 are a rejected match and the origin mark, neither of which has a match to
  // refine.
  if (m.state == 0 || m.link == 0 || m.link == -1 || m.link == -4) return 0;
  int slot = -1;
  CKpic* q = FindLinkedPartner(p, m.key, &slot);
  if (!q || LoadPhotoPixels(q) < 0 || !q->IsLoaded() || LoadPhotoPixels(p) < 0 || !p->IsLoaded()) return 0;
  // The partner's neighbourhood, laid into this photo's pixels around where the placement
  // puts the partner mark: sample k belongs to the offset (dx, dy) of this photo.
  constexpr int kRadius = 20, kSide = 2 * kRadius + 1;
  const Vec2d w = p->DirectionToPixelPos(q->PixelPosToDirection(q->marks[slot].pos));
  std::vector<double> tmpl(kSide * kSide), win(kSide * kSide), gx(kSide * kSide), gy(kSide * kSide);
  for (int dy = -kRadius; dy <= kRadius; ++dy)
    for (int dx = -kRadius; dx <= kRadius; ++dx) {
      const Vec2d at = q->DirectionToPixelPos(p->PixelPosToDirection(w + Vec2d((double)dx, (double)dy)));
      if (!TotalBetweenPixels(q, at, &tmpl[(dy + kRadius) * kSide + dx + kRadius])) return 0;
    }
  double spread = 0;
  if (!Standardise(tmpl, &spread)) return 0;
  // Gauss-Newton steps on the offset: each window brought to one mean and spread, the
  // gradients from samples half a pixel to either side.
  const Vec2d from = m.pos;
  Vec2d o(0.0, 0.0);
  bool settled = false;
  for (int step = 0; step < 20 && !settled; ++step) {
    for (int dy = -kRadius; dy <= kRadius; ++dy)
      for (int dx = -kRadius; dx <= kRadius; ++dx) {
        const int k = (dy + kRadius) * kSide + dx + kRadius;
        const Vec2d at = from + o + Vec2d((double)dx, (double)dy);
        double l, r, u, d;
        if (!TotalBetweenPixels(p, at, &win[k]) || !TotalBetweenPixels(p, at - Vec2d(0.5, 0.0), &l) ||
            !TotalBetweenPixels(p, at + Vec2d(0.5, 0.0), &r) || !TotalBetweenPixels(p, at - Vec2d(0.0, 0.5), &u) ||
            !TotalBetweenPixels(p, at + Vec2d(0.0, 0.5), &d))
          return 0;
        gx[k] = r - l;
        gy[k] = d - u;
      }
    if (!Standardise(win, &spread)) return 0;
    double hxx = 0, hxy = 0, hyy = 0, bx = 0, by = 0;
    for (int k = 0; k < kSide * kSide; ++k) {
      // The gradients were taken from raw totals; dividing by the window's spread puts them on the
      // same scale as the standardised samples.
      const double x = gx[k] / spread, y = gy[k] / spread, e = tmpl[k] - win[k];
      hxx += x * x, hxy += x * y, hyy += y * y, bx += x * e, by += y * e;
    }
    const double det = hxx * hyy - hxy * hxy, trace = hxx + hyy;
    // A window with texture in one direction only places the mark along it no better.
    if (!(det > 1e-4 * trace * trace) || trace <= 0) return 0;
    // Solves the two by two normal equations directly; the determinant test above keeps the
    // division sound. With hxx = 10000, hyy = 0.5 and hxy = 0 the determinant is 5000, below the
    // limit of about 10001, and the mark is refused.
    const Vec2d delta((hyy * bx - hxy * by) / det, (hxx * by - hxy * bx) / det);
    o = o + delta;
    // This is a refinement, so an offset of more than 1.5 pixels in total means the steps have
    // left the match they began at.
    if (o.Length() > 1.5) return 0;
    settled = delta.Length() < 0.005;
  }
  if (!settled) return 0;
  m.pos = from + o;
  m.imagePoint = p->PixelToImagePoint(m.pos);
  return 1;
}

void CVkCore::MatchMarksFineOfFixed() {
  POSITION pos = photos.GetHeadPosition();
  while (pos && !Cancelled()) {
    CKpic* p = static_cast<CKpic*>(photos.GetNext(pos));
    // Only fixed photos take part, in list order, so a photo's partners have been refined before
    // it.
    if (p->layoutState <= 2 || p->exclusion < -1) continue;
    const int n = p->GetMarkCount();
    for (int i = 0; i < n; ++i) {
      PollProgress();
      if (Cancelled()) break;
      MatchMarkFine(p, i);
    }
    // Also runs after a cancel within the photo, so that marks already moved do not keep outdated
    // geometry.
    p->UpdateMarkGeometry();
  }
}
