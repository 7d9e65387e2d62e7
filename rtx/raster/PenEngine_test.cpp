// The pen engine on small pictures: the blends and the generator, the tip images, the dab
// rhythm of the spacing, fades, the stroke opacity, the coverage rule over a layer's
// transparency and the spray's dot counts.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/PixelBlend.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/LayerPlanes.h"
#include "rtx/raster/PenHeadBase.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/RetouchPens.h"
#include "rtx/raster/ShapePens.h"
#include "rtx/raster/SprayPens.h"
#include "rtx/raster/TestPlane.h"
#include "rtx/raster/UndoTiles.h"

namespace {

// A white 24-bit picture of its own planes, current, with undo buffers; with alpha it is a
// layer whose every pixel is transparent.
struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, alpha;
  Picture(int32_t w, int32_t h, bool withAlpha = false) {
    ResetSettingsToFactory();
    p.bits = 24;
    p.width = w;
    p.height = h;
    p.rowBytes = (uint32_t)((w * 3 + 3) & ~3);
    p.pixelBytes = p.rowBytes * (uint32_t)h;
    pixels.assign(p.pixelBytes, 255);
    p.pixels = pixels.data();
    p.background = 0xFFFFFF;
    if (withAlpha) {
      p.alphaRowBytes = (uint32_t)((w + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)h, 0);
      p.alpha = alpha.data();
    }
    const uint32_t black = 0, white = 0xFFFFFF;
    std::memcpy(p.drawColours, &black, 4);
    std::memcpy(p.drawColours + 4, &white, 4);
    SetCurrentPicture(&p);
    ClearUndoChain();
    EnsureUndoBuffers(w, h, 24);
    BeginUndoStep(-1);
    AllocStrokeCoverage();
  }
  ~Picture() {
    FreeStrokeCoverage();
    FreeUndoBuffers();
    FreePenTip();
    SetCurrentPicture(nullptr);
    ResetSettingsToFactory();
  }
  unsigned char Red(int x, int y) const { return pixels[(size_t)y * p.rowBytes + 3 * x + 2]; }
  unsigned char Alpha(int x, int y) const { return alpha[(size_t)y * p.alphaRowBytes + x]; }
};

// A pen that writes down where it would lay each dab and the opacity it would lay it with.
class RecordingPen : public PenHeadBase {
 public:
  std::vector<std::pair<int32_t, int32_t>> dabs;
  std::vector<int32_t> opacities;
  void Dab(int32_t x, int32_t y) override {
    if (!AdvanceDab()) return;
    dabs.push_back({x, y});
    opacities.push_back(StrokeOpacity());
  }
};

TEST(PenBlends, MeetTheirEdgeCases) {
  EXPECT_EQ(0x123456u, BlendRgbValueWeighted(0xABCDEF, 0, 0x123456, 255)) << "m 0, a 255: the colour";
  EXPECT_EQ(0xABCDEFu, BlendRgbValueWeighted(0xABCDEF, 255, 0x123456, 200)) << "m 255: the base";
  unsigned char byte = 0;
  BlendBytePixel(&byte, 255, 128);
  EXPECT_EQ(128, byte);
  unsigned char rgb[3] = {0, 0, 0};
  BlendRgbPixelWeighted(rgb, 128, 0xFFFFFF, 128);
  EXPECT_EQ(63, rgb[0]) << "255 * 127 * 128 / 65025";
  EXPECT_EQ(77u, BlendByteValueWeighted(77, 255, 200, 255));
}

TEST(PenBlends, TheGeneratorStartsWith8And90) {
  ResetNextRandom();
  EXPECT_EQ(8, NextRandom());
  EXPECT_EQ(90, NextRandom());
  ResetNextRandom();
  EXPECT_EQ(8, NextRandom()) << "every run the same sequence";
  ResetNextRandom();
}

