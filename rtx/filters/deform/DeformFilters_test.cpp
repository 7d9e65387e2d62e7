// The filters that move pixels, on small pictures: the lens's identity strengths and its
// layouts, the ripple's copy and bounds, the polar fill, the spiral's fixed points, tiles
// displaced by (h, h), the overlap's seams, and the path blurs' unchanged cases and weights.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rtx/filters/deform/Distortion.h"
#include "rtx/filters/deform/PathBlurs.h"
#include "rtx/filters/deform/Spiral.h"
#include "rtx/filters/deform/TilesOverlap.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"

namespace {

using namespace filterdialogtest;

Picture Flat(int w, int h, int bits, uint8_t value) {
  Picture p(w, h, bits);
  std::fill(p.pixels.begin(), p.pixels.end(), value);
  p.Keep();
  return p;
}
uint8_t At(Picture& p, int x, int y) { return p.Row(y)[x * p.record.bits / 8]; }

TEST(DeformFilters, LensStrengthsOneAndTwoChangeNothingAndTheLayoutsPlaceTheCircles) {
  for (int strength : {1, 2})
    for (int cut : {0, 1}) {
      Picture p(100, 60, 24);
      p.Keep();
      Lens f(&p.record, p.palette, p.backup.data());
      f.strength = strength, f.cutEdges = cut, f.fill = 0;
      ASSERT_EQ(1, f.Apply(nullptr));
      // inside the single circle of radius 30 round (50, 30) nothing changes; the corners
      // keep the picture, or take the fill with cut edges
      EXPECT_EQ(0, std::memcmp(p.Row(30) + 3 * 21, p.backup.data() + 30 * p.record.rowBytes + 3 * 21, 3 * 58));
      const uint8_t* corner = p.Row(0);
      EXPECT_EQ(cut ? 0 : p.backup[0], corner[0]) << strength << cut;
    }
  // strength 10 magnifies the middle: a pixel halfway out comes from nearer the centre
  Picture g(100, 60, 8);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) g.Row(y)[x] = (uint8_t)x;
  g.Keep();
  Lens m(&g.record, g.palette, g.backup.data());
  m.grey = 1, m.strength = 10;
  ASSERT_EQ(1, m.Apply(nullptr));
  EXPECT_GT(g.Row(30)[65], 50);
  EXPECT_LT(g.Row(30)[65], 65);
  EXPECT_EQ(5, g.Row(30)[5]) << "outside the circle";

  // multiple lenses of radius 10 on a flat picture, strength 1 (identity) and cut edges:
  // the picture remains inside the circles, the fill outside
  for (int stagger : {0, 1}) {
    Picture p = Flat(60, 60, 8, 200);
    Lens f(&p.record, p.palette, p.backup.data());
    f.grey = 1, f.strength = 1, f.cutEdges = 1, f.fill = 0, f.multiple = 1, f.radius = 10, f.stagger = stagger;
    ASSERT_EQ(1, f.Apply(nullptr));
    EXPECT_EQ(200, At(p, 10, 10)) << stagger;
    if (stagger) {
      // rows 17 apart from -17: centres (0, 27), (20, 27) in the third row
      EXPECT_EQ(200, At(p, 0, 27));
      EXPECT_EQ(200, At(p, 20, 27));
      EXPECT_EQ(0, At(p, 10, 27));
      EXPECT_EQ(0, At(p, 10, 30));
    } else {
      EXPECT_EQ(200, At(p, 10, 30));
      EXPECT_EQ(200, At(p, 30, 30));
      EXPECT_EQ(0, At(p, 20, 20)) << "between four circles";
    }
  }
}

TEST(DeformFilters, RippleAndPolarStayInsideThePicture) {
  Picture p(100, 50, 8);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) p.Row(y)[x] = (uint8_t)x;
  p.Keep();
  Ripple r(&p.record, p.palette, p.backup.data());
  r.grey = 1;
  ASSERT_EQ(1, r.Apply(nullptr));
  EXPECT_EQ(p.backup, p.pixels) << "amplitude 0 copies";
  r.amplitude = 20;
  p.record.color1 = 250;  // what a sample outside the picture would give
  ASSERT_EQ(1, r.Apply(nullptr));
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_LE(std::abs(p.Row(y)[x] - x), 20) << x << "," << y;

  // a 2 x 2 picture becomes the fill; on a larger one the centre and the rim too
  Picture small(2, 2, 24);
  small.Keep();
  PolarCoordinates s(&small.record, small.palette, small.backup.data());
  s.fill = 0x203040;
  ASSERT_EQ(1, s.Apply(nullptr));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0x40, small.pixels[(size_t)(i / 2) * small.record.rowBytes + 3 * (i % 2)]);
  Picture q = Flat(41, 41, 8, 100);
  PolarCoordinates f(&q.record, q.palette, q.backup.data());
  f.grey = 1, f.fill = 7;
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_EQ(7, At(q, 20, 20)) << "the centre";
  EXPECT_EQ(7, At(q, 0, 0)) << "beyond the radius";
  EXPECT_EQ(7, At(q, 40, 20)) << "on the radius";
  EXPECT_EQ(100, At(q, 30, 20));
  // a 1-bit picture takes nearest pixels and never reads past its planes
  Picture bits(9, 9, 1);
  bits.Keep();
  PolarCoordinates b(&bits.record, bits.palette, bits.backup.data());
  EXPECT_EQ(1, b.Apply(nullptr));
}

