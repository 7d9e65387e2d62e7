// The colour and tone filters' pixel results on small pictures, made through the filter
// table as the run driver makes them. The set registers its maker with the table for the
// whole test program, as the program registers every set at its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/raster/RowBands.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/second/AutoBrightness.h"
#include "rtx/filters/second/ChannelConvert.h"
#include "rtx/filters/second/ChannelOff.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/Emboss.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/second/Scroll.h"
#include "rtx/filters/second/WhiteBalance.h"
#include "rtx/filters/second/SecondSetFilters.h"
#include "rtx/filters/second/SecondSetTesting.h"

namespace {

// GoogleTest runs SetUp of a global environment before the first test, so the maker is in the
// table by the time Make looks up an id.
class SecondSetRegistered : public ::testing::Environment {
 public:
  void SetUp() override { AddBuiltInFilterMaker(MakeSecondSetFilter); }
};
// The initialiser does the work: it hands the environment to GoogleTest while the program's
// globals are set up. GoogleTest takes ownership and deletes the object, so nothing here may
// delete it.
const auto* gSecondSetRegistered = ::testing::AddGlobalTestEnvironment(new SecondSetRegistered);

using secondtest::Picture;

// Looks the menu id up in the table, creates the filter on the test picture and checks by
// dynamic_cast that the id gave the class the test expects; a filter of another class is deleted
// and null returned. The filter is handed raw pointers into p, so p must outlive it and the backup
// vector must not be reallocated meanwhile. The test ends the filter with DeleteFilter.
template <class T>
T* Make(int32_t id, Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(id, -1), &p.record, p.palette, p.backup.data());
  T* t = dynamic_cast<T*>(f);
  if (!t) DeleteFilter(f);
  return t;
}

// Shared by the two callbacks below and not reset by them, so a test sets it to 0 before the run
// it wants to count.
int gReports = 0;
// Counts the call and, through the comma operator, returns 0, which lets the filter go on.
int CountReports(int32_t, int32_t) { return ++gReports, 0; }
// Returns 1 from the third report on; the filters tested here take that as a request to stop and
// return 0 from Apply.
int StopAtThird(int32_t, int32_t) { return ++gReports >= 3; }

// The case with brightness 20 and contrast 100 fixes the order of the steps: 110 + 20 = 130 lies
// above the middle, so full contrast sends it to 255, whereas contrast first would send 110 to 0
// and end at 20. Contrast 50 fits a doubled distance from 127.5: 100 gives 72.5, expected as 73,
// and 63 falls below 0 and is clamped.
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

// Half a turn forward and half a turn back reach the same hue, so the two results must match byte
// for byte. The comparison with the backup rules out that both runs simply did nothing.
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
    // Pixel bytes lie blue, green, red, so they are passed in reverse. The lightness may differ by
    // up to 16 units of the scale RgbToHlsFixed returns, as the grey has been rounded to whole
    // bytes.
    RgbToHlsFixed(px[2], px[1], px[0], &h2, &l2, &s2);
    EXPECT_NEAR(l, l2, 16) << x;
  }
  for (ColorAdjust* f : {fa, fb, fg}) DeleteFilter(f);
}

TEST(ColorAdjustFilter, PalettePicturesKeepTheirPaletteAndGreyOnesTheirHue) {
  Picture p(16, 2, 8);
  // The products wrap at 256, so neighbouring entries hold quite different colours: for entry 7, 7
  // x 37 = 259 is stored as 3.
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
    // Hue and saturation go first, together, then brightness, then contrast. The order matters
    // because idx is snapped to a palette entry after each step and the next step starts from that
    // rounded colour; adding the adjustments up and searching once could land on another entry.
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
  // The levels are 0, 60, 120 and 180, so adding 10 stays below 255 and no clamping can hide an
  // error.
  for (int x = 0; x < 4; ++x) g.pixels[x] = g.backup[x] = (uint8_t)(x * 60);
  ColorAdjust* fg = Make<ColorAdjust>(kFilterColorAdjust, g);
  fg->grey = 1;
  fg->values = ColorAdjustValues{10, 0, 100, 90};
  EXPECT_EQ(1, fg->Apply(nullptr));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(x * 60 + 10, g.pixels[x]);
  DeleteFilter(fg);
}

// Three nonzero values on 7 rows give 3 x 7 row reports and one more, 22 together; the fourth
// value is 0 and adds nothing.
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
  // Starts the cancelled run from the unfiltered picture. The counter must end at exactly 3, so
  // the filter may make no further report once told to stop.
  p.pixels = p.backup;
  gReports = 0;
  EXPECT_EQ(0, f->Apply(StopAtThird));
  EXPECT_EQ(3, gReports);
  DeleteFilter(f);
}

