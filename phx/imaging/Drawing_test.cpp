// Drawing into memory DIB sections, on a true-colour screen and with the palette-screen
// mode forced.
#include "phx/imaging/DrawShapes.h"

#include <gtest/gtest.h>

#include "albumpicture/testing/ImagingTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace imagingtest;

namespace {

// A 24-bit top-down DIB section selected into a memory DC, filled with one colour.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill = RGB(9, 9, 9)) : w_(w), h_(h) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so row 0 is the top one and At can multiply y
    // by the row size without turning it over.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The DC's former bitmap is kept because the destructor has to put it back: GDI does not
    // delete a bitmap that is still selected into a DC.
    old_ = SelectObject(dc_, bitmap_);
    FillRectRop(dc_, 0, 0, w, h, fill, PATCOPY);
    // GDI may batch its calls, so the fill is flushed to the section's memory before that memory
    // is read through the pointer.
    GdiFlush();
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Reads straight from the section's memory, after a flush so that batched drawing has arrived
  // there. The rows are padded to four bytes (10 pixels take 30 bytes, stored as 32) and hold
  // blue, green, red. The coordinates are not checked, so they must lie inside the canvas.
  COLORREF At(int x, int y) {
    GdiFlush();
    const uint8_t* p = bits_ + size_t(y) * RowBytes(uint32_t(w_), 24) + x * 3;
    return RGB(p[2], p[1], p[0]);
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint8_t* bits_ = nullptr;
};

// The colour behind an index 36 * red + 6 * green + blue, where each level runs from 0 to 5 in
// steps of 51. Index 87 = 2 * 36 + 2 * 6 + 3 gives RGB(102, 102, 153). Meant for indices 0 to 215.
COLORREF ScreenColour(uint8_t index) {
  return RGB(51 * (index / 36), 51 * (index / 6 % 6), 51 * (index % 6));
}

// Keeps a drawing buffer of the minimum size alive for the length of a test and sets the
// palette-screen mode back before and after it, so a test may force the mode without resetting it.
class DrawingTest : public ::testing::Test {
 protected:
  DrawingTest() : buffer(0) { ForcePaletteScreen(false); }
  // Runs even when a failed ASSERT leaves the test body early, so the forced mode does not carry
  // over into the next test.
  ~DrawingTest() override { ForcePaletteScreen(false); }
  DrawingBuffer buffer;
};

}  // namespace

// The block is shared by the DrawingBuffer objects: the first one creates it, a later one may
// enlarge it but does not become its creator, and it goes when the creator does.
TEST(DrawingBufferTest, MinimumAndReplacement) {
  // Holds as long as no other DrawingBuffer is alive here; one left over would make first a mere
  // user of its block.
  ASSERT_EQ(DrawingBuffer::Block(), nullptr);
  {
    DrawingBuffer first(0);
    EXPECT_TRUE(first.IsCreator());
    EXPECT_EQ(DrawingBuffer::Size(), 524288u);
    {
      DrawingBuffer second(0x100000);
      EXPECT_FALSE(second.IsCreator());
      EXPECT_EQ(DrawingBuffer::Size(), 0x100000u);
      DrawingBuffer third(16);
      EXPECT_EQ(DrawingBuffer::Size(), 0x100000u);  // large enough already
    }
    EXPECT_EQ(DrawingBuffer::Size(), 0x100000u);  // the creator still holds it
  }
  EXPECT_EQ(DrawingBuffer::Block(), nullptr);
}

