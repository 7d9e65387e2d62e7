// Single colour and red-eye correction, and similar-colour correction: distances, weights,
// the presets and the hue families' triangular curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rtx/core/base/ColorModels.h"
#include "rtx/filters/second/ColorAdjust.h"
#include "rtx/filters/second/OneColorAdjust.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/second/SimilarColorAdjust.h"
#include "rtx/raster/RowBands.h"

namespace {

using secondtest::Picture;

template <class T>
T* Make(int32_t id, Picture& p) {
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(id, -1), &p.record, p.palette, p.backup.data());
  T* t = dynamic_cast<T*>(f);
  if (!t) DeleteFilter(f);
  return t;
}

int32_t HueOf(COLORREF c) {
  int32_t h = 0, l = 0, s = 0;
  RgbToHlsFixed(GetRValue(c), GetGValue(c), GetBValue(c), &h, &l, &s);
  return (h + 2048) / 4096;
}

COLORREF At(Picture& p, int x, int y) {
  const uint8_t* px = p.At(x, y);
  return RGB(px[2], px[1], px[0]);
}

TEST(OneColorFilter, DistanceWeightsAndTheirEdges) {
  struct Case {
    OneColorValues v;
    COLORREF in, out;
  } const cases[] = {
      // range 0: only the chosen colour itself, fully
      {{0, 0, 100, 0, RGB(10, 20, 30)}, RGB(10, 20, 30), RGB(255, 255, 255)},
      {{0, 0, 100, 0, RGB(10, 20, 30)}, RGB(10, 20, 31), RGB(10, 20, 31)},
      // a pixel at distance exactly r has weight 0, one at distance 0 the full change
      {{0, 0, -100, 10, RGB(100, 100, 100)}, RGB(110, 100, 100), RGB(110, 100, 100)},
      {{0, 0, -100, 10, RGB(100, 100, 100)}, RGB(100, 100, 100), RGB(0, 0, 0)},
      // half way: weight (1000 - 125) / 1000 of the way to black
      {{0, 0, -100, 10, RGB(100, 100, 100)}, RGB(105, 100, 100), RGB(105 - 91, 100 - 87, 100 - 87)},
      // saturation -100 greys, a grey changes only in lightness
      {{0, -100, 0, 50, RGB(200, 50, 50)}, RGB(200, 50, 50), RGB(125, 125, 125)},
      {{90, 100, 0, 0, RGB(80, 80, 80)}, RGB(80, 80, 80), RGB(80, 80, 80)},
  };
  for (const Case& c : cases) {
    Picture p(2, 1, 24);
    p.Set(1, 0, GetRValue(c.in), GetGValue(c.in), GetBValue(c.in));
    OneColorAdjust* f = Make<OneColorAdjust>(kFilterOneColor, p);
    ASSERT_NE(f, nullptr);
    f->values = c.v;
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    const COLORREF out = At(p, 1, 0);
    EXPECT_NEAR(GetRValue(c.out), GetRValue(out), 1) << std::hex << c.in;
    EXPECT_NEAR(GetGValue(c.out), GetGValue(out), 1) << std::hex << c.in;
    EXPECT_NEAR(GetBValue(c.out), GetBValue(out), 1) << std::hex << c.in;
    DeleteFilter(f);
  }
}

