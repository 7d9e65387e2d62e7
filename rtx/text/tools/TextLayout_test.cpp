// The layout and glyph engine with the numbers the text tools rely on: oversampled
// coverage, line placement by mode, the next line's anchor, the spacing fit, and glyph
// pixels against GDI's own one-bit drawing of the same character.
#include "rtx/text/tools/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/files/TextObject.h"

namespace {

// A one-bit bitmap of w x h with the listed pixels set.
std::vector<uint8_t> Bits(int w, int h, std::initializer_list<std::pair<int, int>> set, int* stride) {
  *stride = (w + 31) / 32 * 4;
  std::vector<uint8_t> b(size_t(*stride) * h, 0);
  for (auto [x, y] : set) b[size_t(y) * *stride + x / 8] |= uint8_t(0x80 >> (x & 7));
  return b;
}

void Settings(const char* western, uint16_t size, int32_t mode, int32_t spacing = 0) {
  ResetSettingsToFactory();
  std::memset(ProgramSettings + kWesternFaceOffset, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + kWesternFaceOffset, western, std::strlen(western));
  TextSize.Set(size);
  TextLayoutMode.Set(uint8_t(mode));
  TextCharSpacing.Set(spacing);
  TextOptions.Set(0);
  TextStyleFlags.Set(0);
}

}  // namespace

TEST(TextLayout, OversampledCoverageWeighsTheBlock) {
  struct Case {
    const char* what;
    int factor;
    std::initializer_list<std::pair<int, int>> set;
    int want;
  };
  const Case cases[] = {
      {"lone centre bit, factor 3", 3, {{1, 1}}, 63},
      {"corner bit, factor 3", 3, {{0, 0}}, 15},
      {"lone centre bit, factor 5", 5, {{2, 2}}, 28},
      {"full block, factor 5", 5, {{0,0},{1,0},{2,0},{3,0},{4,0},{0,1},{1,1},{2,1},{3,1},{4,1},{0,2},{1,2},{2,2},{3,2},{4,2},{0,3},{1,3},{2,3},{3,3},{4,3},{0,4},{1,4},{2,4},{3,4},{4,4}}, 255},
      {"set bit without antialias", 1, {{0, 0}}, 255},
      {"clear bit without antialias", 1, {{1, 1}}, 0},
  };
  for (const Case& c : cases) {
    int stride = 0;
    const std::vector<uint8_t> bits = Bits(8, 8, c.set, &stride);
    EXPECT_EQ(c.want, BlockCoverage(bits.data(), stride, 0, 0, c.factor)) << c.what;
  }
}

TEST(TextLayout, ModesPlaceTheLineAroundTheAnchor) {
  for (int32_t mode : {kTextLeftAligned, kTextCentred, kTextRightAligned}) {
    Settings("Arial", 20, mode, 2);
    LineLetterImage engine;
    engine.LoadSpacing();
    engine.LoadSettings(nullptr);
    TextCharCell cells[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine.AddCell(cells, i, uint8_t("Wim"[i]), 0)) << mode;
    // Typing keeps the same places a whole-line layout gives (up to the half-width margin).
    const int32_t typedFirst = cells[0].x;
    const EdRect r = engine.LayOutLine(cells, 3);
    EXPECT_EQ(cells[1].x, cells[0].x + cells[0].advance + 2) << mode;
    EXPECT_LT(r.left, r.right) << mode;
    if (mode == kTextLeftAligned) {
      EXPECT_EQ(0, cells[0].x);
      EXPECT_EQ(0, typedFirst);
    } else if (mode == kTextRightAligned) {
      EXPECT_LE(r.right, 0);  // the line ends at the anchor
      EXPECT_LT(typedFirst, -cells[0].advance);
    } else {
      EXPECT_LT(r.left, 0);
      EXPECT_GT(r.right, 0);
    }
  }
}

