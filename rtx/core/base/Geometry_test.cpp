/*
 * Checks the geometry helpers against fixed expected numbers: rectangles, fixed-point angles,
 * integer roots, line stepping, polygon crossings, row sizes and view scaling. The cases favour
 * boundaries, such as shared edges, negative coordinates, identical points and out-of-range input.
 * Tests that change the view scale or the current picture hold an auto_store, which puts the
 * global back when the test ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rtx/core/base/Angles.h"
#include "rtx/core/base/AutoStore.h"
#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/Lines.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

TEST(EdRects, OverlapIntersectContainExpand) {
  // Fields run left, right, top, bottom. With inclusive edges, touching shares just pixel (9, 9)
  // with a, while beside starts one column past a's right edge.
  const EdRect a{0, 9, 0, 9}, touching{9, 20, 9, 20}, beside{10, 20, 0, 9};
  EXPECT_TRUE(RectsOverlap(&a, &touching));
  EXPECT_FALSE(RectsOverlap(&a, &beside));
  EdRect b = touching;
  EXPECT_TRUE(RectIntersect(&a, &b));
  EXPECT_EQ(b.left, 9);
  EXPECT_EQ(b.right, 9);
  EXPECT_EQ(b.bottom, 9);
  EdRect c = beside;
  EXPECT_FALSE(RectIntersect(&a, &c));
  // A failed intersection must leave its target as it was.
  EXPECT_EQ(c.left, 10);
  EXPECT_TRUE(RectContains(&a, &a));
  EXPECT_FALSE(RectContains(&a, &touching));
  EdRect u = beside;
  // {10, 20, 0, 9} grows to {0, 20, 0, 9}, and the offset below then moves left to 1 and top to
  // -1.
  RectExpand(&a, &u);
  EXPECT_EQ(u.left, 0);
  EXPECT_EQ(u.right, 20);
  EXPECT_TRUE(PointInRect(9, 0, &a));
  EXPECT_FALSE(PointInRect(10, 0, &a));
  OffsetRect(&u, 1, -1);
  EXPECT_EQ(u.left, 1);
  EXPECT_EQ(u.top, -1);
}

TEST(EdRects, FromPointsRefusesDegenerateCorners) {
  // Distinct starting values show that the refused call wrote nothing.
  EdRect r{1, 2, 3, 4};
  EXPECT_FALSE(RectFromPoints(&r, 5, 0, 5, 9));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_TRUE(RectFromPoints(&r, 8, 9, 2, 1));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.bottom, 9);
  // Starts from a single point because the all-zero default contains the origin: left would then
  // stay 0 instead of becoming 2.
  RegionBounds = EdRect{5, 5, 5, 5};
  GrowDrawnBounds(2, 7);
  EXPECT_EQ(RegionBounds.left, 2);
  EXPECT_EQ(RegionBounds.bottom, 7);
}

// Angles are in sixteenths of a degree, 5760 to the turn, and sines are scaled by 16384. So 1440
// is 90 degrees, and 480 is 30 degrees with sine 8192.
TEST(Angles, SineTablePoints) {
  struct Case {
    int32_t angle, sine;
  } cases[] = {{0, 0},         {1440, 16384}, {2880, 0},     {4320, -16384}, {-1440, -16384},
               {8, 143},       {16, 286},     {5760, 0},     {480, 8192},    {2400, 8192},
               {1441, 16383}, {3360, -8192}};
  for (const Case& c : cases) EXPECT_EQ(SinFixed(c.angle), c.sine) << c.angle;
  EXPECT_EQ(CosFixed(0), 16384);
  EXPECT_EQ(ArcSinFixed(16384), 1440);
  EXPECT_EQ(ArcSinFixed(-16384), -1440);
  // A sine beyond 16384 has no angle and gives 0.
  EXPECT_EQ(ArcSinFixed(16385), 0);
  EXPECT_EQ(ArcSinFixed(8192), 480);
  EXPECT_EQ(ArcSinFixed(143), 8);
  EXPECT_EQ(ArcCosFixed(16384), 0);
}

TEST(Angles, NormalisingAndDirections) {
  EXPECT_EQ(NormalizeAngle16(-1), 5759);
  // Two full turns come off: 11521 - 2 * 5760 = 1.
  EXPECT_EQ(NormalizeAngle16(11521), 1);
  // Equal ends stand for the whole circle, 0 to 5760.
  int32_t s = 100, e = 100;
  NormalizeArcRange(&s, &e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5760);
  // An end below the start moves up one turn, 100 + 5760 = 5860, so the range always runs upward.
  s = 5000, e = 100;
  NormalizeArcRange(&s, &e);
  EXPECT_EQ(s, 5000);
  EXPECT_EQ(e, 5860);
  // 100 - 5700 is -5600, and adding a turn gives 160, the short way across zero.
  EXPECT_EQ(AngleDiff16(100, 5700), 160);
  // Angles grow from the positive x axis toward positive y.
  EXPECT_EQ(PointAngle16({0, 0}, {0, 10}), 1440);
  EXPECT_EQ(PointAngle16({0, 0}, {-10, 0}), 2880);
  EXPECT_EQ(PointAngle16({0, 0}, {0, -10}), 4320);
  EXPECT_EQ(PointAngle16({3, 3}, {3, 3}), 0);
  // These functions count hundredths of a degree, 36000 to the turn, unlike the sixteenths above.
  EXPECT_EQ(NormalizeAngle100(-9000), 27000);
  EXPECT_EQ(LineAngle100(0, 0, 10, 0), 0);
  EXPECT_EQ(LineAngle100(0, 0, 0, 10), 9000);
  EXPECT_EQ(LineAngle100(0, 0, -10, 0), 18000);
  EXPECT_EQ(LineAngle100(0, 0, 0, -10), 27000);
  EXPECT_EQ(LineAngle100(1, 1, 1, 1), 0);
}

TEST(Angles, Rotations) {
  int32_t x = 10, y = 0;
  RotatePointFixed(&x, &y, 0, 0, 1440);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 10);
  int16_t sx = 12, sy = 2;
  // The point lies 10 to the right of the centre (2, 2); half a turn puts it 10 to the left, at 2
  // - 10 = -8.
  RotateShortPoint(&sx, &sy, ShortPoint{2, 2}, 2880);
  EXPECT_EQ(sx, -8);
  EXPECT_EQ(sy, 2);
  x = 0, y = 4;
  RotatePoint(&x, &y, 0, 0, 9000);  // -4 + 0.5 truncates to -3
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 0);
}

// The expected roots are neither floored nor rounded to nearest: 8 gives 3 (2.83) and 13 also
// gives 3 (3.61), but 14 gives 4 (3.74). Zero gives 1, so the result cannot be taken as an exact
// test for zero.
TEST(Roots, ISqrtTable) {
  struct Case {
    int32_t n, root;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 3}, {12, 3}, {13, 3}, {14, 4},
               {100, 10}, {2147483647, 46341}};
  for (const Case& c : cases) EXPECT_EQ(ISqrt(c.n), c.root) << c.n;
  EXPECT_EQ(ISqrtU(4000000000u), 63246u);
  EXPECT_EQ(HypotInt(3, 4), 5);
}

TEST(Lines, StepperSwapsSteepLines) {
  // Equal x and y distances count as steep.
  LineEnds diagonal{0, 5, 0, 5};
  LineStepper s{};
  EXPECT_TRUE(InitLineStepper(&diagonal, &s));
  LineEnds flat{10, 0, 2, 5};  // x from 10 to 0, y from 2 to 5
  EXPECT_FALSE(InitLineStepper(&flat, &s));
  // The major distance is 10 and the minor 3, so the error starts at -4.
  EXPECT_EQ(s.error, 2 * 3 - 10);
  EXPECT_EQ(s.minorStepChange, 6 - 20);
  EXPECT_EQ(s.plainChange, 6);
  EXPECT_EQ(s.minorStep, 1);
  EXPECT_EQ(s.majorStep, -1);
  LineEnds steep{0, 1, 9, 0};
  EXPECT_TRUE(InitLineStepper(&steep, &s));
  // The exchange turned (0, 9)-(1, 0) into (9, 0)-(0, 1), so the major step now runs down the old
  // y.
  EXPECT_EQ(steep.x1, 9);
  EXPECT_EQ(steep.y1, 0);
  EXPECT_EQ(s.majorStep, -1);
  EXPECT_EQ(s.minorStep, 1);
}

// Every plane's rows are padded to 32-bit words; depths the program does not keep have none.
TEST(PlaneRows, RowBytesByDepth) {
  // 33 one-bit pixels need two words, 8 bytes; 9999 pixels at 24 bits take 29997 bytes, padded to
  // 30000. Widths of zero or less give 0.
  struct { int32_t width, bits; uint32_t bytes; } cases[] = {
      {10, 1, 4}, {1, 1, 4}, {33, 1, 8}, {9, 4, 8}, {4, 4, 4}, {5, 8, 8}, {8, 8, 8}, {3, 24, 12},
      {5, 24, 16}, {9999, 24, 30000}, {3, 16, 0}, {3, 32, 0}, {0, 8, 0}, {-3, 8, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.bytes, PlaneRowBytes(c.width, c.bits)) << c.width << " " << c.bits;
}

std::vector<std::pair<int, int>> Points(const ShortPoint* p, int n) {
  std::vector<std::pair<int, int>> v;
  for (int i = 0; i < n; ++i) v.emplace_back(p[i].x, p[i].y);
  return v;
}

TEST(Lines, BowTieGetsItsCrossingTwice) {
  // Edges 0 and 2 cross at (5, 5), which is inserted once on each, making 4 points into 6. The
  // array is larger than the input because the result is written in place.
  ShortPoint p[8] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  ASSERT_EQ(InsertPolygonCrossings(4, p), 6);
  EXPECT_EQ(Points(p, 6), (std::vector<std::pair<int, int>>{
                              {0, 0}, {5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}}));
  ShortPoint square[8] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(InsertPolygonCrossings(4, square), 4);
}

// The closing edge (from the last point back to the first) crosses edge 1: the crossing
// follows the last point, where the outline passes it, not the first.
TEST(Lines, CrossingOnTheClosingEdgeFollowsTheLastPoint) {
  // The closing edge from (8, 4) to (0, 0) meets the vertical edge x = 4 at y = 2.
  ShortPoint p[10] = {{0, 0}, {4, 0}, {4, 10}, {8, 10}, {8, 4}};
  ASSERT_EQ(InsertPolygonCrossings(5, p), 7);
  EXPECT_EQ(Points(p, 7), (std::vector<std::pair<int, int>>{
                              {0, 0}, {4, 0}, {4, 2}, {4, 10}, {8, 10}, {8, 4}, {4, 2}}));
}

TEST(View, ConversionsAtEveryScale) {
  auto_store<int32_t> keep(&gViewScale);
  // Scale 16 is one to one, so 96 multiplies by 6 and 2 divides by 8. A negative coordinate rounds
  // down, so -1 stays -1 at scale 2, and 48 leaves 7 unchanged.
  struct Case {
    int32_t scale, picture, view;
  } cases[] = {{2, 16, 2}, {2, -1, -1}, {4, 10, 2}, {8, 5, 2}, {16, 7, 7},
               {32, 7, 14}, {96, 5, 30}, {256, 2, 32}, {48, 7, 7}};
  for (const Case& c : cases) {
    gViewScale = c.scale;
    int32_t vx, vy;
    PictureToView(c.picture, c.picture, &vx, &vy);
    EXPECT_EQ(vx, c.view) << c.scale;
  }
  gViewScale = 32;
  int32_t px, py;
  // Here the division goes toward zero: -5 / 2 gives -2.
  ViewToPicture(-5, 33, &px, &py);
  EXPECT_EQ(px, -2);
  EXPECT_EQ(py, 16);

  RECT out;
  const RECT r{1, 1, 3, 3};
  // The left edge rounds down and the right and bottom edges round up: at half size 1 becomes 0
  // and 3 becomes 2, so partly covered pixels stay inside.
  RectPictureToView(&out, &r, 8);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 2);
  EXPECT_EQ(out.bottom, 2);
  RectViewToPicture(&out, &r, 32);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.right, 2);
  RectViewToPicture(&out, &r, 4);
  EXPECT_EQ(out.right, 12);
  LongPoint lp{3, -3}, lv{};
  PicturePointToView(&lv, &lp, 64);
  EXPECT_EQ(lv.x, 12);
  // Halving a point drops the fraction toward zero, giving 1 and -1 for 3 and -3.
  PicturePointToView(&lv, &lp, 8);
  EXPECT_EQ(lv.x, 1);
  EXPECT_EQ(lv.y, -1);
}

TEST(View, PaletteColourOfTheCurrentPicture) {
  static vdatadef picture{};
  picture.bits = 8;
  picture.palette[5] = PalletDef{5, 255, 0, 0};
  auto_store<vdatadef*> keep(&gCurrentPicture, &picture);
  // Red sits in the low byte of the result, so palette entry 5 reads 0x0000FF.
  EXPECT_EQ(PaletteColorOfTarget(5), 0x0000FFu);
  picture.bits = 24;
  // At 24 bits the value is already a colour and skips the palette.
  EXPECT_EQ(PaletteColorOfTarget(0xFF0000), 0xFF0000u);
}

}  // namespace
