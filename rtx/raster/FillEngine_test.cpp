/*
 * Checks the fill engine by filling small pictures held in memory and comparing their bytes with
 * integer arithmetic worked out in the test. The picture helper makes itself the current picture
 * and resets the shared settings, so a test builds its picture first, then changes settings, then
 * builds an engine. Gradation tests give the engine a ramp and then its points before they ask for
 * an index or a fill; plain colour fills need no ramp. Polygon scanning is checked through mask
 * bits and spans, and the stand-alone sample image against an engine fill of the same size.
 */
#include "rtx/raster/FillEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/raster/ShapePens.h"

namespace {

// The current picture is held as a pointer to p, so the object must stay in place while it is
// current. The last one built is the current one, and destroying any of them leaves no picture
// current.
struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, alpha, mask;
  Picture(uint32_t bits, int width, int height, bool layer = false) {
    p.bits = bits;
    p.width = width;
    p.height = height;
    // Rows are rounded up to whole 32-bit words: 23 pixels of 24 bits are 552 bits, which makes 18
    // words, or 72 bytes for 69 bytes of colour.
    p.rowBytes = (uint32_t)(((width * (int)bits + 31) / 32) * 4);
    p.pixelBytes = p.rowBytes * height;
    pixels.assign(p.pixelBytes, 0);
    p.pixels = pixels.data();
    if (layer) {
      // The alpha plane has its own row length, a multiple of 4, so a layer 3 pixels wide has 4
      // alpha bytes a row.
      p.alphaRowBytes = (uint32_t)((width + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)height, 0);
      p.alpha = alpha.data();
    }
    SetCurrentPicture(&p);
    // The settings outlive the picture, so values left by an earlier test would carry over without
    // this reset. For the same reason a test must set its own values after building the picture
    // they are meant for.
    WriteModeKey.Set('7');
    EdgeSmoothing.Set(0x11);
    FillOpacity.Set(0x80);
    GradationRampOffset.Set(0);
  }
  ~Picture() { SetCurrentPicture(nullptr); }
  // Plain fills and set pattern bits take b, unset pattern bits take a. Each is stored as a 32-bit
  // value and as its low byte, so 0x3366CC is also there as 0xCC, the value the 8-bit test
  // expects.
  void SetFillColours(uint32_t b, uint32_t a) {
    std::memcpy(p.drawColours + 8, &b, 4);
    std::memcpy(p.drawColours + 12, &a, 4);
    p.drawColours[22] = (uint8_t)b;
    p.drawColours[23] = (uint8_t)a;
  }
  // Only for 8 and 24 bits: with a 1-bit picture bits / 8 is 0 and every x would give the start of
  // the row.
  unsigned char* At(int x, int y) { return pixels.data() + y * p.rowBytes + x * (p.bits / 8); }
};

// The first stop stays zeroed, which makes it black at 0 percent. Bit 0x8000 is clear, so the ramp
// is even and entry i of 200 is i * 255 / 199.
GradationDef BlackToWhite() {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[1] = 0xFFFFFF;
  g.positions[1] = 100;
  return g;
}

// A 1-bit mask record of its own bits.
struct Mask {
  // The record points into bits, and the engine keeps a pointer to the record, so a mask must
  // outlive the engines built on it.
  Colorpctldef record{};
  std::vector<unsigned char> bits;
  Mask(int width, int height) {
    record.bits = 1;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width + 31) / 32) * 4;
    bits.assign((size_t)record.rowBytes * height, 0);
    record.pixels = bits.data();
  }
  // Coordinates count from the mask's own corner, which lies on the left and top of the fill's
  // bounds, not of the picture.
  void Set(int x, int y) { PutBit(bits.data() + y * record.rowBytes, x, 1); }
};