// ---- automatic brightness ----

TEST(AutoBrightnessFilter, MeanCarriesPastThirtyTwoBitsAndTablesFollowTheirPower) {
  uint32_t h[256]{};
  h[255] = 20000000;  // 5.1e9 in the sum: two parts carried, each adding 2147483647 / total
  // The sum 5,100,000,000 is 2 x 2147483647 + 805032706. Each part is divided by the total on its
  // own and cut to a whole number: 40 + 2 x 107 = 254, one below the exact mean of 255.
  EXPECT_EQ(805032706 / 20000000 + 2 * (2147483647 / 20000000), HistogramMean(h));
  h[0] = 20000000;
  // The same sum over twice as many pixels: 20 + 2 x 53 = 126.
  EXPECT_EQ(805032706 / 40000000 + 2 * (2147483647 / 40000000), HistogramMean(h));
  h[0] = 0;
  h[255] = 1000;
  h[10] = 1000;
  // (255 + 10) x 1000 / 2000 is 132.5, cut to 132.
  EXPECT_EQ(132, HistogramMean(h));
  uint32_t none[256]{};
  // An empty histogram has a total of 0 and must give 0 instead of dividing by it.
  EXPECT_EQ(0, HistogramMean(none));
  uint8_t t[256];
  BuildGammaTable(t, 100);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(i, t[i]);
  BuildGammaTable(t, 200);
  EXPECT_EQ(160, t[100]);  // 256 x sqrt(100 / 256)
  EXPECT_EQ(255, t[255]);
  BuildGammaTable(t, 0);  // counts as 1: the power 100
  EXPECT_EQ(0, t[128]);
  // 256 x (254 / 256) to the power 100 is about 116.8, cut to 116.
  EXPECT_EQ(116, t[254]);
}

// With a single filled level the mean equals that level. 90 and 86 are close enough to the aim of
// 90 to keep 100 percent. Darker levels need more than 100 and 140 needs less, because the table
// raises level / 256 to the power 100 / percentage, and a power below 1 brightens.
TEST(AutoBrightnessFilter, SearchKeepsAMidRangeMeanAndBuildsAtMostTenTables) {
  struct Case {
    int level;
    int pLow, pHigh;  // where the found percentage lies
  } const cases[] = {{90, 100, 100}, {86, 100, 100}, {20, 101, 400}, {60, 101, 400}, {140, 0, 99}};
  for (const Case& c : cases) {
    uint32_t h[256]{};
    h[c.level] = 1000;
    uint8_t t[256];
    int32_t tables = 0;
    const int32_t p = SearchGammaPercentage(h, t, &tables);
    EXPECT_GE(p, c.pLow) << c.level;
    EXPECT_LE(p, c.pHigh) << c.level;
    EXPECT_LE(tables, 10) << c.level;
    uint8_t last[256];
    // The table and the returned percentage have to belong together, since a caller maps its
    // pixels with the table directly; building it again from p checks the pair.
    BuildGammaTable(last, p);
    EXPECT_EQ(0, std::memcmp(last, t, 256)) << "the table of the last percentage tried";
    if (c.level != 20) {
      uint32_t mapped[256]{};
      // Sends the one level through the table. The mean of this histogram is then the mapped level
      // itself, which has to end within 5 of 90.
      mapped[t[c.level]] = 1;
      EXPECT_NEAR(90, HistogramMean(mapped), 5) << c.level;
    }
  }
}

