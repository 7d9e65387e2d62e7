// Ripples: what stays (the centre, everything from the limiting radius on), palettes kept,
// the settings brought into range, and the sample points on the far edges kept inside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "rtx/core/RtxSettings.h"
#include "rtx/filters/second/Ripple.h"
#include "rtx/filters/second/SecondSetTesting.h"

namespace {

using secondtest::Picture;

void Numbered(Picture& p) {
  for (uint32_t y = 0; y < p.record.height; ++y)
    for (uint32_t x = 0; x < p.record.width; ++x) {
      const size_t i = (size_t)y * p.record.rowBytes + x * (p.record.bits / 8);
      for (int c = 0; c < p.record.bits / 8; ++c) p.pixels[i + c] = p.backup[i + c] = (uint8_t)(y * 16 + x + c * 7);
    }
}

TEST(RippleFilter, TheCentreAndEverythingFromTheLimitStay) {
  Picture p(21, 15, 24);
  Numbered(p);
  auto* f = dynamic_cast<Wave*>(CreateFilter(FilterIndexOfMenuItem(kFilterRipple, -1), &p.record, p.palette, p.backup.data()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(10u, f->cx);
  EXPECT_EQ(7u, f->cy);
  f->amplitude = 3;
  f->wavelength = 4;
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  int moved = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 21; ++x) {
      const double d = std::sqrt((double)(x - 10) * (x - 10) + (double)(y - 7) * (y - 7));
      const bool same = std::memcmp(p.At(x, y), p.backup.data() + (p.At(x, y) - p.pixels.data()), 3) == 0;
      if (d == 0 || d >= 7) EXPECT_TRUE(same) << x << "," << y;  // R is half the shorter side
      moved += !same;
    }
  EXPECT_GT(moved, 10);
  f->amplitude = 0;
  EXPECT_EQ(0, ApplyFilter(f, nullptr)) << "an amplitude below 1 does nothing";
  DeleteFilter(f);
}

// On pictures of pseudo-random pixels, centred and off centre: the bytes the ripple gave
// when every pixel worked out its own distance and every channel its bilinear weights.
TEST(RippleFilter, MovedPixelsKeepTheirBytesOnFixtures) {
  struct Case {
    int bits;
    uint32_t cx, cy;
    uint64_t hash;
  } const cases[] = {
      {24, 30, 20, 16030394088576985142ull}, {24, 9, 33, 749554243924780382ull}, {8, 30, 20, 17518987654532501197ull}};
  for (const Case& c : cases) {
    Picture p(61, 41, c.bits);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = p.backup[i] = (uint8_t)((i * 2654435761u) >> 13);
    auto* f = dynamic_cast<Wave*>(CreateFilter(FilterIndexOfMenuItem(kFilterRipple, -1), &p.record, p.palette, p.backup.data()));
    ASSERT_NE(f, nullptr);
    f->cx = c.cx, f->cy = c.cy;
    f->amplitude = 9;
    f->wavelength = 5;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : p.pixels) h = (h ^ b) * 1099511628211ull;
    EXPECT_EQ(c.hash, h) << c.bits << " bits round " << c.cx << "," << c.cy;
    DeleteFilter(f);
  }
}

TEST(RippleFilter, PalettePicturesTakeExistingIndexes) {
  Picture p(20, 16, 8);
  Numbered(p);
  const std::set<uint8_t> before(p.backup.begin(), p.backup.end());
  auto* f = dynamic_cast<Wave*>(CreateFilter(FilterIndexOfMenuItem(kFilterRipple, -1), &p.record, p.palette, p.backup.data()));
  ASSERT_NE(f, nullptr);
  f->amplitude = 5;
  f->wavelength = 3;
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  for (uint8_t v : p.pixels) EXPECT_TRUE(before.count(v));
  EXPECT_NE(p.backup, p.pixels);
  DeleteFilter(f);
}

// A sample point exactly on the right or bottom edge (x' = w x 1024 or y' = h x 1024) lies
// past the last pixel: the nearest-pixel path would read the next row's first pixel (or
// past the plane on the last row). Such pixels are not displaced.
TEST(RippleFilter, SamplePointsOnTheFarEdgesAreOutside) {
  const int w = 16, h = 12;
  int found = 0;
  for (int amplitude = 1; amplitude < 400 && !found; ++amplitude)
    for (int wavelength = 1; wavelength < 40 && !found; ++wavelength) {
      const int cx = w / 2, cy = h / 2;
      const double k = wavelength * 0.31830988654751274, radius = std::min(cx, cy);
      for (int y = 0; y < h && !found; ++y)
        for (int x = 0; x < w && !found; ++x) {
          const int dx = x - cx, dy = y - cy;
          const double d = std::sqrt((double)dx * dx + (double)dy * dy);
          if (d == 0 || d >= radius) continue;
          const double t = (1 - d / radius) * std::sin(d / k) * amplitude;
          const int64_t sx = (int64_t)cx * 1024 + (int64_t)((dx * (t + d) / d + t) * 1024);
          const int64_t sy = (int64_t)cy * 1024 + (int64_t)((dy * (t + d) / d + t) * 1024);
          const bool onEdge = (sx == w * 1024 && sy >= 0 && sy < h * 1024) || (sy == h * 1024 && sx >= 0 && sx < w * 1024);
          if (!onEdge) continue;
          found = 1;
          Picture p(w, h, 8);
          Numbered(p);
          ASSERT_EQ(1, RippleImage(nullptr, p.backup.data(), &p.record, false, amplitude, wavelength, cx, cy));
          EXPECT_EQ(p.backup[(size_t)y * p.record.rowBytes + x], p.At(x, y)[0])
              << "(" << x << "," << y << ") at amplitude " << amplitude << ", wavelength " << wavelength;
        }
    }
  EXPECT_TRUE(found) << "no setting puts a sample point on an edge";
}

TEST(RippleFilter, StoredSettingsOutOfRangeAreBroughtIntoTheDialogsRange) {
  Picture p(4, 4, 24);
  auto* f = dynamic_cast<Wave*>(CreateFilter(FilterIndexOfMenuItem(kFilterRipple, -1), &p.record, p.palette, p.backup.data()));
  ASSERT_NE(f, nullptr);
  RippleAmplitude.Set(-5);
  RippleWavelength.Set(3000);
  f->LoadSettings();
  EXPECT_EQ(1, f->amplitude);
  EXPECT_EQ(999, f->wavelength);
  RippleAmplitude.Set(30);
  RippleWavelength.Set(10);
  DeleteFilter(f);
}

}  // namespace