TEST(FillEngine, ColourRamps) {
  Picture pic(24, 4, 4);
  unsigned char ramp[512 * 3];
  const GradationDef g = BlackToWhite();
  ASSERT_EQ(BuildColourRamp(0, g, ramp, false), 200u);
  EXPECT_EQ(ramp[0], 0);
  EXPECT_EQ(ramp[3 * 100 + 1], 100 * 255 / 199);
  EXPECT_EQ(ramp[3 * 199 + 2], 255);
  ASSERT_EQ(BuildColourRamp(2, g, ramp, false), 400u);  // there and back
  EXPECT_EQ(ramp[3 * 399], 0);
  EXPECT_EQ(ramp[3 * 200], 255);
  // The second half runs backwards, so entry i equals entry 399 - i, and 250 pairs with 149.
  EXPECT_EQ(ramp[3 * 250], ramp[3 * 149]);
  // The last argument decides the entry size, not the current picture, which has 24 bits here.
  ASSERT_EQ(BuildColourRamp(1, g, ramp, true), 200u);   // reversed, grey bytes
  EXPECT_EQ(ramp[0], 255);
  EXPECT_EQ(ramp[199], 0);
  GradationDef log = g;
  log.stopWord |= 0x8000;
  BuildColourRamp(0, log, ramp, true);
  // The logarithmic ramp squares the position: entry 100 is 64 where the even ramp has 128.
  EXPECT_EQ(ramp[100], 100 * 100 * 255 / (199 * 199));
  GradationRampOffset.Set(10);
  BuildColourRamp(0, g, ramp, true);
  EXPECT_EQ(ramp[0], 10 * 255 / 199);
  // With an offset of 10, entry i reads the even ramp at (i + 10) % 200, so entry 195 reads
  // position 5 and holds 6.
  EXPECT_EQ(ramp[195], 5 * 255 / 199);  // wrapped round
  GradationDef none{};
  EXPECT_EQ(BuildColourRamp(0, none, ramp, true), 0u);
}

TEST(FillEngine, GradationIndexes) {
  Picture pic(24, 200, 100);
  // The order is left, right, top, bottom with both ends included: 100 columns by 50 rows, so each
  // column is worth 200 / 100 = 2 ramp entries.
  const EdRect b = {0, 99, 0, 49};
  FullCPCTL linear(kFillLinear, nullptr, b, 0);
  linear.SetColourRamp(0, BlackToWhite());
  linear.SetGradationPoints(50, 50, 0);
  EXPECT_EQ(linear.RampIndexAt(0, 10), 0);
  EXPECT_EQ(linear.RampIndexAt(99, 10), 198);
  linear.SetGradationPoints(50, 50, 2880);
  EXPECT_EQ(linear.RampIndexAt(0, 10), 199);
  // Turned round, the index is 199 less the forward one: 199 - 198 = 1.
  EXPECT_EQ(linear.RampIndexAt(99, 10), 1);
  linear.SetGradationPoints(50, 50, 1440);  // vertical over 50 rows
  EXPECT_EQ(linear.RampIndexAt(7, 0), 0);
  // Each of the 50 rows steps 4 entries, so the last row stops at 49 * 4 = 196, short of the
  // ramp's end.
  EXPECT_EQ(linear.RampIndexAt(7, 49), 196);

  // The engine keeps the points of the last call, here the vertical ones, so they are set again
  // before the fill.
  linear.SetGradationPoints(50, 50, 0);
  linear.FillGradation();  // every row takes the same ramp colours
  for (int y : {0, 49}) {
    EXPECT_EQ(pic.At(0, y)[0], 0);
    EXPECT_EQ(pic.At(50, y)[1], 100 * 255 / 199);
    EXPECT_EQ(pic.At(99, y)[2], 198 * 255 / 199);
  }
  EXPECT_EQ(pic.At(100, 0)[0], 0);  // outside the bounds

  FullCPCTL radial(kFillRadial, nullptr, b, 0);
  radial.SetColourRamp(0, BlackToWhite());
  radial.SetGradationPoints(50, 50, 0);
  EXPECT_EQ(radial.RampIndexAt(50, 25), 0);
  EXPECT_EQ(radial.RampIndexAt(0, 25), 199);  // R = 50 away: the last entry

  FullCPCTL cone(kFillConical, nullptr, b, 0);
  cone.SetColourRamp(0, BlackToWhite());
  cone.SetGradationPoints(50, 50, 0);
  EXPECT_EQ(cone.RampIndexAt(50, 25), 0);
  // The point is 10 left of and 5 above the centre. A quadrant covers 50 of the 200 entries, and
  // 10 / 15 of that is 33.
  EXPECT_EQ(cone.RampIndexAt(40, 20), 10 * 200 / (4 * 15));  // left and above: b over 4 (a + b)

  // elliptical and diamond fills on bounds of a single pixel divide by nothing
  const EdRect dot = {5, 5, 5, 5};
  for (uint32_t mode : {kFillElliptical, kFillDiamond, kFillRectangular}) {
    FullCPCTL tiny(mode, nullptr, dot, 0);
    tiny.SetColourRamp(0, BlackToWhite());
    tiny.SetGradationPoints(50, 50, 0);
    // The exact entry is left open; it only has to lie within the 200 entries of the ramp.
    const int32_t i = tiny.RampIndexAt(5, 5);
    EXPECT_GE(i, 0);
    EXPECT_LT(i, 200);
    tiny.FillGradation();
  }
}