TEST(TextLayout, EnterGoesOneLineDownAndSpacingFitStopsAtMinus80) {
  Settings("Arial", 200, kTextLeftAligned);
  TextLineSpacing.Set(4);
  LineLetterImage engine;
  engine.LoadSpacing();
  engine.LoadSettings(nullptr);
  TextCharCell cells[4];
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(engine.AddCell(cells, i, 'x', 0));
  cells[3].height = 20;
  const POINT next = engine.NextLineOrigin(cells, 4, POINT{100, 100});
  EXPECT_EQ(100, next.x);
  EXPECT_EQ(124, next.y);
  engine.FitCharSpacing(cells, 4, 1);  // far too narrow
  EXPECT_EQ(-80, engine.charSpacing);
  EXPECT_EQ(-80, TextCharSpacing.Get());
  engine.FitCharSpacing(cells, 4, 100000);
  EXPECT_EQ(500, engine.charSpacing);
}

TEST(TextLayout, GlyphPixelsMatchGdisOwnOneBitDrawing) {
  Settings("Arial", 40, kTextLeftAligned);
  LineLetterImage engine;
  engine.LoadSpacing();
  engine.LoadSettings(nullptr);
  TextCharCell cell[1];
  ASSERT_TRUE(engine.AddCell(cell, 0, 'A', 0));
  TextGlyph glyph;
  ASSERT_TRUE(engine.RenderGlyph(cell[0], &glyph));
  int ink = 0;
  for (uint8_t v : glyph.coverage) {
    EXPECT_TRUE(v == 0 || v == 255);
    ink += v ? 1 : 0;
  }
  // GDI's own monochrome bitmap of the same character.
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP mono = ::CreateBitmap(200, 100, 1, 1, nullptr);
  HGDIOBJ oldBitmap = ::SelectObject(dc, mono);
  ::PatBlt(dc, 0, 0, 200, 100, BLACKNESS);
  HFONT font = ::CreateFontA(-40, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::TextOutA(dc, 20, 10, "A", 1);
  int reference = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) reference += ::GetPixel(dc, x, y) != 0 ? 1 : 0;
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(mono);
  ::DeleteDC(dc);
  EXPECT_GT(reference, 100);
  EXPECT_EQ(reference, ink);
}

TEST(TextLayout, ComposedTextCarriesColourAndCoverage) {
  Settings("Arial", 30, kTextLeftAligned);
  TextOptions.Set(kTextOptAntialias);
  LineLetterImage engine;
  engine.LoadSpacing();
  engine.LoadSettings(nullptr);  // 24-bit, factor 3
  EXPECT_EQ(3, engine.factor);
  engine.textColour = 0x00FF0000;  // red
  TextCharCell cells[2];
  ASSERT_TRUE(engine.AddCell(cells, 0, 'H', 0));
  ASSERT_TRUE(engine.AddCell(cells, 1, 'i', 0));
  Colorpctldef image{};
  POINT at{};
  ASSERT_TRUE(engine.ComposeTextImage(cells, 2, POINT{50, 60}, &image, &at));
  EXPECT_EQ(24, image.bits);
  int full = 0, partial = 0;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t m = image.mask[y * image.maskRowBytes + x];
      const uint8_t* p = image.pixels + y * image.rowBytes + x * 3;
      if (m == 255) {
        ++full;
        EXPECT_EQ(0, p[0]);
        EXPECT_EQ(255, p[2]);
      } else if (m) {
        ++partial;
      }
    }
  EXPECT_GT(full, 20);
  EXPECT_GT(partial, 10);  // antialiased edges
  EXPECT_LT(at.y, 60);     // the cells hang above the baseline anchor
  FreeComposedText(&image);
}

// The size setting is 16-bit: whatever stands in it, the rasteriser gets 8..999, the range
// stored characters hold.
TEST(TextLayout, SizesOutsideTheStoredRangeNeverReachTheRasteriser) {
  const struct {
    uint16_t stored;
    uint16_t used;
  } cases[] = {{4464, 999}, {1000, 999}, {999, 999}, {8, 8}, {7, 8}, {0, 8}};
  for (const auto& c : cases) {
    Settings("Arial", c.stored, kTextLeftAligned);
    LineLetterImage engine;
    engine.LoadSettings(nullptr);
    EXPECT_EQ(c.used, engine.size) << c.stored;
    TextCharCell cell[1];
    ASSERT_TRUE(engine.AddCell(cell, 0, 'M', 0));
    EXPECT_EQ(c.used, cell[0].size) << c.stored;
  }
}