TEST(DeformFilters, SpiralLeavesTheCentreAndTheRimAndTurnsBothWays) {
  Picture p(41, 31, 24);
  p.Keep();
  Spiral s(&p.record, p.palette, p.backup.data());
  ASSERT_EQ(1, s.Apply(nullptr));
  EXPECT_EQ(p.backup, p.pixels) << "angle 0";
  std::vector<uint8_t> turned[2];
  for (int k = 0; k < 2; ++k) {
    s.angle = k ? -180 : 180;
    ASSERT_EQ(1, s.Apply(nullptr));
    turned[k] = p.pixels;
    // the centre (20, 15) and everything from radius 15 on stay
    EXPECT_EQ(0, std::memcmp(p.Row(15) + 60, p.backup.data() + 15 * p.record.rowBytes + 60, 3));
    EXPECT_EQ(0, std::memcmp(p.Row(15), p.backup.data() + 15 * p.record.rowBytes, 3 * 6));
    EXPECT_EQ(0, std::memcmp(p.Row(0), p.backup.data(), (size_t)p.record.rowBytes));
  }
  EXPECT_NE(turned[0], turned[1]);
  EXPECT_NE(p.backup, turned[0]);
}

// FNV-1a of a picture's plane.
uint64_t PlaneHash(const Picture& p) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : p.pixels) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The lens, the ripple and the spiral on pictures of pseudo-random pixels give the bytes
// they gave when every pixel worked out its own distance and bilinear weights.
TEST(DeformFilters, MovedPixelsKeepTheirBytesOnFixtures) {
  struct Case {
    const char* name;
    int bits;
    uint64_t hash;
  } const cases[] = {
      {"lens", 24, 13682465182618443822ull},   {"lens", 8, 8695493576477612903ull},
      {"lenses", 24, 2370667894950371238ull},  {"ripple", 24, 3606627851483662189ull},
      {"ripple", 8, 14417825267514616376ull},  {"spiral", 24, 7133952455120852275ull},
      {"spiral", 8, 16211996821896415591ull},
  };
  for (const Case& c : cases) {
    Picture p(61, 47, c.bits);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (uint8_t)((i * 2654435761u) >> 13);
    p.Keep();
    if (c.bits == 8) p.record.flags |= 0x100000;
    int32_t done = 0;
    const std::string name = c.name;
    if (name == "lens" || name == "lenses") {
      Lens f(&p.record, p.palette, p.backup.data());
      f.grey = c.bits == 8;
      f.strength = 37;
      if (name == "lenses") f.multiple = 1, f.radius = 9, f.spacing = 3, f.stagger = 1;
      done = f.Apply(nullptr);
    } else if (name == "ripple") {
      Ripple f(&p.record, p.palette, p.backup.data());
      f.grey = c.bits == 8;
      f.amplitude = 7;
      done = f.Apply(nullptr);
    } else {
      Spiral f(&p.record, p.palette, p.backup.data());
      f.grey = c.bits == 8;
      f.angle = 180;
      done = f.Apply(nullptr);
    }
    EXPECT_EQ(1, done) << c.name;
    EXPECT_EQ(c.hash, PlaneHash(p)) << c.name << " " << c.bits << " bits";
  }
}

TEST(DeformFilters, TilesWithoutShiftingMoveByHAndZeroSizesAreHeld) {
  Picture p(30, 30, 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) p.Row(y)[3 * x] = (uint8_t)x, p.Row(y)[3 * x + 1] = (uint8_t)y, p.Row(y)[3 * x + 2] = 9;
  p.Keep();
  Tiles t(&p.record, p.palette, p.backup.data());
  t.tileWidth = t.tileHeight = 10, t.jointWidth = 5, t.shift = 0, t.raise = 0, t.jointColour = 0xFFFFFF;
  ASSERT_EQ(1, t.Apply(nullptr));
  // joint 5: g = 3, h = 1; faces are columns and rows 5..8 of each tile, from (x + 1, y + 1)
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint8_t* px = p.Row(y) + 3 * x;
      const bool face = x % 10 >= 5 && x % 10 <= 8 && y % 10 >= 5 && y % 10 <= 8;
      if (face) {
        ASSERT_EQ(std::min(x + 1, 29), px[0]) << x << "," << y;
        ASSERT_EQ(std::min(y + 1, 29), px[1]) << x << "," << y;
      } else {
        ASSERT_EQ(255, px[0]) << x << "," << y;
      }
    }
  // sizes of 0, as an old settings file may hold, with shifting: no division by zero
  t.tileWidth = 0, t.tileHeight = 0, t.jointWidth = 0, t.shift = 1;
  EXPECT_EQ(1, t.Apply(nullptr));
}

