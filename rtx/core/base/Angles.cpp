/*
 * Computes angles, rotations and integer roots, using a one-degree sine table for 1/16-degree
 * angles and doubles for 1/100-degree ones. SinFixed folds the angle onto the table's one
 * quadrant, CosFixed goes through it, and ArcSinFixed searches the same table in reverse.
 * PointAngle16 joins HypotInt to ArcSinFixed, and RotatePointFixed uses the sine pair. No state is
 * kept between calls.
 */
#include "rtx/core/base/Angles.h"

#include <cmath>

namespace {

// floor(16384 * sin(i degrees) + 0.125) for i = 0 .. 90.
constexpr uint16_t kSineTable[91] = {
    0, 286, 571, 857, 1143, 1428, 1712, 1996, 2280, 2563,
    2845, 3126, 3406, 3685, 3963, 4240, 4516, 4790, 5063, 5334,
    5603, 5871, 6137, 6401, 6664, 6924, 7182, 7438, 7691, 7943,
    8192, 8438, 8682, 8923, 9161, 9397, 9630, 9860, 10087, 10310,
    10531, 10748, 10963, 11173, 11381, 11585, 11785, 11982, 12175, 12365,
    12550, 12732, 12910, 13084, 13255, 13421, 13583, 13740, 13894, 14043,
    14189, 14329, 14466, 14598, 14725, 14849, 14967, 15081, 15191, 15295,
    15396, 15491, 15582, 15668, 15749, 15825, 15897, 15964, 16026, 16083,
    16135, 16182, 16224, 16262, 16294, 16321, 16344, 16361, 16374, 16381,
    16384,
};

constexpr int32_t kFullTurn16 = 5760;
constexpr int32_t kFullTurn100 = 36000;
constexpr double kPi = 3.14159265358979323846;

int32_t Lerp(int32_t lo, int32_t hi, int32_t weight) {
  return lo + static_cast<int32_t>(std::floor((hi - lo) * weight / 16.0));
}

// Degrees d (0 .. 89) and sixteenths f of the first quadrant.
int32_t RisingQuadrant(int32_t d, int32_t f) {
  if (f == 0) return kSineTable[d];
  return Lerp(kSineTable[d], kSineTable[d + 1], f);
}
// The second quadrant mirrored: e = 180 - d (1 .. 90), interpolated toward e - 1.
int32_t FallingQuadrant(int32_t e, int32_t f) {
  if (f == 0) return kSineTable[e];
  // The sine falls here, so the upper entry weighs 16 - f: 2408 (150.5 degrees) has e = 30, f = 8
  // and gives 7943 + floor(249 * 8 / 16) = 8067.
  return Lerp(kSineTable[e - 1], kSineTable[e], 16 - f);
}

}  // namespace

int32_t SinFixed(int32_t angle16) {
  while (angle16 < 0) angle16 += kFullTurn16;
  const int32_t r = (angle16 & 0xFFFF) % kFullTurn16;
  const int32_t d = r / 16, f = r % 16;
  // d is at most 89, so the entry d + 1 exists: 488 gives d = 30, f = 8 and 8192 + 123 = 8315.
  if (d < 90) return RisingQuadrant(d, f);
  if (d < 180) return FallingQuadrant(180 - d, f);
  if (d < 270) return -RisingQuadrant(d - 180, f);
  return -FallingQuadrant(360 - d, f);
}

int32_t CosFixed(int32_t angle16) { return SinFixed(1440 - angle16); }

int32_t ArcSinFixed(int32_t v) {
  const int32_t a = v < 0 ? -v : v;
  if (a > 16384) return 0;
  int32_t lo = 0, hi = 90;
  // -1 means no exact hit; 0 cannot, being the true answer for a = 0.
  int32_t result = -1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    if (kSineTable[mid] == a) {
      result = 16 * mid;
      break;
    }
    if (kSineTable[mid] < a)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  if (result < 0) {  // hi < a < lo: neighbours hi and hi + 1
    const int32_t i = hi;
    // 0 and 16384 are exact hits, so both neighbours exist. 8315 lies between 8192 and 8438: 480 +
    // 16 * 123 / 246 = 488.
    result = 16 * i + 16 * (a - kSineTable[i]) / (kSineTable[i + 1] - kSineTable[i]);
  }
  return v < 0 ? -result : result;
}

int32_t ArcCosFixed(int32_t v) { return 1440 - ArcSinFixed(v); }

// The remainder of a negative number is negative in C++, so the angle is lifted first: -160
// becomes 5600.
int32_t NormalizeAngle16(int32_t angle) {
  while (angle < 0) angle += kFullTurn16;
  return angle % kFullTurn16;
}

