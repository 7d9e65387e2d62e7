// The arithmetic of the progress indicator, kept apart from its windows: the percentage a
// position shows, the range a request gives, and the positions of work done in passes that
// each count from 0.
#pragma once
#include <cstdint>

// 0 before the start, 100 past the end, else (position - start) * 100 / (end - start)
// rounded to the nearest (as MulDiv rounds).
int32_t ProgressPercent(int32_t position, int32_t start, int32_t end);

// The end a range request keeps: start + 1 when the end is not past the start.
int32_t ProgressRangeEnd(int32_t start, int32_t end);

// Position clamped into start ... end.
int32_t ClampProgressPosition(int32_t position, int32_t start, int32_t end);

// Passes that each count from 0: a report of 0 begins a new pass on top of the last one.
struct ProgressPhases {
  int32_t base = 0;
  int32_t last = 0;
  // The position on the indicator for a position of the current pass.
  int32_t Advance(int32_t position);
  void Reset() { base = last = 0; }
};