// Modes 3 and 4 write a column in the Japanese face's vertical form, Western letters too:
// cells go down by their advance and the spacing, bottom-aligned columns end at the anchor,
// the next column is to the left, and a character drawn on its side is turned upright.
TEST(TextLayout, VerticalModesWriteAColumnOfUprightCharacters) {
  for (int32_t mode : {kTextTopAligned, kTextBottomAligned}) {
    Settings("Arial", 30, mode, 3);
    TextLineSpacing.Set(5);
    LineLetterImage engine;
    engine.LoadSpacing();
    engine.LoadSettings(nullptr);
    ASSERT_TRUE(engine.Vertical());
    TextCharCell cells[3];
    const char* text = "一a二";
    ASSERT_TRUE(engine.AddCell(cells, 0, uint8_t(text[0]), uint8_t(text[1])));
    ASSERT_TRUE(engine.AddCell(cells, 1, 'a', 0));
    ASSERT_TRUE(engine.AddCell(cells, 2, uint8_t(text[3]), uint8_t(text[4])));
    const int32_t typed[3] = {cells[0].y, cells[1].y, cells[2].y};
    const EdRect r = engine.LayOutLine(cells, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ('@', cells[i].face[0]) << i;
      EXPECT_STREQ("ＭＳ ゴシック", cells[i].face + 1) << i;
      EXPECT_EQ(5, cells[i].faceFlags & 5) << i;
      EXPECT_EQ(-15, cells[i].x) << "centred across the column on the anchor";
      // Typing places as the whole layout does, up to the half-size margin at the bottom.
      EXPECT_EQ(typed[i] - typed[0], cells[i].y - cells[0].y) << i;
      if (mode == kTextTopAligned) EXPECT_EQ(typed[i], cells[i].y) << i;
    }
    EXPECT_EQ(cells[0].y + cells[0].advance + 3, cells[1].y);
    EXPECT_EQ(cells[1].y + cells[1].advance + 3, cells[2].y);
    if (mode == kTextTopAligned) EXPECT_EQ(0, cells[0].y);
    else EXPECT_LE(r.bottom, 0) << "the column ends at the anchor";
    EXPECT_GT(r.bottom - r.top, r.right - r.left) << "a column is taller than wide";
    const POINT next = engine.NextLineOrigin(cells, 3, POINT{200, 100});
    EXPECT_EQ(100, next.y);
    EXPECT_EQ(200 - 5 - engine.LineExtent(cells, 3), next.x) << "the next column to the left";
  }
  // "一" upright is a horizontal stroke: its ink is wider than tall.
  Settings("Arial", 40, kTextTopAligned);
  LineLetterImage engine;
  engine.LoadSpacing();
  engine.LoadSettings(nullptr);
  TextCharCell cell[1];
  ASSERT_TRUE(engine.AddCell(cell, 0, uint8_t("一"[0]), uint8_t("一"[1])));
  TextGlyph glyph;
  ASSERT_TRUE(engine.RenderGlyph(cell[0], &glyph));
  int left = glyph.width, right = -1, top = glyph.height, bottom = -1;
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x)
      if (glyph.coverage[size_t(y) * glyph.width + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left) << "ink";
  EXPECT_GT(right - left, 4 * (bottom - top + 1)) << "a horizontal stroke";
}

