// The colour and tone filters' pixel results on small pictures, made through the filter
// table's factory as the run driver makes them.
#include <gtest/gtest.h>

#include <vector>

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/SecondSetTesting.h"

namespace {

using secondtest::Picture;

template <class T>
T* Make(int32_t id, Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(id, -1), &p.record, p.palette, p.backup.data());
  T* t = dynamic_cast<T*>(f);
  if (!t) DeleteFilter(f);
  return t;
}

int gReports = 0;
int CountReports(int32_t, int32_t) { return ++gReports, 0; }
int StopAtThird(int32_t, int32_t) { return ++gReports >= 3; }

TEST(ColorAdjustFilter, ContrastAndBrightnessFollowTheirFormulas) {
  struct Case {
    int32_t brightness, contrast, in, out;
  } const cases[] = {
      {0, -100, 0, 127},   {0, -100, 255, 128}, {0, 100, 127, 0},   {0, 100, 128, 255},
      {0, 50, 63, 0},      {0, 50, 100, 73},    {0, -50, 100, 114}, {30, 0, 240, 255},
      {-30, 0, 20, 0},     {40, 0, 100, 140},   {20, 100, 110, 255}, {0, 0, 77, 77},
  };
  for (const Case& c : cases) {
    Picture p(3, 2, 24);
    p.Fill(c.in, c.in, c.in);
    ColorAdjust* f = Make<ColorAdjust>(kFilterColorAdjust, p);
    ASSERT_NE(f, nullptr);
    f->values.brightness = c.brightness;
    f->values.contrast = c.contrast;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    EXPECT_EQ(c.out, p.At(2, 1)[1]) << c.brightness << " " << c.contrast << " " << c.in;
    DeleteFilter(f);
  }
}

TEST(ColorAdjustFilter, HueWrapsBothWaysAndSaturationKeepsLightness) {
  Picture a(4, 1, 24), b(4, 1, 24), g(4, 1, 24);
  const uint8_t colours[4][3] = {{200, 40, 10}, {10, 180, 90}, {30, 60, 220}, {128, 128, 100}};
  for (Picture* p : {&a, &b, &g})
    for (int x = 0; x < 4; ++x) p->Set(x, 0, colours[x][0], colours[x][1], colours[x][2]);
  ColorAdjust* fa = Make<ColorAdjust>(kFilterColorAdjust, a);
  ColorAdjust* fb = Make<ColorAdjust>(kFilterColorAdjust, b);
  ColorAdjust* fg = Make<ColorAdjust>(kFilterColorAdjust, g);
  fa->values.hue = 180;
  fb->values.hue = -180;
  fg->values.saturation = -100;
  EXPECT_EQ(1, fa->Apply(nullptr));
  EXPECT_EQ(1, fb->Apply(nullptr));
  EXPECT_EQ(1, fg->Apply(nullptr));
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_NE(a.pixels, a.backup);
  for (int x = 0; x < 4; ++x) {
    const uint8_t* px = g.At(x, 0);
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[1], px[2]);
    int32_t h, l, s, h2, l2, s2;
    RgbToHlsFixed(colours[x][0], colours[x][1], colours[x][2], &h, &l, &s);
    RgbToHlsFixed(px[2], px[1], px[0], &h2, &l2, &s2);
    EXPECT_NEAR(l, l2, 16) << x;
  }
  for (ColorAdjust* f : {fa, fb, fg}) DeleteFilter(f);
}

TEST(ColorAdjustFilter, PalettePicturesKeepTheirPaletteAndGreyOnesTheirHue) {
  Picture p(16, 2, 8);
  for (int i = 0; i < 256; ++i)
    p.palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i * 37), (uint8_t)(i * 11), (uint8_t)(255 - i)};
  for (int x = 0; x < 16; ++x) p.At(x, 0)[0] = p.At(x, 1)[0] = p.backup[x] = (uint8_t)(x * 16);
  p.backup = p.pixels;
  const std::vector<PalletDef> before(p.palette, p.palette + 256);
  ColorAdjust* f = Make<ColorAdjust>(kFilterColorAdjust, p);
  f->paletteCount = 256;
  f->values = ColorAdjustValues{20, 10, 30, 45};
  EXPECT_EQ(1, f->Apply(nullptr));
  for (int x = 0; x < 16; ++x) {
    // every step maps an entry to the nearest entry of the same palette
    int idx = x * 16;
    for (ColorAdjustValues step : {ColorAdjustValues{0, 0, 30, 45}, ColorAdjustValues{20, 0, 0, 0},
                                   ColorAdjustValues{0, 10, 0, 0}}) {
      int32_t r = p.palette[idx].red, g = p.palette[idx].green, b = p.palette[idx].blue;
      AdjustColour(step, false, &r, &g, &b);
      idx = NearestColorIndex(256, p.palette, r, g, b);
    }
    EXPECT_EQ(idx, p.At(x, 1)[0]) << x;
  }
  EXPECT_EQ(0, std::memcmp(before.data(), p.palette, sizeof p.palette));
  DeleteFilter(f);

  // A grey picture takes brightness and contrast by value; hue and saturation do nothing.
  Picture g(4, 1, 8);
  for (int x = 0; x < 4; ++x) g.pixels[x] = g.backup[x] = (uint8_t)(x * 60);
  ColorAdjust* fg = Make<ColorAdjust>(kFilterColorAdjust, g);
  fg->grey = 1;
  fg->values = ColorAdjustValues{10, 0, 100, 90};
  EXPECT_EQ(1, fg->Apply(nullptr));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(x * 60 + 10, g.pixels[x]);
  DeleteFilter(fg);
}

TEST(ColorAdjustFilter, ProgressCountsRowsPerActiveStepAndStops) {
  Picture p(5, 7, 24);
  p.Fill(100, 50, 25);
  ColorAdjust* f = Make<ColorAdjust>(kFilterColorAdjust, p);
  gReports = 0;
  EXPECT_EQ(1, f->Apply(CountReports));
  EXPECT_EQ(0, gReports) << "nothing to do: no progress at all";
  EXPECT_EQ(p.pixels, p.backup);
  f->values = ColorAdjustValues{10, 20, 30, 0};
  gReports = 0;
  EXPECT_EQ(1, f->Apply(CountReports));
  EXPECT_EQ(1 + 3 * 7, gReports);
  p.pixels = p.backup;
  gReports = 0;
  EXPECT_EQ(0, f->Apply(StopAtThird));
  EXPECT_EQ(3, gReports);
  DeleteFilter(f);
}

}  // namespace