// Plain colours and horizontal ramps at half opacity: every byte is the exact blend of the
// picture's byte and the colour, also after the colour, the ramp's direction or the span
// changes between calls.
TEST(FillEngine, HalfOpacityRowsBlendExactly) {
  for (uint32_t bits : {24u, 8u}) {
    Picture pic(bits, 300, 3);
    // The grey flag makes the 8-bit picture one whose bytes can be blended; without it they are
    // palette indexes.
    if (bits == 8) pic.p.flags |= kPictGrey;
    // The factor is odd, so any 256 bytes in a row all differ, and a blend that reads the wrong
    // column shows up.
    for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = (unsigned char)(i * 53 + 7);
    FillOpacity.Set(50);
    const int bpp = (int)bits / 8;
    const int c = 50 * 255 / 100;
    // Checks one whole row, so pixels outside x1 to x2 must still hold their old bytes. For
    // 0x3366CC at 24 bits, the first byte of column 10 was 61 and becomes (61 * 128 + 204 * 127) /
    // 255 = 132. A failed ASSERT leaves only this lambda, and the test goes on.
    auto expectRow = [&](const std::vector<unsigned char>& before, int y, int x1, int x2, auto colourAt) {
      for (int x = 0; x < 300; ++x)
        for (int k = 0; k < bpp; ++k) {
          const size_t at = y * pic.p.rowBytes + x * bpp + k;
          const int want = x < x1 || x > x2 ? before[at] : (before[at] * (255 - c) + colourAt(x, k) * c) / 255;
          ASSERT_EQ(pic.pixels[at], want) << bits << " bits, x " << x << " y " << y;
        }
    };
    pic.SetFillColours(0x3366CC, 0);
    Mask rows(280, 3);
    for (int x = 0; x < 280; ++x) rows.Set(x, 0);
    FullCPCTL flat(kFillColour, &rows.record, EdRect{10, 289, 0, 2}, 0);
    std::vector<unsigned char> before = pic.pixels;
    flat.FillMaskedRows();
    const uint32_t first = bits == 24 ? 0x3366CC : 0xCC;
    expectRow(before, 0, 10, 289, [&](int, int k) { return (int)((first >> (8 * k)) & 0xFF); });
    // The same engine is used again, so colours it prepared for the first fill must not be reused
    // for this one.
    flat.colourB = bits == 24 ? 0x10E020 : 0x20;  // a new colour, on a shorter span
    std::fill(rows.bits.begin(), rows.bits.end(), 0);
    // Mask columns 10 to 20 are picture columns 20 to 30, because the bounds start at 10.
    for (int x = 10; x <= 20; ++x) rows.Set(x, 1);
    before = pic.pixels;
    flat.FillMaskedRows();
    expectRow(before, 1, 20, 30, [&](int, int k) { return (int)((flat.colourB >> (8 * k)) & 0xFF); });

    FullCPCTL ramp(kFillLinear, nullptr, EdRect{0, 199, 0, 2}, 0);
    ramp.SetColourRamp(0, BlackToWhite());
    for (int32_t angle : {0, 2880}) {
      ramp.SetGradationPoints(50, 50, angle);
      // The second direction blends over the result of the first, so the snapshot is taken anew
      // for each pass.
      before = pic.pixels;
      ramp.FillGradation();
      for (int y = 0; y < 3; ++y)
        expectRow(before, y, 0, 199, [&](int x, int) { return ramp.RampIndexAt(x, y) * 255 / 199; });
    }
  }
}

