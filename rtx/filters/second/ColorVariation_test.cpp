// Colour variations: the steps' weights by tone range, the halves the other channels give,
// and the table applied by each source pixel's level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/filters/second/AutoBrightness.h"
#include "rtx/filters/second/ChannelConvert.h"
#include "rtx/filters/second/ChannelOff.h"
#include "rtx/filters/second/ColorVariation.h"
#include "rtx/filters/second/SecondSetTesting.h"
#include "rtx/filters/second/ToneCurve.h"
#include "rtx/filters/second/WhiteBalance.h"
#include "rtx/raster/RowBands.h"

namespace {

using secondtest::Picture;

TEST(ColorVariationFilter, StepsByRangeAndKind) {
  struct Case {
    int32_t range, kind, amount, level;
    int32_t blue, green, red;
  } const cases[] = {
      {0, 3, 32, 10, 32, 32, 32},    // brighter, whole picture
      {0, 0, -7, 200, -7, 3, 3},     // yellower: blue less, halves to green and red
      {0, 2, -7, 0, 3, 3, -7},       // more cyan
      {0, 1, 9, 90, -4, 9, -4},      // greener
      {1, 3, 30, 255, 30, 30, 30},   // bright parts: full at white
      {1, 3, 30, 0, 0, 0, 0},
      {2, 3, 30, 127, 30, 30, 30},   // middle parts: full at 127, none at the ends
      {2, 3, 30, 0, 0, 0, 0},
      {2, 3, 30, 255, 0, 0, 0},
      {2, 3, 30, 191, 15, 15, 15},
      {3, 3, -40, 0, -40, -40, -40},  // dark parts
      {3, 3, -40, 128, -19, -19, -19},
  };
  for (const Case& c : cases) {
    VariationTable t{};
    AddVariationStep(c.range, c.kind, c.amount, false, t);
    EXPECT_EQ(c.blue, t[0][c.level]) << c.range << " " << c.kind << " " << c.level;
    EXPECT_EQ(c.green, t[1][c.level]) << c.range << " " << c.kind << " " << c.level;
    EXPECT_EQ(c.red, t[2][c.level]) << c.range << " " << c.kind << " " << c.level;
  }
  VariationTable grey{};
  AddVariationStep(0, 2, 12, true, grey);
  EXPECT_EQ(12, grey[0][5]) << "a grey picture uses the first row alone";
  EXPECT_EQ(0, grey[2][5]);
}

TEST(ColorVariationFilter, EveryChannelTakesTheOffsetOfThePixelsLevel) {
  Picture p(3, 2, 24);
  p.Set(0, 0, 200, 100, 50);  // level (59800 + 58700 + 5700 + 5) / 1000 = 124
  p.Set(1, 0, 250, 250, 250);
  p.Set(2, 1, 0, 0, 0);
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorVariation, -1), &p.record, p.palette, p.backup.data());
  auto* v = dynamic_cast<ColorVariation*>(f);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  EXPECT_EQ(p.backup, p.pixels) << "no step, no change";
  v->range = 2;  // middle parts
  v->amount = 20;
  v->AddStep(2, 1);  // redder
  EXPECT_EQ(1, ApplyFilter(f, nullptr));
  const int32_t w = 20 * 124 / 127;
  EXPECT_EQ(200 + w, p.At(0, 0)[2]);
  EXPECT_EQ(100 - w / 2, p.At(0, 0)[1]);
  EXPECT_EQ(50 - w / 2, p.At(0, 0)[0]);
  EXPECT_EQ(250 + 20 * 5 / 127, p.At(1, 0)[2]);
  EXPECT_EQ(0, p.At(2, 1)[1]) << "clamped, and black is at the end of the middle range";
  DeleteFilter(f);
}