// Every pixel through CorrectColour by its own distance, whether the rows go on one thread
// or several: a picture of pseudo-random colours under the red-eye preset, whole and as a
// preview of a rectangle at a zoom.
TEST(OneColorFilter, RowsOnSeveralThreadsGiveEachPixelsOwnCorrection) {
  Picture p(97, 83, 24);
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = p.backup[i] = (uint8_t)((i * 2654435761u) >> 13);
  OneColorAdjust* f = Make<OneColorAdjust>(kFilterOneColor, p);
  ASSERT_NE(f, nullptr);
  f->RedEye();
  f->values.range = 120;
  const int32_t limit = 120 * 120, cube = 120 * 120 * 120;
  for (int threads : {1, 4}) {
    SetRowBandThreads(threads);
    p.pixels = p.backup;
    p.record.pixels = p.pixels.data();
    ASSERT_EQ(1, ApplyFilter(f, nullptr));
    int wrong = 0, changed = 0;
    for (int y = 0; y < 83; ++y)
      for (int x = 0; x < 97; ++x) {
        const uint8_t* s = p.backup.data() + (size_t)y * p.record.rowBytes + 3 * x;
        const int dr = s[2] - 200, dg = s[1] - 100, db = s[0] - 100, d = dr * dr + dg * dg + db * db;
        COLORREF expected = RGB(s[2], s[1], s[0]);
        if (d <= limit) {
          const int32_t t = (int32_t)std::sqrt((double)d);
          expected = f->CorrectColour(expected, cube - t * t * t, cube);
        }
        changed += expected != RGB(s[2], s[1], s[0]);
        if (At(p, x, y) != expected && wrong++ < 3) ADD_FAILURE() << threads << " threads at " << x << "," << y;
      }
    EXPECT_GT(changed, 100);
    // a preview at zoom 5 (every third pixel) of the rectangle from (10, 4)
    Picture preview(20, 20, 24);
    const FilterRect rect{10, 4, 70, 64};
    Colorpctldef source = p.record;
    source.pixels = p.backup.data();
    // the colours out of range are left as the dialog copied them
    ASSERT_EQ(3, CopyPreviewRect(&source, &rect, &preview.record, 5));
    ASSERT_EQ(1, f->ApplyRect(nullptr, &source, &rect, &preview.record, 5));
    for (int row = 0; row < 20; ++row)
      for (int col = 0; col < 20; ++col) EXPECT_EQ(At(p, 10 + 3 * col, 4 + 3 * row), At(preview, col, row));
  }
  SetRowBandThreads(0);
  DeleteFilter(f);
}

TEST(OneColorFilter, HueBothWaysTheRedEyePresetAndGreyPictures) {
  Picture p(1, 1, 24);
  OneColorAdjust* f = Make<OneColorAdjust>(kFilterOneColor, p);
  ASSERT_NE(f, nullptr);
  f->values.hue = 180;
  const COLORREF plus = f->CorrectColour(RGB(200, 60, 20), 1, 1);
  f->values.hue = -180;
  EXPECT_EQ(plus, f->CorrectColour(RGB(200, 60, 20), 1, 1));
  f->RedEye();
  EXPECT_EQ(RGB(200, 100, 100), f->values.colour);
  EXPECT_EQ(200, f->values.range);
  const COLORREF eye = f->CorrectColour(RGB(200, 100, 100), 1, 1);
  EXPECT_EQ(GetRValue(eye), GetGValue(eye)) << "the red eye turns grey";
  EXPECT_EQ(GetRValue(eye), GetBValue(eye));
  DeleteFilter(f);

  Picture g(3, 1, 8);
  for (int x = 0; x < 3; ++x) g.At(x, 0)[0] = g.backup[(size_t)x] = (uint8_t)(100 + x);
  OneColorAdjust* h = Make<OneColorAdjust>(kFilterOneColor, g);
  ASSERT_NE(h, nullptr);
  h->values = OneColorValues{0, 0, 100, 1, RGB(101, 101, 101)};
  EXPECT_EQ(1, ApplyFilter(h, nullptr));
  EXPECT_EQ(100, g.At(0, 0)[0]) << "distance 3 > 1";
  EXPECT_EQ(255, g.At(1, 0)[0]);
  DeleteFilter(h);
}