TEST(PenTips, RoundSquareAndSingleTips) {
  Picture picture(4, 4);
  PenTipSource.Set(kTipRound);
  DrawOptionByte.Set(0x80);  // soft
  ASSERT_TRUE(MakePenTip(false, 17, 17));
  const Colorpctldef* tip = CurrentPenTip();
  ASSERT_EQ(8, tip->bits);
  auto at = [&](int x, int y) { return tip->pixels[(size_t)y * (uint32_t)tip->rowBytes + x]; };
  EXPECT_EQ(85, at(8, 8));
  EXPECT_EQ(1, at(0, 8));
  EXPECT_EQ(9, at(1, 8));
  EXPECT_EQ(27, at(4, 4));
  EXPECT_EQ(0, at(0, 0));
  EXPECT_EQ(gPenTipPicture, tip) << "the ghost follows the tip";

  PenTipSource.Set(kTipSquare);
  ASSERT_TRUE(MakePenTip(false, 4, 4));
  tip = CurrentPenTip();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(127, at(x, 0)) << x;
  EXPECT_EQ(255, at(1, 1));

  ASSERT_TRUE(MakePenTip(false, 1, 1));
  EXPECT_EQ(1, CurrentPenTip()->bits) << "a single pixel is always 1-bit";

  FreePenTip();
  UpdatePenTipSizeDisplay();
  ASSERT_NE(nullptr, CurrentPenTip());
  EXPECT_EQ(25u, CurrentPenTip()->width);
  EXPECT_EQ(1, CurrentPenTip()->bits) << "round and hard when nothing else";
  EXPECT_EQ(kTipRound, PenTipSource.Get() & 7);
}

// Spacing 5 on a drag of 20 pixels: dabs at 0, 5 ... 20; a second segment continuing the
// line keeps the rhythm. Spacing 0 lays every pixel once.
TEST(PenStroke, SpacingKeepsItsRhythmAcrossSegments) {
  Picture picture(64, 8);
  ArcStep.Set(5);
  RecordingPen pen;
  pen.BeginStroke();
  pen.StrokeSegment(EdRect{0, 20, 2, 2});
  pen.StrokeSegment(EdRect{20, 33, 2, 2});
  const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 2}, {5, 2}, {10, 2}, {15, 2}, {20, 2}, {25, 2}, {30, 2}};
  EXPECT_EQ(expected, pen.dabs);

  ArcStep.Set(0);
  RecordingPen every;
  every.BeginStroke();
  every.StrokeSegment(EdRect{0, 3, 0, 0});
  every.StrokeSegment(EdRect{3, 5, 0, 0});
  EXPECT_EQ(6u, every.dabs.size()) << "the joining point once";
}

// Fade 50 at 100 %: dab 0 full, dab 25 a quarter (255 * 25² / 50² = 63), none after 50.
TEST(PenStroke, FadeLaysAtMostItsLength) {
  Picture picture(64, 8);
  picture.p.drawColours[25] = kPenFade;
  PenFadeLength.Set(50);
  FillOpacity.Set(0x80);
  ArcStep.Set(1);
  RecordingPen pen;
  pen.BeginStroke();
  pen.StrokeSegment(EdRect{0, 63, 1, 1});
  ASSERT_EQ(50u, pen.dabs.size());
  EXPECT_EQ(255, pen.opacities[0]);
  EXPECT_EQ(63, pen.opacities[25]);
}

// The tablet's second axis reports up to 127: the opacity percent is held to 100, so the
// stroke opacity never passes a coverage byte.
TEST(PenStroke, SecondAxisOpacityIsHeldTo100Percent) {
  Picture picture(8, 8);
  RecordingPen pen;
  pen.Flags() |= kPenOpacityFromSecondAxis;
  for (int32_t axis : {50, 100, 101, 127}) {
    gStrokePressure = {200, axis};
    pen.BeginStroke();
    EXPECT_EQ(axis > 100 ? 100 : axis, pen.OpacityPercent()) << axis;
    EXPECT_LE(pen.StrokeOpacity(), 255) << axis;
  }
  gStrokePressure = {0, -1};
}

