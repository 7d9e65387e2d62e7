// The line stepper, the polygon self-crossing splitter and picture row sizes.
#pragma once

#include <cstdint>

#include "rtx/core/base/Angles.h"

// Endpoints as InitLineStepper takes them: {x1, x2, y1, y2}.
struct LineEnds {
  int32_t x1;
  int32_t x2;
  int32_t y1;
  int32_t y2;
};

// Bresenham stepping state. x and y are the caller's current position.
struct LineStepper {
  int32_t x;
  int32_t y;
  int32_t error;
  int32_t minorStepChange;  // 2 * minor - 2 * major
  int32_t plainChange;      // 2 * minor
  int32_t minorStep;        // +1 or -1
  int32_t majorStep;        // +1 or -1
};
static_assert(sizeof(LineStepper) == 28, "seven 32-bit words");

// Prepares stepping along the major axis; true when the line is steep (dy >= dx) and the
// endpoints' x and y were exchanged.
bool InitLineStepper(LineEnds* ends, LineStepper* stepper);

// Calls point(x, y) for each point of the line from (x1, y1) to (x2, y2), the last one
// only when asked (a line that goes on from there draws it).
template <class Point>
void StepLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool withLast, Point point) {
  LineEnds ends{x1, x2, y1, y2};
  LineStepper s{};
  const bool steep = InitLineStepper(&ends, &s);
  s.x = ends.x1;
  s.y = ends.y1;
  const int32_t steps = ends.x2 > ends.x1 ? ends.x2 - ends.x1 : ends.x1 - ends.x2;
  for (int32_t i = 0; i < steps + (withLast ? 1 : 0); ++i) {
    if (steep) point(s.y, s.x);
    else point(s.x, s.y);
    if (s.error > 0) {
      s.y += s.minorStep;
      s.error += s.minorStepChange;
    } else {
      s.error += s.plainChange;
    }
    s.x += s.majorStep;
  }
}

// Inserts the crossing points of the polygon's non-adjacent edges as new vertices, each
// after the start point of both edges it lies on (at most 50 crossings). The array holds
// room for n + 2 * 50 points. Returns the new count.
int32_t InsertPolygonCrossings(int32_t n, ShortPoint* points);

