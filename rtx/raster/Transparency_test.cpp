// Transparency of a floating selection's mask, method by method.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/testing/FailingAllocation.h"
#include "rtx/raster/Transparency.h"
#include "rtx/raster/TestPlane.h"

namespace {

using raster_test::Plane;

struct Mask {
  int w, h, rb;
  std::vector<uint8_t> m;
  Mask(int w_, int h_, uint8_t v) : w(w_), h(h_), rb((w_ + 3) & ~3), m(size_t(rb) * h_, 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m[size_t(y) * rb + x] = v;
  }
  uint8_t At(int x, int y) const { return m[size_t(y) * rb + x]; }
};

TEST(Transparency, HollowEdgeOfFive) {
  Mask s(20, 16, 255);
  std::vector<uint8_t> t(s.m.size());
  TransparencySettings set{kTransHollow, 0, 0, 0, 1, 5, 70, 0};
  ASSERT_TRUE(RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 255, 0, false));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const bool frame = x < 5 || y < 5 || x >= s.w - 5 || y >= s.h - 5;
      EXPECT_EQ(frame ? 255 : 0, t[size_t(y) * s.rb + x]) << x << "," << y;
    }
  // Soft edge: the rings rise from the outside in, the inside keeps the source.
  set.method = kTransEdge;
  set.edgeWidth = 3;
  ASSERT_TRUE(RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 255, 0, false));
  EXPECT_EQ(1, t[0]);
  EXPECT_EQ(86, t[size_t(1) * s.rb + 1]);
  EXPECT_EQ(171, t[size_t(2) * s.rb + 2]);
  EXPECT_EQ(255, t[size_t(8) * s.rb + 10]);
  EXPECT_EQ(1, EdgeSmoothingSize(5));
  EXPECT_EQ(3, EdgeSmoothingSize(6));
  EXPECT_EQ(5, EdgeSmoothingSize(17));
  EXPECT_EQ(7, EdgeSmoothingSize(40));
}

TEST(Transparency, WholeAndBlur) {
  Mask s(8, 8, 200);
  std::vector<uint8_t> t(s.m.size());
  TransparencySettings set{kTransWhole, 0, 0, 90, 1, 1, 70, 0};
  RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 200, 0, false);
  EXPECT_EQ(255, t[0]);
  set.amount = -90;
  RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 200, 0, false);
  EXPECT_EQ(20, t[0]);
  // Blur never grows the mask: a transparent pixel stays transparent.
  Mask b(30, 30, 255);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 15; ++x) b.m[size_t(y) * b.rb + x] = 0;
  for (int index = 0; index < 6; ++index) {
    set = {kTransBlur, 0, index, 0, 1, 1, 70, 0};
    std::vector<uint8_t> out(b.m.size());
    ASSERT_TRUE(RunTransparencyMethod(set, b.m.data(), out.data(), b.w, b.h, b.rb, 255, 0, false));
    for (int y = 0; y < 30; ++y) {
      EXPECT_EQ(0, out[size_t(y) * b.rb + 14]);
      EXPECT_LT(out[size_t(y) * b.rb + 15], 255) << index;
      EXPECT_EQ(255, out[size_t(y) * b.rb + 29]) << index;
    }
  }
  // The 3 x 3 mean next to the edge: 6 of 9 opaque.
  set = {kTransBlur, 0, 0, 0, 1, 1, 70, 0};
  std::vector<uint8_t> out(b.m.size());
  RunTransparencyMethod(set, b.m.data(), out.data(), b.w, b.h, b.rb, 255, 0, false);
  EXPECT_EQ(170, out[size_t(10) * b.rb + 15]);
}

TEST(Transparency, ApplyNeedsAnEightBitMask) {
  Plane p(4, 4, 24);
  TransparencySettings set{kTransWhole, 0, 0, -50, 1, 1, 70, 0};
  EXPECT_FALSE(ApplyTransparencyToMask(set, p.d));
  std::vector<uint8_t> mask(16, 100);
  p.d.mask = mask.data();
  p.d.maskRowBytes = 4;
  EXPECT_FALSE(ApplyTransparencyToMask(set, p.d));  // a 1-bit mask
  EXPECT_EQ(100, mask[0]);
  p.d.flags |= CPF_MASK8;
  EXPECT_TRUE(ApplyTransparencyToMask(set, p.d));
  EXPECT_EQ(50, mask[15]);
}

TEST(Transparency, GradientMethodsStayInsideTheShape) {
  Mask s(40, 20, 255);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) s.m[size_t(y) * s.rb + x] = 0;  // the left half is transparent
  struct Case {
    int32_t method, angle, ramp, box;
  } cases[] = {{kTransPartial, 2880, 0, 1}, {kTransBothEnds, 0, 50, 1}, {kTransRectangle, 0, 70, 100}, {kTransEllipse, 0, 70, 100}};
  for (const Case& c : cases) {
    TransparencySettings set{c.method, c.angle, 0, 0, c.box, 1, c.ramp, 0};
    std::vector<uint8_t> t(s.m.size());
    ASSERT_TRUE(RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 255, 0, false)) << c.method;
    // The 3 x 3 mean reaches one pixel past the shape, and no further: the ramp's black
    // is still above 0 inside it.
    for (int y = 0; y < 20; ++y) {
      EXPECT_EQ(0, t[size_t(y) * s.rb + 18]) << c.method;
      EXPECT_LE(t[size_t(y) * s.rb + 19], 255 / 3) << c.method;
      EXPECT_GT(t[size_t(y) * s.rb + 20], 0) << c.method;
    }
  }
}

// Short of memory at any allocation of the method, the mask is left as it was and the
// answer is false, never an exception.
TEST(Transparency, ApplyWithoutMemoryAnswersFalseAndKeepsTheMask) {
  Plane p(12, 10, 24);
  std::vector<uint8_t> mask(size_t(12) * 10, 255);
  p.d.mask = mask.data();
  p.d.maskRowBytes = 12;
  p.d.flags |= CPF_MASK8;
  const TransparencySettings set{kTransHollow, 3, 0, 0, 1, 1, 70, 0};
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 1000);
    const std::vector<uint8_t> before = mask;
    suitetest::FailAllocationAfter(n);
    bool threw = false, applied = false;
    try {
      applied = ApplyTransparencyToMask(set, p.d);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    suitetest::StopFailingAllocations();
    EXPECT_FALSE(threw) << n;
    if (applied) break;
    EXPECT_EQ(before, mask) << n;
  }
}

}  // namespace
