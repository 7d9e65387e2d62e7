#include "rtx/raster/PictureRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/raster/Resample.h"

namespace {

// Pixel (x, y) of a plane of the given depth, 24-bit as b | g << 8 | r << 16.
uint32_t Get(const unsigned char* plane, int32_t stride, int32_t bits, int32_t x, int32_t y) {
  const unsigned char* row = plane + (size_t)y * (uint32_t)stride;
  if (bits == 1) return GetBit(row, x);
  if (bits == 8) return row[x];
  return row[3 * x] | (uint32_t)row[3 * x + 1] << 8 | (uint32_t)row[3 * x + 2] << 16;
}

void Put(unsigned char* plane, int32_t stride, int32_t bits, int32_t x, int32_t y, uint32_t v) {
  unsigned char* row = plane + (size_t)y * (uint32_t)stride;
  if (bits == 1) {
    PutBit(row, x, v & 1);
  } else if (bits == 8) {
    row[x] = (unsigned char)v;
  } else {
    row[3 * x] = (unsigned char)v;
    row[3 * x + 1] = (unsigned char)(v >> 8);
    row[3 * x + 2] = (unsigned char)(v >> 16);
  }
}

// A record with its own planes (AllocPictureBits), freed with the object.
struct Picture {
  Colorpctldef r{};
  Picture(int32_t bits, int32_t w, int32_t h, uint32_t flags = 0) {
    r.bits = (uint16_t)bits;
    r.width = (uint32_t)w;
    r.height = (uint32_t)h;
    r.flags = flags;
    EXPECT_NE(AllocPictureBits(&r), nullptr);
  }
  ~Picture() { FreePictureBits(&r); }
  int32_t MaskBits() const { return (r.flags & CPF_MASK8) ? 8 : 1; }
  uint32_t Pixel(int32_t x, int32_t y) const { return Get(r.pixels, r.rowBytes, r.bits, x, y); }
  uint32_t Mask(int32_t x, int32_t y) const { return Get(r.mask, r.maskRowBytes, MaskBits(), x, y); }
};

uint32_t Scrambled(int32_t x, int32_t y, uint32_t salt) {
  uint32_t v = (uint32_t)(x * 7919 + y * 104729) ^ salt;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return v ^ (v >> 15);
}

// Quarter turns move every pixel and mask value exactly: D(W-1-x, H-1-y), D(H-1-y, x) and
// D(y, W-1-x) for 18000, 9000 and 27000, at every depth, across byte boundaries of 1-bit rows.
TEST(PictureRotation, QuarterTurnsMatchAPerPixelReference) {
  const struct {
    int32_t bits;
    uint32_t maskFlags;
  } kinds[] = {{1, CPF_MASK}, {8, CPF_MASK | CPF_MASK8}, {24, CPF_MASK | CPF_MASK8}, {24, 0}};
  const int32_t W = 13, H = 6;
  for (const auto& k : kinds) {
    Picture s(k.bits, W, H, k.maskFlags);
    const uint32_t valueMask = k.bits == 24 ? 0xFFFFFF : (1u << k.bits) - 1;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        Put(s.r.pixels, s.r.rowBytes, k.bits, x, y, Scrambled(x, y, 1) & valueMask);
        if (s.r.mask) Put(s.r.mask, s.r.maskRowBytes, s.MaskBits(), x, y, Scrambled(x, y, 2));
      }
    for (const int32_t angle : {9000, 18000, 27000}) {
      const bool swap = angle != 18000;
      Picture d(k.bits, swap ? H : W, swap ? W : H, k.maskFlags);
      ASSERT_TRUE(RotatePictureAny(nullptr, &d.r, &s.r, angle, 0x123456));
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
          const int32_t dx = angle == 18000 ? W - 1 - x : angle == 9000 ? H - 1 - y : y;
          const int32_t dy = angle == 18000 ? H - 1 - y : angle == 9000 ? x : W - 1 - x;
          ASSERT_EQ(d.Pixel(dx, dy), s.Pixel(x, y)) << k.bits << " bits, " << angle << " at " << x << "," << y;
          if (s.r.mask) ASSERT_EQ(d.Mask(dx, dy), s.Mask(x, y)) << k.bits << " bits, " << angle;
        }
    }
    // A quarter turn into a destination of the unturned size writes nothing and says so.
    Picture wrong(k.bits, W, H, k.maskFlags);
    EXPECT_FALSE(RotatePictureAny(nullptr, &wrong.r, &s.r, 9000, 0));
    EXPECT_EQ(wrong.Pixel(0, 0), 0u);
  }
}

// The source point of destination pixel (x, y) under the quadrilateral mapping of the rotated
// corners, solved directly (not through the adjoint), in 1/1024 pixel, truncated.
struct Reference {
  double m[9];
  bool Source(int32_t x, int32_t y, double* u, double* v) const {
    const double a = m[0] - x * m[6], b = m[1] - x * m[7], c = x - m[2];
    const double d = m[3] - y * m[6], e = m[4] - y * m[7], f = y - m[5];
    const double det = a * e - b * d;
    if (det == 0) return false;
    *u = (c * e - b * f) / det * 1024;
    *v = (a * f - c * d) / det * 1024;
    return true;
  }
};