// A component's level is its value / 51, raised by one where the remainder exceeds the threshold
// of that pixel's place in an 8 x 8 matrix. A remainder of 0 must stay down even at threshold 0,
// so the comparison is strict.
TEST(DitherTest, Levels) {
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(DitherIndex(x, y, 51, 51, 51), 36 + 6 + 1);      // remainder 0: level 1
      EXPECT_EQ(DitherIndex(x, y, 101, 101, 101), 72 + 12 + 2);  // remainder 50: always up
      EXPECT_EQ(DitherIndex(x, y, 255, 0, 255), 180 + 5);
    }
  // 60: remainder 9; the threshold at (0,0) is 0 (up), at (1,0) 33 * 50 / 64 = 25 (down).
  EXPECT_EQ(DitherIndex(0, 0, 60, 0, 0), 72);
  // 60 is level 1 with remainder 9, which does not exceed 25: level 1, index 36.
  EXPECT_EQ(DitherIndex(1, 0, 60, 0, 0), 36);
  // The matrix repeats every 8 pixels both ways, so (9, 8) uses the threshold of (1, 0).
  EXPECT_EQ(DitherIndex(9, 8, 60, 0, 0), 36);
}

TEST_F(DrawingTest, TrueColourDrawsDirectlyStretched) {
  ImageRecord p = MakeImage(2, 2, 24);
  SetRgb(p, 0, 0, 255, 0, 0);
  SetRgb(p, 1, 1, 0, 0, 255);
  Canvas c(8, 8);
  // The right and bottom edges are exclusive: the 2 x 2 picture fills pixels 2 to 5 each way, so
  // each source pixel becomes a 2 x 2 block and (5, 5) is the last one drawn.
  ASSERT_TRUE(DrawImage(c.dc(), RECT{2, 2, 6, 6}, p));
  EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(c.At(3, 3), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 5), RGB(0, 0, 255));
  EXPECT_EQ(c.At(1, 1), RGB(9, 9, 9));
  FreeImage(p);
}

TEST_F(DrawingTest, PaletteScreenDithersFullColourAndGrey) {
  ForcePaletteScreen(true);
  ImageRecord p = MakeImage(16, 8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) SetRgb(p, x, y, 60, 102, 153);
  Canvas c(20, 10);
  // The rectangle has the picture's own size, so nothing is stretched, and its corner is not a
  // multiple of 8. The expected indices use canvas coordinates, which ties the dither pattern to
  // the destination and not to the picture. Green 102 and blue 153 are exact levels; red 60
  // switches between 1 and 2, giving index 51 or 87.
  ASSERT_TRUE(DrawImage(c.dc(), RECT{3, 1, 19, 9}, p));
  for (int y = 1; y < 9; ++y)
    for (int x = 3; x < 19; ++x)
      ASSERT_EQ(c.At(x, y), ScreenColour(DitherIndex(x, y, 60, 102, 153))) << x << "," << y;
  FreeImage(p);
  // A grey picture has 256 colours: dithered too.
  ImageRecord g = MakeImage(4, 4, 8, 256, kImageGrey);
  for (int i = 0; i < 256; ++i) g.palette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i)};
  std::memset(g.pixels, 60, size_t(g.pixelBytes));
  Canvas c2(4, 4);
  ASSERT_TRUE(DrawImage(c2.dc(), RECT{0, 0, 4, 4}, g));
  // Grey 60 goes up to level 2 at (0, 0), index 86 or RGB(102, 102, 102), and stays at level 1 at
  // (1, 0), index 43 or RGB(51, 51, 51).
  EXPECT_EQ(c2.At(0, 0), ScreenColour(DitherIndex(0, 0, 60, 60, 60)));
  EXPECT_EQ(c2.At(1, 0), ScreenColour(DitherIndex(1, 0, 60, 60, 60)));
  FreeImage(g);
}