// On a transparent layer a dab composites over the transparency (black at 50 %: alpha 127,
// the colour stored as it is); the eraser then takes the transparency toward 0 by its
// coverage ((127 * 32640) / 65025 = 63). Each stroke undoes exactly.
TEST(PenStroke, BrushAndEraserOnALayersTransparency) {
  Picture picture(12, 12, true);
  PenTipSource.Set(kTipSquare);
  ASSERT_TRUE(MakePenTip(false, 3, 3));
  ArcStep.Set(1);
  NormalPen pen;
  ASSERT_TRUE(pen.BuildTip());
  BeginUndoStep(67);
  const EdRect area = {0, 11, 0, 11};
  SaveAreaForUndo(1, &area);
  pen.SetWriteMode('7');
  pen.BeginStroke();
  pen.StrokeSegment(EdRect{5, 6, 5, 5});
  ClearStrokeCoverageInDirtyTiles();
  pen.FinishStroke();
  PushPixelUndoStep();
  EXPECT_EQ(127, picture.Alpha(5, 5));
  EXPECT_EQ(127, picture.Alpha(7, 6));
  EXPECT_EQ(0, picture.Alpha(8, 5));
  EXPECT_EQ(0, picture.Red(5, 5));
  EXPECT_EQ(255, picture.Red(8, 5));
  const std::vector<unsigned char> painted = picture.alpha;

  BeginUndoStep(75);
  SaveAreaForUndo(1, &area);
  pen.Flags() |= kPenEraser;
  pen.BeginStroke();
  pen.StrokeSegment(EdRect{5, 5, 5, 5});
  ClearStrokeCoverageInDirtyTiles();
  pen.FinishStroke();
  PushPixelUndoStep();
  EXPECT_EQ(63, picture.Alpha(5, 5));
  Undo();
  EXPECT_EQ(painted, picture.alpha);
  Undo();
  EXPECT_EQ(std::vector<unsigned char>(painted.size(), 0), picture.alpha);
}

// The quick rows of the common dab paint what the general rule paints: a soft stroke over
// itself at 50 %, laid once without a mask and once under an active selection mask that
// protects nothing (which takes the general rule), on the background and on a layer of
// mixed transparency, painting, erasing and with the transparent area protected.
TEST(PenStroke, TheQuickRowsPaintAsTheGeneralRule) {
  struct Case {
    const char* name;
    bool layer, eraser, locked;
  };
  const Case cases[] = {{"background", false, false, false},
                        {"layer", true, false, false},
                        {"layer, eraser", true, true, false},
                        {"layer, protected", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> results[2][2];
    for (int masked = 0; masked < 2; ++masked) {
      Picture picture(40, 30, c.layer);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          unsigned char* q = picture.pixels.data() + (size_t)y * picture.p.rowBytes + 3 * x;
          q[0] = (unsigned char)(x * 7 + y * 13), q[1] = (unsigned char)(x * 29), q[2] = (unsigned char)(y * 31 + x);
          if (c.layer) picture.alpha[(size_t)y * picture.p.alphaRowBytes + x] = (unsigned char)(x % 5 == 0 ? 0 : x * 9 + y);
        }
      std::vector<unsigned char> mask(40 * 30, 0);
      if (masked) {
        picture.p.mask = mask.data();
        picture.p.maskRowBytes = 40;
        picture.p.flags |= kPictSelectionActive | kPictMask8;
      }
      if (c.locked) picture.p.flags |= kPictProtectTransparent;
      const uint32_t colour = 0x3080C0;
      std::memcpy(picture.p.drawColours, &colour, 4);
      picture.p.drawColours[25] = 0x80;
      PenTipSource.Set(kTipRound);
      DrawOptionByte.Set(0x80);
      FillOpacity.Set(50);
      ArcStep.Set(1);
      ASSERT_TRUE(MakePenTip(false, 17, 17));
      NormalPen pen;
      ASSERT_TRUE(pen.BuildTip());
      BeginUndoStep(67);
      const EdRect area = {0, 39, 0, 29};
      SaveAreaForUndo(1, &area);
      pen.SetWriteMode('7');
      if (c.eraser) pen.Flags() |= kPenEraser;
      pen.BeginStroke();
      pen.StrokeSegment(EdRect{3, 30, 10, 18});
      pen.StrokeSegment(EdRect{30, 8, 18, 20});
      pen.StrokeSegment(EdRect{8, 38, 20, 5});
      ClearStrokeCoverageInDirtyTiles();
      pen.FinishStroke();
      PushPixelUndoStep();
      results[masked][0] = picture.pixels;
      results[masked][1] = picture.alpha;
    }
    EXPECT_EQ(results[1][0], results[0][0]) << "pixels";
    EXPECT_EQ(results[1][1], results[0][1]) << "transparency";
  }
}