void NormalizeArcRange(int32_t* start, int32_t* end) {
  *start = NormalizeAngle16(*start);
  *end = NormalizeAngle16(*end);
  // Equal ends mean a full circle, not an empty arc. An arc across 0 ends past a full turn: 5600
  // and 160 become 5600 and 5920.
  if (*start == *end) {
    *start = 0;
    *end = kFullTurn16;
  } else if (*end < *start) {
    *end += kFullTurn16;
  }
}

int32_t AngleDiff16(int32_t a, int32_t b) {
  int32_t d = NormalizeAngle16(a) - NormalizeAngle16(b);
  if (d < 0) d = -d;
  return d > 2880 ? kFullTurn16 - d : d;
}

int32_t PointAngle16(LongPoint p, LongPoint q) {
  const int32_t dx = q.x - p.x, dy = q.y - p.y;
  const int32_t r = HypotInt(dx, dy);
  if (dx == 0 && dy == 0) return 0;
  if (r == 0) return 0;
  // The product is 32-bit, so abs(dy) must stay below 131072. For (-30, 40), r is 50 and s is 850;
  // the mirroring below makes it 2030.
  const int32_t s = ArcSinFixed(dy * 16384 / r);
  if (dx < 0) return 2880 - s;
  if (dy < 0) return s + kFullTurn16;
  return s;
}

int32_t NormalizeAngle100(int32_t angle) {
  while (angle < 0) angle += kFullTurn100;
  return angle % kFullTurn100;
}

// acos for steep lines and asin for flat ones keeps the result precise near the axes.
int32_t LineAngle100(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const double e = dx * dx + dy * dy;
  if (e <= 0) return 0;
  const double length = std::sqrt(e);
  // Steeper than 60 degrees: acos tells left from right by itself, so only the sign of y is left
  // to decide.
  if (length / 2 > std::fabs(dx)) {
    const int32_t a = static_cast<int32_t>(std::acos(dx / length) * 18000 / kPi);
    return y1 < y2 ? a : kFullTurn100 - a;
  }
  const int32_t a = static_cast<int32_t>(std::asin(dy / length) * 18000 / kPi);
  return x2 < x1 ? NormalizeAngle100(18000 - a) : NormalizeAngle100(a);
}

void RotatePointFixed(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int32_t angle16) {
  const int64_t s = SinFixed(angle16), c = CosFixed(angle16);
  // Both differences are taken before *x is overwritten, since the new y needs the old x too.
  const int64_t dx = *x - cx, dy = *y - cy;
  *x = cx + static_cast<int32_t>((c * dx - s * dy) >> 14);
  *y = cy + static_cast<int32_t>((s * dx + c * dy) >> 14);
}

void RotateShortPoint(int16_t* x, int16_t* y, ShortPoint centre, int32_t angle16) {
  int32_t lx = *x, ly = *y;
  RotatePointFixed(&lx, &ly, centre.x, centre.y, angle16);
  *x = static_cast<int16_t>(lx);
  *y = static_cast<int16_t>(ly);
}

void RotatePoint(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int32_t angle100) {
  const double t = angle100 * kPi / 18000;
  const double dx = static_cast<double>(*x) - cx, dy = static_cast<double>(*y) - cy;
  *x = static_cast<int32_t>(dx * std::cos(t) - dy * std::sin(t) + cx + 0.5);
  *y = static_cast<int32_t>(dx * std::sin(t) + dy * std::cos(t) + cy + 0.5);
}

uint32_t ISqrtU(uint32_t n) {
  // Also keeps n - 1 from wrapping round for n = 0.
  if (n <= 2) return 1;
  const uint64_t target = n - 1;
  // The double root is only a starting guess; the integer loops settle the result: 7 gives 2, 8
  // gives 3.
  uint64_t k = static_cast<uint64_t>(std::sqrt(static_cast<double>(target)));
  if (k < 1) k = 1;
  while (k * (k + 1) < target) ++k;
  while (k > 1 && (k - 1) * k >= target) --k;
  return static_cast<uint32_t>(k);
}

int32_t ISqrt(int32_t n) { return n < 0 ? 1 : static_cast<int32_t>(ISqrtU(static_cast<uint32_t>(n))); }

int32_t HypotInt(int32_t dx, int32_t dy) {
  // The sum must stay below 2^31, or ISqrt takes it as negative and returns 1. Equal points also
  // give 1, so the result can be a divisor.
  const uint32_t sum = static_cast<uint32_t>(dx) * static_cast<uint32_t>(dx) +
                       static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy);
  return ISqrt(static_cast<int32_t>(sum));
}
