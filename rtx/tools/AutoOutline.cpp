#include "rtx/tools/AutoOutline.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "rtx/core/base/Messages.h"
#include "rtx/raster/PixelEngines.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/PolygonEditor.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/tools/ShapeTools.h"

class OutlineEdgeMap {
 public:
  OutlineEdgeMap(int32_t w, int32_t h) : w_(w), h_(h), v_((size_t)w * h, 0) {}
  int32_t W() const { return w_; }
  int32_t H() const { return h_; }
  bool In(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  uint8_t At(int32_t x, int32_t y) const { return In(x, y) ? v_[(size_t)y * w_ + x] : 0; }
  uint8_t& Ref(int32_t x, int32_t y) { return v_[(size_t)y * w_ + x]; }
  std::vector<uint8_t>& Values() { return v_; }

 private:
  int32_t w_, h_;
  std::vector<uint8_t> v_;
};

namespace {

struct Pt {
  int32_t x, y;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
  bool operator<(const Pt& o) const { return y != o.y ? y < o.y : x < o.x; }
};

// The walk's directions: 0 down, 2 left, 4 up, 6 right (y grows downward).
constexpr int32_t kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int32_t kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

int64_t Dist2(Pt a, Pt b) { return (int64_t)(a.x - b.x) * (a.x - b.x) + (int64_t)(a.y - b.y) * (a.y - b.y); }

// The Moore neighbour walk round the edge pixels through start, back to it.
std::vector<Pt> WalkContour(const OutlineEdgeMap& m, Pt s) {
  std::vector<Pt> out{s};
  int32_t first = !m.At(s.x + 1, s.y) ? 6 : !m.At(s.x, s.y - 1) ? 4 : !m.At(s.x - 1, s.y) ? 2 : 0;
  int32_t dir = -1;
  for (int32_t k = 0; k < 8 && dir < 0; ++k) {
    const int32_t d = (first + k) & 7;
    if (m.At(s.x + kDx[d], s.y + kDy[d])) dir = d;
  }
  if (dir < 0) return out;
  const int32_t firstDir = dir;
  const size_t limit = (size_t)m.W() * m.H() * 4 + 8;
  Pt p = s;
  while (out.size() < limit) {
    p = Pt{p.x + kDx[dir], p.y + kDy[dir]};
    const int32_t from = (dir + 5) & 7;
    int32_t next = -1;
    for (int32_t k = 0; k < 8 && next < 0; ++k) {
      const int32_t d = (from + k) & 7;
      if (m.At(p.x + kDx[d], p.y + kDy[d])) next = d;
    }
    if (next < 0 || (p == s && next == firstDir)) break;
    out.push_back(p);
    dir = next;
  }
  return out;
}

// The nearest edge pixel with an empty 4-neighbour, searched in growing square rings.
Pt SnapToEdge(const OutlineEdgeMap& m, Pt p) {
  const int32_t most = std::max(m.W(), m.H());
  for (int32_t r = 0; r <= most; ++r) {
    bool found = false;
    Pt best{};
    int64_t bestD = INT64_MAX;
    for (int32_t y = p.y - r; y <= p.y + r; ++y)
      for (int32_t x = p.x - r; x <= p.x + r; ++x) {
        if (std::max(std::abs(x - p.x), std::abs(y - p.y)) != r || !m.At(x, y)) continue;
        if (m.At(x + 1, y) && m.At(x - 1, y) && m.At(x, y + 1) && m.At(x, y - 1)) continue;
        const int64_t d = Dist2(Pt{x, y}, p);
        if (d < bestD) bestD = d, best = Pt{x, y}, found = true;
      }
    if (found) return best;
  }
  return p;
}

void Append(std::vector<Pt>* out, Pt p) {
  if (out->empty() || !(out->back() == p)) out->push_back(p);
}

// The points strictly between the ends along the longer axis.
void LinePoints(std::vector<Pt>* out, Pt a, Pt b) {
  const int32_t dx = b.x - a.x, dy = b.y - a.y, n = std::max(std::abs(dx), std::abs(dy));
  for (int32_t i = 1; i < n; ++i) Append(out, Pt{a.x + dx * i / n, a.y + dy * i / n});
}

// Follows a closed walk from index i to index j the shorter way round.
void Follow(std::vector<Pt>* out, const std::vector<Pt>& walk, size_t i, size_t j) {
  const size_t n = walk.size();
  const size_t forward = (j + n - i) % n;
  if (forward <= n - forward)
    for (size_t k = 0; k <= forward; ++k) Append(out, walk[(i + k) % n]);
  else
    for (size_t k = 0; k <= n - forward; ++k) Append(out, walk[(i + n - k) % n]);
}

size_t Nearest(const std::vector<Pt>& walk, Pt p) {
  size_t best = 0;
  for (size_t i = 1; i < walk.size(); ++i)
    if (Dist2(walk[i], p) < Dist2(walk[best], p)) best = i;
  return best;
}

// The outline from snapped a to snapped b: along a's contour when b lies on it (or, with
// straightWhenShort, straight across when the two are close for the contour's length), else
// along a's contour to where it comes closest to b's, straight over and along b's.
void PathBetween(const OutlineEdgeMap& m, Pt a, Pt b, bool straightWhenShort, std::vector<Pt>* out) {
  const std::vector<Pt> wa = WalkContour(m, a);
  const auto onA = std::find(wa.begin(), wa.end(), b);
  if (onA != wa.end()) {
    const int64_t span = std::abs(b.x - a.x) + std::abs(b.y - a.y);
    if (straightWhenShort && 5 * span < (int64_t)wa.size()) {
      Append(out, a);
      LinePoints(out, a, b);
    } else {
      Follow(out, wa, 0, (size_t)(onA - wa.begin()));
    }
  } else {
    const std::vector<Pt> wb = WalkContour(m, b);
    // The two contours meet where they come closest, seen from b or from a.
    size_t ia = Nearest(wa, b), ib = Nearest(wb, wa[ia]);
    const size_t jb = Nearest(wb, a), ja = Nearest(wa, wb[jb]);
    if (Dist2(wa[ja], wb[jb]) < Dist2(wa[ia], wb[ib])) ia = ja, ib = jb;
    Follow(out, wa, 0, ia);
    LinePoints(out, wa[ia], wb[ib]);
    Follow(out, wb, ib, 0);
  }
  Append(out, b);
}

void TraceBetweenStarts(const OutlineEdgeMap& m, Pt a, Pt b, std::vector<Pt>* out) {
  PathBetween(m, SnapToEdge(m, a), SnapToEdge(m, b), false, out);
}

// A point that repeats an earlier one closes a loop, which is cut out (when the loop is the
// longer part, the rest goes instead); while at least minimum points are left. Answers
// whether anything was cut.
bool CutLoops(std::vector<Pt>* t, size_t minimum) {
  bool any = false;
  for (bool cut = true; cut && t->size() >= minimum;) {
    cut = false;
    std::map<Pt, size_t> seen;
    for (size_t i = 0; i < t->size(); ++i) {
      auto it = seen.find((*t)[i]);
      if (it == seen.end()) {
        seen.emplace((*t)[i], i);
        continue;
      }
      const size_t j = it->second;
      if (i - j > t->size() / 2) *t = std::vector<Pt>(t->begin() + (ptrdiff_t)j, t->begin() + (ptrdiff_t)i);
      else t->erase(t->begin() + (ptrdiff_t)j + 1, t->begin() + (ptrdiff_t)i + 1);
      cut = any = true;
      break;
    }
  }
  return any;
}

// Every step-th point; straight runs (within a pixel across the longer axis) as one side.
std::vector<Pt> CollapseRuns(const std::vector<Pt>& t, size_t step) {
  std::vector<Pt> sampled;
  for (size_t i = 0; i < t.size(); i += std::max<size_t>(step, 1)) sampled.push_back(t[i]);
  std::vector<Pt> out;
  if (sampled.empty()) return out;
  out.push_back(sampled[0]);
  size_t from = 0;
  for (size_t i = 2; i < sampled.size(); ++i) {
    const Pt a = sampled[from], b = sampled[i];
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    bool straight = dx == 0 || dy == 0;
    if (!straight) {
      straight = true;
      for (size_t k = from + 1; k < i && straight; ++k) {
        const Pt q = sampled[k];
        // The distance across the longer axis from the line a-b.
        if (std::abs(dx) >= std::abs(dy)) {
          const double y = a.y + (double)dy * (q.x - a.x) / dx;
          straight = std::abs(y - q.y) <= 1.0;
        } else {
          const double x = a.x + (double)dx * (q.y - a.y) / dy;
          straight = std::abs(x - q.x) <= 1.0;
        }
      }
    }
    if (!straight) {
      out.push_back(sampled[i - 1]);
      from = i - 1;
    }
  }
  if (sampled.size() > 1) out.push_back(sampled.back());
  return out;
}

// Loops cut out (the longer part kept), every step-th point, straight runs as one side.
// walked: how many points the outline keeps once its loops are cut, its closing copy (the
// first point again) counted.
std::vector<Pt> SimplifyTrace(std::vector<Pt> t, size_t step, size_t loopMinimum, size_t* walked = nullptr) {
  // Only the longest stretch between returns to the first point stays.
  std::vector<size_t> returns{0};
  for (size_t i = 1; i < t.size(); ++i)
    if (t[i] == t[0]) returns.push_back(i);
  returns.push_back(t.size());
  if (returns.size() > 3) {
    size_t bestStart = 0, bestLength = 0;
    for (size_t k = 0; k + 1 < returns.size(); ++k)
      if (returns[k + 1] - returns[k] > bestLength) bestLength = returns[k + 1] - returns[k], bestStart = returns[k];
    t = std::vector<Pt>(t.begin() + (ptrdiff_t)bestStart, t.begin() + (ptrdiff_t)(bestStart + bestLength));
  }
  CutLoops(&t, loopMinimum);
  if (walked) *walked = t.size() + (!t.empty() && !(t.back() == t.front()));
  return CollapseRuns(t, step);
}

bool OneValue(const OutlineEdgeMap& m, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (x0 > x1 || y0 > y1) return true;
  const uint8_t v = m.At(x0, y0);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      if (m.At(x, y) != v) return false;
  return true;
}

}  // namespace

QuorAutoSelect::QuorAutoSelect() = default;
QuorAutoSelect::~QuorAutoSelect() = default;

int32_t QuorAutoSelect::Trace(const OutlineInput& in, std::vector<POINT>* polygon) {
  polygon->clear();
  anchors_.clear();
  map_.reset();
  originX_ = in.originX, originY_ = in.originY;
  const int32_t w = in.width, h = in.height;
  if (w < 3 || h < 3 || in.grey.size() < (size_t)w * h) return kOutlineFailed;
  // Blurred (the mean of each 3 x 3 square), then the 3 x 3 edge kernel 1 1 1 / 1 -8 1 / 1 1 1
  // held to 0..255: a pixel darker than its neighbours' mean gives the edge its strength.
  std::vector<uint8_t> blurred(in.grey.begin(), in.grey.begin() + (ptrdiff_t)w * h), edges((size_t)w * h);
  Colorpctldef plane{};
  plane.flags = CPF_GREY;
  plane.bits = 8;
  plane.width = (uint32_t)w, plane.height = (uint32_t)h;
  plane.rowBytes = w, plane.planeSize = (uint32_t)(w * h);
  plane.pixels = blurred.data();
  static const int32_t kEdge[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
  UnfocusPicture(nullptr, &plane, 0, nullptr, in.grey.data(), 3, 0);
  plane.pixels = edges.data();
  ConvolveGrey(nullptr, &plane, nullptr, blurred.data(), kEdge, 3, 1, 0);
  map_ = std::make_unique<OutlineEdgeMap>(w, h);
  OutlineEdgeMap& m = *map_;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (!in.mask.empty() && !in.mask[(size_t)y * w + x]) continue;
      const uint8_t strength = edges[(size_t)y * w + x];
      m.Ref(x, y) = (uint8_t)(strength > 16 ? strength : 0);
    }
  if (OneValue(m, 0, 0, w - 1, h - 1)) return kOutlineNothingToSelect;
  const int32_t mx = w / 2, my = h / 2;
  const int32_t plain = OneValue(m, 1, 1, mx - 1, my - 1) + OneValue(m, mx, 1, w - 2, my - 1) +
                        OneValue(m, 1, my, mx - 1, h - 2) + OneValue(m, mx, my, w - 2, h - 2);
  if (plain > 2) return kOutlineNarrowTheRange;
  for (int32_t x = 0; x < w; ++x) m.Ref(x, 0) = m.Ref(x, h - 1) = 0;
  for (int32_t y = 0; y < h; ++y) m.Ref(0, y) = m.Ref(w - 1, y) = 0;
  // Thinning: one pass in row order.
  auto bits = [&](int32_t x, int32_t y) {
    uint32_t n = 0;
    const int32_t ox[8] = {-1, 0, 1, -1, 1, -1, 0, 1}, oy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    for (int32_t k = 0; k < 8; ++k)
      if (m.At(x + ox[k], y + oy[k])) n |= 1u << k;
    return n;
  };
  enum : uint32_t { TL = 1, T = 2, TR = 4, L = 8, R = 0x10, BL = 0x20, B = 0x40, BR = 0x80 };
  auto has = [](uint32_t n, uint32_t set, uint32_t clear) { return (n & set) == set && (n & clear) == 0; };
  for (int32_t y = 1; y < h - 1; ++y)
    for (int32_t x = 1; x < w - 1; ++x) {
      if (!m.At(x, y)) continue;
      const uint32_t n = bits(x, y);
      if (n == 0 || has(n, R | B, TL | T | L) || has(n, BL | B, TL | T | TR) || has(n, L | B, T | TR | R) ||
          has(n, TL | L, TR | R | BR) || has(n, T | TR, BL | B | BR) || has(n, T | R, L | BL | B) ||
          has(n, R | BR, TL | L | BL))
        m.Ref(x, y) = 0;
    }
  // End marks, then specks and spurs go.
  for (int32_t y = 1; y < h - 1; ++y)
    for (int32_t x = 1; x < w - 1; ++x) {
      if (!m.At(x, y)) continue;
      const uint32_t n = bits(x, y);
      if (n && !(n & (n - 1))) m.Ref(x, y) = 1;
    }
  for (int32_t y = 1; y < h - 1; ++y)
    for (int32_t x = 1; x < w - 1; ++x) {
      if (!m.At(x, y)) continue;
      bool alone = true;
      for (int32_t j = -1; j <= 1 && alone; ++j)
        for (int32_t i = -1; i <= 1 && alone; ++i)
          if ((i || j) && m.At(x + i, y + j) >= 2) alone = false;
      if (!alone) continue;
      for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) m.Ref(x + i, y + j) = 0;
    }
  // The eight starting points: on rays out from near the middle, the edge pixel with the
  // longest contour.
  Pt starts[8];
  const int32_t rdx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, rdy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int32_t k = 0; k < 8; ++k) {
    int32_t x = mx + (k >= 1 && k <= 3 ? w / 10 : k >= 5 ? -w / 10 : 0);
    int32_t y = my + (k <= 1 || k == 7 ? -h / 10 : k >= 3 && k <= 5 ? h / 10 : 0);
    size_t longest = 0;
    Pt best{x, y};
    std::vector<uint8_t> walked((size_t)w * h, 0);
    for (; m.In(x, y); x += rdx[k], y += rdy[k]) {
      best = longest ? best : Pt{x, y};
      // Only pixels at the border of the edge lines start a walk round them.
      if (!m.At(x, y) || walked[(size_t)y * w + x]) continue;
      if (m.At(x + 1, y) && m.At(x - 1, y) && m.At(x, y + 1) && m.At(x, y - 1)) continue;
      const std::vector<Pt> c = WalkContour(m, Pt{x, y});
      for (const Pt& q : c) walked[(size_t)q.y * w + q.x] = 1;
      if (c.size() > longest) longest = c.size(), best = Pt{x, y};
    }
    starts[k] = best;
  }
  std::vector<Pt> trace;
  for (int32_t k = 0; k < 8; ++k) TraceBetweenStarts(m, starts[k], starts[(k + 1) & 7], &trace);
  // Too few points is a walk that its loops ate up, counted with the closing copy of its first
  // point; straight runs joined into single sides do not count against the outline (a plain
  // block is four of them).
  auto closed = [](std::vector<Pt> t) {
    if (!t.empty() && !(t.back() == t.front())) t.push_back(t.front());
    return t;
  };
  size_t walked = 0;
  std::vector<Pt> simple = closed(SimplifyTrace(trace, trace.size() / 1000 + 1, 32, &walked));
  if (walked < 8 || simple.size() < 4) {
    // Once more from a thinned-out trace.
    std::vector<Pt> thinned;
    const size_t every = trace.size() / 1000 + 1;
    for (size_t i = 0; i < trace.size() && thinned.size() < 1000; i += every) thinned.push_back(trace[i]);
    simple = closed(SimplifyTrace(thinned, thinned.size() / 1000 + 1, thinned.size(), &walked));
    if (walked < 8 || simple.size() < 4) return kOutlineFailed;
  }
  simple.pop_back();
  for (const Pt& q : simple) polygon->push_back(POINT{q.x + in.originX, q.y + in.originY});
  // The anchors: the polygon points nearest the starting points, ascending, the first 0.
  for (const Pt& st : starts) {
    size_t best = 0;
    for (size_t i = 1; i < simple.size(); ++i)
      if (Dist2(simple[i], st) < Dist2(simple[best], st)) best = i;
    anchors_.push_back((int32_t)best);
  }
  std::sort(anchors_.begin(), anchors_.end());
  anchors_.erase(std::unique(anchors_.begin(), anchors_.end()), anchors_.end());
  if (anchors_.front() != 0) anchors_.insert(anchors_.begin(), 0);
  return kOutlineFound;
}

