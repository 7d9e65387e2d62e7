/*
 * Prepares integer line stepping and splits self-crossing polygon outlines. InitLineStepper orders
 * the axes so that StepLine can advance one major step at a time. InsertPolygonCrossings tests
 * pairs of edges with EdgesCross, locates each hit with CrossingPoint, sorts the hits, and
 * rewrites the caller's array with them in outline order.
 */
#include "rtx/core/base/Lines.h"

#include <utility>
#include <vector>

bool InitLineStepper(LineEnds* ends, LineStepper* stepper) {
  int32_t dx = ends->x2 - ends->x1, dy = ends->y2 - ends->y1;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  const bool steep = dy >= dx;
  if (steep) {
    std::swap(ends->x1, ends->y1);
    std::swap(ends->x2, ends->y2);
  }
  const int32_t major = steep ? dy : dx, minor = steep ? dx : dy;
  // For major 5 and minor 2 the error starts at -1, gains 4 on a plain step and loses 6 when the
  // minor axis moves too.
  stepper->error = 2 * minor - major;
  stepper->minorStepChange = 2 * minor - 2 * major;
  stepper->plainChange = 2 * minor;
  // Equal values give -1, which has no effect: with a minor distance of 0 the error never rises
  // above 0.
  stepper->minorStep = ends->y1 < ends->y2 ? 1 : -1;
  stepper->majorStep = ends->x2 < ends->x1 ? -1 : 1;
  return steep;
}

namespace {

constexpr int kMaxCrossings = 50;

struct Crossing {
  int32_t firstEdge;
  int32_t secondEdge;
  int16_t x;
  int16_t y;
};

// Solves for the meeting point as fractions v / t along p and u / t along q, and accepts when both
// lie in 0..1. Comparing by the sign of t avoids dividing. The bow tie (0,0)-(10,10) and
// (10,0)-(0,10) gives t = -200, u = v = -100, so both fractions are one half. Touching ends count;
// parallel edges (t == 0) do not, even when they overlap.
bool EdgesCross(ShortPoint p1, ShortPoint p2, ShortPoint q1, ShortPoint q2) {
  const int64_t t = int64_t(p2.x - p1.x) * (q1.y - q2.y) - int64_t(q1.x - q2.x) * (p2.y - p1.y);
  const int64_t u = int64_t(p2.x - p1.x) * (q1.y - p1.y) - int64_t(q1.x - p1.x) * (p2.y - p1.y);
  const int64_t v = int64_t(q1.x - p1.x) * (q1.y - q2.y) - int64_t(q1.x - q2.x) * (q1.y - p1.y);
  if (t > 0) return 0 <= u && u <= t && 0 <= v && v <= t;
  if (t < 0) return t <= u && u <= 0 && t <= v && v <= 0;
  return false;
}

int16_t Round(double v) { return static_cast<int16_t>(static_cast<int32_t>(v + 0.5)); }

// The meeting point of the two edges' lines, each in slope-intercept form (a vertical line
// by its x).
void CrossingPoint(ShortPoint p1, ShortPoint p2, ShortPoint q1, ShortPoint q2, Crossing* c) {
  const bool pVertical = p1.x == p2.x, qVertical = q1.x == q2.x;
  const double mp = pVertical ? 0 : double(p2.y - p1.y) / (p2.x - p1.x);
  const double bp = p1.y - mp * p1.x;
  const double mq = qVertical ? 0 : double(q2.y - q1.y) / (q2.x - q1.x);
  const double bq = q1.y - mq * q1.x;
  double x, y;
  if (pVertical) {
    x = p1.x;
    y = mq * x + bq;
  } else if (qVertical) {
    x = q1.x;
    y = mp * x + bp;
  } else {
    // The slopes differ here, because EdgesCross has already turned parallel edges away.
    x = (bq - bp) / (mp - mq);
    y = mp * x + bp;
  }
  c->x = Round(x);
  c->y = Round(y);
}

bool Before(const Crossing& a, const Crossing& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

}  // namespace

// A crossing on the closing edge is listed after that edge's start point (the polygon's last
// point), where the outline passes it.
int32_t InsertPolygonCrossings(int32_t n, ShortPoint* points) {
  if (n < 3) return n;
  // A copy, because points is overwritten while the edges are still being read.
  std::vector<ShortPoint> work(points, points + n);
  // Repeating the first point makes the closing edge an ordinary one; an outline that already ends
  // where it starts gets no repeat.
  if (work.back().x != work.front().x || work.back().y != work.front().y) work.push_back(work.front());
  const int32_t edges = static_cast<int32_t>(work.size()) - 1;
  const int32_t closing = edges - 1;
  std::vector<Crossing> found;
  for (int32_t i = 0; i < n - 2 && static_cast<int>(found.size()) < kMaxCrossings; ++i) {
    // Neighbouring edges share a vertex and would always register as crossing, so the search
    // starts two edges on.
    for (int32_t j = i + 2; j < edges; ++j) {
      // Edge 0 and the closing edge are neighbours too, sharing the first point.
      if (i == 0 && j == closing) continue;
      if (!EdgesCross(work[i], work[i + 1], work[j], work[j + 1])) continue;
      Crossing c{i, j, 0, 0};
      CrossingPoint(work[i], work[i + 1], work[j], work[j + 1], &c);
      found.push_back(c);
      if (static_cast<int>(found.size()) == kMaxCrossings) break;
    }
  }
  // Shell sort by x, then y.
  const int count = static_cast<int>(found.size());
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && Before(found[j + gap], found[j]); j -= gap)
        std::swap(found[j], found[j + gap]);

  int32_t out = 0;
  for (int32_t i = 0; i < n; ++i) {
    points[out++] = work[i];
    std::vector<ShortPoint> onEdge;
    // Each crossing matches two edges and is therefore written twice, which is why 50 crossings
    // need room for 100 extra points.
    for (const Crossing& c : found)
      if (c.firstEdge == i || c.secondEdge == i) onEdge.push_back(ShortPoint{c.x, c.y});
    // The hits are sorted by rising x, so an edge running left takes them in reverse: from x = 10
    // to 0, hits at 3 and 7 come out as 7, 3.
    if (i + 1 < static_cast<int32_t>(work.size()) && work[i + 1].x < work[i].x)
      for (auto it = onEdge.rbegin(); it != onEdge.rend(); ++it) points[out++] = *it;
    else
      for (const ShortPoint& p : onEdge) points[out++] = p;
  }
  return out;
}