TEST(DeformFilters, OverlapSeamsRepeatTheRestOfThePicture) {
  Picture p(10, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) p.Row(y)[x] = (uint8_t)(y * 10 + x);
  p.Keep();
  EXPECT_EQ(2, OverlapPicture(&p.record, p.backup.data(), 0, 0, 0, 0));
  EXPECT_EQ(p.backup, p.pixels) << "0 and 0 change nothing";
  const int eh = 3, ev = 2, w = 10 - eh, h = 8 - ev;
  EXPECT_EQ(2, OverlapPicture(&p.record, p.backup.data(), eh, ev, 0, 255));
  EXPECT_EQ(h * 10 + w, p.Row(0)[0]) << "(W, H)";
  for (int y = ev; y < h; ++y) EXPECT_EQ(y * 10 + w, p.Row(y)[0]) << y;
  for (int x = eh; x < w; ++x) EXPECT_EQ(h * 10 + x, p.Row(0)[x]) << x;
  for (int x = w; x < 10; ++x) EXPECT_EQ(255, p.Row(3)[x]);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(255, p.Row(h)[x]);
  EXPECT_EQ(4 * 10 + 5, p.Row(4)[5]) << "the middle stays";
}

TEST(DeformFilters, PathBlursLeaveDistanceZeroAndWeighByDistance) {
  for (int kind : {0, 1, 2}) {
    Picture p(20, 16, 24);
    p.Keep();
    SpBlur f(&p.record, p.palette, p.backup.data());
    // the run's memory may hold another centre from a dialog test before
    f.kind = kind, f.distance = 0, f.centreX = 50, f.centreY = 50;
    ASSERT_EQ(1, f.Apply(nullptr));
    EXPECT_EQ(p.backup, p.pixels) << kind;
    f.distance = 40;
    ASSERT_EQ(1, f.Apply(nullptr));
    EXPECT_NE(p.backup, p.pixels) << kind;
    if (kind < 2) {
      // near the centre len < 2: unchanged
      EXPECT_EQ(0, std::memcmp(p.Row(8) + 30, p.backup.data() + 8 * p.record.rowBytes + 30, 3)) << kind;
    }
  }
  Picture c(20, 16, 8);
  c.Keep();
  CrossBlur x(&c.record, c.palette, c.backup.data());
  x.grey = 1;
  x.radius = 0;
  ASSERT_EQ(1, x.Apply(nullptr));
  EXPECT_EQ(c.backup, c.pixels) << "radius 0";
  x.radius = 50, x.smoothness = 100;
  ASSERT_TRUE(x.BuildWeights(50));
  EXPECT_EQ(51, x.Weight(0, 0));
  EXPECT_EQ(1, x.Weight(0, 50));
  EXPECT_EQ(1, x.Weight(30, 40));
  EXPECT_EQ(46, x.Weight(3, 4));
  EXPECT_EQ(50, x.Weight(1, 1)) << "1.41 rounds to 1";
  x.radius = 3;
  ASSERT_EQ(1, x.Apply(nullptr));
  EXPECT_NE(c.backup, c.pixels);
}

TEST(DeformFilters, AnglesOfPointsAndTheEditsDegrees) {
  EXPECT_EQ(0, AngleOfPoint(50, 50, 80, 50));
  EXPECT_EQ(4320, AngleOfPoint(50, 50, 50, 20)) << "straight up";
  EXPECT_EQ(1440, AngleOfPoint(50, 50, 50, 80)) << "straight down";
  EXPECT_EQ(2880, AngleOfPoint(50, 50, 20, 50));
  struct Case {
    int angle, degrees;
  } const cases[] = {{0, 0}, {4320, 90}, {1440, 270}, {4321, 90}, {2880, 180}};
  for (const Case& k : cases) EXPECT_EQ(k.degrees, AngleToDegrees(k.angle)) << k.angle;
  EXPECT_EQ(4320, DegreesToAngle(90));
  EXPECT_EQ(0, DegreesToAngle(0));
}

}  // namespace