// The nearest sampler's pixel index of a position in 1/1024.
int32_t NearestIndex(double position, int32_t size) {
  const int32_t p = (int32_t)position + 512;
  const int32_t i = p < 0 ? 0 : p >> 10;
  return i < size ? i : size - 1;
}

std::vector<std::pair<int32_t, int32_t>> gProgress;
void Record(int32_t done, int32_t total) { gProgress.emplace_back(done, total); }

// Any other angle with nearest sampling: every destination pixel is the background or exactly
// the source pixel the mapping of the rotated corners names; pixels well inside the rotated
// rectangle are always covered; a destination mask is set exactly where the picture landed,
// through an opaque mask lent to a source without one.
TEST(PictureRotation, AnyAngleMatchesThePerPixelMapping) {
  ResampleQuality.Set(0);
  SetCurrentPicture(nullptr);
  const struct {
    int32_t bits;
    uint32_t sourceFlags, destinationMask;
    int32_t angle;
  } cases[] = {
      {24, 0, 0, 3000},
      {24, 0, CPF_MASK | CPF_MASK8, 4500},
      {24, 0, CPF_MASK | CPF_MASK8, 33550},
      {8, 0, CPF_MASK, 12000},
      {8, kPictGrey, CPF_MASK | CPF_MASK8, 21000},
  };
  const int32_t W = 23, H = 17;
  const uint32_t background = 0xFD00FE;
  for (const auto& c : cases) {
    Picture s(c.bits, W, H, c.sourceFlags);
    // No source pixel has the background's value, so coverage can be read off the pixels.
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        Put(s.r.pixels, s.r.rowBytes, c.bits, x, y,
            c.bits == 24 ? (uint32_t)(x * 9 + 1) | (uint32_t)(y * 13 + 2) << 8 | 0x070000 : (uint32_t)(x * 10 + y) % 250);
    EdRect bounds{0, 0, 0, 0};
    LongPoint p[4];
    RotatedRectBounds(c.angle, &s.r, &bounds, p);
    const int32_t dw = bounds.right - bounds.left + 1, dh = bounds.bottom - bounds.top + 1;
    Picture d(c.bits, dw, dh, c.sourceFlags | c.destinationMask);
    gProgress.clear();
    ASSERT_TRUE(RotatePictureAny(Record, &d.r, &s.r, c.angle, background));
    EXPECT_EQ(s.r.mask, nullptr);  // the lent mask went back
    EXPECT_EQ(s.r.flags, c.sourceFlags);
    ASSERT_FALSE(gProgress.empty());
    EXPECT_EQ(gProgress.front(), std::make_pair(0, dh));

    int16_t q[8];  // top-left, top-right, bottom-right, bottom-left, relative to the bounds
    const int order[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
      q[2 * i] = (int16_t)(p[order[i]].x - bounds.left);
      q[2 * i + 1] = (int16_t)(p[order[i]].y - bounds.top);
    }
    Reference ref;
    double det;
    ComputeQuadMapping(ref.m, &det, q, W, H);
    const uint32_t bg = c.bits == 24 ? background : background & 0xFF;
    int32_t covered = 0, compared = 0;
    for (int32_t y = 0; y < dh; ++y)
      for (int32_t x = 0; x < dw; ++x) {
        const uint32_t v = d.Pixel(x, y);
        double u, w;
        ASSERT_TRUE(ref.Source(x, y, &u, &w));
        const bool inside = u >= 1024 && u <= (W - 1) * 1024 && w >= 1024 && w <= (H - 1) * 1024;
        if (v == bg) {
          ASSERT_FALSE(inside) << c.angle << ": " << x << "," << y << " uncovered";
          if (d.r.mask) ASSERT_EQ(d.Mask(x, y), 0u) << c.angle;
          continue;
        }
        ++covered;
        if (d.r.mask) ASSERT_EQ(d.Mask(x, y), c.destinationMask & CPF_MASK8 ? 255u : 1u) << c.angle;
        // A position within rounding of a sampling boundary could go either way.
        const int32_t ix = NearestIndex(u, W), iy = NearestIndex(w, H);
        if (ix != NearestIndex(u + 0.01, W) || ix != NearestIndex(u - 0.01, W) ||
            iy != NearestIndex(w + 0.01, H) || iy != NearestIndex(w - 0.01, H))
          continue;
        ++compared;
        ASSERT_EQ(v, s.Pixel(ix, iy)) << c.angle << ": " << x << "," << y;
      }
    EXPECT_GE(covered, (W - 2) * (H - 2)) << c.angle;
    EXPECT_GT(compared, covered * 9 / 10) << c.angle;
  }
}

}  // namespace