namespace {

int16_t ToShort(int64_t v) { return (int16_t)std::clamp<int64_t>(v, -32768, 32767); }
Pt ToPt(ShapePoint q) { return Pt{q.x, q.y}; }
ShapePoint ToShape(Pt q) { return ShapePoint{ToShort(q.x), ToShort(q.y)}; }

// The vertices first..last of a polygon laid out in unit steps; at[k] is where vertex
// first + k lies in the result.
std::vector<Pt> UnitSteps(const std::vector<ShapePoint>& v, size_t first, size_t last, std::vector<size_t>* at) {
  std::vector<Pt> out;
  if (at) at->clear();
  for (size_t k = first; k <= last; ++k) {
    if (k > first) LinePoints(&out, ToPt(v[k - 1]), ToPt(v[k]));
    out.push_back(ToPt(v[k]));
    if (at) at->push_back(out.size() - 1);
  }
  return out;
}

std::unique_ptr<QuorAutoSelect> gOutline;

}  // namespace

QuorAutoSelect* CurrentAutoOutline() { return gOutline.get(); }
void EndAutoOutline() { gOutline.reset(); }

std::vector<ShapePoint> QuorAutoSelect::Retrace(ShapePoint a, ShapePoint b, size_t polygonCount) const {
  if (!map_) return {a, b};
  const Pt sa = SnapToEdge(*map_, Pt{a.x - originX_, a.y - originY_});
  const Pt sb = SnapToEdge(*map_, Pt{b.x - originX_, b.y - originY_});
  std::vector<Pt> path;
  PathBetween(*map_, sa, sb, true, &path);
  // A long path is thinned the more, the more points the polygon has already.
  const int64_t room = std::max<int64_t>(1000 - (int64_t)polygonCount, 1);
  std::vector<Pt> simple = SimplifyTrace(path, (size_t)((int64_t)path.size() / room + 1), 32);
  if (simple.empty()) simple.push_back(sa);
  simple.front() = sa;
  if (!(simple.back() == sb)) simple.push_back(sb);
  if (simple.size() < 2) simple.push_back(sb);
  std::vector<ShapePoint> out;
  for (const Pt& q : simple) out.push_back(ShapePoint{ToShort((int64_t)q.x + originX_), ToShort((int64_t)q.y + originY_)});
  return out;
}

