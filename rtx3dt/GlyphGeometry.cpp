/*
 * Turns the native outline data of GetGlyphOutline into closed cubic contours and grows them into
 * the rings of an edge. ParseNativeOutline stores a contour as a start point followed by three
 * points a segment, the layout the other functions step through. NormaliseContours then drops
 * specks and turns outer contours clockwise and holes counter-clockwise. OffsetOutline depends on
 * that direction: it grows to the left of travel, which is then away from the filled area for both
 * kinds.
 */
#include "rtx3dt/GlyphGeometry.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace glf {
namespace {

// The whole part is signed and the fraction unsigned, so -0.5 arrives as -1 and 32768.
float FixedToScene(FIXED f) { return (static_cast<float>(f.value) + static_cast<float>(f.fract) / 65536.0f) * kOutlineScale; }

Point PointOf(const POINTFX& p) { return Point{FixedToScene(p.x), FixedToScene(p.y)}; }

Point Mix(Point a, Point b, float ta, float tb, float d) { return Point{(ta * a.x + tb * b.x) / d, (ta * a.y + tb * b.y) / d}; }

// Writes a line as a cubic with its controls at the thirds: (0,0) to (3,0) adds (1,0), (2,0) and
// (3,0). p must already be the last point; SegmentSteps recognises lines by this spacing.
void AppendLine(Contour* c, Point p, Point a) {
  c->push_back(Mix(p, a, 2, 1, 3));
  c->push_back(Mix(p, a, 1, 2, 3));
  c->push_back(a);
}

Point Bezier(const Point* s, float t) {
  const float u = 1 - t;
  const float b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
  return Point{b0 * s[0].x + b1 * s[1].x + b2 * s[2].x + b3 * s[3].x, b0 * s[0].y + b1 * s[1].y + b2 * s[2].y + b3 * s[3].y};
}

bool PointInPolygon(Point p, const std::vector<Point>& poly) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point a = poly[i], b = poly[j];
    // Counts the edges crossed by a ray to the right. The half-open test on y counts a shared
    // vertex once and skips level edges, which would divide by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

std::vector<Point> OnCurvePoints(const Contour& c) {
  std::vector<Point> pts;
  for (size_t i = 0; i + 3 < c.size(); i += 3) {
    // Starts at 1/8 because a segment's start is the end of the one before, and the contour is
    // closed.
    for (int j = 1; j <= 8; ++j) pts.push_back(Bezier(&c[i], j / 8.0f));
  }
  return pts;
}

void Reverse(Contour* c) { std::reverse(c->begin(), c->end()); }

// Unit normal to the left of travel. The points must differ, or the length is zero; OffsetOutline
// drops repeated points first.
Point Normal(Point from, Point to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  return Point{-dy / len, dx / len};
}

float Dist2(Point a, Point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

void Box::Add(Point p) {
  if (!valid) {
    minX = maxX = p.x;
    minY = maxY = p.y;
    valid = true;
    return;
  }
  minX = std::min(minX, p.x);
  maxX = std::max(maxX, p.x);
  minY = std::min(minY, p.y);
  maxY = std::max(maxY, p.y);
}

bool ParseNativeOutline(const uint8_t* data, size_t size, std::vector<Contour>* out) {
  out->clear();
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER head;
    std::memcpy(&head, data + at, sizeof head);
    // A record shorter than its header would never move the loop on, and one longer than the data
    // would be read past its end. Contours found before it are kept.
    if (head.cb < sizeof head || head.cb > size - at) break;
    const size_t end = at + head.cb;
    if (head.dwType == TT_POLYGON_TYPE) {
      Contour c;
      const Point start = PointOf(head.pfxStart);
      Point cur = start;
      c.push_back(start);
      size_t p = at + sizeof head;
      while (p + 4 <= end) {
        uint16_t kind, count;
        std::memcpy(&kind, data + p, 2);
        std::memcpy(&count, data + p + 2, 2);
        p += 4;
        // A cut-off curve record ends this contour, which is still closed and kept below.
        if (p + size_t{count} * sizeof(POINTFX) > end) break;
        std::vector<Point> pts(count);
        for (uint16_t i = 0; i < count; ++i) {
          POINTFX fx;
          std::memcpy(&fx, data + p + i * sizeof fx, sizeof fx);
          pts[i] = PointOf(fx);
        }
        p += size_t{count} * sizeof(POINTFX);
        if (kind == TT_PRIM_LINE) {
          for (Point a : pts) {
            AppendLine(&c, cur, a);
            cur = a;
          }
        } else if (kind == TT_PRIM_QSPLINE) {
          // Every point but the last is a control; between two controls the curve passes through
          // their midpoint. Each quadratic is raised to a cubic: from (0,0) with control (3,3) to
          // (6,0), the new controls are (2,2) and (4,2).
          for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const Point b = pts[i];
            const bool last = i + 2 == pts.size();
            const Point e = last ? pts[i + 1] : Mix(b, pts[i + 1], 1, 1, 2);
            c.push_back(Mix(cur, b, 1, 2, 3));
            c.push_back(Mix(b, e, 2, 1, 3));
            c.push_back(e);
            cur = e;
          }
        } else if (kind == TT_PRIM_CSPLINE) {
          for (size_t i = 0; i + 2 < pts.size(); i += 3) {
            c.push_back(pts[i]);
            c.push_back(pts[i + 1]);
            c.push_back(pts[i + 2]);
            cur = pts[i + 2];
          }
        }
      }
      // Fonts leave the closing line out when the last point is not the start. The comparison is
      // exact, since equal fixed-point values convert to equal floats.
      if (std::memcmp(&cur, &start, sizeof cur) != 0) AppendLine(&c, cur, start);
      if (c.size() >= 4) out->push_back(std::move(c));
    }
    at = end;
  }
  return !out->empty();
}