// A stroke in the gradation colour, black to white: the 128-entry table over a stroke of 64
// dabs advances two entries a dab (dab 32 takes entry 64, grey 128; dab 63 entry 126, 251).
// With repeat-gradation on the stroke starts over at dab 64; with it off it ends there. The
// 3 x 3 dabs overlap, and each pixel keeps the colour of the last dab over it.
TEST(PenStroke, GradationColoursAlongTheStroke) {
  for (bool repeat : {true, false}) {
    SCOPED_TRACE(repeat ? "repeating" : "once");
    Picture picture(100, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 100; ++x) {
        unsigned char* q = picture.pixels.data() + (size_t)y * picture.p.rowBytes + 3 * x;
        q[0] = 255, q[1] = 0, q[2] = 0;  // blue
      }
    raster_test::SetBlackToWhiteLineGradation(&picture.p);
    picture.p.drawColours[25] = kPenGradation;
    PenFadeLength.Set(64);
    DrawFlags.Set(repeat ? 0x28 : 0x08);
    FillOpacity.Set(0x80);
    ArcStep.Set(1);
    PenTipSource.Set(kTipSquare);
    ASSERT_TRUE(MakePenTip(false, 3, 3));
    NormalPen pen;
    ASSERT_TRUE(pen.BuildTip());
    BeginUndoStep(67);
    const EdRect area = {0, 99, 0, 2};
    SaveAreaForUndo(1, &area);
    pen.SetWriteMode('7');
    pen.BeginStroke();
    pen.StrokeSegment(EdRect{0, 99, 1, 1});
    ClearStrokeCoverageInDirtyTiles();
    pen.FinishStroke();
    PushPixelUndoStep();
    ASSERT_EQ(128u, StrokeGradationTable().count);
    auto rgb = [&](int32_t x) {
      const unsigned char* q = picture.pixels.data() + picture.p.rowBytes + 3 * x;
      return (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16;
    };
    EXPECT_EQ(0x808080u, rgb(31));  // dab 32
    EXPECT_EQ(0xFBFBFBu, rgb(62));  // dab 63
    if (repeat) {
      EXPECT_EQ(0x000000u, rgb(63));  // dab 64 starts over
      EXPECT_EQ(0x808080u, rgb(95));  // dab 96 as dab 32
    } else {
      EXPECT_EQ(0xFBFBFBu, rgb(63));  // no dab 64
      EXPECT_EQ(0x0000FFu, rgb(70));  // nothing after it: still blue
    }
  }
}

// The smudge on a layer carries transparency as well as colour: from an opaque red area into
// a transparent one it leaves colour and transparency behind it. With the transparency
// locked the transparent pixels stay as they are. Each stroke undoes exactly.
TEST(PenStroke, SmudgeCarriesALayersTransparency) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "free");
    Picture picture(16, 9, true);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        unsigned char* q = picture.pixels.data() + (size_t)y * picture.p.rowBytes + 3 * x;
        q[0] = 0, q[1] = 0, q[2] = 255;
        picture.alpha[(size_t)y * picture.p.alphaRowBytes + x] = 255;
      }
    if (locked) picture.p.flags |= kPictProtectTransparent;
    SmudgeStrength.Set(50);
    FillOpacity.Set(0x80);
    ArcStep.Set(1);
    PenTipSource.Set(kTipSquare);
    ASSERT_TRUE(MakePenTip(false, 3, 3));
    SpreadPen pen;
    ASSERT_TRUE(pen.BuildTip());
    const std::vector<unsigned char> pixels = picture.pixels, alpha = picture.alpha;
    BeginUndoStep(81);
    const EdRect area = {0, 15, 0, 8};
    SaveAreaForUndo(1, &area);
    pen.SetWriteMode('7');
    pen.BeginStroke();
    pen.TakeSample(3, 4);
    ASSERT_TRUE(pen.HasSample());
    pen.StrokeSegment(EdRect{3, 10, 4, 4});
    pen.FinishStroke();
    PushPixelUndoStep();
    if (locked) {
      EXPECT_EQ(0, picture.Alpha(9, 4));
      EXPECT_EQ(255, picture.Red(9, 4)) << "white, as it was";
      EXPECT_EQ(alpha, picture.alpha);
    } else {
      EXPECT_GT(picture.Alpha(9, 4), 0) << "transparency carried along";
      EXPECT_GT(picture.Alpha(7, 4), picture.Alpha(10, 4)) << "thinning out along the stroke";
    }
    Undo();
    EXPECT_EQ(pixels, picture.pixels);
    EXPECT_EQ(alpha, picture.alpha);
  }
}

