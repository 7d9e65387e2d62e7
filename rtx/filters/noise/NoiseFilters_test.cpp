// The random filters on small pictures: noise bounds and shared channel moves, the
// generator's divisor kept, diffusion's fixed displacement at strength 1, the wind's
// thresholds and its copy at short lengths; and their dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettingsFile.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/filters/blurs/BlurFilters.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"
#include "rtx/filters/noise/NoiseFilters.h"
#include "rtx/filters/noise/WetGlass.h"

namespace {

using namespace filterdialogtest;
using NoiseFilters = DialogTest;

int StopAtOnce(int32_t, int32_t) { return 1; }

TEST_F(NoiseFilters, NoiseStaysWithinItsAmountAndKeepsTheDivisor) {
  ResetNextRandom();
  const int32_t divisor = SetNextRandomDivisor(327);
  EXPECT_EQ(327, divisor);
  Picture g(40, 20, 8);
  g.Keep();
  AddNoise f(&g.record, g.palette, g.backup.data());
  f.grey = 1;
  f.amount = 32;
  ASSERT_EQ(1, f.Apply(nullptr));
  bool moved = false;
  for (size_t i = 0; i < g.pixels.size(); ++i) {
    const int d = g.pixels[i] - g.backup[i];
    ASSERT_LE(std::abs(d), 32) << i;
    moved = moved || d;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(327, SetNextRandomDivisor(327)) << "the divisor is put back";
  // stopped at once: the divisor is put back too
  EXPECT_EQ(0, f.Apply(StopAtOnce));
  EXPECT_EQ(327, SetNextRandomDivisor(327));
  f.amount = 1000;
  EXPECT_EQ(0, f.Apply(nullptr)) << "amounts from 1000 are refused";

  // 24-bit without colour noise: the three channels of a pixel move together
  Picture c(30, 10, 24);
  for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = (uint8_t)(100 + i % 50);
  c.Keep();
  AddNoise n(&c.record, c.palette, c.backup.data());
  n.amount = 32;
  ASSERT_EQ(1, n.Apply(nullptr));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint8_t* p = c.Row(y) + 3 * x;
      const uint8_t* b = c.backup.data() + (size_t)y * c.record.rowBytes + 3 * x;
      ASSERT_EQ(p[0] - b[0], p[1] - b[1]) << x << "," << y;
      ASSERT_EQ(p[0] - b[0], p[2] - b[2]) << x << "," << y;
    }
}

TEST_F(NoiseFilters, DiffusionOneTakesTheUpperLeftNeighbour) {
  for (int bits : {1, 8, 24}) {
    Picture p(13, 9, bits);
    p.Keep();
    Picture expected = p;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 13; ++x) {
        const int sx = std::max(x - 1, 0), sy = std::max(y - 1, 0);
        const uint8_t* s = p.backup.data() + (size_t)sy * p.record.rowBytes;
        uint8_t* d = expected.Row(y);
        if (bits == 24) std::memcpy(d + 3 * x, s + 3 * sx, 3);
        else if (bits == 8) d[x] = s[sx];
        else d[x >> 3] = (uint8_t)((d[x >> 3] & ~(0x80 >> (x & 7))) | (((s[sx >> 3] >> (7 - (sx & 7))) & 1) << (7 - (x & 7))));
      }
    for (int strength : {1, 0}) {  // 0, as an old settings file may hold, is taken as 1
      p.pixels = p.backup;
      ASSERT_EQ(1, DiffusePicture(nullptr, &p.record, p.backup.data(), strength));
      for (int y = 0; y < 9; ++y)
        ASSERT_EQ(0, std::memcmp(expected.Row(y), p.Row(y), (size_t)(13 * bits + 7) / 8)) << bits << " " << y;
    }
  }
  // strength 2: from (x - 2 or x, y - 2 or y)
  Picture g(12, 12, 8);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) g.Row(y)[x] = (uint8_t)(y * 12 + x);
  g.Keep();
  ASSERT_EQ(1, DiffusePicture(nullptr, &g.record, g.backup.data(), 2));
  for (int y = 2; y < 12; ++y)
    for (int x = 2; x < 12; ++x) {
      const int sx = g.Row(y)[x] % 12, sy = g.Row(y)[x] / 12;
      ASSERT_TRUE((sx == x || sx == x - 2) && (sy == y || sy == y - 2)) << x << "," << y;
    }
}

