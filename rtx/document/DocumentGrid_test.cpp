// The grid over a view rectangle, and the status items' text fitted to its box.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

constexpr int kSide = 40;
constexpr uint32_t kGridRed = 0xFF0000;

class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    GridColour.Set(kGridRed);
  }
  void TearDown() override { ResetSettingsToFactory(); }
  void Draw(uint8_t flags, int32_t stepX, int32_t stepY, int32_t zoom, int32_t dpi) {
    GridFlags.Set(flags);
    GridStepX.Set(stepX);
    GridStepY.Set(stepY);
    uint32_t* p = canvas.Pixels();
    for (int i = 0; i < kSide * kSide; ++i) p[i] = 0xFFFFFF;
    DrawGrid(canvas.Get(), RECT{0, 0, kSide, kSide}, zoom, dpi, dpi);
  }
  uint32_t At(int x, int y) { return canvas.Pixels()[y * kSide + x] & 0xFFFFFF; }
  // The columns (or rows) that carry a line: grid colour with a white dot every eighth
  // pixel.
  std::set<int> Lines(bool vertical) {
    std::set<int> lines;
    for (int a = 0; a < kSide; ++a) {
      int red = 0;
      std::set<int> dots;
      for (int b = 0; b < kSide; ++b) {
        const uint32_t v = vertical ? At(a, b) : At(b, a);
        if (v == kGridRed) ++red;
        else dots.insert(b % 8);
      }
      if (red < kSide / 2) continue;  // crossed by lines of the other direction only
      EXPECT_EQ(kSide - kSide / 8, red) << a;
      EXPECT_EQ(1u, dots.size()) << a;
      lines.insert(a);
    }
    return lines;
  }
  DibCanvas canvas{kSide, kSide};
};

TEST_F(Grid, LinesAtTheStepsOfEachUnit) {
  // Pixels: every zoom * step / 16 screen pixels, the first one step in.
  Draw(0x10, 4, 4, 16, 72);
  EXPECT_EQ(std::set<int>({4, 8, 12, 16, 20, 24, 28, 32, 36}), Lines(true));
  EXPECT_TRUE(Lines(false).empty());
  Draw(0x20, 4, 5, 32, 72);
  EXPECT_EQ(std::set<int>({10, 20, 30}), Lines(false));
  EXPECT_TRUE(Lines(true).empty());
  // Closer than four screen pixels: no lines.
  Draw(0x30, 3, 3, 16, 72);
  EXPECT_TRUE(Lines(true).empty());
  // Tenths of a millimetre at 254 dpi: a line every step of ten at 100 %; at 50 % below
  // the 96 threshold.
  Draw(0x11, 10, 10, 16, 254);
  EXPECT_EQ(std::set<int>({10, 20, 30}), Lines(true));
  Draw(0x11, 10, 10, 8, 254);
  EXPECT_TRUE(Lines(true).empty());
  // Hundredths of an inch at 100 dpi, 200 %: every 2 * 8 screen pixels.
  Draw(0x22, 8, 8, 32, 100);
  EXPECT_EQ(std::set<int>({16, 32}), Lines(false));
}

// The size item's text is drawn in a size of the font at which it fits its box.
TEST(StatusItems, TheSizeTextFitsItsItem) {
  HDC dc = CreateCompatibleDC(nullptr);
  vdatadef p = {};
  p.bits = 24;
  p.width = 9999;
  p.height = 9999;
  p.xDpi = 1;
  p.yDpi = 1;
  const int width = 9 * GetSystemMetrics(SM_CYHSCROLL);
  for (int unit : {0, 1, 2}) {
    const std::string text = SizeItemText(p, unit);
    const int height = ItemFontHeight(dc, text, width);
    LOGFONTA font = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    if (height) font.lfHeight = -height;
    HFONT f = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE extent;
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &extent);
    SelectObject(dc, old);
    DeleteObject(f);
    EXPECT_LE(extent.cx, width - 4) << unit << " " << height;
  }
  EXPECT_EQ(0, ItemFontHeight(dc, "x1", 2 * GetSystemMetrics(SM_CYHSCROLL)));
  DeleteDC(dc);
}

}  // namespace
