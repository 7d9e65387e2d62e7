// The opening page's blocks: measured, placed, scaled from the screen and drawn in memory.
#include "slidefiles/SlideTitles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// White text makes the drawn pixels show on the black canvas, and alignment 1 draws flush left in
// the block.
SlideTitleRecord Title(const char* text, int position = 1, int marginX = 0, int marginY = 0, int height = 48) {
  SlideTitleRecord t{};
  t.font.lfHeight = height;
  t.font.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(t.font.lfFaceName, "MS Gothic");
  t.textColor = RGB(255, 255, 255);
  t.position = position;
  t.alignment = 1;
  t.marginX = marginX;
  t.marginY = marginY;
  std::strcpy(t.text, text);
  return t;
}

// A 32-bit DIB section to draw into, black at first.
struct Canvas {
  Canvas(int w, int h) : w(w), h(h) {
    BITMAPINFO bi{};
    // The negative height makes the rows run top-down, and 32-bit pixels need no row padding, so
    // pixel (x, y) is bits[y * w + x].
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The box around every lit pixel; empty when none is.
  RECT Lit() const {
    // GDI may batch drawing calls; they must be finished before the pixels are read directly from
    // memory.
    GdiFlush();
    // The box starts inside out, so the first lit pixel sets all four edges, and with none lit
    // IsRectEmpty sees it as empty.
    RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (bits[y * w + x] & 0xFFFFFF) r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y),
                                             std::max<LONG>(r.right, x + 1), std::max<LONG>(r.bottom, y + 1)};
    return r;
  }
  int w, h;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  uint32_t* bits = nullptr;
};

TEST(TitleLayout, BlocksArePlacedByPositionAndMargins) {
  struct Case {
    int position, marginX, marginY, w, h, bw, bh, x, y;
  } cases[] = {
      {0, 64, 64, 640, 480, 100, 40, 270, 220},     // centred: the margins do not count
      {1, 64, 32, 640, 480, 100, 40, 64, 32},       //
      {2, 64, 32, 640, 480, 100, 40, 476, 32},      //
      {3, 64, 32, 640, 480, 100, 40, 64, 408},      //
      {4, 64, 64, 640, 480, 100, 40, 476, 376},     //
      {5, 64, 64, 640, 480, 100, 40, 0, 0},         // no such position: the origin
      {0, 0, 0, 100, 50, 301, 151, -100, -50},      // larger than the area: negative, halved toward zero
      {4, 10, 10, 100, 50, 200, 100, -110, -60},    //
  };
  // Position 4 in the fifth case gives x = 640 - 64 - 100 = 476 and y = 480 - 64 - 40 = 376. In
  // the oversized centred case x is -201 / 2 = -100, because integer division drops the half.
  for (const Case& c : cases) {
    const POINT p = PlaceTitleBlock(Title("x", c.position, c.marginX, c.marginY), c.w, c.h, c.bw, c.bh);
    EXPECT_EQ(c.x, p.x) << "position " << c.position;
    EXPECT_EQ(c.y, p.y) << "position " << c.position;
  }
}

TEST(TitleLayout, TheScreensGeometryIsScaledToTheArea) {
  SlideTitleRecord t = Title("x", 4, 64, 64, -48);
  t.font.lfWidth = 20;
  // The area is a quarter of the screen each way, so 48 becomes 12, 20 becomes 5 and 64 becomes
  // 16, with the sign of the height kept.
  const SlideTitleRecord small = ScaleTitleRecord(t, 256, 192, 1024, 768);
  EXPECT_EQ(-12, small.font.lfHeight);
  EXPECT_EQ(5, small.font.lfWidth);
  EXPECT_EQ(16, small.marginX);
  EXPECT_EQ(16, small.marginY);
  // The exact quarters would be -11.75 and 15.75; the integer divisions cut them to -11 and 15.
  const SlideTitleRecord odd = ScaleTitleRecord(Title("x", 4, 63, 63, -47), 256, 192, 1024, 768);
  EXPECT_EQ(-11, odd.font.lfHeight) << "truncated toward zero";
  EXPECT_EQ(15, odd.marginX);
  EXPECT_EQ(0, std::memcmp(t.text, small.text, sizeof t.text));
}