TEST_F(NoiseFilters, WindThresholdsAndShortLengthsCopy) {
  // length 1 or 2: a copy
  for (int length : {1, 2}) {
    Picture p(20, 6, 24);
    p.Keep();
    EffectWind f(&p.record, p.palette, p.backup.data());
    f.length = length;
    f.threshold = 0;
    ASSERT_EQ(1, f.Apply(nullptr));
    EXPECT_EQ(p.backup, p.pixels) << length;
  }
  // grey: a pixel equal to the threshold does not blow, one above it does
  for (int value : {128, 129}) {
    Picture g(30, 4, 8);
    std::fill(g.pixels.begin(), g.pixels.end(), 0);
    for (int y = 0; y < 4; ++y) g.Row(y)[20] = (uint8_t)value;
    g.Keep();
    EffectWind f(&g.record, g.palette, g.backup.data());
    f.length = 20;
    f.threshold = 128;
    f.direction = 1;  // left: trails to the left of the bright pixel
    ASSERT_EQ(1, f.Apply(nullptr));
    EXPECT_EQ(value == 129, g.Row(0)[19] != 0) << value;
    EXPECT_EQ(0, g.Row(0)[21]) << "nothing blows against the wind";
  }
  // colour: the largest component equal to the threshold blows
  Picture c(30, 2, 24);
  std::fill(c.pixels.begin(), c.pixels.end(), 0);
  c.Row(0)[3 * 20 + 1] = 128;
  c.Keep();
  EffectWind f(&c.record, c.palette, c.backup.data());
  f.length = 20;
  f.threshold = 128;
  f.direction = 0;  // right
  ASSERT_EQ(1, f.Apply(nullptr));
  EXPECT_NE(0, c.Row(0)[3 * 21 + 1]);
  EXPECT_EQ(0, c.Row(0)[3 * 19 + 1]);
}