TEST_F(DrawingTest, FewColoursDrawDirectlyEvenOnPaletteScreens) {
  ForcePaletteScreen(true);
  ImageRecord p = MakeImage(4, 4, 8, 16);
  // The first of the four values does not show in the drawn colour; red, green and blue follow it.
  // Entry 5 is {5, 6, 2, 3} and appears as RGB(6, 2, 3).
  for (int i = 0; i < 16; ++i) p.palette[i] = {uint8_t(i), uint8_t(i + 1), 2, 3};
  std::memset(p.pixels, 5, size_t(p.pixelBytes));
  Canvas c(4, 4);
  ASSERT_TRUE(DrawImage(c.dc(), RECT{0, 0, 4, 4}, p));
  EXPECT_EQ(c.At(2, 2), RGB(6, 2, 3));  // not a screen palette colour
  FreeImage(p);
  // 256 colours: dithered by DrawImage and with the 16-colour flag, direct without it.
  ImageRecord q = MakeImage(4, 4, 8, 256);
  for (int i = 0; i < 256; ++i) q.palette[i] = {uint8_t(i), 7, 8, 9};
  Canvas c2(4, 4), c3(4, 4);
  ASSERT_TRUE(DrawImageOnPaletteScreen(c2.dc(), RECT{0, 0, 4, 4}, q, false));
  EXPECT_EQ(c2.At(1, 1), RGB(7, 8, 9));
  ASSERT_TRUE(DrawImageOnPaletteScreen(c3.dc(), RECT{0, 0, 4, 4}, q, true));
  EXPECT_EQ(c3.At(1, 1), ScreenColour(DitherIndex(1, 1, 7, 8, 9)));
  FreeImage(q);
  // Indices beyond a 20-entry palette show its first colour.
  ImageRecord few = MakeImage(2, 1, 8, 20);
  for (int i = 0; i < 20; ++i) few.palette[i] = {uint8_t(i), 255, 255, 255};
  // Entry 0 is black and the others have full red, green and blue, so the black pixel expected
  // below can come from no other entry.
  few.palette[0] = {0, 0, 0, 0};
  few.pixels[0] = 200;
  Canvas c4(2, 1);
  ASSERT_TRUE(DrawImage(c4.dc(), RECT{0, 0, 2, 1}, few));
  EXPECT_EQ(c4.At(0, 0), RGB(0, 0, 0));
  FreeImage(few);
}

TEST_F(DrawingTest, BandsRestartTheDitherRowOnPaletteScreens) {
  ForcePaletteScreen(true);
  // 1024 bytes a dithered row: 512 rows a band of the 512 KB buffer.
  ImageRecord p = MakeImage(1024, 520, 24);
  // Every 97th column is set to grey 60; the checks read column 97, the second of these.
  for (int y = 0; y < 520; ++y)
    for (int x = 0; x < 1024; x += 97) SetRgb(p, x, y, 60, 60, 60);
  Canvas c(1024, 520);
  ASSERT_TRUE(DrawImageOnPaletteScreen(c.dc(), RECT{0, 0, 1024, 520}, p, true));
  EXPECT_EQ(c.At(97, 3), ScreenColour(DitherIndex(97, 3, 60, 60, 60)));
  EXPECT_EQ(c.At(97, 512 + 1), ScreenColour(DitherIndex(97, 1, 60, 60, 60)));
  EXPECT_EQ(c.At(97, 512 + 3), ScreenColour(DitherIndex(97, 3, 60, 60, 60)));
  FreeImage(p);
}

TEST_F(DrawingTest, DibPartsAreClippedInProportion) {
  // 8 x 2 bottom-up: left half red, right half blue.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } dib = {};
  dib.h.biSize = sizeof dib.h;
  dib.h.biWidth = 8;
  dib.h.biHeight = 2;
  dib.h.biPlanes = 1;
  dib.h.biBitCount = 24;
  // Eight pixels of three bytes make 24, already a multiple of four, so the rows need no padding.
  // Both rows are alike, so the bottom-up order does not affect the result.
  uint8_t bits[2][24];
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      bits[y][x * 3] = x < 4 ? 0 : 255;
      bits[y][x * 3 + 1] = 0;
      bits[y][x * 3 + 2] = x < 4 ? 255 : 0;
    }
  Canvas c(16, 4);
  // Destination 16 wide from -8: its left half lies outside the clip.
  ASSERT_TRUE(DrawDibRop(c.dc(), RECT{0, 0, 16, 4}, RECT{-8, 0, 8, 4},
                         reinterpret_cast<BITMAPINFO*>(&dib), bits, RECT{0, 0, 8, 2}, SRCCOPY));
  // The destination doubles the source in width, so canvas column 0, eight pixels in from its left
  // edge, shows source column 4, the first blue one.
  EXPECT_EQ(c.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(c.At(7, 3), RGB(0, 0, 255));
  // Column 8 is the destination's exclusive right edge: inside the clip, but not drawn.
  EXPECT_EQ(c.At(8, 0), RGB(9, 9, 9));
}