TEST(TitleLayout, LinesPitchAndATrailingLineEnd) {
  Canvas canvas(64, 64);
  // The final line end opens a third, empty line after "A" and "B".
  SlideTitleRecord t = Title("A\r\nB\r\n");
  t.lineSpacing = 50;
  HFONT font = CreateFontIndirectA(&t.font);
  ASSERT_NE(nullptr, font);
  // MeasureTitleText does not select the font it is given, so the caller has to.
  HGDIOBJ old = SelectObject(canvas.dc, font);
  const TitleTextLayout trailing = MeasureTitleText(canvas.dc, t, font);
  std::strcpy(t.text, "A\r\nB");
  const TitleTextLayout plain = MeasureTitleText(canvas.dc, t, font);
  std::strcpy(t.text, "A\rhidden\nB");
  const TitleTextLayout cut = MeasureTitleText(canvas.dc, t, font);
  t.lineSpacing = 0;
  const TitleTextLayout tight = MeasureTitleText(canvas.dc, t, font);
  SelectObject(canvas.dc, old);
  DeleteObject(font);

  EXPECT_GE(plain.lineHeight, 48);
  EXPECT_EQ(plain.lineHeight + plain.lineHeight * 50 / 100, plain.linePitch);
  // The exact pitch of 72 holds only if the measured line is 48 high; a font with taller lines is
  // covered by the general formula above.
  if (plain.lineHeight == 48) {
    EXPECT_EQ(72, plain.linePitch);
  }
  EXPECT_EQ(plain.lineHeight, tight.linePitch);
  EXPECT_EQ(3, trailing.lineCount);
  EXPECT_EQ(2, plain.lineCount);
  // The extra empty line adds exactly one pitch to the block, though it has no text.
  EXPECT_EQ(plain.blockHeight + plain.linePitch, trailing.blockHeight);
  EXPECT_EQ(plain.linePitch + plain.lineHeight, plain.blockHeight);
  // Had the text after the lone CR been measured, the "A" line would be wider than in the plain
  // text.
  EXPECT_EQ(plain.blockWidth, cut.blockWidth) << "a CR ends its line";
}

TEST(TitleDrawing, BlocksLandWhereTheyArePlacedAndEmptyTextsDrawNothing) {
  Canvas canvas(320, 240);
  SlideTitleRecord empty = Title("", 0);
  DrawTitleRecord(canvas.dc, canvas.w, canvas.h, empty);
  const RECT none = canvas.Lit();
  EXPECT_TRUE(IsRectEmpty(&none)) << "an empty text draws nothing";

  // Bottom right, margins 20 and 10: the lit pixels end inside the block's corner.
  const SlideTitleRecord corner = Title("AB\r\nC", 4, 20, 10, 24);
  DrawTitleRecord(canvas.dc, canvas.w, canvas.h, corner);
  const RECT lit = canvas.Lit();
  ASSERT_FALSE(IsRectEmpty(&lit));
  EXPECT_LE(lit.right, 300);
  EXPECT_LE(lit.bottom, 230);
  EXPECT_GT(lit.left, 160) << "a short block stays in the corner";
  EXPECT_GT(lit.top, 150);

  // The five records scaled to a quarter of the screen: a record after an empty one still draws.
  Canvas page(GetSystemMetrics(SM_CXSCREEN) / 4, GetSystemMetrics(SM_CYSCREEN) / 4);
  // Only the third record has a text, so the loop has to pass over empty ones on both sides of it.
  SlideTitleRecord titles[kSlideTitleCount] = {Title(""), Title(""), Title("Z", 1, 0, 0, 96), Title(""), Title("")};
  ScaleTitleRecords(page.dc, page.w, page.h, titles);
  const RECT small = page.Lit();
  ASSERT_FALSE(IsRectEmpty(&small));
  // A height of 96 scaled to a quarter is 24; two more pixels are allowed for.
  EXPECT_LE(small.bottom - small.top, 96 / 4 + 2) << "the font scaled with the area";
}

}  // namespace