TEST_F(NoiseFilters, DialogsKeepTheirValuesInRange) {
  Picture p(60, 40, 8);
  AddNoise n(&p.record, p.palette, p.backup.data());
  n.grey = 1;
  int32_t r = RunWith(n, [&](HWND d) {
    EXPECT_EQ("32", Text(d, 3002));
    EXPECT_FALSE(Enabled(d, 3004)) << "no colour noise on grey";
    Type(d, 3002, "50");
    EXPECT_EQ(50, n.amount);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(50, NoiseAmount.Get());

  // a strength of 0 from the settings comes up as 1
  DiffuseStrength.Set(0);
  Diffused f(&p.record, p.palette, p.backup.data());
  r = RunWith(f, [&](HWND d) {
    EXPECT_EQ("1", Text(d, 3071));
    StepSlider(d, 3073, VK_RIGHT);
    EXPECT_EQ(2, f.strength);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(2, DiffuseStrength.Get());

  Picture c(60, 40, 24);
  EffectWind w(&c.record, c.palette, c.backup.data());
  r = RunWith(w, [&](HWND d) {
    EXPECT_EQ("15", Text(d, 3281));
    EXPECT_EQ("128", Text(d, 3283));
    EXPECT_TRUE(Checked(d, 3285));
    Click(d, 3286);
    EXPECT_EQ(0, w.direction);
    Type(d, 3281, "30");
    EXPECT_EQ(30, w.length);
    Cancel(d);
  });
  EXPECT_EQ(0, r);
  EXPECT_EQ(15, WindLength.Get()) << "cancel keeps the settings";
  EXPECT_EQ(1, WindDirection.Get());
}

// Wet glass: the strengths' table; four equal phases of the height, in order; a flat
// picture stays flat, a patterned one changes and two runs differ; a one-pixel column
// renders; a stop gives 0; the dialog starts at "弱" every time.
std::vector<int32_t> gProgressDone;
int32_t gProgressTotal = 0;
int RecordProgress(int32_t done, int32_t total) {
  gProgressDone.push_back(done);
  gProgressTotal = total;
  return 0;
}

TEST_F(NoiseFilters, WetGlassScattersAndBlursInFourEqualPhases) {
  const WetGlassStrength table[] = {WetGlassStrengthOf(0), WetGlassStrengthOf(1), WetGlassStrengthOf(2),
                                    WetGlassStrengthOf(7)};
  const int expected[][2] = {{5, 20}, {7, 25}, {12, 30}, {12, 30}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expected[i][0], table[i].distance) << i;
    EXPECT_EQ(expected[i][1], table[i].blur) << i;
  }

  Picture flat(31, 17, 24);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 31; ++x) flat.Row(y)[3 * x] = 10, flat.Row(y)[3 * x + 1] = 200, flat.Row(y)[3 * x + 2] = 90;
  flat.Keep();
  Wetglass f(&flat.record, flat.palette, flat.backup.data());
  gProgressDone.clear();
  ASSERT_EQ(1, f.Apply(RecordProgress));
  for (int y = 0; y < 17; ++y)
    ASSERT_EQ(0, std::memcmp(flat.Row(y), flat.backup.data() + (size_t)y * flat.record.rowBytes, 31 * 3))
        << "a flat picture stays flat, row " << y;
  EXPECT_EQ(4 * 17, gProgressTotal);
  ASSERT_FALSE(gProgressDone.empty());
  EXPECT_EQ(4 * 17, gProgressDone.back());
  for (size_t i = 1; i < gProgressDone.size(); ++i) ASSERT_LE(gProgressDone[i - 1], gProgressDone[i]) << i;
  for (int phase = 0; phase < 4; ++phase) {
    const bool seen = std::any_of(gProgressDone.begin(), gProgressDone.end(),
                                  [&](int32_t d) { return d > phase * 17 && d <= (phase + 1) * 17; });
    EXPECT_TRUE(seen) << "phase " << phase;
  }

  Picture a(40, 30, 24);
  a.Keep();
  Picture b = a;
  b.record.pixels = b.pixels.data();
  Wetglass fa(&a.record, a.palette, a.backup.data()), fb(&b.record, b.palette, b.backup.data());
  fb.strength = 2;
  ASSERT_EQ(1, fa.Apply(nullptr));
  ASSERT_EQ(1, fb.Apply(nullptr));
  EXPECT_NE(a.backup, a.pixels);
  EXPECT_NE(a.pixels, b.pixels);

  Picture column(1, 20, 8);
  column.Keep();
  Wetglass fc(&column.record, column.palette, column.backup.data());
  fc.grey = 1;
  EXPECT_EQ(1, fc.Apply(nullptr));
  EXPECT_EQ(0, fc.Apply(StopAtOnce));

  a.pixels = a.backup;
  fa.strength = 2;
  const int32_t r = RunWith(fa, [&](HWND d) {
    EXPECT_TRUE(Checked(d, 4231)) << "each run starts weak";
    Click(d, 4233);
    EXPECT_EQ(2, fa.strength);
    Ok(d);
  });
  EXPECT_EQ(1, r);
  EXPECT_EQ(2, fa.strength);
}

// Fields that would divide by zero or read past a kernel come back from RTX.PRF at their
// factory values.
TEST_F(NoiseFilters, TheSettingsReaderRepairsTheFiltersFieldsOutsideTheirRanges) {
  struct Case {
    SettingsField<int16_t> field;
    int16_t bad, factory;
  } const cases[] = {
      {DiffuseStrength, 0, 2},   {NoiseAmount, 0, 32},     {NoiseAmount, 1000, 32}, {UnfocusSize, 9, 3},
      {UnfocusSize, 4, 3},       {TileWidth, 0, 50},       {TileHeight, -3, 50},    {LensStrength, 0, 10},
      {LensRippleAmplitude, 21, 3},  {WindLength, 0, 15},      {WindThreshold, 300, 128},
      {CustomDivisor, 1000, 1},  {CustomKernelValue(12), -1000, 1},
  };
  for (const Case& c : cases) {
    ResetSettingsToFactory();
    c.field.Set(c.bad);
    RepairSettingsFields();
    EXPECT_EQ(c.factory, c.field.Get()) << c.bad;
  }
  ResetSettingsToFactory();
  TileJoint.Set(0x8000);  // shifting with a joint width of 0
  RepairSettingsFields();
  EXPECT_EQ(0x8005, TileJoint.Get());
  TileJoint.Set(0x4003);
  RepairSettingsFields();
  EXPECT_EQ(0x4003, TileJoint.Get()) << "a good joint stays";
}

}  // namespace
