// Every picture of a gradation the program makes outside a document comes from the fill
// engine's one routine: the transparency of a floating selection (methods 3 to 6), the
// colour palette's sample of a gradation basic colour and the gradation swatch of a button.
// Each case checks pixels against the engine's ramp and geometry worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/colour/ColourPalettePrivate.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/controls/GradationBtn.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/raster/Transparency.h"
#include "rtx/tools/EdBase.h"

namespace {

constexpr int kN = 200;  // entries of a ramp laid once

// Entry i of a ramp of two stops at 0 and 100 %: from + i (to - from) / 199 a channel.
uint32_t TwoStopEntry(uint32_t from, uint32_t to, int i) {
  uint32_t rgb = 0;
  for (int c = 0; c < 3; ++c) {
    const int a = int(from >> (8 * c) & 0xFF), b = int(to >> (8 * c) & 0xFF);
    rgb |= uint32_t(a + i * (b - a) / (kN - 1)) << (8 * c);
  }
  return rgb;
}

// The transparency's ramp laid forward: white for `white` entries (its first two stops),
// then the third stop's black reached over 200 entries, linearly or by squares.
int FadeEntry(int white, bool squares, int i) {
  if (i < white) return 255;
  const int j = i - white;
  return squares ? 255 - j * j * 255 / ((kN - 1) * (kN - 1)) : 255 - j * 255 / (kN - 1);
}

int IntSqrt(int64_t v) {
  int64_t r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return int(r);
}

// Ramp indexes of a w x h area with the start point in its middle.
int RectangleIndex(int x, int y, int w, int h) {
  const int x0 = w / 2, y0 = h / 2;
  const int left = std::max(x0, 1), right = std::max(w - x0, 1), top = std::max(y0, 1), bottom = std::max(h - y0, 1);
  const int dv = y < y0 ? top : bottom, c = y < y0 ? y : h - 1 - y;
  int index;
  if (x < left * (2 * c + 1) / (2 * dv)) index = x * kN / left;
  else if (x > w - 1 - right * (2 * c + 1) / (2 * dv)) index = kN * (w - x) / right;
  else index = c * kN / dv;
  return kN - 1 - std::clamp(index, 0, kN - 1);
}
int EllipseIndex(int x, int y, int w, int h) {
  const int d = std::max((w - 1) / 2, 1), cy = (h - 1) / 2;
  const int64_t c = int64_t(y - cy) * (y - cy) * ((w - 1) / 2) * ((w - 1) / 2) / (((h - 1) / 2) * ((h - 1) / 2));
  const int64_t e = x - d;
  return std::clamp(int(IntSqrt(c + e * e) * kN / d), 0, kN - 1);
}

enum Caller { kTransparency, kSwatch, kSwatchGrey, kPaletteFill, kPaletteLine };

struct Case {
  const char* what;
  Caller caller;
  int method, width;  // transparency: method and its width; swatch: Reverse; palette: ramp kind
  int x, y;
};

constexpr int kW = 40, kH = 20;

// The transparency's target before its 3 x 3 mean: the ramp where the source is opaque,
// at least 1 there.
int TransparencyBeforeMean(const Case& c, int x, int y) {
  x = std::clamp(x, 0, kW - 1);
  y = std::clamp(y, 0, kH - 1);
  int v;
  switch (c.method) {
    case kTransPartial: v = FadeEntry(2 * c.width, false, x * kN / kW); break;
    case kTransBothEnds: {  // laid there and back: 400 entries
      const int i = x * 2 * kN / kW;
      v = FadeEntry(2 * c.width, true, i < kN ? i : 2 * kN - 1 - i);
      break;
    }
    // The rim's ramp is laid backward (from the last stop): entry k is the forward 199 - k.
    case kTransRectangle: v = FadeEntry(2 * (100 - c.width), false, kN - 1 - RectangleIndex(x, y, kW, kH)); break;
    default: v = FadeEntry(2 * (100 - c.width), false, kN - 1 - EllipseIndex(x, y, kW, kH)); break;
  }
  return std::max(v, 1);
}

uint32_t Expected(const Case& c) {
  switch (c.caller) {
    case kTransparency: {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) sum += TransparencyBeforeMean(c, c.x + dx, c.y + dy);
      return uint32_t(sum / 9);
    }
    case kSwatch:
    case kSwatchGrey: {
      const int i = c.x * kN / kW;
      const uint32_t rgb = TwoStopEntry(0x000000, 0xFFFFFF, c.method ? kN - 1 - i : i);
      return c.caller == kSwatchGrey ? rgb & 0xFF : rgb;
    }
    case kPaletteFill: return TwoStopEntry(0xFF0000, 0x0000FF, c.x * kN / kW);
    default: return TwoStopEntry(0x00FF00, 0xFF00FF, kN - 1 - c.x * kN / kW);  // the line's ramp reversed
  }
}

