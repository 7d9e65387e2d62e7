// The palette grid's geometry and hit test, the colour ramps and the sample row.
#include "rtx/colour/ColourGrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/controls/ColourRamp.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

TEST(ColourGrid, SizesFollowThePicture) {
  vdatadef p16{};
  p16.bits = 8, p16.colourCount = 16;
  vdatadef p256{};
  p256.bits = 8, p256.colourCount = 256;
  vdatadef p1{};
  p1.bits = 1, p1.colourCount = 2;
  vdatadef full{};
  full.bits = 24;
  struct Case {
    const vdatadef* picture;
    bool large;
    int width, height, cell;
  } cases[] = {
      {&p16, false, 148, 40, 18}, {&p16, true, 292, 76, 36}, {&p256, false, 148, 148, 9},
      {&p256, true, 276, 276, 17}, {&full, false, 148, 148, 9}, {&p1, false, 76, 40, 36}, {&p1, true, 76, 40, 36},
  };
  for (const Case& k : cases) {
    const ColourGridLayout g = GridLayoutFor(k.picture, k.large);
    EXPECT_EQ(g.Width(), k.width);
    EXPECT_EQ(g.Height(), k.height);
    EXPECT_EQ(g.cell, k.cell);
  }
}

TEST(ColourGrid, PointsOutsideTheCellsHitNothing) {
  ColourGridLayout g;  // 16 x 16 of 9
  struct Case {
    int x, y, entry;
  } cases[] = {{2, 2, 0},     {10, 2, 0},    {11, 2, 1},   {145, 145, 255}, {146, 2, -1}, {2, 146, -1},
               {1, 50, -1},   {50, 1, -1},   {-7, 50, -1}, {50, -7, -1},    {-20, -20, -1}, {20, 11, 18}};
  for (const Case& k : cases) EXPECT_EQ(GridHitEntry(g, k.x, k.y), k.entry) << k.x << "," << k.y;
}

TEST(ColourRamp, TheHueRampStartsAtItsHueAndWraps) {
  SelectColorModelConverters(0);
  EXPECT_EQ(ColorRampColumn(0, 360, kRampHueCircle, 180), 0x00FFFFu);    // cyan
  EXPECT_EQ(ColorRampColumn(180, 360, kRampHueCircle, 180), 0xFF0000u);  // red in the middle
  EXPECT_EQ(ColorRampColumn(0, 256, kRampSaturation, 120), 0xFFFFFFu);   // white at t = 0
  EXPECT_EQ(ColorRampColumn(255, 256, kRampSaturation, 120), 0x00FF00u);
  EXPECT_EQ(ColorRampColumn(128, 256, kRampGreen, 0), 0x008000u);
  EXPECT_EQ(ColorRampColumn(5, 256, 9, 0), 0u);
  std::vector<uint8_t> rows(2 * 12);
  BuildColorRamp(rows.data(), 4, 2, 12, kRampRed, 0);
  const uint8_t expected[12] = {0, 0, 0, 0, 0, 64, 0, 0, 128, 0, 0, 192};
  EXPECT_EQ(0, std::memcmp(rows.data(), expected, 12));
  EXPECT_EQ(0, std::memcmp(rows.data() + 12, expected, 12));
  // The hue circle stays the hue circle while the panel shows its other model.
  SelectColorModelConverters(1);
  EXPECT_EQ(ColorRampColumn(180, 360, kRampHueCircle, 180), 0xFF0000u);
  SelectColorModelConverters(0);
}

TEST(ColourSamples, HueStepsWrapAndValueStepsPastTheEndAreInvalid) {
  SelectColorModelConverters(0);
  ColourSamples s = ComputeColourSamples(0xFF0000, 0, 0);
  EXPECT_EQ(s.valid, 0x1Fu);
  const int hues[5] = {348, 354, 0, 6, 12};
  for (int i = 0; i < 5; ++i) {
    int32_t v[3] = {int32_t(s.colours[i] >> 16), int32_t(s.colours[i] >> 8 & 0xFF), int32_t(s.colours[i] & 0xFF)};
    RgbToHsv(v);
    EXPECT_EQ(v[0], hues[i]) << i;
  }
  EXPECT_EQ(ComputeColourSamples(0xFCFCFC, 2, 0).valid, 0x7u);  // value 252: +5, +10 out
  EXPECT_EQ(ComputeColourSamples(0xFAFAFA, 2, 0).valid, 0xFu);  // value 250: 255 still in
  s = ComputeColourSamples(0x058000, 3, 0);                     // red steps: -10 leaves 0..255
  EXPECT_EQ(s.valid, 0x1Eu);
  EXPECT_EQ(s.colours[4], 0x0F8000u);
  EXPECT_EQ(s.colours[1], 0x008000u);
}

}  // namespace

