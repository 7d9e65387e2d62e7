/*
 * Blurs a picture by averaging, for each target pixel, the source pixels met along a path: a line
 * towards a centre, an arc around it, a slanted segment or two crossing lines. WalkLine or a
 * rotation supplies the points and Accumulator sums them, leaving out points beyond the picture or
 * barred by the mask. Samples come from the source while results go to the destination, so blurred
 * pixels do not feed later ones as long as the two are separate buffers. Angles are in 1/16
 * degree, 5760 to the full turn. Settings accepted in a dialog stay in two globals, from which the
 * next filter object starts.
 */
#include "rtx/filters/deform/PathBlurs.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "rtx/core/base/Angles.h"
#include "rtx/core/base/Lines.h"
#include "rtx/filters/effects/PixelAccess.h"

using namespace filterpixels;

namespace {

// Kept for the program's run, changed when a dialog ends with OK.
struct SpBlurMemory {
  // centreX and centreY are percentages of width and height, so 50, 50 is the middle; angle is in
  // 1/16 degree.
  int32_t kind = 0, distance = 0, centreX = 50, centreY = 50, angle = 0;
} gSpBlur;
struct CrossBlurMemory {
  int32_t radius = 0, angle = 0, smoothness = 0;
} gCross;

// Sums of the samples of one destination pixel.
class Accumulator {
 public:
  // The source must have the destination's row layout, as its rows are found with the
  // destination's rowBytes. The mask counts only if flag 0x200 is set and the pointer is not null.
  Accumulator(const uint8_t* source, const Colorpctldef* destination)
      : source_(source), picture_(destination), bytes_(destination->bits == 24 ? 3 : 1),
        mask_((destination->flags & 0x200) && destination->mask ? destination->mask : nullptr) {}
  void Reset() { sum_[0] = sum_[1] = sum_[2] = count = weights = 0; }
  // Adds the pixel at (x, y) when it lies inside and the mask lets it; false otherwise.
  bool Add(int32_t x, int32_t y, int32_t weight = 1) {
    if (x < 0 || y < 0 || x >= (int32_t)picture_->width || y >= (int32_t)picture_->height) return false;
    // The mask has one byte per pixel and its own row length; zero bars the pixel.
    if (mask_ && !mask_[(size_t)y * picture_->maskRowBytes + x]) return false;
    const uint8_t* p = source_ + (size_t)y * (uint32_t)picture_->rowBytes + (size_t)bytes_ * x;
    for (int c = 0; c < bytes_; ++c) sum_[c] += (int64_t)weight * p[c];
    ++count;
    weights += weight;
    return true;
  }
  // The mean over divisor into out; false (out untouched) without samples.
  bool Mean(uint8_t* out, int64_t divisor) const {
    // A pixel whose samples were all refused keeps what the destination already holds. The
    // division below truncates: 7 over 2 gives 3.
    if (!count || divisor <= 0) return false;
    for (int c = 0; c < bytes_; ++c) out[c] = (uint8_t)(sum_[c] / divisor);
    return true;
  }
  int32_t Bytes() const { return bytes_; }
  // Number of samples accepted since Reset; the callers' limits on path length test it.
  int32_t count = 0;
  // Sum of the accepted weights, the divisor for a weighted mean.
  int64_t weights = 0;

 private:
  const uint8_t* source_;
  const Colorpctldef* picture_;
  int32_t bytes_;
  const uint8_t* mask_;
  int64_t sum_[3] = {};
};

// Steps the Bresenham line from (x1, y1) to (x2, y2), both ends included, calling visit for
// each point until it answers false.
template <typename Visit>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
  // The initialiser order is both x values, then both y values.
  LineEnds ends{x1, x2, y1, y2};
  LineStepper s{};
  const bool steep = InitLineStepper(&ends, &s);
  // Read after InitLineStepper, which for a steep line leaves the y values in the x fields; visit
  // gets them swapped back.
  int32_t major = ends.x1, minor = ends.y1;
  for (;;) {
    if (!(steep ? visit(minor, major) : visit(major, minor))) return;
    // Tested after the visit, so the end point is included and a line of one point is visited
    // once.
    if (major == ends.x2) return;
    major += s.majorStep;
    if (s.error > 0) {
      minor += s.minorStep;
      s.error += s.minorStepChange;
    } else {
      s.error += s.plainChange;
    }
  }
}

bool PathPicture(const Colorpctldef* p) { return p->bits == 24 || p->bits == 8; }

}  // namespace

