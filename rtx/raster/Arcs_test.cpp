#include "rtx/raster/Arcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

struct ArcCase {
  const char* what;
  int32_t rx, ry, start, end, rotation;
  int32_t firstX, firstY, lastX, lastY;  // offsets from the centre
};

// About how far the pixel lies from the rotated ellipse's rim, in pixels: F over the length
// of its gradient.
double RimDistance(const ArcCase& c, int32_t x, int32_t y) {
  const double t = -c.rotation * 3.14159265358979323846 / 2880.0;
  const double u = x * std::cos(t) - y * std::sin(t), v = x * std::sin(t) + y * std::cos(t);
  const double a = (double)c.rx * c.rx, b = (double)c.ry * c.ry;
  const double f = u * u / a + v * v / b - 1;
  return std::fabs(f) / std::hypot(2 * u / a, 2 * v / b);
}

}  // namespace

TEST(Arcs, TracesFourConnectedArcsFromStartToEnd) {
  const ArcCase cases[] = {
      {"full circle", 10, 10, 0, 5760, 0, 10, 0, 10, 0},
      {"full circle whose start pixel is its end", 12, 12, 100, 5860, 0, 12, 1, 12, 1},
      {"quarter toward +y", 20, 20, 0, 1440, 0, 20, 0, 0, 20},
      {"end before start wraps through 0", 15, 15, 4320, 1440, 0, 0, -15, 0, 15},
      {"ellipse turned a quarter", 40, 10, 0, 5760, 1440, 0, 40, 0, 40},
      {"radii summing past 400", 300, 150, 0, 5760, 600, -1, -1, -1, -1},
      {"half of a wide ellipse", 250, 200, 2880, 5760, 0, -250, 0, 250, 0},
      // the walk out along the ray at 45 degrees stops before it would leave the ellipse:
      // (9, 9), where the ray's crossing (9.7, 9.7) would round to (10, 10), outside
      {"an eighth of a flat ellipse begins inside its rim", 40, 10, 720, 1440, 0, 9, 9, 0, 10},
  };
  const LongPoint centre = {1000, 1000};
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ShapePoint> p = CollectArcPoints(c.rx, c.ry, c.start, c.end, c.rotation, centre, 1, 65535);
    ASSERT_GT(p.size(), 8u);
    if (c.firstX != -1) {
      EXPECT_EQ(p.front().x - centre.x, c.firstX);
      EXPECT_EQ(p.front().y - centre.y, c.firstY);
      EXPECT_EQ(p.back().x - centre.x, c.lastX);
      EXPECT_EQ(p.back().y - centre.y, c.lastY);
    }
    const bool whole = (c.end > c.start ? c.end - c.start : c.end + 5760 - c.start) >= 5760;
    if (whole) {  // closed, and gone round once only: no pixel twice but the closing one
      EXPECT_EQ(p.back().x, p.front().x);
      EXPECT_EQ(p.back().y, p.front().y);
      std::set<std::pair<int, int>> seen;
      for (const ShapePoint& q : p) seen.insert({q.x, q.y});
      EXPECT_EQ(p.size() - 1, seen.size());
    }
    double worst = 0;
    for (size_t i = 1; i < p.size(); ++i) {
      const int dx = std::abs(p[i].x - p[i - 1].x), dy = std::abs(p[i].y - p[i - 1].y);
      ASSERT_EQ(dx + dy, 1) << "step " << i;  // one axis step: 4-connected
      worst = std::max(worst, RimDistance(c, p[i].x - centre.x, p[i].y - centre.y));
    }
    EXPECT_LT(worst, 1.0);
  }
}

TEST(Arcs, CollectorSpacingCapacityAndPlotRoutine) {
  // spaced: every stored point at least 5 pixels from the one before
  const std::vector<ShapePoint> spaced = CollectArcPoints(50, 50, 0, 5760, 0, LongPoint{100, 100}, 25, 1000);
  ASSERT_GT(spaced.size(), 20u);
  for (size_t i = 1; i < spaced.size(); ++i) {
    const int dx = spaced[i].x - spaced[i - 1].x, dy = spaced[i].y - spaced[i - 1].y;
    ASSERT_GE(dx * dx + dy * dy, 25) << i;
  }
  // a full collector ends the walk
  EXPECT_EQ(CollectArcPoints(50, 50, 0, 5760, 0, LongPoint{100, 100}, 1, 7).size(), 7u);
  // without a capacity every pixel goes to the plot routine, which sees picture coordinates
  struct Seen {
    int count = 0;
    int minX = 1 << 30, maxX = -(1 << 30);
  } seen;
  PointCollector plot;
  plot.plot = [](int32_t x, int32_t, void* context) {
    Seen* s = static_cast<Seen*>(context);
    ++s->count;
    s->minX = std::min(s->minX, x);
    s->maxX = std::max(s->maxX, x);
  };
  plot.context = &seen;
  EXPECT_EQ(DrawArc(8, 5, 0, 5760, 0, LongPoint{30, 40}, &plot), seen.count);
  EXPECT_EQ(seen.minX, 22);
  EXPECT_EQ(seen.maxX, 38);
  // radii below 1 draw nothing
  EXPECT_EQ(DrawArc(0, 5, 0, 5760, 0, LongPoint{30, 40}, &plot), 0);
}
