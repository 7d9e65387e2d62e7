/*
 * Integer arithmetic for a progress display, where only ProgressPhases keeps state between calls.
 */
#include "rtx/controls/ProgressCore.h"

int32_t ProgressPercent(int32_t position, int32_t start, int32_t end) {
  if (position < start) return 0;
  if (position > end) return 100;
  // 64 bits, because the range may span all of int32_t.
  const int64_t span = int64_t(end) - start;
  if (span <= 0) return 100;
  const int64_t done = int64_t(position) - start;
  // Half the span rounds to nearest: 2 of 3 gives (200 + 1) / 3 = 67.
  return int32_t((done * 100 + span / 2) / span);
}

int32_t ProgressRangeEnd(int32_t start, int32_t end) {
  // start + 1 wraps only for the largest start, where no later end exists anyway.
  return end <= start ? int32_t(uint32_t(start) + 1u) : end;
}

int32_t ClampProgressPosition(int32_t position, int32_t start, int32_t end) {
  if (position < start) return start;
  if (position > end) return end;
  return position;
}

int32_t ProgressPhases::Advance(int32_t position) {
  // After 100, a report of 0 makes base 100, so 40 shows as 140.
  if (position == 0) base += last;
  last = position;
  return position + base;
}
