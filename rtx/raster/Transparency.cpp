/*
 * Rewrites a mask plane by one of several methods, each reading a source plane and filling a
 * target of the same layout. ApplyTransparencyToMask copies the picture's mask into a scratch
 * plane, has RunTransparencyMethod work from it into a second one, and copies the result back only
 * after success. The edge methods peel rings off the shape, the gradient methods let the fill
 * engine paint a ramp, and the others scale each value or take a box mean.
 */
#include "rtx/raster/Transparency.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "rtx/raster/RasterProgress.h"
#include "rtx/raster/ShapePens.h"

namespace {

// Pixels set in b with both a clear and a set pixel among their 8 neighbours (outside the
// plane counts as clear).
void MarkRing(const std::vector<uint8_t>& b, std::vector<uint8_t>& ring, int32_t w, int32_t h) {
  auto at = [&](int32_t x, int32_t y) -> int {
    return x >= 0 && y >= 0 && x < w && y < h ? b[size_t(y) * w + x] : 0;
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      ring[size_t(y) * w + x] = 0;
      if (!b[size_t(y) * w + x]) continue;
      int set = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (dx || dy) set += at(x + dx, y + dy);
      // An inner pixel (8 set neighbours) and a lone one (0) are both left out, so a single
      // remaining pixel is not peeled. The answer goes to a plane of its own because b must stay
      // unchanged until the whole ring is known.
      ring[size_t(y) * w + x] = set > 0 && set < 8;
    }
}

// The mean over the disc of diameter size around each pixel (edges repeated).
void SmoothCircular(uint8_t* plane, int32_t w, int32_t h, int32_t rowBytes, int32_t size) {
  if (size <= 1) return;
  const int32_t r = size / 2;
  // The sums read this copy, since the plane itself already holds smoothed values above and to the
  // left.
  std::vector<uint8_t> copy(plane, plane + size_t(rowBytes) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t sum = 0, n = 0;
      for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
          // The extra r rounds the disc outwards: with r = 1 the limit is 2 and the full 3 x 3
          // square counts, with r = 2 it is 6 and only the four corners at distance 8 drop out.
          if (dx * dx + dy * dy > r * r + r) continue;
          const int32_t sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
          sum += copy[size_t(sy) * rowBytes + sx];
          ++n;
        }
      plane[size_t(y) * rowBytes + x] = uint8_t(sum / n);
    }
}

bool EdgeRings(const TransparencySettings& s, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h,
               int32_t rowBytes, int32_t maximum, int32_t scale120, bool progress) {
  const bool hollow = s.method == kTransHollow;
  std::vector<uint8_t> b(size_t(w) * h), ring(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    // Stored as 0 or 1, so that MarkRing can count neighbours by adding them up.
    for (int32_t x = 0; x < w; ++x) b[size_t(y) * w + x] = src[size_t(y) * rowBytes + x] != 0;
    if (hollow)
      std::memset(dst + size_t(y) * rowBytes, 0, size_t(w));
    else
      std::memcpy(dst + size_t(y) * rowBytes, src + size_t(y) * rowBytes, size_t(w));
  }
  int32_t count = s.edgeWidth;
  if (scale120 > 0) count = count * scale120 / 120;
  // At least one ring is drawn, which also keeps the division by count below from meeting 0. For
  // example 5 pixels at scale 60 give 5 * 60 / 120 = 2 rings.
  if (count < 1) count = 1;
  RasterProgressScope shown(progress, "処理中...", 0, count);
  for (int32_t j = 0; j < count; ++j) {
    MarkRing(b, ring, w, h);
    // With maximum 255 and three rings the values are 1, 86 and 171. The 1 added keeps the
    // outermost ring above fully transparent, and as j stays below count the value does not pass
    // the maximum.
    const uint8_t value = hollow ? 255 : uint8_t(j * maximum / count + 1);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (ring[size_t(y) * w + x]) {
          dst[size_t(y) * rowBytes + x] = value;
          // Taking the ring out of b makes the next pass find the ring one pixel further in.
          b[size_t(y) * w + x] = 0;
        }
    shown.Move(j);
  }
  SmoothCircular(dst, w, h, rowBytes, EdgeSmoothingSize(count));
  return true;
}

// The gradient methods: the fill engine lays a white ramp that fades toward black over the
// target (a line along the angle, there and back, or from the rectangle's or ellipse's rim
// inward), the width keeping the ramp's white share; then kept inside the source's shape
// and softened by a 3 x 3 mean.
bool Gradient(const TransparencySettings& s, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t rowBytes) {
  const bool along = s.method == kTransPartial || s.method == kTransBothEnds;
  GradationDef ramp{};
  ramp.stopWord = 3 | (s.method == kTransBothEnds ? 0x8000u : 0u);
  ramp.colours[0] = ramp.colours[1] = 0xFFFFFF;
  // A rampWidth of 70 puts the second white stop at 30, so the ramp fades from there on; for the
  // rectangle and ellipse the width is the stop itself, at least 1.
  ramp.positions[0] = uint8_t(along ? 100 - std::clamp(s.rampWidth, 0, 100) : std::clamp(s.boxWidth, 1, 100));
  ramp.positions[1] = 100;  // the third stop, black at 0, fades the rest of the ramp
  const int32_t shape = along ? kFillLinear : s.method == kTransRectangle ? kFillRectangular : kFillElliptical;
  const int32_t direction = s.method == kTransBothEnds ? 2 : along ? 0 : 1;
  std::vector<uint8_t> t(size_t(rowBytes) * h, 0);
  Colorpctldef plane{};
  plane.bits = 8;
  plane.flags = CPF_GREY;
  plane.width = uint32_t(w);
  plane.height = uint32_t(h);
  plane.rowBytes = rowBytes;
  plane.planeSize = uint32_t(rowBytes) * uint32_t(h);
  plane.pixels = t.data();
  if (!FillImageWithCurrentFill(&plane, shape, 50, 50, s.angle, direction, ramp)) return false;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t o = size_t(y) * rowBytes + x;
      // Pixels outside the shape go back to 0, and black ramp pixels inside it are raised to 1
      // before the mean, so that the shape stays distinct from its surroundings.
      if (src[o] == 0) t[o] = 0;
      else if (t[o] == 0) t[o] = 1;
    }
  BoxMeanGrey(t.data(), dst, w, h, rowBytes, 3);
  return true;
}

}  // namespace