// Returns the direction from (a, b) to (c, d), growing from +x towards +y; equal points give 0.
int32_t AngleOfPoint(int32_t a, int32_t b, int32_t c, int32_t d) {
  const double dx = c - a, dy = d - b, r = std::sqrt(dx * dx + dy * dy);
  if (r <= 0) return 0;
  constexpr double kPi = 3.14159265358979323846;
  double theta;
  // acos is imprecise near the x axis and asin near the y axis, so each is used away from its weak
  // range. The corrections below pick the right half of the circle.
  if (std::fabs(dx) < r / 2) {
    theta = std::acos(dx / r);
    if (d < b) theta = 2 * kPi - theta;
  } else {
    theta = std::asin(dy / r);
    if (c < a) theta = kPi - theta;
  }
  // asin gives negative angles for points right of (a, b) with d < b; adding a full turn first
  // makes them positive, so -720 becomes 5040.
  return (int32_t)(((int64_t)(theta * 16 * 180 / kPi) + 5760) % 5760);
}

// The dialogs count degrees in the opposite sense: 4320, which is 270 degrees, shows as 90.
int32_t AngleToDegrees(int32_t angle16) { return angle16 == 0 ? 0 : 360 - angle16 / 16; }
// Zero needs its own case, because 360 * 16 would be 5760, one past the last angle.
int32_t DegreesToAngle(int32_t degrees) { return degrees == 0 ? 0 : (360 - degrees) * 16; }

// ---- SpBlur ----

SpBlur::SpBlur(Colorpctldef* target, PalletDef* palette, void* backup)
    : FilterClass(target, palette, backup), kind(gSpBlur.kind), distance(gSpBlur.distance),
      centreX(gSpBlur.centreX), centreY(gSpBlur.centreY), angle(gSpBlur.angle) {}

// reach is the distance from the centre to the farthest corner, where the blur has its full
// length. For 200 by 100 with centre 50, 50 it is the root of 100² + 50², cut to 111.
void SpBlur::ComputeCentre(const Colorpctldef* picture) {
  const int32_t w = (int32_t)picture->width, h = (int32_t)picture->height;
  cx = w * centreX / 100;
  cy = h * centreY / 100;
  const int64_t dx = centreX < 50 ? w - cx : cx, dy = centreY < 50 ? h - cy : cy;
  reach = (int32_t)std::sqrt((double)(dx * dx + dy * dy));
}

int32_t SpBlur::EffectiveDistance() const {
  // Scales by previewScale / 120 with rounding: 10 at scale 30 gives 360 / 120 = 3. The minimum of
  // 1 keeps a small distance from turning into none.
  if (previewScale && distance) return std::max((previewScale * distance + 60) / 120, 1);
  return distance;
}

int32_t SpBlur::RadialBlur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) {
  ComputeCentre(destination);
  const int32_t e = EffectiveDistance(), w = (int32_t)destination->width, h = (int32_t)destination->height;
  Accumulator acc(source, destination);
  if (ReportFilterProgress(progress, 0, h)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = RowOf(destination, y);
    // A picture of one pixel has reach 0; the condition then skips the row and with it the
    // division by reach.
    for (int32_t x = 0; x < w && reach > 0; ++x) {
      const int32_t d = (int32_t)std::sqrt((double)(x - cx) * (x - cx) + (double)(y - cy) * (y - cy));
      // The blur length grows in proportion to the distance from the centre. With reach 111 and e
      // 20, a pixel 50 away averages up to 1000 / 111 = 9 samples.
      const int32_t len = (int32_t)((int64_t)d * e / reach);
      uint8_t* p = out + acc.Bytes() * x;
      if (len < 2) {
        std::copy_n(source + (size_t)y * (uint32_t)destination->rowBytes + (size_t)acc.Bytes() * x, acc.Bytes(), p);
        continue;
      }
      acc.Reset();
      // Starts at the pixel itself and goes towards the centre until len samples are accepted.
      // Refused points do not count, so the walk passes over masked pixels; it may also reach the
      // centre with fewer samples.
      WalkLine(x, y, cx, cy, [&](int32_t px, int32_t py) { return !(acc.Add(px, py) && acc.count >= len); });
      acc.Mean(p, acc.count);
    }
    if (ReportFilterProgress(progress, y + 1, h)) return 0;
  }
  return 1;
}

