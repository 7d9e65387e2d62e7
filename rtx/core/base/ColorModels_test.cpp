/*
 * Pins the integer results of the colour conversions and the palette layout, including values that
 * truncation makes inexact. Expected numbers are exact except for one hue checked by range, so a
 * change of rounding or of the order of operations shows up here. The converter pair is global,
 * and the test that switches it also restores it.
 */
#include "rtx/core/base/ColorModels.h"

#include <gtest/gtest.h>

#include <array>

#include "rtx/core/base/PictureRecord.h"

namespace {

using Triple = std::array<int32_t, 3>;

// Takes the triple by value, so the in-place conversion works on a copy and returns it.
Triple Apply(void (*f)(int32_t*), Triple t) {
  f(t.data());
  return t;
}

TEST(ColorModels, HsvTable) {
  EXPECT_EQ(Apply(HsvToRgb, {0, 255, 255}), (Triple{255, 0, 0}));
  EXPECT_EQ(Apply(HsvToRgb, {120, 255, 255}), (Triple{0, 255, 0}));
  EXPECT_EQ(Apply(HsvToRgb, {360, 255, 255}), Apply(HsvToRgb, {0, 255, 255}));
  EXPECT_EQ(Apply(HsvToRgb, {400, 255, 255}), (Triple{0, 0, 0}));
  EXPECT_EQ(Apply(HsvToRgb, {77, 0, 99}), (Triple{99, 99, 99}));
  EXPECT_EQ(Apply(HsvToRgb, {30, 255, 255}), (Triple{255, 128, 0}));
  EXPECT_EQ(Apply(RgbToHsv, {100, 100, 100}), (Triple{100, 0, 100}));
  EXPECT_EQ(Apply(RgbToHsv, {0, 0, 255}), (Triple{240, 255, 255}));
  // Red is the maximum and blue exceeds green, so the raw hue is -30 and a full turn is added.
  EXPECT_EQ(Apply(RgbToHsv, {255, 0, 128}), (Triple{330, 255, 255}));
}

TEST(ColorModels, HlsAndYCbCr) {
  EXPECT_EQ(Apply(RgbToHls, {255, 0, 0}), (Triple{0, 255, 127}));
  EXPECT_EQ(Apply(RgbToHls, {50, 50, 50}), (Triple{0, 0, 50}));
  // Not 255: lightness 127 was truncated from 127.5, and the highest channel is 127 + 127 = 254.
  EXPECT_EQ(Apply(HlsToRgb, {0, 255, 127}), (Triple{254, 0, 0}));
  EXPECT_EQ(Apply(HlsToRgb, {120, 0, 80}), (Triple{80, 80, 80}));
  EXPECT_EQ(Apply(RgbToYCbCr, {255, 255, 255}), (Triple{255, 0, 0}));
  EXPECT_EQ(Apply(RgbToYCbCr, {0, 0, 0}), (Triple{0, 0, 0}));
  // Red and blue overflow and are clamped; green is (261120 - 44831 - 92837 + 512) / 1024 = 121.
  EXPECT_EQ(Apply(YCbCrToRgb, {255, 127, 127}), (Triple{255, 121, 255}));
  // Red goes negative and is clamped to 0, while green is (73100 + 512) / 1024 = 71.
  EXPECT_EQ(Apply(YCbCrToRgb, {0, 0, -100}), (Triple{0, 71, 0}));
  // blue takes Cr away once: pure red comes back with a trace of blue
  EXPECT_EQ(Apply(YCbCrToRgb, {76, -42, 128}), (Triple{255, 0, 1}));
}

TEST(ColorModels, FixedPointHls) {
  int32_t h, l, s;
  RgbToHlsFixed(255, 255, 0, &h, &l, &s);
  EXPECT_EQ(h, 245760);
  EXPECT_EQ(l, 2048);
  EXPECT_EQ(s, 4096);
  RgbToHlsFixed(255, 0, 128, &h, &l, &s);
  EXPECT_GT(h, 1474560 - 245760);  // a negative hue is brought into the turn
  EXPECT_LT(h, 1474560);
  int32_t r, g, b;
  // Hue 60 degrees at half lightness gives m2 = 4096 and m1 = 0. Red sits at 180 degrees, where
  // the falling slope still yields the full 4096.
  HlsToRgbFixed(245760, 2048, 4096, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 0);
  HlsToRgbFixed(0, 4096, 0, &r, &g, &b);
  EXPECT_EQ(r, 255);
}

TEST(ColorModels, CmyModelTurnsThereAndBack) {
  SelectColorModelConverters(1);
  Triple t{10, 200, 255};
  gRgbToColorModel(t.data());
  EXPECT_EQ(t, (Triple{245, 55, 0}));
  gColorModelToRgb(t.data());
  EXPECT_EQ(t, (Triple{10, 200, 255}));
  SelectColorModelConverters(7);  // unknown: unchanged
  EXPECT_EQ(gRgbToColorModel, InvertRgbTriple);
  // Puts the start pair back, because the pointers outlive this test; the checks below also prove
  // that 0 selects HSV.
  SelectColorModelConverters(0);
  EXPECT_EQ(gRgbToColorModel, RgbToHsv);
  EXPECT_EQ(gColorModelToRgb, HsvToRgb);
}

TEST(StandardPalette, EntriesByDepthAndCount) {
  static vdatadef picture{};
  // The index 0xEE marks entries as unwritten: none of the entries checked against it would
  // receive that index from the palette code.
  for (PalletDef& e : picture.palette) e = PalletDef{0xEE, 1, 2, 3};
  picture.bits = 8;
  picture.colourCount = 16;
  MakeStandardPalette(&picture);
  // Index 7 has all three colour bits set, at the 128 level of the first eight entries.
  EXPECT_EQ(picture.palette[7].red, 128);
  EXPECT_EQ(picture.palette[8].green, 192);
  EXPECT_EQ(picture.palette[15].blue, 255);
  EXPECT_EQ(picture.palette[3].index, 3);
  EXPECT_EQ(picture.palette[3].red, 128);
  EXPECT_EQ(picture.palette[3].blue, 0);
  EXPECT_EQ(picture.palette[16].index, 0xEE);  // only 0-15 written

  picture.colourCount = 128;
  MakeStandardPalette(&picture);
  EXPECT_EQ(picture.palette[16].index, 16);
  EXPECT_EQ(picture.palette[207].index, 207);
  // A count of 128 still fills the hue block up to 207 but stops before the greys.
  EXPECT_EQ(picture.palette[208].index, 0xEE);

  // colourCount is still 128 here, so the greys checked below show that the depth overrides it.
  picture.bits = 24;
  MakeStandardPalette(&picture);
  // hue 0, saturation 64, value 150: p = 150 * 191 / 255 = 112
  EXPECT_EQ(picture.palette[16].red, 150);
  EXPECT_EQ(picture.palette[16].green, 112);
  EXPECT_EQ(picture.palette[208].red, 0);
  EXPECT_EQ(picture.palette[255].red, 235);
  EXPECT_EQ(picture.palette[255].index, 255);

  picture.bits = 1;
  // The earlier calls wrote entry 2, so the marker is set again to show that a 1-bit picture
  // touches only entries 0 and 1.
  picture.palette[2] = PalletDef{0xEE, 1, 2, 3};
  MakeStandardPalette(&picture);
  EXPECT_EQ(picture.palette[1].red, 255);
  EXPECT_EQ(picture.palette[0].red, 0);
  EXPECT_EQ(picture.palette[2].index, 0xEE);
}

}  // namespace