// Every colour, eight pixels a step and in the pixels left over: each channel gets the
// offset of the pixel's grey level added and clamped, offsets far past 255 included.
TEST(ColorVariationFilter, EveryColourTakesItsLevelsOffsetsClamped) {
  constexpr int kWidth = 4099, kHeight = (1 << 24) / kWidth + 1;
  Picture p(kWidth, kHeight, 24);
  for (int y = 0, i = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x, ++i) {
      const int c = i & 0xFFFFFF;
      uint8_t* q = p.At(x, y);
      q[0] = (uint8_t)c, q[1] = (uint8_t)(c >> 8), q[2] = (uint8_t)(c >> 16);
    }
  p.backup = p.pixels;
  FilterClass* f = CreateFilter(FilterIndexOfMenuItem(kFilterColorVariation, -1), &p.record, p.palette, p.backup.data());
  auto* v = dynamic_cast<ColorVariation*>(f);
  ASSERT_NE(v, nullptr);
  for (int c = 0; c < 3; ++c)
    for (int level = 0; level < 256; ++level) v->table[c][level] = (level * 37 + c * 91) % 700 - 350;
  ASSERT_EQ(1, ApplyFilter(f, nullptr));
  int wrong = 0;
  for (int y = 0; y < kHeight && wrong < 5; ++y)
    for (int x = 0; x < kWidth && wrong < 5; ++x) {
      const uint8_t* in = p.backup.data() + (p.At(x, y) - p.pixels.data());
      const int level = (299 * in[2] + 587 * in[1] + 114 * in[0] + 5) / 1000;
      for (int c = 0; c < 3; ++c) {
        const int expected = std::clamp(in[c] + v->table[c][level], 0, 255);
        if (p.At(x, y)[c] != expected && wrong++ < 5)
          ADD_FAILURE() << "byte " << c << " of " << int(in[2]) << "," << int(in[1]) << "," << int(in[0]) << " gives "
                        << int(p.At(x, y)[c]) << " not " << expected;
      }
    }
  DeleteFilter(f);
}

// The table filters of this set share a call's rows out among threads: on a sample picture
// in colour and in grey each gives the same bytes through the run's entry on one thread as
// on several.
TEST(ColorVariationFilter, TheTableFiltersGiveTheSameBytesOnOneThreadAndOnSeveral) {
  struct Case {
    const char* name;
    int32_t id;
    void (*setup)(FilterClass*);
  } const cases[] = {
      {"tone curve", kFilterToneCurve, [](FilterClass* f) {
         auto* t = dynamic_cast<ToneCurve*>(f);
         for (int v = 0; v < 256; ++v) {
           t->tables[v] = (uint8_t)(v / 2 + 60);
           t->tables[768 + v] = (uint8_t)(255 - v);
         }
       }},
      {"variations", kFilterColorVariation, [](FilterClass* f) {
         auto* v = dynamic_cast<ColorVariation*>(f);
         v->range = 2;
         v->AddStep(2, 1);
         v->range = 3;
         v->AddStep(3, 0);
       }},
      {"white balance", kFilterWhiteBalance, [](FilterClass* f) { dynamic_cast<WhiteBalance*>(f)->SetWhitePoint(0x3264C8); }},
      {"automatic brightness", kFilterAutoBrightness, [](FilterClass* f) { f->RunDialog(nullptr); }},
      {"channel off", kFilterChannelOff, [](FilterClass* f) { dynamic_cast<ChanelOff*>(f)->channels = 5; }},
      {"channel conversion", kFilterChannelConvert, [](FilterClass* f) { dynamic_cast<TransHSV*>(f)->transform = 7; }},
  };
  for (int bits : {24, 8}) {
    Picture p(613, 287, bits);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (uint8_t)((i * 2654435761u) >> 24);
    p.backup = p.pixels;
    for (const Case& c : cases) {
      if (bits == 8 && (c.id == kFilterWhiteBalance || c.id == kFilterChannelOff || c.id == kFilterChannelConvert))
        continue;  // colour pictures only
      std::vector<uint8_t> results[2];
      for (int run = 0; run < 2; ++run) {
        SetRowBandThreads(run ? 6 : 1);
        std::memcpy(p.pixels.data(), p.backup.data(), p.pixels.size());
        FilterClass* f = CreateFilter(FilterIndexOfMenuItem(c.id, -1), &p.record, p.palette, p.backup.data());
        ASSERT_NE(f, nullptr) << c.name;
        f->grey = bits == 8;
        c.setup(f);
        EXPECT_EQ(1, ApplyFilter(f, nullptr)) << c.name;
        DeleteFilter(f);
        results[run] = p.pixels;
      }
      SetRowBandThreads(0);
      EXPECT_TRUE(p.backup != results[0]) << c.name << " changed nothing: the comparison proves nothing";
      EXPECT_TRUE(results[0] == results[1]) << c.name << " on " << bits << " bits";
    }
  }
}

// The cells' labels are the program's strings, the current picture's shared by both rows.
TEST(ColorVariationFilter, TheCellLabelsAreTheProgramsStrings) {
  const char* const labels[] = {"緑を強く", "黄を強く", "水色を強く", "現在の画像", "赤を強く",
                                "青を強く", "紫を強く", "明るく",     "暗く"};
  for (UINT i = 0; i < 9; ++i) {
    char text[32] = {};
    ::LoadStringA(::GetModuleHandleA(nullptr), 7140 + i, text, sizeof text);
    EXPECT_STREQ(labels[i], text) << 7140 + i;
  }
}

}  // namespace