bool QuorAutoSelect::MoveAnchor(std::vector<ShapePoint>* closed, size_t b, bool straight) {
  const std::vector<ShapePoint>& P = *closed;
  const std::vector<int32_t>& A = anchors_;
  if (P.size() < 4 || A.size() < 2 || b >= A.size()) return false;
  const int32_t n = (int32_t)P.size() - 1;
  const int32_t g = A[b], prev = b ? A[b - 1] : A.back();
  const int32_t next = b + 1 < A.size() ? A[b + 1] : n;
  // The work is done on the polygon turned to start at the previous anchor, so that the
  // stretch prev .. next never wraps: R[0] is prev, R[e] next, R[r] the moved anchor.
  std::vector<ShapePoint> R;
  for (int32_t i = 0; i <= n; ++i) R.push_back(P[(size_t)((prev + i) % n)]);
  int32_t e = (next - prev + n) % n;
  if (e == 0) e = n;
  const int32_t r = (g - prev + n) % n;
  if (r <= 0 || r >= e) return false;
  std::vector<int32_t> ra;  // the anchors in R's numbering, in list order
  for (int32_t a : A) ra.push_back((a - prev + n) % n);

  // The stretch becomes: previous anchor, path to the moved one, path on to the next.
  const ShapePoint moved = R[(size_t)r];
  std::vector<ShapePoint> first{R[0], moved}, second{moved, R[(size_t)e]};
  if (!straight) {
    first = Retrace(R[0], moved, (size_t)n);
    second = Retrace(first.back(), R[(size_t)e], (size_t)n);
  }
  std::vector<ShapePoint> S(first.begin(), first.end());
  S.insert(S.end(), second.begin() + 1, second.end());
  R.erase(R.begin(), R.begin() + e + 1);
  R.insert(R.begin(), S.begin(), S.end());
  R.back() = R.front();
  int32_t rNew = (int32_t)first.size() - 1, eNew = (int32_t)S.size() - 1;
  for (int32_t& a : ra) a = a == r ? rNew : a >= e ? a + eNew - e : a;

  // Loops in the new stretch are cut; the moved anchor goes to the nearest point left.
  auto shiftAfter = [&](int32_t from, int32_t by, int32_t except) {
    for (size_t k = 0; k < ra.size(); ++k)
      if ((int32_t)k != except && ra[k] >= from && ra[k] != 0) ra[k] += by;
  };
  const int32_t bPos = (int32_t)b;
  if (!straight) {
    std::vector<Pt> unit = UnitSteps(R, 0, (size_t)eNew, nullptr);
    const Pt head = unit.front(), tail = unit.back();
    if (CutLoops(&unit, 32)) {
      if (!(unit.front() == head)) unit.insert(unit.begin(), head);
      if (!(unit.back() == tail)) unit.push_back(tail);
      const int64_t room = std::max<int64_t>((int64_t)unit.size() - n + 1000, 1);
      std::vector<Pt> simple = CollapseRuns(unit, (size_t)((int64_t)unit.size() / room + 1));
      if (!(simple.back() == tail)) simple.push_back(tail);
      const Pt was = ToPt(R[(size_t)rNew]);
      size_t nearest = 0;
      for (size_t k = 1; k < simple.size(); ++k)
        if (Dist2(simple[k], was) < Dist2(simple[nearest], was)) nearest = k;
      std::vector<ShapePoint> T;
      for (const Pt& q : simple) T.push_back(ToShape(q));
      R.erase(R.begin(), R.begin() + eNew + 1);
      R.insert(R.begin(), T.begin(), T.end());
      R.back() = R.front();
      const int32_t eCut = (int32_t)T.size() - 1;
      shiftAfter(eNew, eCut - eNew, bPos);
      rNew = (int32_t)nearest;
      ra[b] = rNew;
      eNew = eCut;
    }
  }

  // A stretch that meets the rest of the outline (or the other stretch) becomes straight.
  if (!straight && rNew > 0 && rNew < eNew) {
    const int32_t count = (int32_t)R.size() - 1;
    std::map<Pt, uint32_t> owners;
    for (int32_t k = 0; k < count; ++k) {
      std::vector<Pt> seg;
      LinePoints(&seg, ToPt(R[(size_t)k]), ToPt(R[(size_t)k + 1]));
      const int32_t end = k + 1;
      if (end != rNew && end != eNew && end != count) seg.push_back(ToPt(R[(size_t)end]));
      const uint32_t owner = k < rNew ? 2u : k < eNew ? 4u : 1u;
      for (const Pt& q : seg) owners[q] |= owner;
    }
    bool crossFirst = false, crossSecond = false;
    for (const auto& [q, o] : owners) {
      if ((o & 2u) && (o & 5u)) crossFirst = true;
      if ((o & 4u) && (o & 3u)) crossSecond = true;
    }
    if (crossSecond && rNew + 1 < eNew) {
      R.erase(R.begin() + rNew + 1, R.begin() + eNew);
      shiftAfter(eNew, rNew + 1 - eNew, bPos);
      eNew = rNew + 1;
    }
    if (crossFirst && rNew > 1) {
      const int32_t by = 1 - rNew;
      R.erase(R.begin() + 1, R.begin() + rNew);
      shiftAfter(rNew, by, -1);
      rNew = 1;
      eNew += by;
    }
    R.back() = R.front();
  }

  const int32_t m = (int32_t)R.size() - 1;
  if (m + 1 <= 4) return false;
  // Back to the numbering that starts at the first anchor.
  const int32_t rot = ra[0] % m;
  std::vector<ShapePoint> out;
  for (int32_t i = 0; i < m; ++i) out.push_back(R[(size_t)((rot + i) % m)]);
  out.push_back(out.front());
  std::vector<int32_t> anchors;
  for (int32_t a : ra) anchors.push_back(((a - rot) % m + m) % m);
  std::sort(anchors.begin(), anchors.end());
  anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
  *closed = std::move(out);
  anchors_ = std::move(anchors);
  return true;
}