TEST(AutoBrightnessFilter, GreyAndColourTargetsThroughTheTable) {
  // a grey picture already at 90 stays as it is
  Picture g(8, 4, 8);
  std::fill(g.pixels.begin(), g.pixels.end(), 90);
  g.backup = g.pixels;
  FilterClass* fg = Make<AutoBrightness>(kFilterAutoBrightness, g);
  ASSERT_NE(fg, nullptr);
  fg->grey = 1;
  EXPECT_EQ(1, RunFilterDialog(fg, nullptr));
  EXPECT_EQ(1, ApplyFilter(fg, nullptr));
  EXPECT_EQ(g.pixels, g.backup);
  DeleteFilter(fg);

  // only black and white: the whole histogram (mean 127) darkens the picture's middle
  Picture bw(4, 1, 8);
  const uint8_t levels[4] = {0, 255, 255, 200};
  for (int x = 0; x < 4; ++x) bw.pixels[x] = bw.backup[x] = levels[x];
  auto* fb = Make<AutoBrightness>(kFilterAutoBrightness, bw);
  // The test reads the histograms after this call and before ApplyFilter, so they have to be
  // filled by then.
  EXPECT_EQ(1, RunFilterDialog(fb, nullptr));
  // The counts are unsigned and the result is 0 just when the two end bins of both histograms hold
  // equal totals: here the extremes were not left out of midRange.
  EXPECT_EQ(0u, fb->midRange[0] + fb->midRange[255] - fb->whole[0] - fb->whole[255]);
  EXPECT_EQ(1u, fb->midRange[0]);
  EXPECT_EQ(1, ApplyFilter(fb, nullptr));
  EXPECT_LT(bw.pixels[3], 200);
  DeleteFilter(fb);

  // a dark colour picture is brightened through Y, its hue kept
  Picture c(6, 5, 24);
  c.Fill(40, 30, 20);
  auto* fc = Make<AutoBrightness>(kFilterAutoBrightness, c);
  EXPECT_EQ(1, RunFilterDialog(fc, nullptr));
  // Y is (11960 + 17610 + 2280 + 5) / 1000 = 31, and the 6 x 5 pixels of one colour fall together
  // into that bin.
  EXPECT_EQ(30u, fc->midRange[(299 * 40 + 587 * 30 + 114 * 20 + 5) / 1000]);
  uint8_t t[256];
  // Works out the expected colour apart from Apply: same histogram, same search, Y replaced
  // through the table and the two colour differences left as they were, which is what keeps the
  // hue.
  SearchGammaPercentage(fc->midRange, t, nullptr);
  int32_t ycc[3] = {40, 30, 20};
  RgbToYCbCr(ycc);
  ycc[0] = t[ycc[0]];
  YCbCrToRgb(ycc);
  gReports = 0;
  EXPECT_EQ(1, ApplyFilter(fc, CountReports));
  // Five rows, and one report beyond them.
  EXPECT_EQ(1 + 5, gReports);
  const uint8_t* px = c.At(5, 4);
  EXPECT_EQ(ycc[0], px[2]);
  EXPECT_EQ(ycc[1], px[1]);
  EXPECT_EQ(ycc[2], px[0]);
  EXPECT_GT(px[2], 40);
  EXPECT_GT(px[2], px[0]);
  c.pixels = c.backup;
  gReports = 0;
  EXPECT_EQ(0, fc->Apply(StopAtThird));
  DeleteFilter(fc);
}

// ---- white balance ----

TEST(WhiteBalanceFilter, GainsFromTheWhiteAndTheCorrectionOfAColour) {
  // Gains carry 10 fraction bits, 1024 standing for 1. White (200, 100, 50) has a weighted
  // brightness of 124, and 124 x 1024 divided by 200, 100 and 50 is cut to 634, 1269 and 2539. A
  // white channel of 0 counts as 1: pure red has brightness 76, which gives 305 for red and 76 x
  // 1024 = 77824 for the other two.
  struct Case {
    COLORREF white;
    int32_t gains[3];
    COLORREF in, out;
  } const cases[] = {
      {RGB(255, 255, 255), {1024, 1024, 1024}, RGB(10, 200, 30), RGB(10, 200, 30)},
      {RGB(255, 255, 255), {1024, 1024, 1024}, RGB(0, 0, 0), RGB(1, 1, 1)},
      {RGB(90, 90, 90), {1024, 1024, 1024}, RGB(7, 8, 9), RGB(7, 8, 9)},
      {RGB(200, 100, 50), {634, 1269, 2539}, RGB(200, 100, 50), RGB(124, 124, 124)},
      {RGB(255, 0, 0), {305, 77824, 77824}, RGB(255, 0, 1), RGB(76, 76, 76)},
      {RGB(255, 0, 0), {305, 77824, 77824}, RGB(0, 2, 3), RGB(0, 152, 228)},
      {RGB(255, 0, 0), {305, 77824, 77824}, RGB(1, 4, 255), RGB(0, 255, 255)},
  };
  for (const Case& c : cases) {
    Picture p(2, 2, 24);
    WhiteBalance* f = Make<WhiteBalance>(kFilterWhiteBalance, p);
    ASSERT_NE(f, nullptr);
    f->SetWhitePoint(c.white);
    EXPECT_EQ(c.white, f->white);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.gains[i], f->gains[i]) << std::hex << c.white << " " << i;
    // With gain 634, red 200 becomes (634 x 200 + 512) >> 10 = 124. A colour channel of 0 is
    // raised to 1 first, so black comes out as (1024 + 512) >> 10 = 1 even with neutral gains.
    EXPECT_EQ(c.out, f->CorrectColour(c.in)) << std::hex << c.white << " " << c.in;
    // the same through the picture: every pixel, from the backup
    p.Fill(GetRValue(c.in), GetGValue(c.in), GetBValue(c.in));
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    const uint8_t* px = p.At(1, 1);
    EXPECT_EQ(c.out, RGB(px[2], px[1], px[0]));
    DeleteFilter(f);
  }
}