TEST_F(DrawingTest, DibRowsAreRepeatedOrSkipped) {
  // 1 x 4 top-down 8-bit: rows of entries 0, 1, 2, 3.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[4];
  } dib = {};
  dib.h.biSize = sizeof dib.h;
  dib.h.biWidth = 1;
  dib.h.biHeight = -4;
  dib.h.biPlanes = 1;
  dib.h.biBitCount = 8;
  dib.h.biClrUsed = 4;
  // RGBQUAD is ordered blue, green, red, so the entries are reds of 10, 20, 30 and 40, and the
  // colour tells which source row was used.
  for (int i = 0; i < 4; ++i) dib.c[i] = RGBQUAD{0, 0, BYTE(10 * (i + 1)), 0};
  // One pixel a row, padded to the four bytes a DIB row needs.
  const uint8_t bits[4][4] = {{0}, {1}, {2}, {3}};
  Canvas tall(1, 8), low(1, 2);
  ASSERT_TRUE(DrawDibRop(tall.dc(), RECT{0, 0, 1, 8}, RECT{0, 0, 1, 8},
                         reinterpret_cast<BITMAPINFO*>(&dib), bits, RECT{0, 0, 1, 4}, SRCCOPY));
  // Each source row serves two destination rows: row 5 shows source row 2, red 30.
  for (int y = 0; y < 8; ++y) EXPECT_EQ(tall.At(0, y), RGB(10 * (y / 2 + 1), 0, 0)) << y;
  ASSERT_TRUE(DrawDibRop(low.dc(), RECT{0, 0, 1, 2}, RECT{0, 0, 1, 2},
                         reinterpret_cast<BITMAPINFO*>(&dib), bits, RECT{0, 0, 1, 4}, SRCCOPY));
  EXPECT_EQ(low.At(0, 0), RGB(10, 0, 0));  // the first source row of each destination row
  // Destination row 1 starts at source row 1 * 4 / 2 = 2; rows 1 and 3 are skipped, not blended
  // in.
  EXPECT_EQ(low.At(0, 1), RGB(30, 0, 0));
}

TEST_F(DrawingTest, BitmapsOfPicturesAndMaskedCopies) {
  ImageRecord p = MakeImage(4, 1, 24);
  SetRgb(p, 0, 0, 10, 20, 30);
  BuildKeyColourMask(p, 0);  // black pixels transparent
  Canvas c(4, 1, RGB(200, 200, 200));
  HBITMAP picture = CreateImageBitmap(c.dc(), p);
  HBITMAP mask = CreateMaskBitmap(c.dc(), p);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(mask, nullptr);
  HDC memory = CreateCompatibleDC(c.dc());
  // No mask is passed here, and the copy still succeeds; without a picture, as in the next call,
  // it returns false.
  EXPECT_TRUE(TransparentBlit(c.dc(), RECT{0, 0, 4, 1}, memory, picture, nullptr, 0, 0));
  EXPECT_EQ(c.At(0, 0), RGB(10, 20, 30));
  EXPECT_FALSE(TransparentBlit(c.dc(), RECT{0, 0, 4, 1}, memory, nullptr, nullptr, 0, 0));
  // The memory DC goes first, so neither bitmap can still be selected into it when it is deleted.
  DeleteDC(memory);
  DeleteObject(picture);
  DeleteObject(mask);
  ImageRecord odd = MakeImage(2, 2, 8);
  odd.bits = 4;
  EXPECT_EQ(CreateImageBitmap(c.dc(), odd), nullptr);
  // The true depth is put back so that the record describes its own pixels again when it is freed.
  odd.bits = 8;
  FreeImage(odd);
  FreeImage(p);
}