bool RunAutoOutlineSelect() {
  EndAutoOutline();
  OutlineInput in;
  std::vector<POINT> polygon;
  const HCURSOR was = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  auto outline = std::make_unique<QuorAutoSelect>();
  int32_t result = kOutlineFailed;
  if (SelectionExists() && !CloseSelectionInOnObject()) result = kOutlineNoMemory;
  else if (SelectionOutlineInput(&in)) result = outline->Trace(in, &polygon);
  ::SetCursor(was);
  if (result > 0) ShowMessageId((UINT)result);
  if (result == kOutlineFound) {
    // The outline becomes the last figure (a polygon of the lines tool), which the editor
    // opens and which 73 can draw again; it is no selection's polygon until it is selected.
    std::vector<ShapePoint> points;
    for (const POINT& q : polygon) points.push_back(ShapePoint{ToShort(q.x), ToShort(q.y)});
    ClearLastShape();
    StoreLastShape(kLineTool, (int32_t)points.size(), points.data());
    // The editor works in its automatic mode while the outline is there.
    gOutline = std::move(outline);
    if (OpenSelectionPolygonEditor(true)) return true;
    EndAutoOutline();
  }
  // Without an outline the rectangle selection takes over.
  const EdBase* tool = CurrentTool();
  if (TheToolHost.postViewCommand && (!tool || tool->toolId != kRectSelectTool))
    TheToolHost.postViewCommand(kRectSelectTool);
  return false;
}
