// The undo fade by a table of amounts, ranges and mask weights.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/raster/UndoFade.h"
#include "rtx/raster/TestPlane.h"

namespace {

using raster_test::Plane;

TEST(UndoFade, AmountsWeightsAndRange) {
  Plane t(2, 1, 24);
  const uint8_t after[8] = {200, 200, 200, 40, 40, 40, 0, 0};
  const uint8_t before[8] = {100, 100, 100, 250, 250, 250, 0, 0};
  struct Case {
    int32_t amount;
    uint8_t limit, brighter;
    int32_t reference;
    uint8_t p0, p1;
  } cases[] = {
      {0, 0, 1, 0, 200, 40},      // the after-image exactly
      {100, 0, 1, 0, 100, 250},   // the before-image exactly
      {50, 0, 1, 0, 150, 144},    // 127/255 of the way
      {100, 1, 1, 128, 100, 40},  // only the bright pixel
      {100, 1, 0, 128, 200, 250}, // only the dark pixel
  };
  for (const Case& c : cases) {
    std::memcpy(t.Row(0), after, 8);
    FadeImage({c.amount, c.reference, c.limit, c.brighter, 0}, t.d, after, before);
    EXPECT_EQ(c.p0, t.Row(0)[0]) << c.amount;
    EXPECT_EQ(c.p1, t.Row(0)[3]) << c.amount;
  }
  // Weight 255 is never touched; grey pictures too.
  Plane g(2, 1, 8);
  uint8_t mask[4] = {255, 0, 0, 0};
  g.d.mask = mask;
  g.d.maskRowBytes = 4;
  g.Row(0)[0] = 7;
  const uint8_t ga[4] = {10, 10, 0, 0}, gb[4] = {20, 20, 0, 0};
  FadeImage({100, 0, 0, 1, 0}, g.d, ga, gb);
  EXPECT_EQ(7, g.Row(0)[0]);
  EXPECT_EQ(20, g.Row(0)[1]);
  EXPECT_EQ(FadeBrightness(0, 0, 255), 76);
}

}  // namespace