// The whole picture goes 48 bytes a step: every value in every byte of the step, and the
// pixels left over, give the plain formula's byte for white points from white to one
// missing channel; gains outside the steps' range fall back to the tables.
TEST(WhiteBalanceFilter, EveryValueOfEveryChannelGivesThePlainFormula) {
  const COLORREF whites[] = {RGB(255, 255, 255), RGB(200, 100, 50), RGB(255, 0, 0),  RGB(1, 255, 2),
                             RGB(3, 250, 128),   RGB(0, 0, 0),      RGB(90, 91, 92)};
  Picture p(16 * 256 + 5, 2, 24);
  // x / 16 numbers the 48-byte steps and adds 1 from one step to the next, so over 256 steps each
  // byte position in the step takes all 256 values, the cast wrapping the larger sums. The 5
  // pixels past 16 x 256 are the remainder.
  for (int x = 0; x < (int)p.record.width; ++x)
    for (int k = 0; k < 3; ++k) p.At(x, 0)[k] = p.At(x, 1)[k] = (uint8_t)(x / 16 + (3 * (x % 16) + k) * 13);
  p.backup = p.pixels;
  for (int round = 0; round < 2; ++round)
    for (COLORREF white : whites) {
      // The picture is not restored between white points, so the bytes can be right only if the
      // filter computes from the backup and not from its previous result.
      WhiteBalance* f = Make<WhiteBalance>(kFilterWhiteBalance, p);
      ASSERT_NE(f, nullptr);
      f->SetWhitePoint(white);
      // Has to follow SetWhitePoint, which sets the gains itself and would overwrite the value.
      if (round == 1) f->gains[1] = 300000;  // beyond the steps: the tables
      ASSERT_EQ(1, ApplyFilter(f, nullptr));
      int wrong = 0;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < (int)p.record.width && wrong < 5; ++x)
          for (int k = 0; k < 3; ++k) {
            const int v = p.backup[(size_t)y * p.record.rowBytes + 3 * x + k];
            // The gains are stored red, green, blue and the bytes blue, green, red, hence 2 - k.
            // Adding 512, half of 1024, makes the shift round to the nearest value.
            const int expected = std::clamp((f->gains[2 - k] * (v ? v : 1) + 512) >> 10, 0, 255);
            // The count limits the output to five failures a run, so a broken loop does not flood
            // the log.
            if (p.At(x, y)[k] != expected && wrong++ < 5)
              ADD_FAILURE() << std::hex << white << std::dec << " byte " << k << " of pixel " << x << ": " << v
                            << " gives " << int(p.At(x, y)[k]) << " not " << expected;
          }
      DeleteFilter(f);
    }
}

TEST(WhiteBalanceFilter, MaskSourceAndTheReducedLoop) {
  Picture p(8, 6, 24);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) p.Set(x, y, x * 20, y * 30, 100);
  WhiteBalance* f = Make<WhiteBalance>(kFilterWhiteBalance, p);
  EXPECT_EQ(255, f->MaskAt(3, 3)) << "no mask: everywhere selected";
  EXPECT_EQ(RGB(60, 90, 100), f->SourcePixel(3, 3));
  // x = 8 and y = -1 lie just outside the 8 x 6 picture, where the colour reads as 0.
  EXPECT_EQ(0u, f->SourcePixel(8, 0));
  EXPECT_EQ(0u, f->SourcePixel(0, -1));
  // a 1-bit mask reads 0 or 255, an 8-bit one its byte
  std::vector<uint8_t> bits(4 * 6, 0);
  // Row 2 starts at byte 4 x 2, and the leftmost pixel is the highest bit, so x = 3 is 0x80 >> 3 =
  // 0x10.
  bits[4 * 2] = 0x10;  // (3, 2)
  p.record.mask = bits.data();
  p.record.maskRowBytes = 4;
  p.record.flags |= 0x1000;
  EXPECT_EQ(255, f->MaskAt(3, 2));
  EXPECT_EQ(0, f->MaskAt(4, 2));
  EXPECT_EQ(255, f->MaskAt(9, 2)) << "outside the picture";
  p.MaskWhere([](int x, int) { return x == 5; });
  // One byte a pixel and 8 bytes a row make this pixel (6, 1). The value 77 shows that partial
  // coverage comes back as it is, not turned into 0 or 255.
  p.mask[8 * 1 + 6] = 77;
  EXPECT_EQ(77, f->MaskAt(6, 1));
  EXPECT_EQ(255, f->MaskAt(5, 0));
  // zoom 8 steps by 2 from the rectangle's corner
  f->SetWhitePoint(RGB(200, 100, 50));
  Picture small(2, 2, 24);
  // A copy of the record whose pixels point at the backup, so ApplyRect reads unfiltered colours.
  Colorpctldef source = p.record;
  source.pixels = p.backup.data();
  EXPECT_EQ(1, f->ApplyRect(nullptr, &source, FilterRect{1, 1, 5, 5}, &small.record, 8));
  const uint8_t* px = small.At(1, 1);
  // The rectangle starts at (1, 1) and the step is 2, so pixel (1, 1) of the small picture comes
  // from (1 + 2, 1 + 2) = (3, 3) of the source.
  EXPECT_EQ(f->CorrectColour(f->SourcePixel(3, 3)), RGB(px[2], px[1], px[0]));
  gReports = 0;
  EXPECT_EQ(0, f->ApplyRect(StopAtThird, &source, FilterRect{0, 0, 8, 6}, &p.record, 16));
  DeleteFilter(f);

  // grey pictures are never offered the dialog: nothing to apply
  Picture g(4, 4, 8);
  FilterClass* fg = CreateFilter(FilterIndexOfMenuItem(kFilterWhiteBalance, -1), &g.record, g.palette, g.backup.data());
  fg->grey = 1;
  EXPECT_EQ(0, RunFilterDialog(fg, nullptr));
  DeleteFilter(fg);
}