TEST(FillEngine, WriteModesPatternsAndSmoothing) {
  // write mode '8': only pixels of the background colour change
  Picture pic(24, 4, 1);
  pic.p.background = 0x000000;
  pic.SetFillColours(0x112233, 0);
  // One differing byte is enough to make the pixel not the background colour.
  pic.At(1, 0)[0] = 9;
  WriteModeKey.Set('8');
  const EdRect row = {0, 3, 0, 0};
  {
    FullCPCTL fill(kFillColour, nullptr, row, 0);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
  EXPECT_EQ(pic.At(0, 0)[2], 0x11);
  EXPECT_EQ(pic.At(1, 0)[0], 9);
  EXPECT_EQ(pic.At(1, 0)[2], 0);

  // write mode '2' with a pattern: unset pattern pixels keep their colour
  Picture pat(24, 4, 1);
  pat.SetFillColours(0xFFFFFF, 0x808080);
  std::memset(pat.pixels.data(), 7, pat.pixels.size());
  WriteModeKey.Set('2');
  // The pattern is 2 pixels wide and repeats, so columns 0 and 2 are set and take white, while 1
  // and 3 keep 7 and not the second colour 0x808080.
  Mask pattern(2, 1);
  pattern.Set(0, 0);
  {
    FullCPCTL fill(kFillColour, nullptr, row, 0);
    ASSERT_EQ(fill.SetSourceImage(pattern.record), 1);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
  EXPECT_EQ(pat.At(0, 0)[0], 255);
  EXPECT_EQ(pat.At(1, 0)[0], 7);
  EXPECT_EQ(pat.At(2, 0)[0], 255);
  EXPECT_EQ(pat.At(3, 0)[0], 7);

  // smoothing radius 1: an isolated mask pixel gets one ninth of the opacity
  Picture soft(24, 5, 5);
  soft.SetFillColours(0xFFFFFF, 0);
  WriteModeKey.Set('7');
  EdgeSmoothing.Set(0x80 | 0x10);
  Mask m(5, 5);
  m.Set(2, 2);
  const EdRect all = {0, 4, 0, 4};
  {
    FullCPCTL fill(kFillColour, &m.record, all, 0);
    fill.SetGradationPoints(50, 50, 0);
    // The result counts the rows of the bounds, although only one of them has a set bit.
    EXPECT_EQ(fill.FillMaskedRows(), 5);
  }
  // Radius 1 averages a 3 by 3 square in which one bit of nine is set, so the opacity is 255 / 9 =
  // 28.
  EXPECT_EQ(soft.At(2, 2)[1], 255 / 9);
  EXPECT_EQ(soft.At(1, 2)[1], 0);  // only set bits are filled

  // a plain half-opacity colour fill: the blend by 127 of each byte
  Picture half(24, 3, 2);
  half.SetFillColours(0xFF8000, 0);
  std::memset(half.pixels.data(), 100, half.pixels.size());
  EdgeSmoothing.Set(0x11);
  FillOpacity.Set(50);
  {
    FullCPCTL fill(kFillColour, nullptr, EdRect{1, 2, 1, 1}, 0);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
  EXPECT_EQ(half.At(0, 1)[0], 100);
  EXPECT_EQ(half.At(1, 1)[0], (100 * 128 + 0 * 127) / 255);
  EXPECT_EQ(half.At(1, 1)[1], (100 * 128 + 0x80 * 127) / 255);
  EXPECT_EQ(half.At(2, 1)[2], (100 * 128 + 0xFF * 127) / 255);
  EXPECT_EQ(half.At(2, 0)[2], 100);
}

TEST(FillEngine, LayersAndPalettePictures) {
  Picture pic(24, 3, 1, true);
  // This flag locks the alpha: pixel 0 is skipped because it is transparent, and pixel 2 keeps its
  // alpha of 128 while its colour changes.
  pic.p.flags |= kPictProtectTransparent;
  pic.alpha = {0, 255, 128, 0};
  pic.p.alpha = pic.alpha.data();
  pic.SetFillColours(0xFFFFFF, 0);
  const EdRect row = {0, 2, 0, 0};
  {
    FullCPCTL fill(kFillColour, nullptr, row, 0);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
  EXPECT_EQ(pic.At(0, 0)[0], 0);  // transparent and locked: untouched
  EXPECT_EQ(pic.alpha[0], 0);
  EXPECT_EQ(pic.At(1, 0)[0], 255);
  EXPECT_EQ(pic.At(2, 0)[0], 255);  // full coverage over alpha 128 gives the colour
  EXPECT_EQ(pic.alpha[2], 128);

  // unlocked: a transparent pixel takes the colour and the coverage as alpha
  Picture open(24, 2, 1, true);
  open.SetFillColours(0x102030, 0);
  FillOpacity.Set(50);
  {
    FullCPCTL fill(kFillColour, nullptr, EdRect{0, 1, 0, 0}, 0);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
  EXPECT_EQ(open.alpha[0], 127);
  // There is nothing beneath to blend with, so the colour is stored in full and the half opacity
  // appears only in the alpha, 50 * 255 / 100 = 127.
  EXPECT_EQ(open.At(0, 0)[2], 0x10);

  // Without the grey flag the bytes are palette indexes, which are written as they are: 3 for set
  // pattern bits, 1 for unset ones.
  Picture pal(8, 4, 1);
  pal.SetFillColours(3, 1);
  Mask pattern(2, 1);
  pattern.Set(1, 0);
  {
    FullCPCTL fill(kFillColour, nullptr, EdRect{0, 3, 0, 0}, 0);
    fill.SetSourceImage(pattern.record);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
  EXPECT_EQ(pal.pixels, (std::vector<unsigned char>{1, 3, 1, 3}));
}

TEST(FillEngine, ScanHatchEvenOddAndClipping) {
  Picture pic(8, 40, 40);
  // The points are x, y pairs and the last joins the first. Both edges are filled, so 2 to 6 gives
  // 5 columns and 3 to 5 gives 3 rows.
  const int16_t rect[] = {2, 3, 6, 3, 6, 5, 2, 5};
  ScanHatch r(4, rect);
  ASSERT_NE(r.mask.pixels, nullptr);
  EXPECT_EQ(r.bounds.left, 2);
  EXPECT_EQ(r.bounds.top, 3);
  EXPECT_EQ(r.bounds.bottom, 5);
  EXPECT_EQ(r.mask.height, 3u);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(r.mask.pixels[y * r.mask.rowBytes], 0xF8) << y;  // 5 columns
  FreeBlock(r.mask.pixels);

  // a five-pointed star in one stroke leaves its centre unfilled
  const int16_t star[] = {20, 0, 32, 36, 1, 13, 39, 13, 8, 36};
  ScanHatch s(5, star);
  ASSERT_NE(s.mask.pixels, nullptr);
  // Column 0 of the mask stands for firstColumn and row 0 for bounds.top, so picture coordinates
  // are shifted before the lookup. Nothing checks that they lie inside the mask.
  auto bit = [&](const ScanHatch& h, int x, int y) {
    return GetBit(h.mask.pixels + (y - h.bounds.top) * h.mask.rowBytes, x - h.firstColumn);
  };
  EXPECT_EQ(bit(s, 20, 20), 0);  // the centre
  EXPECT_EQ(bit(s, 20, 5), 1);   // the top point
  EXPECT_EQ(bit(s, 5, 14), 1);   // the left point
  FreeBlock(s.mask.pixels);

  // a polygon partly above the picture is filled from row 0
  const int16_t above[] = {0, -10, 9, -10, 9, 4, 0, 4};
  ScanHatch a(4, above);
  ASSERT_NE(a.mask.pixels, nullptr);
  EXPECT_EQ(a.bounds.top, 0);
  EXPECT_EQ(a.mask.height, 5u);
  EXPECT_EQ(a.mask.pixels[0], 0xFF);
  FreeBlock(a.mask.pixels);

  // an outline of far more points than a fixed point area would hold is still scanned
  std::vector<int16_t> circle;
  for (int i = 0; i < 6000; ++i) {
    const double a = i * 6.283185307179586 / 6000;
    // Cutting to whole numbers makes many neighbouring points equal, so the scan also meets edges
    // of no length.
    circle.push_back((int16_t)(20 + 15 * std::cos(a)));
    circle.push_back((int16_t)(20 + 15 * std::sin(a)));
  }
  ScanHatch round(6000, circle.data());
  ASSERT_NE(round.mask.pixels, nullptr);
  EXPECT_EQ(bit(round, 20, 20), 1);
  EXPECT_EQ(round.bounds.top, 5);
  FreeBlock(round.mask.pixels);

  // The callback is a plain function pointer, so the lambda cannot capture; a static list is
  // reachable without that. It survives a repeated run of the test, hence the clear.
  static std::vector<int> spans;
  spans.clear();
  ScanHatch c(4, rect, [](int32_t x1, int32_t y, int32_t x2) {
    spans.push_back(x1);
    spans.push_back(y);
    spans.push_back(x2);
  });
  // With a callback the spans are handed over instead of being gathered in a mask, so there is
  // nothing to free.
  EXPECT_EQ(c.mask.pixels, nullptr);
  ASSERT_GE(spans.size(), 3u);
  EXPECT_EQ(spans[0], 2);
  EXPECT_EQ(spans[1], 3);
  EXPECT_EQ(spans[2], 6);

}

// The sample the colour panels show: painted into a stand-alone image whatever the current
// picture, which stays current and untouched; the same colours as the engine lays on a
// picture of that size.
TEST(FillSample, PaintsTheImageAsTheEngineFillsAPictureAndRestoresTheCurrentOne) {
  GradationDef g{};
  g.stopWord = 2;
  g.colours[0] = 0xFF0000;  // red
  g.colours[1] = 0x0000FF;  // blue
  g.positions[0] = 0;
  g.positions[1] = 100;
  struct Case {
    uint32_t bits;
    int32_t shape, method, angle;
  };
  const Case cases[] = {{24, kFillLinear, 0, 0}, {24, kFillLinear, 1, 0}, {24, kFillRadial, 2, 0},
                        {8, kFillLinear, 0, 1440}, {24, kFillDiamond, 3, 0}};
  for (const Case& c : cases) {
    Picture reference(c.bits, 23, 9);
    if (c.bits == 8) reference.p.flags |= kPictGrey;
    {
      FullCPCTL fill((uint32_t)c.shape, nullptr, EdRect{0, 22, 0, 8}, c.angle);
      fill.UseDefaultSpanRoutine();
      fill.SetColourRamp(c.method, g);
      fill.SetGradationPoints(30, 60, c.angle);
      fill.SetOpacityPercent(100);
      fill.FillGradation();
    }
    // An empty picture without pixels is made current, so the sample cannot lean on the current
    // picture's size or bits.
    vdatadef other{};
    SetCurrentPicture(&other);
    Colorpctldef image{};
    image.bits = c.bits;
    image.width = 23;
    image.height = 9;
    ASSERT_NE(AllocPictureBits(&image), nullptr);
    EXPECT_TRUE(FillImageWithCurrentFill(&image, c.shape, 30, 60, c.angle, c.method, g));
    EXPECT_EQ(gCurrentPicture, &other);
    EXPECT_EQ(other.pixels, nullptr);
    // Each side is stepped by its own row length and only the colour bytes are compared, 69 of
    // them at 24 bits, as the padding may differ.
    for (int y = 0; y < 9; ++y)
      EXPECT_EQ(0, std::memcmp(image.pixels + (size_t)y * (uint32_t)image.rowBytes,
                               reference.pixels.data() + (size_t)y * reference.p.rowBytes, 23 * c.bits / 8))
          << "bits " << c.bits << " shape " << c.shape << " method " << c.method << " row " << y;
    FreePictureBits(&image);
    // The variable other ends with this pass, so it must not stay current. The reference then
    // clears the current picture itself, and the calls after the loop run with none.
    SetCurrentPicture(&reference.p);
  }
  // Red to blue from the left, reversed from the right.
  Colorpctldef image{};
  image.bits = 24;
  image.width = 10;
  image.height = 1;
  ASSERT_NE(AllocPictureBits(&image), nullptr);
  ASSERT_TRUE(FillImageWithCurrentFill(&image, kFillLinear, 0, 0, 0, 0, g));
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[2], 255);
  // The last of 10 columns starts at 9 / 10 of the ramp, not at its end, so blue is about 230 and
  // red about 24; the limits leave room for that.
  EXPECT_GT(image.pixels[27], 200);
  EXPECT_LT(image.pixels[29], 55);
  ASSERT_TRUE(FillImageWithCurrentFill(&image, kFillLinear, 0, 0, 0, 1, g));
  EXPECT_EQ(image.pixels[0], 255);
  EXPECT_EQ(image.pixels[2], 0);
  // Without stops nothing is painted.
  std::memset(image.pixels, 7, image.planeSize);
  EXPECT_FALSE(FillImageWithCurrentFill(&image, kFillLinear, 0, 0, 0, 0, GradationDef{}));
  EXPECT_EQ(image.pixels[0], 7);
  FreePictureBits(&image);
  // A 1-bit image is left as it was.
  Colorpctldef mono{};
  mono.bits = 1;
  mono.width = 16;
  mono.height = 2;
  ASSERT_NE(AllocPictureBits(&mono), nullptr);
  std::memset(mono.pixels, 0x5A, mono.planeSize);
  EXPECT_FALSE(FillImageWithCurrentFill(&mono, kFillLinear, 0, 0, 0, 0, g));
  EXPECT_EQ(mono.pixels[0], 0x5A);
  FreePictureBits(&mono);
}

}  // namespace