uint32_t Rendered(const Case& c) {
  switch (c.caller) {
    case kTransparency: {
      const int rb = (kW + 3) & ~3;
      std::vector<uint8_t> source(size_t(rb) * kH, 255), target(source.size());
      TransparencySettings s{c.method, 0, 0, 0, c.width, 1, c.width, 0};
      EXPECT_TRUE(RunTransparencyMethod(s, source.data(), target.data(), kW, kH, rb, 255, 0, false));
      return target[size_t(c.y) * rb + c.x];
    }
    case kSwatch:
    case kSwatchGrey: {
      // The button is never shown: its swatch is the block a first render left.
      GradationBtn button(nullptr, 1);
      const bool grey = c.caller == kSwatchGrey;
      if (grey) button.UseGreyPalette();
      Colorpctldef& s = button.Swatch;
      s.bits = grey ? 8 : 24;
      s.flags = grey ? CPF_GREY : 0;
      s.width = kW;
      s.height = kH;
      s.rowBytes = grey ? (kW + 3) & ~3 : (3 * kW + 3) & ~3;
      s.planeSize = uint32_t(s.rowBytes) * kH;
      s.pixels = static_cast<unsigned char*>(AllocZeroed(s.planeSize));
      button.Reverse = uint32_t(c.method);
      const GradationDef g{2, {0x000000, 0xFFFFFF}, {0, 100}};
      RenderGradationSwatch(&button, g);
      const unsigned char* p = s.pixels + size_t(c.y) * s.rowBytes + size_t(c.x) * (grey ? 1 : 3);
      return grey ? p[0] : uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    default: {
      vdatadef picture{};
      picture.bits = 24;
      SetCurrentPicture(&picture);
      ColoursOf(picture).fillGradation = 1;
      ColoursOf(picture).linePenFlags = 1;
      GradationOf(picture, 1) = GradationDef{2, {0xFF0000, 0x0000FF}, {0, 100}};
      GradationOf(picture, 0) = GradationDef{2, {0x00FF00, 0xFF00FF}, {0, 100}};
      GradationRampKind.Set(uint8_t(c.method));
      const std::vector<uint32_t> basics = GradationBasics(c.caller == kPaletteLine ? 2 : 0, kW, kH);
      SetCurrentPicture(nullptr);
      EXPECT_EQ(basics.size(), size_t(kW) * kH);
      return basics.size() == size_t(kW) * kH ? basics[size_t(c.y) * kW + c.x] : 0xDEADu;
    }
  }
}

TEST(GradationFills, EachCallerPaintsThroughTheFillEngine) {
  ResetSettingsToFactory();
  ToolEvents.toolId = 0;
  const Case cases[] = {
      // One way along the angle: the white share, then a fade that stops short of black.
      {"partial, white share", kTransparency, kTransPartial, 70, 10, 10},
      {"partial, fading", kTransparency, kTransPartial, 70, 35, 10},
      {"partial, far edge", kTransparency, kTransPartial, 30, 39, 10},
      {"partial, width 0: the whole ramp fades", kTransparency, kTransPartial, 0, 38, 0},
      // There and back: both ends opaque, the fade by squares toward the middle.
      {"both ends, left", kTransparency, kTransBothEnds, 20, 1, 5},
      {"both ends, middle", kTransparency, kTransBothEnds, 20, 19, 5},
      {"both ends, right", kTransparency, kTransBothEnds, 20, 38, 5},
      // From the rim inward: the rim opaque, the middle faded.
      {"rectangle, rim", kTransparency, kTransRectangle, 50, 3, 10},
      {"rectangle, middle", kTransparency, kTransRectangle, 100, 20, 10},
      {"rectangle, corner", kTransparency, kTransRectangle, 60, 37, 17},
      {"ellipse, middle", kTransparency, kTransEllipse, 100, 19, 9},
      {"ellipse, half way", kTransparency, kTransEllipse, 70, 29, 12},
      {"ellipse, rim", kTransparency, kTransEllipse, 30, 1, 9},
      // The swatch: left to right, or backward when reversed, at either depth.
      {"swatch", kSwatch, 0, 0, 25, 3},
      {"swatch, last column", kSwatch, 0, 0, 39, 0},
      {"swatch reversed", kSwatch, 1, 0, 7, 19},
      {"grey swatch, last column", kSwatchGrey, 0, 0, 39, 8},
      // The palette's sample: the fill pair by the fill settings, the line pair by its own.
      {"palette fill sample", kPaletteFill, 0x00, 0, 13, 4},
      {"palette line sample, reversed", kPaletteLine, 0x01, 0, 30, 15},
  };
  for (const Case& c : cases) EXPECT_EQ(Expected(c), Rendered(c)) << c.what;
  ResetSettingsToFactory();
}

}  // namespace