// A tip that could not be built has no working tip and lays nothing.
TEST(PenStroke, ATipWithoutMemoryLaysNothing) {
  Picture picture(8, 8);
  UpdatePenTipSizeDisplay();
  SetPenTipAllocator([](uint32_t) -> void* { return nullptr; });
  NormalPen pen;
  EXPECT_FALSE(pen.BuildTip());
  SetPenTipAllocator(nullptr);
  EXPECT_FALSE(pen.HasTip());
  const std::vector<unsigned char> before = picture.pixels;
  pen.BeginStroke();
  pen.StrokeSegment(EdRect{1, 6, 4, 4});
  EXPECT_EQ(before, picture.pixels);
}

// The dot spray tries density * 60 / 100 dots a dab, half with random sizes; a spray size
// of 0 from the settings is taken as 1 (the random divisor stays defined).
// The spray's gradation colour is its own switch (bit 0 of the spray flags): its strokes
// build the stroke table whatever the pen's switch says.
TEST(SprayTips, GradationFromTheSprayFlags) {
  Picture picture(16, 16);
  raster_test::SetBlackToWhiteLineGradation(&picture.p);
  picture.p.drawColours[25] = 0;
  const uint16_t gradation = 0x0001;
  std::memcpy(picture.p.drawColours + 30, &gradation, 2);
  BuildStrokeGradationTable(nullptr);
  ASSERT_EQ(0u, StrokeGradationTable().count);
  BrushPen dots;
  dots.BeginStroke();
  EXPECT_EQ(128u, StrokeGradationTable().count);
  BuildStrokeGradationTable(nullptr);
  AirBrushPen air;
  air.BeginStroke();
  EXPECT_EQ(128u, StrokeGradationTable().count);
}

TEST(SprayTips, DotCountsAndHeldSizes) {
  Picture picture(40, 40);
  SprayDensity.Set(60);
  BrushPen dots;
  dots.BeginStroke();
  EXPECT_EQ(36, dots.DotsPerDab());
  const uint16_t randomSizes = kSprayRandomSizes;
  std::memcpy(picture.p.drawColours + 30, &randomSizes, 2);
  RandomDotBrushPen random;
  random.BeginStroke();
  EXPECT_EQ(18, random.DotsPerDab());
  SprayDensity.Set(0);
  EXPECT_EQ(0, dots.DotsPerDab());

  for (int16_t size : {0, -5, 16383, 20000}) {
    SpraySize.Set(size);
    BrushPen pen;
    pen.BeginStroke();
    EXPECT_GE(pen.DotRange(), 1) << size;
    EXPECT_LE(pen.DotRange(), 255) << size;
    pen.StrokeSegment(EdRect{20, 21, 20, 20});
  }
  ResetNextRandom();
}

// The airbrush tip of spray size 1: 4 x 4, its pixels (0..1, 0..1) filled, the peak 32 at
// 100 % density at the centre (1, 1).
TEST(SprayTips, AirbrushTipOfSize1) {
  Picture picture(8, 8);
  SprayDensity.Set(100);
  SpraySize.Set(1);
  const uint16_t linear = kSprayLinearProfile;
  std::memcpy(picture.p.drawColours + 30, &linear, 2);
  AirBrushPen pen;
  ASSERT_TRUE(pen.BuildTip());
  const PenTipDescriptor& d = pen.Descriptor();
  ASSERT_EQ(4u, d.tipWidth);
  ASSERT_EQ(4u, d.tipHeight);
  EXPECT_EQ(32, d.tip[1 * d.tipRowBytes + 1]);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (x > 1 || y > 1) EXPECT_EQ(0, d.tip[y * d.tipRowBytes + x]) << x << "," << y;
  // Laid twice at one point, the paint builds up.
  BeginUndoStep(68);
  const EdRect area = {0, 7, 0, 7};
  SaveAreaForUndo(1, &area);
  pen.SetWriteMode('7');
  pen.BeginStroke();
  pen.Dab(4, 4);
  const unsigned char once = picture.Red(3, 3);
  pen.Dab(4, 4);
  EXPECT_LT(once, 255);
  EXPECT_LT(picture.Red(3, 3), once);
  PushPixelUndoStep();
}

}  // namespace