// Shoelace sum over the curve points and their controls: negative is clockwise with y upwards. The
// contour repeats its start, so no closing term is needed.
double SignedArea(const Contour& c) {
  double a = 0;
  for (size_t i = 0; i + 1 < c.size(); ++i) a += double(c[i].x) * c[i + 1].y - double(c[i + 1].x) * c[i].y;
  return a / 2;
}

void NormaliseContours(std::vector<Contour>* contours) {
  contours->erase(std::remove_if(contours->begin(), contours->end(),
                                 [](const Contour& c) {
                                   Box b;
                                   for (Point p : c) b.Add(p);
                                   // Both extents must be small; a long thin stroke stays.
                                   return b.maxX - b.minX < kSpeck && b.maxY - b.minY < kSpeck;
                                 }),
                  contours->end());
  std::vector<std::vector<Point>> polys;
  for (const Contour& c : *contours) polys.push_back(OnCurvePoints(c));
  for (size_t i = 0; i < contours->size(); ++i) {
    // Counts the contours around this one. In a ring with a dot inside, the outer line has depth
    // 0, the hole 1 and the dot 2, so the hole alone runs counter-clockwise. Reversing a contour
    // does not disturb the sampled polygons or the layout of its segments.
    int depth = 0;
    for (size_t j = 0; j < contours->size(); ++j)
      if (j != i && !polys[i].empty() && polys[j].size() >= 3 && PointInPolygon(polys[i][0], polys[j])) ++depth;
    const bool wantClockwise = depth % 2 == 0;
    const bool clockwise = SignedArea((*contours)[i]) < 0;
    if (clockwise != wantClockwise) Reverse(&(*contours)[i]);
  }
}

int SegmentSteps(const Point* s) {
  // A segment made from a line keeps its controls at a third and two thirds of the chord.
  const Point a = Mix(s[0], s[3], 2, 1, 3), b = Mix(s[0], s[3], 1, 2, 3);
  const float eps = 1e-6f;
  return Dist2(a, s[1]) < eps && Dist2(b, s[2]) < eps ? 1 : 8;
}

OffsetContour OffsetOutline(const Contour& contour, float width) {
  // The flattened polygon, without repeated points and without the closing repeat.
  std::vector<Point> poly;
  for (size_t i = 0; i + 3 < contour.size(); i += 3) {
    const int n = SegmentSteps(&contour[i]);
    // The segment's end is left out, as the next segment adds it as its start.
    for (int j = 0; j < n; ++j) {
      const Point p = j == 0 ? contour[i] : Bezier(&contour[i], float(j) / n);
      if (poly.empty() || Dist2(poly.back(), p) > 1e-12f) poly.push_back(p);
    }
  }
  while (poly.size() > 1 && Dist2(poly.front(), poly.back()) <= 1e-12f) poly.pop_back();
  OffsetContour out;
  const size_t n = poly.size();
  // Too few distinct points enclose no area; the result stays empty.
  if (n < 3) return out;
  const float k = kQuarterCircle * width;
  for (size_t i = 0; i < n; ++i) {
    const Point a = poly[(i + n - 1) % n], v = poly[i], nx = poly[(i + 1) % n];
    const Point n1 = Normal(a, v), n2 = Normal(v, nx);
    const float da = Dist2(a, v), db = Dist2(v, nx), dc = Dist2(nx, a);
    // The law of cosines gives the cosine of the corner's inner angle: 0 at a right angle, 0.4 at
    // about 66 degrees. Sharper corners, and those between very short edges, are bevelled, which
    // keeps a mitre below about 1.83 times the width.
    const bool sharp = da * db <= 0.0001f || (da + db - dc) / (2 * std::sqrt(da * db)) >= 0.4f;
    const float dot = n1.x * n2.x + n1.y * n2.y;
    if (sharp || dot <= -0.999f) {
      // Bevel: both grown points of the corner stay.
      for (Point nn : {n1, n2}) {
        // The corner is entered twice so that the three lists stay equally long and match by
        // index.
        out.face.push_back(v);
        out.grown.push_back(Point{v.x + width * nn.x, v.y + width * nn.y});
        out.control.push_back(Point{v.x + k * nn.x, v.y + k * nn.y});
      }
      continue;
    }
    // Mitre: where the two offset lines meet.
    const float m = 1.0f / (1.0f + dot);
    const Point dir{(n1.x + n2.x) * m, (n1.y + n2.y) * m};
    out.face.push_back(v);
    out.grown.push_back(Point{v.x + width * dir.x, v.y + width * dir.y});
    out.control.push_back(Point{v.x + k * dir.x, v.y + k * dir.y});
  }
  return out;
}

}  // namespace glf