// 17 rings give 17 / 3 = 5, 5 / 2 = 2 and so size 5. The result is odd, which gives the disc a
// centre pixel.
int32_t EdgeSmoothingSize(int32_t rings) { return std::min(2 * ((rings / 3) / 2) + 1, 7); }

void BoxMeanGrey(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t rowBytes, int32_t k) {
  // Separable sums of a box of ones: exact, and linear in the kernel size.
  const int32_t r = k / 2;
  // 32 bits are needed: a 23 x 23 box of 255 sums to 134895.
  std::vector<uint32_t> rows(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = src + size_t(y) * rowBytes;
    uint32_t* o = rows.data() + size_t(y) * w;
    uint32_t sum = 0;
    for (int32_t i = -r; i <= r; ++i) sum += s[std::clamp(i, 0, w - 1)];
    for (int32_t x = 0; x < w; ++x) {
      o[x] = sum;
      // The window moves from x to x + 1: the value at x + 1 + r enters and the one at x - r
      // leaves, both held to the row's ends as in the first sum.
      sum += s[std::min(x + r + 1, w - 1)];
      sum -= s[std::max(x - r, 0)];
    }
  }
  const uint32_t divisor = uint32_t(k) * k;
  std::vector<uint32_t> col(size_t(w), 0);
  for (int32_t i = -r; i <= r; ++i) {
    const uint32_t* s = rows.data() + size_t(std::clamp(i, 0, h - 1)) * w;
    for (int32_t x = 0; x < w; ++x) col[x] += s[x];
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* o = dst + size_t(y) * rowBytes;
    for (int32_t x = 0; x < w; ++x) o[x] = uint8_t(col[x] / divisor);
    const uint32_t* add = rows.data() + size_t(std::min(y + r + 1, h - 1)) * w;
    const uint32_t* sub = rows.data() + size_t(std::max(y - r, 0)) * w;
    // The difference may wrap below zero, but unsigned addition wraps back, so the column sum
    // stays exact.
    for (int32_t x = 0; x < w; ++x) col[x] += add[x] - sub[x];
  }
}

bool RunTransparencyMethod(const TransparencySettings& s, const uint8_t* src, uint8_t* dst,
                           int32_t w, int32_t h, int32_t rowBytes, int32_t maximum,
                           int32_t scale120, bool progress) {
  // An empty plane is refused here because the methods clamp to w - 1 and h - 1.
  if (w <= 0 || h <= 0) return false;
  switch (s.method) {
    case kTransEdge:
    case kTransHollow:
      return EdgeRings(s, src, dst, w, h, rowBytes, maximum, scale120, progress);
    case kTransWhole:
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const size_t o = size_t(y) * rowBytes + x;
          // With amount 90 a value of 200 becomes 380 and is cut to 255; with -90 it becomes 20.
          dst[o] = uint8_t(std::min(src[o] * (s.amount + 100) / 100, 255));
        }
      return true;
    case kTransBlur: {
      static const int32_t kSizes[] = {3, 7, 11, 15, 19, 23};
      BoxMeanGrey(src, dst, w, h, rowBytes, kSizes[std::clamp(s.blurIndex, 0, 5)]);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          if (src[size_t(y) * rowBytes + x] == 0) dst[size_t(y) * rowBytes + x] = 0;
      return true;
    }
    case kTransPartial:
    case kTransBothEnds:
    case kTransRectangle:
    case kTransEllipse:
      return Gradient(s, src, dst, w, h, rowBytes);
    default:
      return false;
  }
}

bool ApplyTransparencyToMask(const TransparencySettings& s, Colorpctldef& p) {
  if (!p.mask || !(p.flags & CPF_MASK8) || p.maskRowBytes <= 0) return false;
  // The scratch planes pad their rows to four bytes whatever the mask's own stride, so copies go
  // row by row, w bytes each.
  const int32_t w = int32_t(p.width), h = int32_t(p.height), rowBytes = (w + 3) & ~3;
  std::unique_ptr<uint8_t[]> target(new (std::nothrow) uint8_t[size_t(rowBytes) * h]());
  if (!target) return false;
  std::unique_ptr<uint8_t[]> source(new (std::nothrow) uint8_t[size_t(rowBytes) * h]());
  if (!source) return false;
  // The highest value in the mask scales the soft edge's rings, so a mask that is already partly
  // transparent gets no ring above its own level.
  int32_t maximum = 0;
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(source.get() + size_t(y) * rowBytes, p.mask + size_t(y) * p.maskRowBytes, size_t(w));
    for (int32_t x = 0; x < w; ++x) maximum = std::max<int32_t>(maximum, p.mask[size_t(y) * p.maskRowBytes + x]);
  }
  // The methods' own buffers: without memory for them the mask stays as it is.
  try {
    if (!RunTransparencyMethod(s, source.get(), target.get(), w, h, rowBytes, maximum, 0, true)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(p.mask + size_t(y) * p.maskRowBytes, target.get() + size_t(y) * rowBytes, size_t(w));
  return true;
}
