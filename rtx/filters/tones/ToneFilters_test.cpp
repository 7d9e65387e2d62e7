// The tone filters' pixels on small pictures: the gamma curves (1.00 the identity, 1.30
// beside ImageMagick's -gamma), levels and their automatic and flattened forms (beside
// -level), posterize and the black and white swap, and parameters out of range in the
// settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/RtxSettingsFile.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/raster/RowBands.h"
#include "rtx/filters/dialogs/FilterDialogSteps.h"
#include "rtx/filters/tones/GammaFilter.h"
#include "rtx/filters/tones/LevelFilter.h"
#include "rtx/filters/tones/ToneFilterSet.h"
#include "rtx/filters/tones/ToneFilters.h"
#include "ToneMagickOracle.inc"

namespace {

// A picture with its own planes, black, and the run's backup of it (what the filters read).
struct Picture : filterdialogtest::Picture {
  Picture(int width, int height, int bits) : filterdialogtest::Picture(width, height, bits) {
    std::fill(pixels.begin(), pixels.end(), 0);
  }
  // The grey ramp 0..255 in one row (8-bit) or as grey pixels (24-bit).
  static Picture Ramp(int bits) {
    Picture p(256, 1, bits);
    for (int i = 0; i < 256; ++i)
      for (int b = 0; b < bits / 8; ++b) p.pixels[i * bits / 8 + b] = (uint8_t)i;
    p.backup = p.pixels;
    return p;
  }
  uint8_t At(int x, int y = 0, int channel = 0) const {
    return pixels[(size_t)y * record.rowBytes + (size_t)x * (record.bits / 8) + channel];
  }
  template <typename F>
  int32_t Run(F& filter) {
    backup = pixels;
    filter.backup = backup.data();
    return filter.Apply(nullptr);
  }
};

template <typename F>
struct Made {
  Picture& p;
  F filter;
  explicit Made(Picture& picture) : p(picture), filter(&picture.record, picture.palette, nullptr) {
    filter.grey = picture.record.bits == 8 ? 1 : 0;
  }
};

class ToneFilters : public ::testing::Test {
 protected:
  void SetUp() override { ResetSettingsToFactory(); }
  void TearDown() override { ResetSettingsToFactory(); }
};

TEST_F(ToneFilters, GammaOneIsTheIdentityAndWhiteStaysWhite) {
  for (int bits : {8, 24}) {
    Picture p = Picture::Ramp(bits);
    Made<GammaTransForm> m(p);
    for (int c = 0; c < 4; ++c) BuildGammaTable(&m.filter, c, 100);
    ASSERT_EQ(1, p.Run(m.filter));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(i, p.At(i)) << bits << "-bit grey " << i;
  }
}

TEST_F(ToneFilters, GammaFactoryCurveMatchesImageMagick) {
  struct Case {
    int in, out;
  } const cases[] = {{64, 88}, {128, 150}, {200, 212}, {255, 255}, {0, 0}};
  for (int bits : {8, 24}) {
    Picture p = Picture::Ramp(bits);
    Made<GammaTransForm> m(p);
    m.filter.LoadCoefficients();  // the factory values: 1.00, 1.00, 1.00 and 1.30
    ASSERT_EQ(130, m.filter.coefficients[3]);
    ASSERT_EQ(1, p.Run(m.filter));
    for (const Case& c : cases) EXPECT_EQ(c.out, p.At(c.in)) << bits << "-bit " << c.in;
    if (kToneMagickAvailable)
      for (int i = 0; i < 256; ++i) EXPECT_NEAR(kMagickGamma130[i], p.At(i), 1) << i;
  }
  // A colour pixel: its red curve alone at 2.00 brightens red and leaves the others near.
  Picture c(1, 1, 24);
  c.pixels = {40, 80, 120};
  Made<GammaTransForm> m(c);
  for (int ch = 0; ch < 4; ++ch) BuildGammaTable(&m.filter, ch, 100);
  BuildGammaTable(&m.filter, 0, 200);
  ASSERT_EQ(1, c.Run(m.filter));
  // (the luminance curve at 1.00 changes nothing: the other channels stay exactly)
  EXPECT_NEAR(175, c.At(0, 0, 2), 1) << "255 x (120 / 255)^0.5";
  EXPECT_EQ(80, c.At(0, 0, 1));
  EXPECT_EQ(40, c.At(0, 0, 0));
}

TEST_F(ToneFilters, GammaCoefficientsOutOfRangeAreClampedWhenLoaded) {
  Picture p = Picture::Ramp(8);
  Made<GammaTransForm> m(p);
  GammaCoefficient(3).Set(0);
  GammaCoefficient(0).Set(-5);
  GammaCoefficient(1).Set(30000);
  m.filter.LoadCoefficients();
  EXPECT_EQ(10, m.filter.coefficients[3]);
  EXPECT_EQ(10, m.filter.coefficients[0]);
  EXPECT_EQ(400, m.filter.coefficients[1]);
  ASSERT_EQ(1, p.Run(m.filter));
  EXPECT_EQ(255, p.At(255));
  EXPECT_EQ(0, p.At(128)) << "0.10: the tenth power";
  EXPECT_EQ(245, p.At(254));
  // The settings reader puts back the factory values of fields outside their ranges.
  PosterizeLevels.Set(0);
  RepairSettingsFields();
  EXPECT_EQ(130, GammaCoefficient(3).Get());
  EXPECT_EQ(100, GammaCoefficient(0).Get());
  EXPECT_EQ(100, GammaCoefficient(1).Get());
  EXPECT_EQ(16, PosterizeLevels.Get());
}

// Every 24-bit colour goes through the gamma and level filters eight pixels a step: each
// comes out as the plain round trip gives it (channel tables, the luminance of the result
// through its table, back to RGB clamped; only the channel tables when the luminance table
// changes nothing), in the blocks and in the pixels left over, from the backup and in place.
TEST_F(ToneFilters, ColourPixelsGiveThePlainRoundTripForEveryColour) {
  constexpr int kWidth = 4099, kHeight = (1 << 24) / kWidth + 1;
  Picture p(kWidth, kHeight, 24);
  for (int y = 0, i = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x, ++i) {
      uint8_t* q = p.Row(y) + 3 * x;
      const int c = i & 0xFFFFFF;
      q[0] = (uint8_t)c, q[1] = (uint8_t)(c >> 8), q[2] = (uint8_t)(c >> 16);
    }
  const std::vector<uint8_t> colours = p.pixels;
  struct Case {
    const char* name;
    int red, green, blue, luminance;  // gamma coefficients, 0: levels instead
    bool inPlace;
  } const cases[] = {
      {"gamma 1.00", 100, 100, 100, 100, false},
      {"gamma 1.30 on the luminance", 100, 100, 100, 130, true},
      {"gamma on every channel", 50, 210, 400, 70, false},
      {"gamma on the red channel alone", 180, 100, 100, 100, true},
      {"levels 50..200 on the luminance", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    Made<GammaTransForm> gamma(p);
    Made<LevelConvert> levels(p);
    ToneTable tables[4];
    if (c.luminance) {
      const int g[4] = {c.red, c.green, c.blue, c.luminance};
      for (int k = 0; k < 4; ++k) BuildGammaTable(&gamma.filter, k, g[k]);
      std::memcpy(tables, gamma.filter.tables, sizeof tables);
    } else {
      levels.filter.ResetLevels();
      levels.filter.input[3] = InputLevels{50, 200, 125};
      levels.filter.BuildLevelTables(tables);
    }
    p.pixels = colours;
    p.record.pixels = p.pixels.data();
    if (c.inPlace) {
      ASSERT_EQ(1, MapToneTables(tables, &p.record, p.pixels.data(), p.record.rowBytes, nullptr));
    } else if (c.luminance) {
      ASSERT_EQ(1, p.Run(gamma.filter));
    } else {
      ASSERT_EQ(1, p.Run(levels.filter));
    }
    bool luminanceIsIdentity = true;
    for (int i = 0; i < 256; ++i) luminanceIsIdentity = luminanceIsIdentity && tables[3][i] == i;
    int wrong = 0;
    for (int y = 0; y < kHeight && wrong < 5; ++y)
      for (int x = 0; x < kWidth && wrong < 5; ++x) {
        const uint8_t* in = colours.data() + (size_t)y * p.record.rowBytes + 3 * x;
        int32_t t[3] = {tables[0][in[2]], tables[1][in[1]], tables[2][in[0]]};
        if (!luminanceIsIdentity) {
          RgbToYCbCr(t);
          t[0] = tables[3][std::clamp(t[0], 0, 255)];
          YCbCrToRgb(t);
        }
        const uint8_t* out = p.Row(y) + 3 * x;
        if (out[0] != t[2] || out[1] != t[1] || out[2] != t[0]) {
          ADD_FAILURE() << c.name << ": colour " << int(in[2]) << "," << int(in[1]) << "," << int(in[0]) << " at x "
                        << x << " gives " << int(out[2]) << "," << int(out[1]) << "," << int(out[0]) << " not "
                        << t[0] << "," << t[1] << "," << t[2];
          ++wrong;
        }
      }
  }
}

// The colour filters of the tone tables at their neutral settings (gamma 1.00 on every
// curve, the levels reset: input 0/128/255, output 0/255) leave a colour picture byte for
// byte as it was, in its blocks and its pixels left over, from the backup and in place.
TEST_F(ToneFilters, NeutralSettingsLeaveAColourPictureByteForByte) {
  Picture p(67, 5, 24);
  for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (uint8_t)(i * 37 + i / 7);
  const std::vector<uint8_t> colours = p.pixels;
  const struct {
    const char* name;
    bool gamma, inPlace;
  } cases[] = {{"gamma 1.00", true, false}, {"gamma 1.00 in place", true, true},
               {"levels reset", false, false}, {"levels reset in place", false, true}};
  for (const auto& c : cases) {
    p.pixels = colours;
    p.record.pixels = p.pixels.data();
    ToneTable tables[4];
    Made<GammaTransForm> gamma(p);
    Made<LevelConvert> levels(p);
    if (c.gamma) {
      for (int k = 0; k < 4; ++k) BuildGammaTable(&gamma.filter, k, 100);
      std::memcpy(tables, gamma.filter.tables, sizeof tables);
    } else {
      levels.filter.ResetLevels();
      levels.filter.channel = 3;
      levels.filter.BuildLevelTables(tables);
    }
    if (c.inPlace) ASSERT_EQ(1, MapToneTables(tables, &p.record, p.pixels.data(), p.record.rowBytes, nullptr));
    else if (c.gamma) ASSERT_EQ(1, p.Run(gamma.filter));
    else ASSERT_EQ(1, p.Run(levels.filter));
    size_t moved = 0;
    for (size_t i = 0; i < colours.size(); ++i) moved += p.pixels[i] != colours[i];
    EXPECT_EQ(0u, moved) << c.name;
  }
}

TEST_F(ToneFilters, LevelTablesStretchBendAndClip) {
  ToneTable t;
  BuildLevelTable(InputLevels{0, 255, 128}, OutputLevels{0, 255}, t);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(i, t[i]);
  BuildLevelTable(InputLevels{50, 200, 125}, OutputLevels{0, 255}, t);
  EXPECT_EQ(0, t[0]);
  EXPECT_EQ(0, t[50]);
  EXPECT_EQ(127, t[125]);
  EXPECT_EQ(254, t[200]);
  EXPECT_EQ(255, t[201]);
  EXPECT_EQ(255, t[255]);
  if (kToneMagickAvailable)
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(kMagickLevel50To200[i], t[i], 2) << i;
  // the output range narrows the result
  BuildLevelTable(InputLevels{0, 255, 128}, OutputLevels{100, 199}, t);
  EXPECT_EQ(100, t[0]);
  EXPECT_EQ(199, t[255]);
}

TEST_F(ToneFilters, AutomaticLevelsFindTheUsedRangeOrKeepTheWhole) {
  struct Case {
    std::vector<uint8_t> values;
    int low, high;
  } const cases[] = {
      {{60, 60, 61, 100, 180, 180}, 60, 180},
      {{77, 77, 77, 77}, 0, 255},  // one colour: no high level above the low one
  };
  for (const Case& c : cases) {
    Picture p((int)c.values.size(), 1, 8);
    std::copy(c.values.begin(), c.values.end(), p.pixels.begin());
    Made<AutoLevelConvert> m(p);
    ASSERT_EQ(1, m.filter.RunDialog(nullptr));
    EXPECT_EQ(c.low, m.filter.input[3].low);
    EXPECT_EQ(c.high, m.filter.input[3].high);
    EXPECT_EQ(c.low + (c.high - c.low + 1) / 2, m.filter.input[3].middle);
  }
  // An empty histogram.
  Picture none(4, 1, 8);
  Made<AutoLevelConvert> m(none);
  m.filter.ResetLevels();
  m.filter.AutoLevels();
  EXPECT_EQ(0, m.filter.input[3].low);
  EXPECT_EQ(255, m.filter.input[3].high);
  // Applied: 60 .. 180 stretched over 0 .. 255.
  Picture p(6, 1, 8);
  const uint8_t values[] = {60, 60, 61, 100, 180, 180};
  std::copy(values, values + 6, p.pixels.begin());
  Made<AutoLevelConvert> a(p);
  ASSERT_EQ(1, a.filter.RunDialog(nullptr));
  ASSERT_EQ(1, p.Run(a.filter));
  EXPECT_EQ(0, p.At(0));
  EXPECT_EQ(253, p.At(5)) << "the high level itself just below the top of the output";
}

TEST_F(ToneFilters, FlatteningOneLevelGivesOneUpToItAndWhiteAbove) {
  Picture p(16, 16, 8);
  std::fill(p.pixels.begin(), p.pixels.end(), 90);
  Made<LevelConvert> m(p);
  m.filter.ResetLevels();
  m.filter.BuildHistograms();
  ToneTable tables[4];
  for (auto& t : tables) IdentityToneTable(t);
  m.filter.BuildEqualizeTable(tables);
  for (int i = 0; i <= 90; ++i) ASSERT_EQ(1, tables[3][i]) << i;
  for (int i = 91; i < 256; ++i) ASSERT_EQ(255, tables[3][i]) << i;
}

TEST_F(ToneFilters, PosterizeKeepsAtTwoHundredFiftySixAndThresholdsAtTwo) {
  for (int bits : {8, 24}) {
    Picture p = Picture::Ramp(bits);
    Made<Posterize> m(p);
    m.filter.levels = 256;
    ASSERT_EQ(1, p.Run(m.filter));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(i, p.At(i));
    m.filter.levels = 2;
    ASSERT_EQ(1, p.Run(m.filter));
    EXPECT_EQ(0, p.At(127));
    EXPECT_EQ(255, p.At(128));
    m.filter.levels = 1;
    EXPECT_EQ(0, p.Run(m.filter)) << "levels outside 2..256 are refused";
  }
  EXPECT_EQ(85, PosterizeValue(4, 100)) << "level 1 of 4 spread back: 1 x 255 / 3";
}

// Grey and colour bytes go sixteen at a time through the formula; every level count gives
// the formula's byte for every value, in the blocks and in the bytes left over.
TEST_F(ToneFilters, PosterizeGivesTheFormulasBytesAtEveryLevelCount) {
  for (int bits : {8, 24}) {
    Picture p = Picture::Ramp(bits);
    Made<Posterize> m(p);
    const std::vector<uint8_t> ramp = p.pixels;
    for (int levels = 2; levels <= 256; ++levels) {
      m.filter.levels = levels;
      p.pixels = ramp;
      p.record.pixels = p.pixels.data();
      ASSERT_EQ(1, p.Run(m.filter));
      for (int i = 0; i < 256; ++i) ASSERT_EQ(PosterizeValue(levels, i), p.At(i)) << levels << " " << i << " " << bits;
    }
  }
}

TEST_F(ToneFilters, BlackAndWhiteSwapExactlyAndNothingElse) {
  Picture p(4, 1, 24);
  p.pixels = {0, 0, 0, 255, 255, 255, 1, 0, 0, 255, 255, 254};
  ReverseBlackWhite f(&p.record, p.palette, nullptr);
  ASSERT_EQ(1, p.Run(f));
  const std::vector<uint8_t> want = {255, 255, 255, 0, 0, 0, 1, 0, 0, 255, 255, 254};
  EXPECT_EQ(want, p.pixels);
  // A longer row, read sixteen bytes at a time: black and white pixels across those
  // blocks' edges (pixel 5 is bytes 15-17) and in the row's tail swap, near ones stay.
  Picture r(23, 2, 24);
  const int black[] = {0, 5, 10, 21}, white[] = {4, 16, 22}, nearBlack[] = {6, 15}, nearWhite[] = {7, 20};
  for (size_t i = 0; i < r.pixels.size(); ++i) r.pixels[i] = (uint8_t)(60 + i % 90);
  auto set = [&](int x, uint8_t b, uint8_t g, uint8_t red) {
    for (int y = 0; y < 2; ++y) {
      uint8_t* q = r.pixels.data() + (size_t)y * r.record.rowBytes + 3 * x;
      q[0] = b, q[1] = g, q[2] = red;
    }
  };
  for (int x : black) set(x, 0, 0, 0);
  for (int x : white) set(x, 255, 255, 255);
  for (int x : nearBlack) set(x, 0, 1, 0);
  for (int x : nearWhite) set(x, 255, 0, 255);
  std::vector<uint8_t> expected = r.pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 23; ++x) {
      uint8_t* q = expected.data() + (size_t)y * r.record.rowBytes + 3 * x;
      if ((q[0] | q[1] | q[2]) == 0) q[0] = q[1] = q[2] = 255;
      else if ((q[0] & q[1] & q[2]) == 255) q[0] = q[1] = q[2] = 0;
    }
  ReverseBlackWhite h(&r.record, r.palette, nullptr);
  ASSERT_EQ(1, r.Run(h));
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(0, std::memcmp(expected.data() + (size_t)y * r.record.rowBytes, r.pixels.data() + (size_t)y * r.record.rowBytes, 69))
        << "row " << y;
  // A palette without pure white: black goes to the entry nearest to white.
  Picture q(3, 1, 8);
  for (int i = 0; i < 256; ++i) q.palette[i] = PalletDef{(uint8_t)i, (uint8_t)(i / 2), (uint8_t)(i / 2), (uint8_t)(i / 2)};
  q.pixels[0] = 0, q.pixels[1] = 255, q.pixels[2] = 10;
  ReverseBlackWhite g(&q.record, q.palette, nullptr);
  ASSERT_EQ(1, q.Run(g));
  EXPECT_EQ(254, q.At(0)) << "the first of the two nearest to white";
  EXPECT_EQ(255, q.At(1));
  EXPECT_EQ(10, q.At(2));
}

// The table filters share a call's rows out among threads: on a sample picture in colour
// and in grey each gives the same bytes on one thread as on several.
TEST_F(ToneFilters, EachTableFilterGivesTheSameBytesOnOneThreadAndOnSeveral) {
  for (int bits : {24, 8}) {
    Picture sample(517, 301, bits);
    for (size_t i = 0; i < sample.pixels.size(); ++i) sample.pixels[i] = (uint8_t)((i * 2654435761u) >> 24);
    for (int x = 0; x < 40; ++x) {  // black and white pixels for the swap
      std::memset(&sample.pixels[(size_t)x * 7 * sample.record.rowBytes + 3 * x], 0, 3);
      std::memset(&sample.pixels[(size_t)(x * 7 + 1) * sample.record.rowBytes + 3 * x], 255, 3);
    }
    const std::vector<uint8_t> original = sample.pixels;
    struct Case {
      const char* name;
      FilterClass* (*make)(Picture&);
    } const cases[] = {
        {"gamma 1.30", [](Picture& p) -> FilterClass* {
           auto* f = new GammaTransForm(&p.record, p.palette, nullptr);
           f->grey = p.record.bits == 8;
           const int g[4] = {80, 120, 250, 130};
           for (int k = 0; k < 4; ++k) BuildGammaTable(f, k, g[k]);
           return f;
         }},
        {"levels", [](Picture& p) -> FilterClass* {
           auto* f = new LevelConvert(&p.record, p.palette, nullptr);
           f->grey = p.record.bits == 8;
           f->ResetLevels();
           f->input[3] = InputLevels{50, 200, 125};
           f->input[0] = InputLevels{10, 240, 100};
           return f;
         }},
        {"automatic levels", [](Picture& p) -> FilterClass* {
           for (uint8_t& b : p.pixels) b = (uint8_t)(30 + b * 190 / 255);  // a range to stretch
           auto* f = new AutoLevelConvert(&p.record, p.palette, nullptr);
           f->grey = p.record.bits == 8;
           f->RunDialog(nullptr);
           return f;
         }},
        {"posterize 16", [](Picture& p) -> FilterClass* {
           auto* f = new Posterize(&p.record, p.palette, nullptr);
           f->grey = p.record.bits == 8;
           f->levels = 16;
           return f;
         }},
        {"posterize 7 through its table", [](Picture& p) -> FilterClass* {
           auto* f = new Posterize(&p.record, p.palette, nullptr);
           f->levels = 7;
           return f;
         }},
        {"black and white", [](Picture& p) -> FilterClass* { return new ReverseBlackWhite(&p.record, p.palette, nullptr); }},
    };
    for (const Case& c : cases) {
      std::vector<uint8_t> results[2];
      for (int run = 0; run < 2; ++run) {
        SetRowBandThreads(run ? 5 : 1);
        sample.pixels = original;
        sample.record.pixels = sample.pixels.data();
        std::unique_ptr<FilterClass> f(c.make(sample));
        EXPECT_EQ(1, sample.Run(*f)) << c.name;
        results[run] = sample.pixels;
      }
      SetRowBandThreads(0);
      EXPECT_TRUE(original != results[0]) << c.name << " changed nothing: the comparison proves nothing";
      EXPECT_TRUE(results[0] == results[1]) << c.name << " on " << bits << " bits";
    }
  }
}

TEST_F(ToneFilters, TheFactoryMakesEachToneFilter) {
  Picture p(2, 2, 24);
  for (int id : {kFilterGamma, kFilterPosterize, kFilterBlackWhite, kFilterAutoLevels}) {
    FilterClass* f = MakeToneFilter(id, &p.record, p.palette, nullptr);
    EXPECT_NE(nullptr, f) << id;
    delete f;
  }
  EXPECT_EQ(nullptr, MakeToneFilter(1020, &p.record, p.palette, nullptr));
}

}  // namespace