namespace {

TEST(ColourPaletteWindow, IndicatorHitsGiveTheOverlapToTheBasicBox) {
  const IndicatorRect r{3, 71, 58, 117};  // the pen tools' indicator: 55 x 46
  struct Case {
    int x, y, hit;
  } cases[] = {{3, 71, 1},   {39, 101, 1},  {40, 101, 2}, {39, 102, 2}, {30, 90, 1},  {57, 116, 2},
               {58, 116, 0}, {57, 117, 0},  {2, 80, 0},   {21, 86, 1},  {50, 75, 0},  {5, 110, 0}};
  for (const Case& k : cases) EXPECT_EQ(ColorIndicatorHit(r, k.x, k.y), k.hit) << k.x << "," << k.y;
}

// The pen tools' pattern indicator (3, 127)-(58, 168): the tile box reaches x 41, the
// no-pattern square of 12 dots stands from x 46, centred between y 141 and 153.
TEST(ColourPaletteWindow, PatternIndicatorHitsTheTileBoxOrTheNoPatternSquare) {
  const IndicatorRect r{3, 127, 58, 168};
  struct Case {
    int x, y, hit;
  } cases[] = {{3, 127, 1}, {41, 167, 1}, {42, 140, 0}, {45, 147, 0}, {46, 141, 3}, {57, 152, 3},
               {58, 147, 0}, {50, 140, 0}, {50, 153, 0}, {2, 130, 0}, {20, 168, 0}};
  for (const Case& k : cases) EXPECT_EQ(PatternIndicatorHit(r, k.x, k.y), k.hit) << k.x << "," << k.y;
  EXPECT_EQ(PatternIndicatorHit(IndicatorRect{0, 0, -1, -1}, 0, 0), 0);
}

// The shapes' column in the in-palette mode: colour boxes (3, 91)-(59, 129), pattern
// (3, 135)-(59, 168) with its no-pattern square from (47, 145), the outer sample
// (4, 38)-(56, 80) holding the inner one. The tip of the last area found holds; the basic
// box takes the overlap; the inner sample tells what the outer one does.
TEST(ColourPaletteWindow, TheTipOverAPointNamesItsArea) {
  const ColourPaletteLayout shapes = LayoutOfColourPalette(kPolyColorSel, true);
  struct Case {
    int x, y, tip;
  } cases[] = {{5, 93, 7112},   {57, 127, 7113}, {25, 110, 7112}, {22, 117, 7113}, {10, 140, 7114},
               {50, 150, 7115}, {45, 150, 0},    {30, 60, 7111},  {4, 38, 7111},   {56, 80, 7111},
               {57, 80, 0},     {30, 85, 0},     {30, 20, 0},     {62, 100, 0}};
  for (const Case& k : cases) EXPECT_EQ(ColourPaletteTipAt(shapes, k.x, k.y), k.tip) << k.x << "," << k.y;
  // The pencil's column has its colour boxes only.
  const ColourPaletteLayout dots = LayoutOfColourPalette(kDotColorSel, false);
  EXPECT_EQ(ColourPaletteTipAt(dots, 5, 5), 7112);
  EXPECT_EQ(ColourPaletteTipAt(dots, 30, 50), 0);
  EXPECT_EQ(ColourPaletteTipAt(dots, 5, 100), 0);
}

// The shapes nest the fill pair's sample inside the line pair's; the other kinds have one.
TEST(ColourPaletteWindow, OnlyTheShapesNestTheirSecondSample) {
  for (bool inPalette : {false, true}) {
    for (ColourPaletteKind kind : {kPenColorSel, kPolyColorSel, kPaintColorTool}) {
      const ColourPaletteLayout l = LayoutOfColourPalette(kind, inPalette);
      const IndicatorRect &a = l.firstSample, &b = l.secondSample;
      if (kind == kPolyColorSel) {
        EXPECT_TRUE(a.left < b.left && a.top < b.top && b.right < a.right && b.bottom < a.bottom) << inPalette;
      } else {
        EXPECT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) << kind;
      }
      EXPECT_LT(a.bottom, l.colour.top) << kind;
      EXPECT_LT(l.colour.bottom, l.pattern.top) << kind;
    }
    const ColourPaletteLayout dots = LayoutOfColourPalette(kDotColorSel, inPalette);
    EXPECT_TRUE(dots.pattern.Empty() && dots.firstSample.Empty() && dots.secondSample.Empty());
  }
}

TEST(ColourPaletteWindow, EachToolGroupHasItsKind) {
  struct Case {
    int tool;
    ColourPaletteKind kind;
  } cases[] = {{67, kPenColorSel},     {68, kPenColorSel},    {65, kPolyColorSel},   {70, kPolyColorSel},
               {87, kPolyColorSel},    {72, kPaintColorTool}, {74, kDotColorSel},    {66, kDotColorSel},
               {85, kDotColorSel},     {17, kNoColourPalette}, {64, kNoColourPalette}, {0, kNoColourPalette}};
  for (const Case& k : cases) EXPECT_EQ(ColourPaletteKindForTool(k.tool), k.kind) << k.tool;
  const int helpIds[][2] = {{74, 5782}, {66, 5793}, {85, 5793}, {67, 5769}, {72, 5769}, {65, 5769}};
  for (const auto& h : helpIds) EXPECT_EQ(h[1], ColourPaletteHelpId(h[0])) << h[0];
}

}  // namespace