// A filled figure whose fill colour is a gradation fills along the gradation of the
// settings (a linear one here, black to white from left to right over the figure's
// bounds); a plain fill colour, an indexed picture or a gradation without stops fill with
// the plain colour.
TEST(FigureFill, GradationFillsRunOverTheFiguresBounds) {
  const ShapePoint square[5] = {{0, 0}, {39, 0}, {39, 9}, {0, 9}, {0, 0}};
  struct Case {
    uint8_t gradationFlag;
    bool stops;
    bool ramp;  // a ramp from dark to light expected, else one plain colour
  };
  for (const Case c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
    SCOPED_TRACE(testing::Message() << int(c.gradationFlag) << " " << c.stops);
    Picture picture(40, 10);
    const uint32_t plain = 0x2040C0;
    std::memcpy(picture.p.drawColours + 8, &plain, 4);
    picture.p.drawColours[26] = c.gradationFlag;
    GradationDef ramp{};
    ramp.stopWord = c.stops ? 2 : 0;
    ramp.colours[1] = 0xFFFFFF;
    ramp.positions[1] = 100;
    std::memcpy(picture.p.gradations[1], &ramp, sizeof ramp);
    FillGradationShape.Set(kFillLinear);
    FillOpacity.Set(100);
    ASSERT_TRUE(FillPolygon(5, square, 0));
    const auto at = [&](int x, int y) { return picture.pixels[(size_t)y * picture.p.rowBytes + 3 * x]; };
    if (c.ramp) {
      EXPECT_LT(at(2, 5), 32);
      EXPECT_GT(at(37, 5), 223);
      for (int x = 2; x < 37; ++x) EXPECT_LE(at(x, 5), at(x + 1, 5)) << x;
      for (int x = 1; x < 39; ++x) EXPECT_EQ(at(x, 2), at(x, 7)) << "every row the same, " << x;
    } else {
      for (int x = 1; x < 39; ++x) EXPECT_EQ(0xC0, at(x, 5)) << x;
    }
  }
}

// A step painted on a layer's own planes (an 8 x 6 layer at (5, 2)) keeps the layer's
// tiles: undo gives the layer its pixels and transparency back and leaves the document's
// plane alone, and it is refused while another layer is current.
TEST(LayerPlanes, AStepOfALayerUndoesOnThatLayerOnly) {
  Picture picture(20, 10);
  std::vector<unsigned char> layerPixels(24 * 6, 50), layerAlpha(8 * 6, 100);
  vdatadef& p = picture.p;
  p.layerId = 7;
  p.layerX = 5;
  p.layerY = 2;
  p.layerWidth = 8;
  p.layerHeight = 6;
  p.layerRowBytes = 24;
  p.layerAlphaRowBytes = 8;
  p.layerPixels = layerPixels.data();
  p.layerAlpha = layerAlpha.data();
  const std::vector<unsigned char> document = picture.pixels, pixels = layerPixels, alpha = layerAlpha;
  {
    LayerPlaneScope scope(&p);
    ASSERT_TRUE(scope.Active());
    ASSERT_TRUE(scope.Ready());
    EXPECT_EQ(8, p.width);
    EXPECT_EQ(p.layerPixels, p.pixels);
    BeginUndoStep(67);
    const EdRect box = {1, 3, 1, 2};
    SaveAreaForUndo(1, &box);
    p.pixels[24 + 3] = 9;
    p.alpha[8 + 1] = 255;
    PushPixelUndoStep();
  }
  EXPECT_EQ(20, p.width) << "the document's planes again";
  const std::vector<unsigned char> painted = layerPixels, paintedAlpha = layerAlpha;
  ASSERT_NE(pixels, painted);
  p.layerId = 8;  // another layer current: nothing undone
  Undo();
  EXPECT_EQ(painted, layerPixels);
  p.layerId = 7;
  Undo();
  EXPECT_EQ(pixels, layerPixels);
  EXPECT_EQ(alpha, layerAlpha);
  EXPECT_EQ(document, picture.pixels);
  Redo();
  EXPECT_EQ(painted, layerPixels);
  EXPECT_EQ(paintedAlpha, layerAlpha);
  EXPECT_EQ(document, picture.pixels);
}