// ---- scroll ----

// The pixel (x, y) of a picture of any depth as one number (24 bits: blue, green, red).
uint32_t PixelAt(Picture& p, int x, int y) {
  const uint8_t* row = p.pixels.data() + (size_t)y * p.record.rowBytes;
  // The leftmost pixel sits in the highest bit: x = 3 is read with a shift of 4.
  if (p.record.bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if (p.record.bits == 8) return row[x];
  return row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16;
}
// Reads the backup with PixelAt by swapping the two vectors and swapping them back. A swap
// exchanges buffers without moving bytes, so pointers held by the record and the filter fit again
// after the second one.
uint32_t BackupAt(Picture& p, int x, int y) {
  std::swap(p.pixels, p.backup);
  const uint32_t v = PixelAt(p, x, y);
  std::swap(p.pixels, p.backup);
  return v;
}

// Mode 0 wraps pixels round to the other side, mode 1 repeats the first row and column, and mode 2
// puts the fill value into the uncovered strips. Shifts of 11 and 5 equal the whole size: wrapping
// then gives the picture back, repeating spreads pixel (0, 0) over it, and filling leaves nothing
// of it.
TEST(ScrollFilter, ShiftsWrapRepeatOrFillOnEveryDepth) {
  struct Case {
    int bits, mode, dx, dy;
  } const cases[] = {
      {24, 0, 2, 1}, {24, 1, 2, 1}, {24, 2, 2, 1}, {8, 0, 5, 3}, {8, 1, 1, 4}, {8, 2, 3, 2},
      {1, 0, 3, 1}, {1, 1, 9, 2}, {1, 2, 4, 4}, {24, 0, 11, 5}, {24, 1, 11, 5}, {24, 2, 11, 5},
      {8, 2, 0, 5}, {1, 0, 11, 0},
  };
  const int w = 11, h = 5;
  for (const Case& c : cases) {
    Picture p(w, h, c.bits);
    // 37 is odd, so the bytes run through 256 different values before they repeat, and a pixel
    // taken from the wrong place is likely to show.
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (uint8_t)(i * 37 + 11);
    p.backup = p.pixels;
    Scroll* f = Make<Scroll>(kFilterScroll, p);
    ASSERT_NE(f, nullptr);
    f->mode = c.mode, f->dx = c.dx, f->dy = c.dy;
    // At 24 bits the fill has red in the high byte, the layout PixelAt returns: 0xC08040 is red
    // C0, green 80, blue 40.
    f->fill = c.bits == 24 ? 0x00C08040 : c.bits == 8 ? 0x5A : 1;
    const uint32_t fill = c.bits == 24 ? 0xC08040 : c.bits == 8 ? 0x5A : 1;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t want;
        if (c.mode == 2 && (y < c.dy || x < c.dx)) {
          want = fill;
        } else {
          // Adding h before subtracting keeps the left side of % from going negative. With w = 11
          // and dx = 2, x = 0 comes from column (0 + 11 - 2) % 11 = 9 in mode 0, while mode 1
          // takes column 0 for x below 2.
          const int sy = (c.mode == 0 || y >= c.dy) ? (y + h - c.dy) % h : 0;
          const int sx = (c.mode == 0 || x >= c.dx) ? (x + w - c.dx) % w : 0;
          want = BackupAt(p, sx, sy);
        }
        ASSERT_EQ(want, PixelAt(p, x, y)) << c.bits << " bits, mode " << c.mode << " at " << x << "," << y;
      }
    DeleteFilter(f);
  }
}