// The colours of a device bitmap's first row, read back through a 24-bit DIB.
std::vector<COLORREF> FirstRow(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  std::vector<uint8_t> bits(size_t(RowBytes(uint32_t(width), 24)) * height);
  // GetDIBits returns the number of rows copied. A failure is recorded but does not stop the test;
  // the zeroed buffer then reads as black.
  EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(height), bits.data(), &bi, DIB_RGB_COLORS), height);
  std::vector<COLORREF> row;
  for (int x = 0; x < width; ++x) row.push_back(RGB(bits[x * 3 + 2], bits[x * 3 + 1], bits[x * 3]));
  return row;
}

// The mask bitmap follows the mask's own kind: a grey picture's 8-bit mask and a
// full-colour picture's 1-bit mask (plug-ins deliver either) show their opacities.
TEST_F(DrawingTest, MaskBitmapsFollowTheMaskKind) {
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  Canvas c(4, 1);
  ImageRecord grey = MakeImage(4, 1, 8, 0, kImageGrey);
  // Pixel 0 stays at 0, the key value, and becomes the transparent one.
  grey.pixels[1] = grey.pixels[2] = grey.pixels[3] = 200;
  BuildKeyColourMask(grey, 0);  // 8-bit mask 0, 255, 255, 255
  ASSERT_TRUE(grey.flags & kImageMask8);
  HBITMAP mask = CreateMaskBitmap(c.dc(), grey);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(FirstRow(c.dc(), mask, 4, 1), (std::vector<COLORREF>{black, white, white, white}));
  DeleteObject(mask);
  FreeImage(grey);
  ImageRecord full = MakeImage(4, 1, 24, 0, kImageHasMask);  // 1-bit mask
  ASSERT_EQ(full.maskRowBytes, 4);
  // 0xA0 is 1010 0000 in binary, and the highest bit belongs to the leftmost pixel.
  full.mask[0] = 0xA0;  // opaque, transparent, opaque, transparent
  mask = CreateMaskBitmap(c.dc(), full);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(FirstRow(c.dc(), mask, 4, 1), (std::vector<COLORREF>{white, black, white, black}));
  DeleteObject(mask);
  FreeImage(full);
}