// The shadow falls right and down (left and up with the distances' top bits) in the
// decoration colour at the shadow opacity; the border rims the letters in the decoration
// colour; neither covers the letters' own full pixels.
TEST(TextLayout, ShadowAndBorderAreDrawnInTheDecorationColour) {
  struct Case {
    const char* what;
    uint8_t style, dx, dy;
    int32_t shadowOpacity;
    int wantDx, wantDy;  // where a decoration pixel must lie from the letter's full pixel
    uint8_t wantCoverage;
  };
  const Case cases[] = {
      {"shadow right and down", kTextShadow, 4, 4, 100, 4, 4, 255},
      {"shadow left and up", kTextShadow, 0x84, 0x84, 100, -4, -4, 255},
      {"half-opaque shadow", kTextShadow, 4, 4, 50, 4, 4, 127},
      {"border", kTextBorder, 0, 0, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Settings("Arial", 40, kTextLeftAligned);
    TextStyleFlags.Set(c.style);
    TextShadowDx.Set(c.dx);
    TextShadowDy.Set(c.dy);
    TextShadowOpacity.Set(uint8_t(c.shadowOpacity));
    LineLetterImage engine;
    engine.LoadSpacing();
    engine.LoadSettings(nullptr);
    engine.textColour = 0x00FF0000;        // red letters
    engine.decorationColour = 0x000000FF;  // blue decoration
    TextCharCell cells[1];
    ASSERT_TRUE(engine.AddCell(cells, 0, 'I', 0)) << c.what;
    Colorpctldef image{};
    POINT at{};
    ASSERT_TRUE(engine.ComposeTextImage(cells, 1, POINT{50, 60}, &image, &at)) << c.what;
    auto mask = [&](int x, int y) { return image.mask[size_t(y) * image.maskRowBytes + x]; };
    auto pixel = [&](int x, int y) {
      const uint8_t* p = image.pixels + size_t(y) * image.rowBytes + size_t(x) * 3;
      return uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
    };
    int red = 0, blue = 0, blueRight = 0, found = 0;
    for (int y = 0; y < int(image.height); ++y)
      for (int x = 0; x < int(image.width); ++x) {
        if (mask(x, y) == 255 && pixel(x, y) == 0xFF0000) ++red;
        if (mask(x, y) && pixel(x, y) == 0x0000FF) {
          ++blue;
          if (mask(x, y) != 255 && c.wantCoverage == 255) ADD_FAILURE() << c.what << " shadow coverage";
        }
        // A full letter pixel with a clear one beyond the shadow's offset: a decoration
        // pixel of the expected coverage sits there.
        const int sx = x + c.wantDx, sy = y + c.wantDy;
        if (c.wantCoverage && mask(x, y) == 255 && pixel(x, y) == 0xFF0000 && sx >= 0 && sy >= 0 &&
            sx < int(image.width) && sy < int(image.height) && pixel(sx, sy) == 0x0000FF) {
          ++found;
          EXPECT_NEAR(c.wantCoverage, mask(sx, sy), 1) << c.what;
        }
        if (pixel(x, y) == 0x0000FF && x > 0 && mask(x - 1, y) == 255 && pixel(x - 1, y) == 0xFF0000) ++blueRight;
      }
    EXPECT_GT(red, 30) << c.what << ": the letters keep their colour";
    EXPECT_GT(blue, 20) << c.what << ": decoration pixels";
    if (c.wantCoverage) EXPECT_GT(found, 10) << c.what;
    else EXPECT_GT(blueRight, 10) << c.what << ": a rim right beside the letters";
    FreeComposedText(&image);
  }
}

// Composing 20 characters or more with progress shows "処理中..." with a stop button; a stop
// (Escape held) ends composing with the characters rendered so far, which still make an
// image. Fewer characters, or no progress asked, compose the whole line.
SHORT WINAPI EscapeHeld(int key) { return key == VK_ESCAPE ? SHORT(0x8000) : SHORT(0); }

TEST(TextLayout, LongTextsShowProgressAndStopWhereTheUserStops) {
  Settings("Arial", 20, kTextLeftAligned);
  LineLetterImage engine;
  engine.LoadSpacing();
  engine.LoadSettings(nullptr);
  struct Case {
    int32_t count;
    bool progress, escape, whole;
  };
  const Case cases[] = {
      {25, false, true, true},   // no progress asked: no stop either
      {19, true, true, true},    // below 20 characters no indicator
      {25, true, false, true},   // shown, not stopped
      {25, true, true, false},   // stopped after the first character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.progress << " " << c.escape);
    std::vector<TextCharCell> cells(size_t(c.count));
    for (int32_t i = 0; i < c.count; ++i) ASSERT_TRUE(engine.AddCell(cells.data(), i, 'W', 0));
    engine.LayOutLine(cells.data(), c.count);
    SetProgressKeyReader(c.escape ? EscapeHeld : nullptr);
    Colorpctldef image{};
    POINT at{};
    ASSERT_TRUE(engine.ComposeTextImage(cells.data(), c.count, POINT{0, 40}, &image, &at, c.progress));
    SetProgressKeyReader(nullptr);
    EXPECT_FALSE(IsProgressShown()) << "closed again";
    const int32_t whole = cells[size_t(c.count - 1)].x + cells[size_t(c.count - 1)].advance;
    if (c.whole) EXPECT_GE(int32_t(image.width), whole - 4);
    else EXPECT_LT(int32_t(image.width), whole / 4);
    FreeComposedText(&image);
  }
}