// Stands in for an allocator that has run out of memory.
void* NoBuffer(uint32_t) { return nullptr; }

TEST(ScrollFilter, WithoutItsRowBufferItFailsAndLeavesThePicture) {
  Picture p(9, 4, 24);
  p.Fill(10, 20, 30);
  p.Set(0, 0, 200, 100, 50);
  Scroll* f = Make<Scroll>(kFilterScroll, p);
  f->dx = 3;
  f->dy = 1;
  SetScrollBufferAllocator(NoBuffer);
  EXPECT_EQ(0, ApplyFilter(f, nullptr)) << "an unchanged picture must not be committed";
  // Null brings the normal allocation back, as the successful run below shows. The hook is not
  // tied to this filter, so leaving it set would make later scrolls fail.
  SetScrollBufferAllocator(nullptr);
  EXPECT_EQ(p.pixels, p.backup);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  // The marked pixel has moved from (0, 0) to (3, 1); 200, 100, 50 read as 0xC86432.
  EXPECT_EQ(0xC86432u, PixelAt(p, 3, 1));
  DeleteFilter(f);
}

// ---- emboss ----

TEST(EmbossFilter, KernelsOfTheLeftAndUpperLeftAndOppositesNegated) {
  // Room for the largest kernel, 11 x 11.
  int32_t k[121];
  // Direction 3, size 5, centre 9. The four ones and four minus ones cancel, so the kernel adds up
  // to its centre value; dividing by that value is what leaves a flat picture unchanged.
  BuildEmbossKernel(k, 3, 5, 9);
  const int32_t left[25] = {0, 0, 0, 0, 0,  1, 0, 0, 0, -1, 1, 1, 9, -1, -1,
                            1, 0, 0, 0, -1, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(left, k, sizeof left));
  BuildEmbossKernel(k, 0, 5, 4);
  const int32_t upperLeft[25] = {1, 1, 1, 0, 0,  1, 1, 0, 0, 0,  1, 0, 4, 0, -1,
                                 0, 0, 0, -1, -1, 0, 0, -1, -1, -1};
  EXPECT_EQ(0, std::memcmp(upperLeft, k, sizeof upperLeft));
  // opposite sides: upper left / lower right, up / down, upper right / lower left, left / right
  const int opposite[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  for (int n : {5, 7, 9, 11})
    for (int d = 0; d < 8; ++d) {
      int32_t a[121], b[121];
      BuildEmbossKernel(a, d, n, 3);
      BuildEmbossKernel(b, opposite[d], n, 3);
      int plus = 0;
      for (int i = 0; i < n * n; ++i) {
        // The centre weight is 3 in both kernels and not negated, so it is left out.
        if (i == (n / 2) * n + n / 2) continue;
        ASSERT_EQ(a[i], -b[i]) << n << " " << d << " " << i;
        plus += a[i] == 1;
      }
      // Two kernels of zeros would also pass the comparison above, so at least one +1 is required.
      EXPECT_GT(plus, 0);
    }
  // the +1 side is the side the direction names: up has its +1 in the top rows
  BuildEmbossKernel(k, 1, 7, 1);
  EXPECT_EQ(1, k[0 * 7 + 3]);
  EXPECT_EQ(-1, k[6 * 7 + 3]);
  BuildEmbossKernel(k, 4, 7, 1);
  EXPECT_EQ(1, k[3 * 7 + 6]);
}

TEST(EmbossFilter, FlatPicturesStayAndReliefFollowsTheKernel) {
  for (int n : {5, 7, 9, 11})
    for (int d = 0; d < 8; ++d) {
      Picture p(13, 12, 24);
      p.Fill(90, 140, 200);
      DecoBoko* f = Make<DecoBoko>(kFilterEmboss, p);
      ASSERT_NE(f, nullptr);
      // n + d runs from 5 to 18, so the centre takes the values 1 to 10 in the course of the
      // loops.
      f->size = n, f->direction = d, f->centre = 1 + (n + d) % 10;
      EXPECT_EQ(1, ApplyFilter(f, nullptr));
      ASSERT_EQ(p.pixels, p.backup) << n << " " << d;
      DeleteFilter(f);
    }
  // a grey step lit from the left, strength 10 (C 1) and 1 (C 10), edges repeated
  for (int centre : {1, 10}) {
    Picture g(9, 7, 8);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) g.pixels[y * g.record.rowBytes + x] = g.backup[y * g.record.rowBytes + x] = x < 4 ? 200 : 40;
    DecoBoko* f = Make<DecoBoko>(kFilterEmboss, g);
    f->grey = 1;
    f->size = 5, f->direction = 3, f->centre = centre;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    int32_t k[121];
    BuildEmbossKernel(k, 3, 5, centre);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        int32_t sum = 0;
        for (int r = 0; r < 5; ++r)
          for (int c = 0; c < 5; ++c) {
            // Reading past the border repeats the border pixel: for x = 0 and c = 0, column -2
            // becomes 0.
            const int sx = std::clamp(x + c - 2, 0, 8), sy = std::clamp(y + r - 2, 0, 6);
            sum += k[r * 5 + c] * g.backup[sy * g.record.rowBytes + sx];
          }
        // Integer division cuts toward zero. For negative sums this makes no difference, as they
        // are clamped to 0 afterwards.
        if (centre > 1) sum /= centre;
        ASSERT_EQ(std::clamp(sum, 0, 255), g.pixels[y * g.record.rowBytes + x]) << centre << " " << x << "," << y;
      }
    // At column 4 the ones meet 200 four times and the minus ones meet 40 four times: 800 - 160
    // plus centre x 40. Centre 1 gives 680, clamped to 255; centre 10 gives 1040 / 10 = 104.
    EXPECT_GT(g.pixels[3 * g.record.rowBytes + 4], 40) << "the dark side of a step lit from the bright side rises";
    DeleteFilter(f);
  }
}

