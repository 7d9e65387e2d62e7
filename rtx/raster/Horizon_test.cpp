// Horizon detection on drawn boundaries, plain pictures and short lines.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/raster/Horizon.h"
#include "rtx/raster/TestPlane.h"

namespace {

using raster_test::Plane;

Plane Boundary(int w, int h, int x0, int y0, int x1, int y1) {
  Plane p(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Light above the line through (x0, y0) and (x1, y1), dark below.
      const double ly = y0 + double(y1 - y0) * (x - x0) / double(x1 - x0);
      const uint8_t v = y < ly ? 220 : 30;
      uint8_t* q = p.Row(y) + x * 3;
      q[0] = q[1] = q[2] = v;
    }
  return p;
}

TEST(Horizon, PlainPictureGivesNothing) {
  Plane p(120, 80, 24);
  std::memset(p.bytes.data(), 128, p.bytes.size());
  QuorHorizon h(p.d, nullptr);
  EXPECT_FALSE(h.Found());
  EXPECT_EQ(0, h.Angle());
}

TEST(Horizon, BoundaryOfAboutOneDegree) {
  Plane p = Boundary(500, 120, 10, 50, 410, 57);
  const int32_t angle = DetectHorizonAngle(p.d, nullptr);
  EXPECT_GE(angle, 70);
  EXPECT_LE(angle, 130);
}

TEST(Horizon, ShortLineIsNotTaken) {
  // A dark square of 60 pixels in a 500 x 500 picture: every edge below a fifth of the side.
  Plane p(500, 500, 24);
  std::memset(p.bytes.data(), 220, p.bytes.size());
  for (int y = 200; y < 260; ++y)
    for (int x = 200; x < 260; ++x) {
      uint8_t* q = p.Row(y) + x * 3;
      q[0] = q[1] = q[2] = 20;
    }
  QuorHorizon h(p.d, nullptr);
  EXPECT_FALSE(h.Found());
  EXPECT_EQ(0, h.Angle());
}

}  // namespace
