// The conversion engine on small pictures: each mode pixel-exact where the rule fixes the
// result, and the colour-depth dialog's enabling rules as a table.
#include "rtx/raster/ConvertCPCL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "rtx/colour/ColourDepth.h"

namespace {

struct Picture {
  Colorpctldef image{};
  std::vector<unsigned char> bytes;
  Picture(uint32_t w, uint32_t h, int bits) {
    image.bits = uint16_t(bits), image.width = w, image.height = h;
    image.rowBytes = int32_t(((w * uint32_t(bits) + 31) / 32) * 4);
    bytes.assign(size_t(image.rowBytes) * h, 0);
    image.pixels = bytes.data();
  }
  // A 24-bit picture painted by a function of (x, y) giving 0x00RRGGBB.
  static Picture Rgb(uint32_t w, uint32_t h, const std::function<uint32_t(int, int)>& colour) {
    Picture p(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t c = colour(int(x), int(y));
        unsigned char* px = p.bytes.data() + y * p.image.rowBytes + 3 * x;
        px[0] = uint8_t(c), px[1] = uint8_t(c >> 8), px[2] = uint8_t(c >> 16);
      }
    return p;
  }
  bool Bit(uint32_t x, uint32_t y) const { return (bytes[y * image.rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1; }
  uint8_t Byte(uint32_t x, uint32_t y) const { return bytes[y * image.rowBytes + x]; }
  int Whites() const {
    int n = 0;
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) n += Bit(x, y);
    return n;
  }
};

TEST(ConvertCPCL, ThresholdsAtTheEnds) {
  Picture source = Picture::Rgb(16, 4, [](int x, int) { return uint32_t(x * 17) * 0x010101u; });  // 0 .. 255
  PalletDef palette[256] = {};
  ConvertCPCL engine(source.image, 2, palette);
  Picture out(16, 4, 1);
  ASSERT_TRUE(engine.ToMonoThreshold(out.image, 0));
  EXPECT_EQ(out.Whites(), 64);
  ASSERT_TRUE(engine.ToMonoThreshold(out.image, 255));
  EXPECT_EQ(out.Whites(), 4);  // only luminance 255
  EXPECT_TRUE(out.Bit(15, 2));
}

TEST(ConvertCPCL, UniformGreyAutoThresholdIsTheFirstMaximumAndDiffusionHalves) {
  Picture source = Picture::Rgb(32, 32, [](int, int) { return 0x808080u; });
  PalletDef palette[256] = {};
  ConvertCPCL engine(source.image, 2, palette);
  Picture out(32, 32, 1);
  ASSERT_TRUE(engine.ToMonoAutoThreshold(out.image));
  EXPECT_EQ(out.Whites(), 32 * 32);  // t = 0
  ASSERT_TRUE(engine.ToMonoErrorDiffusion(out.image));
  EXPECT_NEAR(out.Whites(), 512, 40);
  uint32_t h[256] = {};
  h[10] = 5, h[200] = 5;
  EXPECT_EQ(ConvertCPCL::OtsuThreshold(h, 10), 11);  // the first t that splits the two
}

// A given palette with the error spread: a mid grey between black and white entries comes
// out about half of each; the nearest entries alone make it all one.
TEST(ConvertCPCL, DiffusionToAGivenPaletteMixesItsEntries) {
  Picture source = Picture::Rgb(32, 32, [](int, int) { return 0x808080u; });
  PalletDef palette[256] = {};
  palette[0] = {0, 255, 255, 255};
  palette[1] = {1, 0, 0, 0};
  ConvertCPCL engine(source.image, 2, palette);
  Picture out(32, 32, 8);
  auto blacks = [&] {
    int n = 0;
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 32; ++x) n += out.Byte(x, y) == 1;
    return n;
  };
  ASSERT_TRUE(engine.ToPaletteExactColors(out.image));
  EXPECT_EQ(0, blacks()) << "128 is nearer to white";
  ASSERT_TRUE(engine.ToPaletteErrorDiffusion(out.image));
  EXPECT_NEAR(blacks(), 512, 40);
}

TEST(ConvertCPCL, AdaptiveOnOneRowIsWhiteAndFollowsTheNeighbourhood) {
  Picture row = Picture::Rgb(10, 1, [](int x, int) { return x < 5 ? 0u : 0x404040u; });
  PalletDef palette[256] = {};
  Picture out(10, 1, 1);
  ConvertCPCL one(row.image, 2, palette);
  ASSERT_TRUE(one.ToMonoAdaptive(out.image));
  EXPECT_EQ(out.Whites(), 10);  // the window is empty
  // Dark left, bright right: near the edge a dark pixel is below its window's mean, far
  // from it a dark pixel equals its mean and stays white.
  Picture halves = Picture::Rgb(70, 30, [](int x, int) { return x < 30 ? 0x202020u : 0xE0E0E0u; });
  Picture out2(70, 30, 1);
  ConvertCPCL two(halves.image, 2, palette);
  ASSERT_TRUE(two.ToMonoAdaptive(out2.image));
  EXPECT_FALSE(out2.Bit(25, 15));
  EXPECT_TRUE(out2.Bit(35, 15));
  EXPECT_TRUE(out2.Bit(2, 15));
}

TEST(ConvertCPCL, DotDitherRaisesTwoCellsAtOnceWhereTheMatrixRepeatsTen) {
  PalletDef palette[256] = {};
  auto whites = [&](uint32_t grey) {
    Picture source = Picture::Rgb(4, 4, [grey](int, int) { return grey * 0x010101u; });
    ConvertCPCL engine(source.image, 2, palette);
    Picture out(4, 4, 1);
    engine.ToMonoPatternDither(out.image, 1);
    return out.Whites();
  };
  EXPECT_EQ(whites(168) - whites(167), 2);
  uint8_t t[8][8];
  BuildDitherMatrix(0, t);
  EXPECT_EQ(t[0][1], 136);
  EXPECT_EQ(t[4][5], 136);  // repeated over 8 x 8
  BuildDitherMatrix(2, t);
  EXPECT_EQ(t[3][3], 2);
  EXPECT_EQ(t[0][0], 254);
}

TEST(ConvertCPCL, WebModesPickTheCubeLevels) {
  PalletDef palette[256];
  FillWebPalette(palette);
  EXPECT_EQ(palette[180].red, 255);
  EXPECT_EQ(palette[215].blue, 255);
  EXPECT_EQ(palette[216].red, 0);
  Picture red = Picture::Rgb(8, 8, [](int, int) { return 0xFF0000u; });
  Picture out(8, 8, 8);
  ConvertCPCL engine(red.image, 256, palette);
  for (int kind = 0; kind < 4; ++kind) {
    ASSERT_TRUE(engine.ToWebPaletteDither(out.image, kind));
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(out.Byte(x, y), 180) << kind;
  }
  // A lone blue 25 rounds up to level 1, 24 stays at 0.
  Picture up = Picture::Rgb(1, 1, [](int, int) { return 25u; });
  Picture down = Picture::Rgb(1, 1, [](int, int) { return 24u; });
  Picture one(1, 1, 8);
  ConvertCPCL a(up.image, 256, palette);
  ASSERT_TRUE(a.ToWebPaletteErrorDiffusion(one.image));
  EXPECT_EQ(one.Byte(0, 0), 1);
  ConvertCPCL b(down.image, 256, palette);
  ASSERT_TRUE(b.ToWebPaletteErrorDiffusion(one.image));
  EXPECT_EQ(one.Byte(0, 0), 0);
}

TEST(ConvertCPCL, EightColoursSetTheirBitsPerChannel) {
  Picture source = Picture::Rgb(3, 1, [](int x, int) { return x == 0 ? 0xFF0000u : x == 1 ? 0x00FF00u : 0x0000FFu; });
  PalletDef palette[256] = {};
  Picture out(3, 1, 8);
  ConvertCPCL engine(source.image, 8, palette);
  ASSERT_TRUE(engine.ToEightColorsThreshold(out.image, 128));
  EXPECT_EQ(out.Byte(0, 0), 2);
  EXPECT_EQ(out.Byte(1, 0), 4);
  EXPECT_EQ(out.Byte(2, 0), 1);
  SetEightColorPalette(palette);
  EXPECT_EQ(palette[2].red, 255);
  EXPECT_EQ(palette[4].green, 255);
  EXPECT_EQ(palette[1].blue, 255);
  EXPECT_EQ(palette[7].red + palette[7].green + palette[7].blue, 765);
}

TEST(ConvertCPCL, OptimalPaletteKeepsFewColoursExactlyBrightestFirst) {
  const uint32_t colours[5] = {0x102030, 0xFFFFFF, 0x000000, 0x808000, 0x00FF00};
  Picture source = Picture::Rgb(10, 10, [&](int x, int y) { return colours[(x + y) % 5]; });
  PalletDef palette[256] = {};
  Picture out(10, 10, 8);
  ConvertCPCL engine(source.image, 256, palette);
  ASSERT_TRUE(engine.ToOptimalPalette(out.image, false));
  EXPECT_EQ(palette[0].red + palette[0].green + palette[0].blue, 765);  // white first
  for (uint32_t y = 0; y < 10; ++y)
    for (uint32_t x = 0; x < 10; ++x) {
      const PalletDef& e = palette[out.Byte(x, y)];
      ASSERT_EQ(uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue, colours[(x + y) % 5]) << x << "," << y;
    }
  // Diffusion keeps exact colours exact too.
  ConvertCPCL again(source.image, 256, palette);
  ASSERT_TRUE(again.ToOptimalPalette(out.image, true));
  const PalletDef& e = palette[out.Byte(3, 4)];
  EXPECT_EQ(uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue, colours[2]);
}

// Two colours that differ only below their top 3 bits count as one; the 16 most used
// become the palette, the rest go to the nearest of them.
TEST(ConvertCPCL, Optimal16CountsNearColoursTogether) {
  // Entry 0 (6 pixels) and entry 1 (5 pixels) are near; entry 2 has 8; entries 3..16, far
  // from each other, one each.
  PalletDef palette[256] = {};
  palette[0] = {0, 200, 10, 10};
  palette[1] = {1, 220, 20, 30};
  palette[2] = {2, 0, 0, 250};
  for (int i = 3; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t((i - 3) % 8 * 32), uint8_t((i - 3) / 8 % 2 * 128), 90};
  std::vector<uint8_t> pixels = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
  for (int i = 3; i <= 16; ++i) pixels.push_back(uint8_t(i));
  Picture source(uint32_t(pixels.size()), 1, 8);
  std::copy(pixels.begin(), pixels.end(), source.bytes.begin());
  uint32_t counts[256] = {6, 5, 8, 1};
  ConvertCPCL::MergeNearColorCounts(palette, counts);
  EXPECT_EQ(11u, counts[0]);
  EXPECT_EQ(0u, counts[1]);
  EXPECT_EQ(8u, counts[2]);
  EXPECT_EQ(1u, counts[3]);

  Picture out(uint32_t(pixels.size()), 1, 8);
  const PalletDef kept[17] = {palette[0], palette[1], palette[2], palette[3], palette[4], palette[5], palette[6], palette[7],
                              palette[8], palette[9], palette[10], palette[11], palette[12], palette[13], palette[14],
                              palette[15], palette[16]};
  ConvertCPCL engine(source.image, 256, palette);
  ASSERT_TRUE(engine.ToOptimal16Palette(out.image));
  EXPECT_EQ(200, palette[0].red) << "the merged colour is the most used";
  EXPECT_EQ(250, palette[1].blue);
  for (int k = 2; k < 16; ++k) EXPECT_EQ(kept[k + 1].red, palette[k].red) << k;
  for (int i = 16; i < 256; ++i) ASSERT_EQ(0, palette[i].red | palette[i].green | palette[i].blue) << i;
  for (size_t x = 0; x < pixels.size(); ++x) {
    const int v = pixels[x];
    EXPECT_EQ(v <= 1 ? 0 : v - 1, out.Byte(uint32_t(x), 0)) << x;
  }

  // A full-colour source goes through the 256 colours first.
  Picture rgb = Picture::Rgb(4, 1, [](int x, int) { return x < 3 ? 0xFF0000u : 0x0000FFu; });
  PalletDef made[256] = {};
  Picture out16(4, 1, 8);
  ConvertCPCL full(rgb.image, 16, made);
  ASSERT_TRUE(full.ToOptimal16Palette(out16.image));
  EXPECT_EQ(0, out16.Byte(0, 0));
  EXPECT_EQ(1, out16.Byte(3, 0));
  EXPECT_EQ(255, made[0].red);
  EXPECT_EQ(255, made[1].blue);
}

// Indices whose entry did not change stay; the others take the nearest colour; with no
// change at all the target is not written.
TEST(ConvertCPCL, RemapPaletteIndicesKeepsUnchangedEntries) {
  PalletDef before[256] = {}, after[256] = {};
  for (int i = 0; i < 4; ++i) before[i] = after[i] = {uint8_t(i), uint8_t(60 * i), 0, 0};
  Picture source(4, 1, 8);
  for (int x = 0; x < 4; ++x) source.bytes[size_t(x)] = uint8_t(x);
  Picture out(4, 1, 8);
  std::fill(out.bytes.begin(), out.bytes.end(), 77);
  ConvertCPCL same(source.image, 4, after);
  ASSERT_TRUE(same.RemapPaletteIndices(out.image, before));
  EXPECT_EQ(77, out.Byte(0, 0)) << "nothing written";
  after[2] = {2, 0, 0, 255};
  ConvertCPCL changed(source.image, 4, after);
  ASSERT_TRUE(changed.RemapPaletteIndices(out.image, before));
  const uint8_t expected[4] = {0, 1, 1, 3};  // 120 is nearest to 60
  for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(expected[x], out.Byte(x, 0)) << x;
}

TEST(ConvertCPCL, GreyIsTheLuminanceAndRemapsExpandPalettes) {
  Picture source = Picture::Rgb(2, 1, [](int x, int) { return x ? 0xFF0000u : 0x00FF00u; });
  PalletDef palette[256] = {};
  Picture out(2, 1, 8);
  ConvertCPCL engine(source.image, 256, palette);
  ASSERT_TRUE(engine.ToGrey(out.image));
  EXPECT_EQ(out.Byte(0, 0), (587 * 255 + 5) / 1000);
  EXPECT_EQ(out.Byte(1, 0), (299 * 255 + 5) / 1000);
  // A 1-bit picture to 256 colours: black and white indexes; to full colour: 0 and 255.
  Picture mono(9, 1, 1);
  mono.bytes[0] = 0xA0, mono.bytes[1] = 0x80;  // pixels 0, 2 and 8 white
  PalletDef bw[256] = {};
  bw[0] = {0, 0, 0, 0};
  bw[1] = {1, 255, 255, 255};
  ConvertCPCL remap(mono.image, 2, bw);
  Picture indexes(9, 1, 8), full(9, 1, 24);
  ASSERT_TRUE(remap.RemapToPalette(indexes.image));
  const uint8_t expected[9] = {1, 0, 1, 0, 0, 0, 0, 0, 1};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(indexes.Byte(uint32_t(x), 0), expected[x]) << x;
  ASSERT_TRUE(remap.RemapToPalette(full.image));
  EXPECT_EQ(full.bytes[0], 255);
  EXPECT_EQ(full.bytes[3], 0);
}

TEST(ColourDepthDialog, EnablingRulesFollowTheTargetAndTheCurrentDepth) {
  struct Case {
    int current, target, method, palette;
    const char* enabled;  // methods 0..10
    int method2;          // the method the rules leave
    bool paletteOn, thresholdOn;
  } cases[] = {
      // Full colour to 256 with the basic palette: only nearest and the two optimal.
      {kDepthFull, kDepth256, kMethodDiffusion, kPaletteBasic, "00111111011", kMethodNearest, true, false},
      {kDepthFull, kDepth256, kMethodOptimalDiffusion, kPaletteBasic, "00111111011", kMethodOptimalDiffusion, true, false},
      {kDepthFull, kDepth256, kMethodThreshold, kPaletteWeb, "00111111011", kMethodNearest, true, false},
      {kDepthFull, kDepth256, kMethodDiffusion, kPaletteWeb, "00111111011", kMethodDiffusion, true, false},
      // To black and white: everything but nearest and the optimal ones.
      {kDepthFull, kDepthMono, kMethodNearest, kPaletteWeb, "11101111100", kMethodAutoThreshold, false, false},
      {kDepthFull, kDepthMono, kMethodThreshold, kPaletteWeb, "11101111100", kMethodThreshold, false, true},
      // To 16 colours: the adaptive method goes too; the 16 most used colours are offered
      // from full or 256 colours only.
      {kDepth256, kDepth16, kMethodAdaptive, kPaletteWeb, "01101111110", kMethodAutoThreshold, false, false},
      {kDepthFull, kDepth16, kMethodOptimal, kPaletteWeb, "01101111110", kMethodOptimal, false, false},
      {kDepthFull, kDepth16, kMethodOptimalDiffusion, kPaletteWeb, "01101111110", kMethodAutoThreshold, false, false},
      {kDepthGrey, kDepth16, kMethodOptimal, kPaletteWeb, "01101111100", kMethodAutoThreshold, false, false},
      {kDepthFull, kDepthMono, kMethodOptimal, kPaletteWeb, "11101111100", kMethodAutoThreshold, false, false},
      // Expansions need no method.
      {kDepthMono, kDepth256, kMethodDiffusion, kPaletteWeb, "00000000000", kMethodDiffusion, true, false},
      {kDepth16, kDepth256, kMethodDiffusion, kPaletteWeb, "00000000000", kMethodDiffusion, false, false},
      {kDepth256, kDepthFull, kMethodDiffusion, kPaletteWeb, "00000000000", kMethodDiffusion, false, false},
      {kDepthFull, kDepthGrey, kMethodDiffusion, kPaletteWeb, "00000000000", kMethodDiffusion, false, false},
  };
  for (const Case& k : cases) {
    const DepthChoice c = ApplyDepthRules(k.current, k.target, k.method, k.palette);
    std::string enabled;
    for (bool e : c.methodEnabled) enabled += e ? '1' : '0';
    SCOPED_TRACE(std::to_string(k.current) + " -> " + std::to_string(k.target));
    EXPECT_EQ(enabled, k.enabled);
    EXPECT_EQ(c.method, k.method2);
    EXPECT_EQ(c.paletteEnabled, k.paletteOn);
    EXPECT_EQ(c.thresholdEnabled, k.thresholdOn);
  }
}

}  // namespace