// Direction is held to 0 to 7, centre to 1 to 10 and size to an odd number from 5 to 11. An even
// size goes down to the next odd one, 6 to 5 and 10 to 9, since the kernel needs a middle cell.
TEST(EmbossFilter, SettingsOutOfRangeAreBroughtIntoTheDialogsRange) {
  struct Case {
    int16_t direction, centre, size;
    int32_t wantDirection, wantCentre, wantSize;
  } const cases[] = {
      {0, 9, 5, 0, 9, 5},     {7, 1, 11, 7, 1, 11}, {9, 0, 13, 7, 1, 11}, {-2, 40, 6, 0, 10, 5},
      {3, 5, 0, 3, 5, 5},     {4, -7, 32767, 4, 1, 11}, {1, 2, 10, 1, 2, 9},
  };
  for (const Case& c : cases) {
    FilterSettingsEmbossDirection.Set(c.direction);
    FilterSettingsEmbossCentre.Set(c.centre);
    FilterSettingsEmbossSize.Set(c.size);
    Picture p(12, 12, 24);
    p.Fill(30, 60, 90);
    p.Set(5, 5, 250, 250, 250);
    DecoBoko* f = Make<DecoBoko>(kFilterEmboss, p);
    f->LoadSettings();
    EXPECT_EQ(c.wantDirection, f->direction) << c.size;
    EXPECT_EQ(c.wantCentre, f->centre) << c.size;
    EXPECT_EQ(c.wantSize, f->size) << c.size;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    DeleteFilter(f);
  }
  // The settings outlive the filters, so they are reset for the tests that run later.
  ResetSettingsToFactory();
}

// ---- channel off ----

TEST(ChannelOffFilter, EachBitKeepsItsChannel) {
  // Bit 1 keeps red, 2 green and 4 blue, so 0 blackens the picture and 7 leaves it as it was.
  for (int32_t keep = 0; keep < 8; ++keep) {
    // Eleven pixels: one block of eight and three left over.
    Picture p(11, 2, 24);
    p.Fill(10, 20, 30);
    ChanelOff* f = Make<ChanelOff>(kFilterChannelOff, p);
    ASSERT_NE(f, nullptr);
    f->channels = keep;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    for (int x = 0; x < 11; ++x) {
      const uint8_t* px = p.At(x, 1);
      EXPECT_EQ(keep & 1 ? 10 : 0, px[2]) << keep << " at " << x;
      EXPECT_EQ(keep & 2 ? 20 : 0, px[1]) << keep << " at " << x;
      EXPECT_EQ(keep & 4 ? 30 : 0, px[0]) << keep << " at " << x;
    }
    DeleteFilter(f);
  }
}

// ---- channel conversion ----

