/*
 * Colour averaging and comparison, fixed pixel-offset patterns, pair keys and small rectangle and
 * direction helpers for the engine. Colours are summed with a weight and brought back to 0..255 by
 * dividing by it. The key clock and counter are the only state kept between calls.
 */
#include "mosaro/engine/EngineTypes.h"

#include <ctime>

bool Vec2d::IsValidDirection() const {
  // The bounds are strict, so an angle of exactly kPi fails, as do NaN and InvalidDirection with
  // its yaw of 5 times kPi.
  return x > -vk::kPi && x < vk::kPi && y > -vk::kHalfPi && y < vk::kHalfPi;
}

bool ColorSum::Normalize() {
  bool ok = true;
  if (w <= 0) {
    w = 1;
    ok = false;
  } else if (w > 1) {
    r /= w;
    g /= w;
    b /= w;
  }
  // The range check follows the division, since sums normally exceed 255: 700 at weight 3 becomes
  // 233 and passes.
  for (int32_t* c : {&r, &g, &b}) {
    if (*c < 0) { *c = 0; ok = false; }
    if (*c > 255) { *c = 255; ok = false; }
  }
  w = 1;
  return ok;
}

uint32_t ColorSum::ToPixel() const {
  // A weight of 0 is read as 1 to avoid dividing by zero. Channels (300, 0, 16) at weight 1 give
  // 0x1000FF.
  int32_t weight = w == 0 ? 1 : w;
  int32_t c[3] = {r, g, b};
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    int32_t v = weight == 1 ? c[i] : c[i] / weight;
    out |= (uint32_t)vk::Clamp(v, 0, 255) << (8 * i);
  }
  return out;
}

ColorSum ColorSum::AbsDiff(const ColorSum& a, const ColorSum& b) {
  // Weights are not considered, so both colours should already be on the same scale.
  return ColorSum(std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), 1);
}

int ColorSum::SumAbsDiff(const ColorSum& a, const ColorSum& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

int ColorSum::SquaredDiff(const ColorSum& a, const ColorSum& b) {
  int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int ColorSum::Distance(ColorSum other) {
  if (w > 1) { r /= w; g /= w; b /= w; }
  if (other.w > 1) { other.r /= other.w; other.g /= other.w; other.b /= other.w; }
  int t1 = r + g + b, t2 = other.r + other.g + other.b;
  // The -1 is a marker and not a small distance; a caller looking for the minimum has to test for
  // it first, as equal colours give 0.
  if (t1 <= 2 || t1 >= 763 || t2 <= 2 || t2 >= 763) return -1;
  return SquaredDiff(*this, other);
}

namespace vk {

const POINT kEightNeighbours[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
const POINT kKnightMoves[8] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1},
                               {-2, 1},  {2, 1},  {-1, 2},  {1, 2}};
const POINT kRing4[12] = {{-1, -4}, {1, -4}, {-3, -3}, {3, -3}, {-4, -1}, {4, -1},
                          {-4, 1},  {4, 1},  {-3, 3},  {3, 3},  {-1, 4},  {1, 4}};
const POINT kRing8[12] = {{0, -8}, {-4, -7}, {4, -7}, {-7, -4}, {7, -4}, {-8, 0},
                          {8, 0},  {-7, 4},  {7, 4},  {-4, 7},  {4, 7},  {0, 8}};
const POINT kScatter20[20] = {{-2, -4}, {2, -4}, {-4, -2}, {-1, -3}, {3, -3}, {-3, -1}, {-1, -1},
                              {0, -1},  {4, -1}, {-4, 0},  {1, 0},   {-3, 1}, {-1, 1},  {4, 1},
                              {-4, 2},  {-1, 3}, {3, 3},   {-2, 4},  {0, 4},  {1, 4}};

// Meant for i from 0 to 26: 5 gives (-1, 0, 1), and 13 is the zero vector.
Vec3d CubeDirection(int i) { return Vec3d(i / 9 - 1, (i / 3) % 3 - 1, i % 3 - 1); }

namespace {
uint32_t (*gKeyClock)() = nullptr;
uint32_t gKeyCounter = 0;
}  // namespace

void SetKeyClock(uint32_t (*clock)()) { gKeyClock = clock; }

int32_t NewUniqueKey() {
  for (;;) {
    uint32_t seconds = gKeyClock ? gKeyClock() : (uint32_t)std::time(nullptr);
    // The counter runs on across seconds, so keys made within one second differ, and a rejected
    // key leads to another even if the clock stands still. Second 1000 with counter 3 gives
    // 256003.
    ++gKeyCounter;
    uint32_t key = (seconds << 8) + gKeyCounter;
    if (key != 0 && key != (uint32_t)kOriginKey) return (int32_t)key;
  }
}

int RotateDirectionCode(int code, int turns) {
  static const int ring[8] = {2, 3, 6, 9, 8, 7, 4, 1};
  if (turns < 0 || turns > 3) return code;
  for (int i = 0; i < 8; ++i)
    if (ring[i] == code) return ring[((i - 2 * turns) % 8 + 8) % 8];
  return code;
}

int LogRatio10(double a, double b) {
  // A ratio of 2 gives 3, from 3.01.
  if (a >= b && a > 0 && b > 0) return (int)(10 * std::log10(a / b));
  return 0;
}

CRect DivideRect(const CRect& r, int n) {
  // Edges are divided, not the size: left 3 and right 9 over 4 become 0 and 2, a width of 2 where
  // 6 / 4 is 1.
  return CRect(r.left / n, r.top / n, r.right / n, r.bottom / n);
}

bool SameSize(const CRect& a, const CRect& b) {
  return (a.Width() == b.Width() && a.Height() == b.Height()) ||
         (a.Width() == b.Height() && a.Height() == b.Width());
}

void IncludePoint(CRect& r, const POINT& p) {
  // The edge takes the point's own coordinate, so right and bottom are inclusive here. The
  // rectangle should start on a real point, because an all-zero one keeps the origin inside.
  if (p.x < r.left) r.left = p.x;
  else if (p.x > r.right) r.right = p.x;
  if (p.y < r.top) r.top = p.y;
  else if (p.y > r.bottom) r.bottom = p.y;
}

}  // namespace vk