TEST(SimilarColorFilter, FamiliesTurnByTheirTriangles) {
  Picture p(1, 1, 24);
  SimilarColorAdjust* f = Make<SimilarColorAdjust>(kFilterSimilarColor, p);
  ASSERT_NE(f, nullptr);
  int32_t r = 200, g = 40, b = 90;
  f->CorrectColour(&r, &g, &b);
  EXPECT_EQ(200, r) << "nothing set, nothing changes";
  f->SetValue(0, 0, 30);  // red +30 degrees
  struct Case {
    COLORREF in;
    int32_t hue;
  } const turns[] = {
      {RGB(255, 0, 0), 30},     // the centre turns fully
      {RGB(255, 128, 0), 45},   // 30 degrees away, half
      {RGB(0, 255, 0), 120},    // outside the family
      {RGB(0, 0, 255), 240},
      {RGB(255, 0, 128), 345},  // 330 degrees: 30 before the centre, half
  };
  for (const Case& c : turns) {
    int32_t rr = GetRValue(c.in), gg = GetGValue(c.in), bb = GetBValue(c.in);
    f->CorrectColour(&rr, &gg, &bb);
    EXPECT_NEAR(c.hue, HueOf(RGB(rr, gg, bb)), 1) << std::hex << c.in;
  }
  f->SetValue(0, 0, 60);
  f->SetValue(0, 1, 60);  // red and yellow +60: every hue from 0 to 60 the full turn
  for (int h = 0; h < 60; ++h) EXPECT_EQ(60 * 4096, f->curves[h][0]) << h;
  // greys change only through the colourless brightness
  int32_t gr = 100, gg = 100, gb = 100;
  f->SetValue(2, 0, 50);
  f->CorrectColour(&gr, &gg, &gb);
  EXPECT_EQ(100, gr);
  f->SetValue(2, 6, 100);
  f->CorrectColour(&gr, &gg, &gb);
  EXPECT_EQ(255, gr);
  DeleteFilter(f);
}

// The colour filters that go through a colour model (hue, lightness and saturation), at
// their neutral settings, leave a colour picture byte for byte as it was: 単色補正 and
// 赤目補正 at 0/0/0 over the whole distance range, 色調補正 at 0/0/0/0, 類似色補正 with every
// family at 0.
TEST(ColourModelFilters, NeutralSettingsLeaveAColourPictureByteForByte) {
  constexpr int W = 67, H = 5;
  const auto fill = [](Picture& p) {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int i = y * W + x;
        p.Set(x, y, (i * 37 + 11) & 0xFF, (i * 101 + i / 7) & 0xFF, (i * 59 + 200) & 0xFF);
      }
  };
  struct Case {
    const char* name;
    int32_t id;
  } const cases[] = {{"単色補正 0/0/0", kFilterOneColor},
                     {"色調補正 0/0/0/0", kFilterColorAdjust},
                     {"類似色補正 0", kFilterSimilarColor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p(W, H, 24);
    fill(p);
    const std::vector<uint8_t> colours = p.pixels;
    FilterClass* f = CreateFilter(FilterIndexOfMenuItem(c.id, -1), &p.record, p.palette, p.backup.data());
    ASSERT_NE(nullptr, f);
    if (auto* one = dynamic_cast<OneColorAdjust*>(f)) one->values = OneColorValues{0, 0, 0, 255, RGB(128, 128, 128)};
    else if (auto* adjust = dynamic_cast<ColorAdjust*>(f)) adjust->values = ColorAdjustValues{};
    else if (auto* similar = dynamic_cast<SimilarColorAdjust*>(f)) std::memset(similar->values, 0, sizeof similar->values);
    else ADD_FAILURE() << "another filter";
    EXPECT_EQ(1, ApplyFilter(f, nullptr));
    DeleteFilter(f);
    size_t moved = 0;
    std::string first;
    for (size_t i = 0; i < colours.size(); ++i)
      if (p.pixels[i] != colours[i] && moved++ == 0)
        first = "byte " + std::to_string(i) + ": " + std::to_string(colours[i]) + " -> " + std::to_string(p.pixels[i]);
    EXPECT_EQ(0u, moved) << first;
  }
}

}  // namespace
