// Angles and roots. Two angle units: 1/16 degree (a full turn 5760) with a fixed-point sine
// table, for the pointer path of the drawing tools, and 1/100 degree (a full turn 36000) in
// double precision. 0 points along +x and angles grow toward +y (picture y grows down).
// Fixed-point sines are scaled by 16384.
#pragma once

#include <cstdint>

struct ShortPoint {
  int16_t x;
  int16_t y;
};
struct LongPoint {
  int32_t x;
  int32_t y;
};

int32_t SinFixed(int32_t angle16);
int32_t CosFixed(int32_t angle16);
// -1440 .. 1440; 0 when abs(v) > 16384.
int32_t ArcSinFixed(int32_t v);
int32_t ArcCosFixed(int32_t v);
int32_t NormalizeAngle16(int32_t angle);
// Both normalised; equal angles become 0 .. 5760; afterwards end > start.
void NormalizeArcRange(int32_t* start, int32_t* end);
// The smaller angle between two directions, 0 .. 2880.
int32_t AngleDiff16(int32_t a, int32_t b);
// Direction from p to q, 0 .. 5759; 0 for equal points.
int32_t PointAngle16(LongPoint p, LongPoint q);
int32_t NormalizeAngle100(int32_t angle);
int32_t LineAngle100(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void RotatePointFixed(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int32_t angle16);
void RotateShortPoint(int16_t* x, int16_t* y, ShortPoint centre, int32_t angle16);
void RotatePoint(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int32_t angle100);

// The smallest k >= 1 with k * (k + 1) >= n - 1 (1 for n of 0, 1 and 2): close to the
// square root rounded to nearest. n >= 0.
int32_t ISqrt(int32_t n);
uint32_t ISqrtU(uint32_t n);
int32_t HypotInt(int32_t dx, int32_t dy);