// Averages along the arc around the centre, looking to both sides of the pixel. Sines and cosines
// are cached by step number, since neighbouring pixels often share the same len.
int32_t SpBlur::RotateBlur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) {
  ComputeCentre(destination);
  const int32_t e = EffectiveDistance(), w = (int32_t)destination->width, h = (int32_t)destination->height;
  struct Entry {
    double c, s;
    bool valid;
  };
  std::vector<Entry> table;
  try {
    table.assign((size_t)2 * e + 2, Entry{1, 0, false});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  Accumulator acc(source, destination);
  int32_t previousLen = -1;
  if (ReportFilterProgress(progress, 0, h)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = RowOf(destination, y);
    for (int32_t x = 0; x < w && reach > 0; ++x) {
      const int32_t d = (int32_t)std::sqrt((double)(x - cx) * (x - cx) + (double)(y - cy) * (y - cy));
      // The limit e keeps t below 2 * e, inside the table.
      const int32_t len = std::min((int32_t)((int64_t)d * e / reach), e);
      // The step angle depends on len, so entries made for another length cannot be used.
      if (len != previousLen)
        for (Entry& entry : table) entry.valid = false;
      previousLen = len;
      uint8_t* p = out + acc.Bytes() * x;
      if (len < 2) {
        std::copy_n(source + (size_t)y * (uint32_t)destination->rowBytes + (size_t)acc.Bytes() * x, acc.Bytes(), p);
        continue;
      }
      // In radians; at distance d it comes to about half a pixel of arc, because len is about d *
      // e / reach. 2 * len steps thus cover about len pixels.
      const double step = (double)e / (2.0 * reach * len);
      double sign = -1;
      int32_t lastX = INT32_MIN, lastY = INT32_MIN;
      acc.Reset();
      for (int32_t t = 0; t < 2 * len; ++t) {
        Entry& entry = table[(size_t)t];
        if (!entry.valid) entry = Entry{std::cos(sign * step * t), std::sin(sign * step * t), true};
        const double rx = x - cx, ry = y - cy;
        const int32_t px = (int32_t)(rx * entry.c - ry * entry.s + 0.5 + cx);
        const int32_t py = (int32_t)(rx * entry.s + ry * entry.c + 0.5 + cy);
        // Half-pixel steps often land on the pixel just taken, which must not count twice. A
        // repeated or refused point leaves the sign as it is and moves on to the next t.
        if ((px == lastX && py == lastY) || !acc.Add(px, py)) continue;
        lastX = px, lastY = py;
        sign = -sign;
        if (acc.count >= len) break;
      }
      acc.Mean(p, acc.count);
    }
    if (ReportFilterProgress(progress, y + 1, h)) return 0;
  }
  return 1;
}

int32_t SpBlur::MoveBlur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) {
  const int32_t e = EffectiveDistance(), w = (int32_t)destination->width, h = (int32_t)destination->height;
  // Spans e + 1 points around the origin: e = 5 gives -3 to 2. The line is turned and walked once,
  // and its offsets then serve every pixel.
  int32_t x1 = -(e - e / 2), y1 = 0, x2 = e / 2, y2 = 0;
  // Converts 1/16 degree to 1/100 degree: 4320 becomes 27000.
  const int32_t angle100 = angle * 100 / 16;
  RotatePoint(&x1, &y1, 0, 0, angle100);
  RotatePoint(&x2, &y2, 0, 0, angle100);
  std::vector<POINT> segment;
  WalkLine(x1, y1, x2, y2, [&](int32_t px, int32_t py) {
    segment.push_back(POINT{px, py});
    return true;
  });
  Accumulator acc(source, destination);
  if (ReportFilterProgress(progress, 0, h)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = RowOf(destination, y);
    for (int32_t x = 0; x < w; ++x) {
      acc.Reset();
      for (const POINT& s : segment) {
        acc.Add(x + s.x, y + s.y);
        if (acc.count > e) break;
      }
      // Dividing by the accepted count keeps borders from darkening where part of the segment
      // falls outside.
      acc.Mean(out + acc.Bytes() * x, acc.count);
    }
    if (ReportFilterProgress(progress, y + 1, h)) return 0;
  }
  return 1;
}

int32_t SpBlur::Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) {
  if (!PathPicture(destination)) return 0;
  // distance 0 leaves every pixel
  if (!distance) return ReportFilterProgress(progress, (int32_t)destination->height, (int32_t)destination->height) ? 0 : 1;
  // Any kind other than 1 and 2 is blurred radially.
  if (kind == 1) return RotateBlur(progress, source, destination);
  if (kind == 2) return MoveBlur(progress, source, destination);
  return RadialBlur(progress, source, destination);
}

