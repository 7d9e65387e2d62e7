/*
 * Checks the shared palette builder: only one at a time, few colours kept exactly, many reduced to
 * the limit.
 */
#include "common/ColorRect.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Deletes the builder even when an ASSERT leaves the test early; otherwise the next
// CreateColorRect would fail.
struct Scope {
  ~Scope() { xtd::DeleteColorRect(); }
};

TEST(XtdColorRect, OneBuilderAtATime) {
  Scope scope;
  ASSERT_TRUE(xtd::CreateColorRect());
  EXPECT_FALSE(xtd::CreateColorRect());
  xtd::DeleteColorRect();
  EXPECT_TRUE(xtd::CreateColorRect());
}

TEST(XtdColorRect, FewColoursAreKeptExactly) {
  Scope scope;
  ASSERT_TRUE(xtd::CreateColorRect());
  const uint8_t colours[4][3] = {{0, 0, 0}, {255, 255, 255}, {200, 10, 30}, {12, 140, 77}};
  for (int n = 0; n < 400; ++n) {
    const uint8_t* c = colours[n % 4];
    xtd::SetColorList(c[2], c[1], c[0]);
  }
  uint8_t rgb[256][3];
  ASSERT_EQ(4, xtd::BuildPalette(rgb, 256));
  std::set<int> seen;
  for (const auto& c : colours) {
    const int i = xtd::ColorToIndex(c[2], c[1], c[0]);
    EXPECT_EQ(c[0], rgb[i][0]);
    EXPECT_EQ(c[1], rgb[i][1]);
    EXPECT_EQ(c[2], rgb[i][2]);
    seen.insert(i);
  }
  // Four different indices show that no two colours were merged.
  EXPECT_EQ(4u, seen.size());
}

TEST(XtdColorRect, ManyColoursReduceToTheLimitWithNearbyMeans) {
  Scope scope;
  ASSERT_TRUE(xtd::CreateColorRect());
  // Counts 52 × 37 × 24 = 46176 different colours, far more than the 200 allowed.
  for (int r = 0; r < 256; r += 5)
    for (int g = 0; g < 256; g += 7)
      for (int b = 0; b < 256; b += 11) xtd::SetColorList((uint8_t)b, (uint8_t)g, (uint8_t)r);
  uint8_t rgb[256][3];
  const int n = xtd::BuildPalette(rgb, 200);
  ASSERT_EQ(200, n);
  // Every counted colour maps to an entry not far from it.
  for (int r = 0; r < 256; r += 25)
    for (int g = 0; g < 256; g += 28)
      for (int b = 0; b < 256; b += 33) {
        // The probe steps 25, 28 and 33 are multiples of 5, 7 and 11, so only counted colours are
        // looked up.
        const int i = xtd::ColorToIndex((uint8_t)b, (uint8_t)g, (uint8_t)r);
        ASSERT_LT(i, n);
        const int d = std::abs(rgb[i][0] - r) + std::abs(rgb[i][1] - g) + std::abs(rgb[i][2] - b);
        EXPECT_LT(d, 200) << r << "," << g << "," << b;
      }
}

}  // namespace
