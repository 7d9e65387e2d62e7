// The indicator's arithmetic: percentages, the range a request keeps, passes.
#include "rtx/controls/ProgressCore.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Covers positions outside the range, rounding in both directions (1 of 3 is 33, 2 of 3 is 67) and
// the span from INT_MIN to INT_MAX, which would overflow a 32-bit difference.
TEST(ProgressCore, Percentages) {
  struct Case {
    int32_t position, start, end, percent;
  } cases[] = {
      {0, 0, 100, 0},        {50, 0, 100, 50},      {100, 0, 100, 100},
      {-1, 0, 100, 0},       {101, 0, 100, 100},    {5, 10, 20, 0},
      {25, 10, 20, 100},     {15, 10, 20, 50},      {1, 0, 3, 33},
      {2, 0, 3, 67},         {INT_MAX, INT_MIN, INT_MAX, 100},
      {0, INT_MIN, INT_MAX, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.percent, ProgressPercent(c.position, c.start, c.end))
        << c.position << " in " << c.start << ".." << c.end;
}

// An end equal to the start and an end before it both become start + 1.
TEST(ProgressCore, RangeEndsAndClamping) {
  EXPECT_EQ(11, ProgressRangeEnd(10, 10));
  EXPECT_EQ(11, ProgressRangeEnd(10, 3));
  EXPECT_EQ(1, ProgressRangeEnd(0, int32_t(0x80000064u)));  // a stoppable end counts as negative
  EXPECT_EQ(100, ProgressRangeEnd(0, 100));
  EXPECT_EQ(10, ClampProgressPosition(3, 10, 20));
  EXPECT_EQ(20, ClampProgressPosition(30, 10, 20));
  EXPECT_EQ(15, ClampProgressPosition(15, 10, 20));
}

// The 0 after 100 raises the base to 100, and the 0 after 40 raises it to 140, so 7 shows as 147.
TEST(ProgressCore, PassesEachCountingFromZero) {
  ProgressPhases phases;
  const int32_t reports[] = {50, 100, 0, 40, 0, 7};
  const int32_t shown[] = {50, 100, 100, 140, 140, 147};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shown[i], phases.Advance(reports[i])) << i;
  // Without the reset the next report would show 147 + 5 - 7 = 145.
  phases.Reset();
  EXPECT_EQ(5, phases.Advance(5));
}

}  // namespace