TEST_F(DrawingTest, FramesFillsAndPatterns) {
  Canvas c(10, 10);
  // A thickness of 0 draws nothing.
  DrawFrameRect(c.dc(), 1, 1, 8, 8, RGB(255, 0, 0), 0);
  EXPECT_EQ(c.At(1, 1), RGB(9, 9, 9));
  // The frame reaches from 1 to 8 each way, so at thickness 2 its sides cover 1 to 2 and 7 to 8,
  // and (5, 5) stays inside, untouched.
  DrawFrameRect(c.dc(), 1, 1, 8, 8, RGB(255, 0, 0), 2);
  EXPECT_EQ(c.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(c.At(2, 8), RGB(255, 0, 0));
  EXPECT_EQ(c.At(8, 5), RGB(255, 0, 0));
  EXPECT_EQ(c.At(5, 5), RGB(9, 9, 9));
  // The highest bit is the leftmost column: 0x0F gives columns 0 to 3 a 0 bit and columns 4 to 7 a
  // 1 bit.
  const uint8_t stripes[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
  Canvas p(8, 2, RGB(1, 2, 3));
  FillPatternRect(p.dc(), RECT{0, 0, 8, 2}, stripes, RGB(0, 255, 0));
  EXPECT_EQ(p.At(0, 0), RGB(0, 255, 0));  // bit 0: the colour
  EXPECT_EQ(p.At(6, 1), RGB(1, 2, 3));    // bit 1: kept
}

TEST_F(DrawingTest, TextFitting) {
  Canvas c(200, 20);
  // -1 means that the whole text fits; otherwise the result is a length in bytes.
  EXPECT_EQ(TextFitLength(c.dc(), RECT{0, 0, 200, 20}, "ab"), -1);
  const int fit = TextFitLength(c.dc(), RECT{0, 0, 20, 20}, "表ソ表ソ表ソ表ソ表ソ");
  EXPECT_GE(fit, 0);
  EXPECT_EQ(fit % 2, 0);  // never half a double-byte character

  // What the ellipsis drawing shows: the text itself when it fits, else the most whole
  // characters that fit with "..." after them; nothing in an empty rectangle.
  auto same = [](Canvas& a, Canvas& b, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  };
  auto width = [&](const std::string& s) {
    SIZE size{};
    // The + 1 takes the string's terminating zero into the measurement.
    GetTextExtentPoint32A(c.dc(), s.c_str(), int(s.size() + 1), &size);
    return size.cx;
  };
  const std::string text = "表ソ表ソ表ソ表ソ表ソ";
  std::string cut;
  // Grows the cut by one double-byte character, two bytes, as long as it still fits into 80
  // together with the dots.
  while (cut.size() < text.size() && width(text.substr(0, cut.size() + 2) + "...") <= 80)
    cut = text.substr(0, cut.size() + 2);
  ASSERT_FALSE(cut.empty());
  // With the check before it, this makes sure that the 80-wide cases really shorten the text: some
  // of it fits, but not the whole.
  ASSERT_LT(cut.size(), text.size());
  struct Case {
    const char* text;
    int width;
    UINT format;
    bool centre;
    std::string shown;  // empty: nothing drawn
  } const cases[] = {
      {"表ソ表ソ表ソ表ソ表ソ", 80, DT_LEFT, true, cut + "..."},
      {"表ソ表ソ表ソ表ソ表ソ", 80, DT_RIGHT, false, cut + "..."},
      {"表ソ", 200, DT_LEFT, true, "表ソ"},
      {"x", 0, DT_LEFT, false, ""},
  };
  for (const Case& k : cases) {
    Canvas drawn(200, 20), expected(200, 20);
    const RECT r{0, 0, k.width, 20};
    DrawTextEllipsis(drawn.dc(), r, k.text, k.format, k.centre);
    // For an empty text the expected canvas keeps its plain fill, so the comparison proves that
    // nothing was drawn.
    if (!k.shown.empty()) {
      RECT e = r;
      DrawTextA(expected.dc(), k.shown.c_str(), int(k.shown.size()), &e,
                k.format | DT_SINGLELINE | DT_NOPREFIX | (k.centre ? DT_VCENTER : 0));
    }
    EXPECT_TRUE(same(drawn, expected, 200, 20)) << k.text << " in " << k.width;
  }
}

TEST(FitSizeTest, StepsOfAThousandth) {
  struct Case {
    // With fit set, the result lies within the box; without it, the result covers the box. The
    // last case has a negative box side and leaves the size as it was.
    int boxW, boxH, w, h;
    bool fit;
    int outW, outH;
  } cases[] = {{150, 150, 300, 200, true, 150, 100},
               {300, 300, 100, 50, true, 300, 150},
               {150, 150, 300, 200, false, 224, 150},  // MulDiv rounds: 748 still covers
               {300, 300, 100, 50, false, 599, 300},
               {10, 10, 10, 10, true, 10, 10},
               {-1, 10, 5, 5, true, 5, 5}};
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    // Scales w and h in place by a whole number of thousandths. To cover 300 x 300 from 100 x 50,
    // 5990 is enough: 50 * 5.99 = 299.5 rounds to 300, and the width becomes 599. At 5989 the
    // height would round to 299.
    FitSizeStep1000(c.boxW, c.boxH, w, h, c.fit);
    EXPECT_EQ(w, c.outW) << c.boxW << " " << c.w << " " << c.fit;
    EXPECT_EQ(h, c.outH);
  }
}