int32_t SpBlur::RunDialog(HWND) {
  {
    SpBlurSetDlg dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  // Reached only after OK, so a cancelled dialog leaves the remembered settings alone.
  gSpBlur = SpBlurMemory{kind, distance, centreX, centreY, angle};
  return 1;
}

int32_t SpBlur::Apply(FilterProgress progress) {
  // Full-size runs must use the distance unscaled.
  previewScale = 0;
  return Render(progress, backup, target);
}

// ---- CrossBlur ----

CrossBlur::CrossBlur(Colorpctldef* target, PalletDef* palette, void* backup)
    : FilterClass(target, palette, backup), radius(gCross.radius), angle(gCross.angle),
      smoothness(gCross.smoothness) {}

int32_t CrossBlur::EffectiveRadius() const {
  if (previewScale && radius) return std::max((previewScale * radius + 60) / 120, 1);
  return radius;
}

// Fills a table of weights by row and column offset, falling with distance from the pixel. For r =
// 10 and smoothness 50, the pixel itself has 11 and offset 6, 8 has 11 - (500 + 50) / 100 = 6.
// Smoothness 0 needs no table.
bool CrossBlur::BuildWeights(int32_t r) {
  if (!smoothness) {
    weights_.clear();
    side_ = 0;
    return true;
  }
  const int32_t n = r + 1;
  try {
    weights_.assign((size_t)n * n, 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  side_ = n;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      const int32_t w = n - ((int32_t)(std::sqrt((double)(i * i + j * j)) * smoothness) + 50) / 100;
      // The lower limit of 1 keeps every accepted sample in the mean and the sum of weights above
      // zero; the upper one fits a byte.
      weights_[(size_t)i * n + j] = (uint8_t)std::clamp(w, 1, 255);
    }
  return true;
}

int32_t CrossBlur::Blur(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) {
  if (!PathPicture(destination)) return 0;
  const int32_t r = EffectiveRadius();
  if (!BuildWeights(r)) return 0;
  constexpr double kPi = 3.14159265358979323846;
  int32_t vx[2], vy[2];
  // The second line is a quarter turn, 1440, from the first, wrapped into the same range.
  const int32_t angles[2] = {angle, angle - 1440 < 0 ? angle - 1440 + 5760 : angle - 1440};
  for (int k = 0; k < 2; ++k) {
    // Neither component can exceed r, so the offsets passed to Weight stay within the r + 1
    // entries of a table side.
    vx[k] = (int32_t)(std::cos(angles[k] * kPi / 2880) * r);
    vy[k] = (int32_t)(std::sin(angles[k] * kPi / 2880) * r);
  }
  const int32_t w = (int32_t)destination->width, h = (int32_t)destination->height;
  Accumulator acc(source, destination);
  const int32_t bytes = acc.Bytes();
  if (ReportFilterProgress(progress, 0, h)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = RowOf(destination, y);
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = out + bytes * x;
      uint8_t value[2][3];
      for (int k = 0; k < 2; ++k) {
        acc.Reset();
        WalkLine(x - vx[k], y - vy[k], x + vx[k], y + vy[k], [&](int32_t px, int32_t py) {
          acc.Add(px, py, Weight(std::abs(y - py), std::abs(x - px)));
          return acc.count <= 2 * r + 1;
        });
        // If no sample was accepted in this direction, the pixel's present destination value
        // stands in. Otherwise the divisor is the sum of weights, not the count.
        if (!acc.Mean(value[k], acc.weights)) std::copy_n(p, bytes, value[k]);
      }
      // Both directions are blurred from the source and then averaged equally: 100 and 51 give 75.
      for (int c = 0; c < bytes; ++c) p[c] = (uint8_t)((value[0][c] + value[1][c]) / 2);
    }
    if (ReportFilterProgress(progress, y + 1, h)) return 0;
  }
  return 1;
}

int32_t CrossBlur::RunDialog(HWND) {
  {
    CrossBlurSetDlg dialog(this);
    if (dialog.Execute() != IDOK) return 0;
  }
  gCross = CrossBlurMemory{radius, angle, smoothness};
  return 1;
}

int32_t CrossBlur::Apply(FilterProgress progress) {
  previewScale = 0;
  return Blur(progress, backup, target);
}
