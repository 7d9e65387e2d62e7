// The composition engine's small value types and named constants: directions and points
// (Vec2d), the cube directions of the pattern search (Vec3d), the colour accumulator
// (ColorSum), the engine's pi and the angles made from it, the invalid markers, the window
// and grid ranges, the neighbour patterns, the pair-key generator and the turning of
// direction codes.
//
// The engine's pi is the double 3.14159265, not the full-precision value: every angle
// below is made from it, and the special comparisons of the placement code compare against
// exactly these values.
#pragma once
#include <cmath>
#include <cstdint>

#include "platform/classlib/docview/CRect.h"

struct Vec2d {
  double x = 0.0, y = 0.0;
  Vec2d() {}
  Vec2d(double px, double py) : x(px), y(py) {}
  Vec2d(int px, int py) : x(px), y(py) {}
  Vec2d(long px, long py) : x(px), y(py) {}
  explicit Vec2d(const POINT& p) : x(p.x), y(p.y) {}
  void Set(double v) { x = y = v; }
  Vec2d& operator+=(const Vec2d& o) { x += o.x; y += o.y; return *this; }
  Vec2d& operator-=(const Vec2d& o) { x -= o.x; y -= o.y; return *this; }
  Vec2d& operator+=(const POINT& p) { x += p.x; y += p.y; return *this; }
  Vec2d& operator+=(double s) { x += s; y += s; return *this; }
  Vec2d& operator*=(double s) { x *= s; y *= s; return *this; }
  Vec2d& operator/=(double s) { x /= s; y /= s; return *this; }
  Vec2d operator+(const Vec2d& o) const { return Vec2d(x + o.x, y + o.y); }
  Vec2d operator-(const Vec2d& o) const { return Vec2d(x - o.x, y - o.y); }
  Vec2d operator*(double s) const { return Vec2d(x * s, y * s); }
  Vec2d operator/(double s) const { return Vec2d(x / s, y / s); }
  bool operator==(const Vec2d& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Vec2d& o) const { return !(*this == o); }
  double Length() const { return std::hypot(x, y); }
  Vec2d Abs() const { return Vec2d(std::fabs(x), std::fabs(y)); }
  bool IsValidDirection() const;
};

struct Vec3d {
  double x, y, z;
  Vec3d(double px = 0, double py = 0, double pz = 0) : x(px), y(py), z(pz) {}
};

// Colour accumulator over COLORREF pixels (bits 0-7 red, 8-15 green, 16-23 blue).
struct ColorSum {
  int32_t r = 0, g = 0, b = 0, w = 0;
  ColorSum() {}
  ColorSum(int32_t red, int32_t green, int32_t blue, int32_t weight)
      : r(red), g(green), b(blue), w(weight) {}
  static ColorSum FromPixel(uint32_t c) {
    return ColorSum(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 1);
  }
  void AddPixel(uint32_t c) { r += c & 0xFF; g += (c >> 8) & 0xFF; b += (c >> 16) & 0xFF; w += 1; }
  void AddPixel(uint32_t c, int weight) {
    r += weight * (int32_t)(c & 0xFF);
    g += weight * (int32_t)((c >> 8) & 0xFF);
    b += weight * (int32_t)((c >> 16) & 0xFF);
    w += weight;
  }
  void Add(const ColorSum& o) { r += o.r; g += o.g; b += o.b; w += o.w; }
  void AddSum(const ColorSum& o, int weight) {
    r += weight * o.r; g += weight * o.g; b += weight * o.b; w += weight * o.w;
  }
  void Multiply(int n) { r *= n; g *= n; b *= n; }
  bool Equals(int red, int green, int blue) const { return r == red && g == green && b == blue; }
  int MaxChannel() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }
  int MinChannel() const { return r < g ? (r < b ? r : b) : (g < b ? g : b); }
  void Max(const ColorSum& o) { if (o.r > r) r = o.r; if (o.g > g) g = o.g; if (o.b > b) b = o.b; }
  void Min(const ColorSum& o) { if (o.r < r) r = o.r; if (o.g < g) g = o.g; if (o.b < b) b = o.b; }
  // Divides by the weight; false when a channel had to be brought into 0..255 or the
  // weight was not positive.
  bool Normalize();
  uint32_t ToPixel() const;
  static ColorSum AbsDiff(const ColorSum& a, const ColorSum& b);
  static int SumAbsDiff(const ColorSum& a, const ColorSum& b);
  static int SquaredDiff(const ColorSum& a, const ColorSum& b);
  // Both normalised by their weights (this one in place); −1 when either is nearly black
  // or nearly white (channel total ≤ 2 or ≥ 763), else the squared difference.
  int Distance(ColorSum other);
};

namespace vk {

constexpr double kPi = 3.14159265;
constexpr double kHalfPi = kPi * 0.5;
constexpr double kQuarterPi = kPi * 0.25;
constexpr double kThirdPi = kPi / 3;
constexpr double kTwelfthPi = kPi / 12;
constexpr double kTwoPi = kPi + kPi;
constexpr double kSixPi = kPi * 6;
constexpr double kFiveSixthsPi = kPi - kPi / 6;
constexpr double kPitchLimit = kPi * 0.47;
constexpr double kHalfMillion = 1000000.0 / 2;
constexpr double kHalfHundredThousand = 100000.0 / 2;
constexpr double kNoValue = 1000000.0;

inline Vec2d InvalidDirection() { return Vec2d(kPi * 5, 0.0); }
inline Vec2d InvalidPhotoPoint() { return Vec2d(1e8, 1e8); }
inline Vec2d SmallStep() { return Vec2d(0.1, 0.1); }

constexpr int kOriginKey = 21327;

extern const POINT kEightNeighbours[8];
extern const POINT kKnightMoves[8];
extern const POINT kRing4[12];
extern const POINT kRing8[12];
extern const POINT kScatter20[20];
// Entry i = (i / 9 − 1, (i / 3) mod 3 − 1, i mod 3 − 1).
Vec3d CubeDirection(int i);

inline const ColorSum kWhite(255, 255, 255, 1);
inline const ColorSum kBlack(0, 0, 0, 1);

// Pair keys: the time in seconds shifted left by 8, plus a counter. Worked in unsigned
// 32-bit arithmetic (the shift overflows), and never 0 (a free mark's key) or the origin
// mark's key.
int32_t NewUniqueKey();
// The seam of the key's clock, for tests; null gives the C library's time.
void SetKeyClock(uint32_t (*clock)());

// The code standing 2 × turns places before code in the ring 2, 3, 6, 9, 8, 7, 4, 1.
int RotateDirectionCode(int code, int turns);

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// lo also when v is not comparable (NaN).
inline double Clamp(double v, double lo, double hi) { return !(v >= lo) ? lo : (v > hi ? hi : v); }
// trunc(10 × log10(a / b)) when a ≥ b > 0, else 0.
int LogRatio10(double a, double b);
// Each coordinate divided by n, truncating toward zero.
CRect DivideRect(const CRect& r, int n);
// Equal width and height, or the two swapped.
bool SameSize(const CRect& a, const CRect& b);
// Moves the nearest edge out to take in the point (x first left, else right; then y).
void IncludePoint(CRect& r, const POINT& p);

}  // namespace vk