TEST(ChannelConvertFilter, TransformsOfTheTable) {
  // Inputs with three different channels, such as (10, 20, 30), let the reorderings 16 to 20 be
  // told apart. In transform 7 pure blue has hue 240, and 240 / 360 x 255 = 170.
  struct Case {
    int32_t n;
    int32_t in[3], out[3];
  } const cases[] = {
      {0, {100, 100, 100}, {70, 70, 70}},  {4, {100, 100, 100}, {0, 0, 0}},    {2, {10, 20, 30}, {30, 30, 30}},
      {6, {10, 20, 30}, {20, 20, 20}},     {8, {255, 0, 0}, {76, 76, 76}},     {9, {255, 0, 0}, {0, 0, 0}},
      {10, {255, 0, 0}, {86, 86, 86}},     {11, {255, 0, 0}, {76, 86, 0}},     {12, {255, 255, 255}, {255, 255, 255}},
      {13, {255, 255, 255}, {0, 0, 0}},    {14, {255, 255, 255}, {0, 0, 0}},   {15, {255, 255, 255}, {0, 0, 0}},
      {12, {255, 0, 0}, {0, 0, 0}},        {13, {255, 0, 0}, {0, 0, 0}},       {14, {255, 0, 0}, {127, 127, 127}},
      {15, {255, 0, 0}, {127, 127, 127}},  {16, {10, 20, 30}, {10, 30, 20}},   {17, {10, 20, 30}, {20, 30, 10}},
      {18, {10, 20, 30}, {30, 20, 10}},    {19, {10, 20, 30}, {20, 10, 30}},   {20, {10, 20, 30}, {30, 10, 20}},
      {3, {255, 0, 0}, {0, 255, 255}},     {7, {0, 0, 255}, {170, 255, 127}},
  };
  for (const Case& c : cases) {
    Picture p(2, 2, 24);
    p.Fill(c.in[0], c.in[1], c.in[2]);
    TransHSV* f = Make<TransHSV>(kFilterChannelConvert, p);
    ASSERT_NE(f, nullptr);
    f->transform = c.n;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    const uint8_t* px = p.At(1, 1);
    EXPECT_EQ(c.out[0], px[2]) << kChannelTransformNames[c.n];
    EXPECT_EQ(c.out[1], px[1]) << kChannelTransformNames[c.n];
    EXPECT_EQ(c.out[2], px[0]) << kChannelTransformNames[c.n];
    DeleteFilter(f);
  }
}

}  // namespace

// Every colour once, through each transform: the vector loops and the row threads give the
// plain loop's bytes. Each row holds 4096 colours and a margin, so that every colour goes
// through the vector steps and the margin through the plain tail.
TEST(ChannelConvertFilter, EveryColourGivesThePlainTransformWhateverTheLoopsAndThreads) {
  constexpr int kColours = 4096, kWidth = kColours + 13;
  Picture p(kWidth, 4096, 24);
  for (int y = 0; y < 4096; ++y) {
    uint8_t* row = p.At(0, y);
    for (int x = 0; x < kWidth; ++x) {
      // The remainder makes the 13 margin pixels repeat the first colours of their row, so i stays
      // within 24 bits on the last row too.
      const uint32_t i = (uint32_t)y * kColours + (uint32_t)(x % kColours);
      row[3 * x] = (uint8_t)i, row[3 * x + 1] = (uint8_t)(i >> 8), row[3 * x + 2] = (uint8_t)(i >> 16);
    }
  }
  p.backup = p.pixels;
  std::vector<uint8_t> plain;
  for (int32_t n = 0; n < kChannelTransforms; ++n) {
    // Run 0 has the vector loops off and gives the reference, run 1 has them on with one thread,
    // and run 2 has them on with the thread setting at 0, the value put back at the end.
    for (int run = 0; run < 3; ++run) {
      AllowVectorLoops(run > 0);
      SetRowBandThreads(run == 1 ? 1 : 0);
      TransHSV* f = Make<TransHSV>(kFilterChannelConvert, p);
      ASSERT_NE(f, nullptr);
      f->transform = n;
      EXPECT_EQ(1, ApplyFilter(f, nullptr));
      DeleteFilter(f);
      if (run == 0) {
        plain = p.pixels;
        continue;
      }
      const auto wrong = std::mismatch(plain.begin(), plain.end(), p.pixels.begin());
      if (wrong.first != plain.end()) {
        const size_t at = (size_t)(wrong.first - plain.begin()) / 3 * 3;
        ADD_FAILURE() << kChannelTransformNames[n] << (run == 1 ? " one thread" : " threads") << ": colour "
                      << int(p.backup[at + 2]) << "," << int(p.backup[at + 1]) << "," << int(p.backup[at])
                      << " gives " << int(p.pixels[at + 2]) << "," << int(p.pixels[at + 1]) << ","
                      << int(p.pixels[at]) << " not " << int(plain[at + 2]) << "," << int(plain[at + 1]) << ","
                      << int(plain[at]);
      }
    }
  }
  // Both switches act beyond this filter, so they are put back for the tests that follow.
  AllowVectorLoops(true);
  SetRowBandThreads(0);
}
