#include "rtx/raster/Selection.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/LayerPlanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"

namespace {

struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, alpha, mask;
  Picture(int width, int height, bool layer = false, bool docMask = false) {
    p.bits = 24;
    p.width = width;
    p.height = height;
    p.rowBytes = (uint32_t)((width * 3 + 3) & ~3);
    p.pixelBytes = p.rowBytes * height;
    pixels.assign(p.pixelBytes, 0xFF);
    p.pixels = pixels.data();
    p.background = 0xFFFFFF;
    if (layer) {
      p.alphaRowBytes = (uint32_t)((width + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)height, 0);
      p.alpha = alpha.data();
    }
    if (docMask) {
      p.flags |= kPictHasMask | kPictMask8 | kPictSelectionActive;
      p.maskRowBytes = (uint32_t)((width + 3) & ~3);
      p.maskBytes = p.maskRowBytes * height;
      mask.assign(p.maskBytes, 0);
      p.mask = mask.data();
    }
    SetCurrentPicture(&p);
    ProgramSettings[696] = 0;
    ColourSelectFlags.Set(0);
    ColourRangeWidth.Set(0);
  }
  ~Picture() { SetCurrentPicture(nullptr); }
  void Paint(int x, int y, uint32_t rgb) {
    unsigned char* at = pixels.data() + y * p.rowBytes + x * 3;
    at[0] = (unsigned char)rgb;
    at[1] = (unsigned char)(rgb >> 8);
    at[2] = (unsigned char)(rgb >> 16);
  }
};

unsigned char MaskAt(const FloatImageRecord& f, int x, int y) {
  return f.image.mask[(size_t)y * f.image.maskRowBytes + x];
}

TEST(Selection, RectangleOnALayerIsCutToTheOpaquePart) {
  Picture pic(6, 4, true);
  for (int y = 1; y <= 2; ++y)
    for (int x = 2; x <= 3; ++x) pic.alpha[y * pic.p.alphaRowBytes + x] = (unsigned char)(x == 2 ? 255 : 100);
  FloatImageRecord f{};
  f.placement = {0, 5, 0, 3};
  ASSERT_TRUE(FloatSelectionWithMask(&f));
  EXPECT_EQ(f.placement.left, 2);
  EXPECT_EQ(f.placement.right, 3);
  EXPECT_EQ(f.placement.top, 1);
  EXPECT_EQ(f.placement.bottom, 2);
  ASSERT_EQ(f.image.width, 2u);
  EXPECT_EQ(MaskAt(f, 0, 0), 255);
  EXPECT_EQ(MaskAt(f, 1, 1), 100);  // the layer's transparency
  EXPECT_EQ(f.image.dispKind, '7');
  FreeFloatImage(&f);
  // a colour selection on a transparent pixel of the layer selects nothing
  EXPECT_FALSE(SelectSameColourAtPointer(&f, 0, 0));
}

// "表示イメージを選択対象にする" on: the selection takes the visible layers' composite without the layer's
// transparency, but only while the background layer is shown; hidden, the composite holds
// the checkerboard, and the selection takes the current layer with its transparency.
TEST(Selection, AllLayersTakeTheCompositeOnlyWithTheBackgroundShown) {
  static bool shown = true;
  SetBackgroundShownQuery([](const vdatadef*) { return shown; });
  Picture pic(6, 4, true);
  std::vector<unsigned char> composite(pic.p.pixelBytes);
  for (size_t i = 0; i < composite.size(); ++i) composite[i] = (unsigned char)(i % 2 ? 0xC0 : 0xFF);
  pic.p.composite = composite.data();
  for (int y = 1; y <= 2; ++y)
    for (int x = 2; x <= 3; ++x) pic.alpha[y * pic.p.alphaRowBytes + x] = 255;
  pic.Paint(2, 1, 0x123456);
  ProgramSettings[696] = 1;
  struct Case {
    bool shown;
    bool allLayers;
    EdRect placement;
    unsigned char firstByte;
    bool masked;
  };
  const Case cases[] = {
      {true, true, {0, 5, 0, 3}, 0xFF, false},    // the composite, all of it, no mask
      {false, false, {2, 3, 1, 2}, 0x56, true},   // the layer's opaque part, with its mask
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? "shown" : "hidden");
    shown = c.shown;
    EXPECT_EQ(c.allLayers, IsAllLayersSelection());
    FloatImageRecord f{};
    f.placement = {0, 5, 0, 3};
    ASSERT_TRUE(FloatSelectionWithMask(&f));
    EXPECT_EQ(c.placement.left, f.placement.left);
    EXPECT_EQ(c.placement.right, f.placement.right);
    EXPECT_EQ(c.placement.top, f.placement.top);
    EXPECT_EQ(c.placement.bottom, f.placement.bottom);
    EXPECT_EQ(c.firstByte, f.image.pixels[0]);
    EXPECT_EQ(c.masked, f.image.mask != nullptr);
    FreeFloatImage(&f);
  }
  SetBackgroundShownQuery(nullptr);
}

TEST(Selection, DocumentMaskRestrictsAtItsStrength) {
  Picture pic(4, 1, false, true);
  pic.mask = {0, 128, 255, 255};
  pic.p.mask = pic.mask.data();
  FloatImageRecord f{};
  f.placement = {0, 3, 0, 0};
  ASSERT_TRUE(FloatSelectionWithMask(&f));
  ASSERT_EQ(f.image.width, 2u);  // trimmed: the fully masked pixels fall out
  EXPECT_EQ(MaskAt(f, 0, 0), 255);
  EXPECT_EQ(MaskAt(f, 1, 0), 127);  // half masked: half strength
  FreeFloatImage(&f);
}

TEST(Selection, PolygonsSelectByTheEvenOddRule) {
  Picture pic(40, 40);
  const ShapePoint star[] = {{20, 0}, {32, 36}, {1, 13}, {39, 13}, {8, 36}};
  FloatImageRecord f{};
  f.placement = {0, 39, 0, 39};
  ASSERT_TRUE(FloatPolygonArea(&f, 5, star, false));
  EXPECT_EQ(f.image.dispKind, '7');
  EXPECT_EQ(MaskAt(f, 20, 20), 0);
  EXPECT_EQ(MaskAt(f, 20, 5), 255);
  EXPECT_EQ(MaskAt(f, 0, 39), 0);
  FreeFloatImage(&f);
}

TEST(Selection, InverseAndHoles) {
  Picture pic(5, 5);
  FloatImageRecord all{};
  all.placement = {0, 4, 0, 4};
  ASSERT_TRUE(FloatSelectionWithMask(&all));
  EXPECT_FALSE(InvertFloatSelection(&all));  // nothing lies outside the whole picture
  EXPECT_EQ(all.image.pixels, nullptr);

  FloatImageRecord part{};
  part.placement = {0, 1, 0, 4};
  ASSERT_TRUE(FloatSelectionWithMask(&part));
  ASSERT_TRUE(InvertFloatSelection(&part));
  EXPECT_EQ(part.placement.left, 2);
  EXPECT_EQ(part.placement.right, 4);
  EXPECT_EQ(MaskAt(part, 0, 0), 255);
  FreeFloatImage(&part);

  // a ring of red: with hole filling the colour selection takes its inside too
  for (int i = 1; i <= 3; ++i) {
    pic.Paint(i, 1, 0xFF0000);
    pic.Paint(i, 3, 0xFF0000);
    pic.Paint(1, i, 0xFF0000);
    pic.Paint(3, i, 0xFF0000);
  }
  FloatImageRecord ring{};
  ASSERT_TRUE(SelectSameColourAtPointer(&ring, 1, 1));
  EXPECT_EQ(ring.placement.left, 1);
  EXPECT_EQ(ring.placement.right, 3);
  EXPECT_EQ(MaskAt(ring, 1, 1), 0);
  FreeFloatImage(&ring);
  ColourSelectFlags.Set(1);
  ASSERT_TRUE(SelectSameColourAtPointer(&ring, 1, 1));
  EXPECT_EQ(MaskAt(ring, 1, 1), 255);
  EXPECT_EQ(MaskAt(ring, 0, 0), 255);
  FreeFloatImage(&ring);
}

TEST(Selection, ContentBoundsAndTrimming) {
  std::vector<unsigned char> px = {0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 7, 0};
  Colorpctldef im{};
  im.bits = 8;
  im.width = 4;
  im.height = 3;
  im.rowBytes = 4;
  im.pixels = px.data();
  EdRect b = {0, 3, 0, 2};
  ASSERT_TRUE(FindContentBounds(im, 0, &b, &b));
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.right, 2);
  EXPECT_EQ(b.top, 1);
  EXPECT_EQ(b.bottom, 2);
  ASSERT_TRUE(TrimImageToContent(&im, &b, 0, 0));
  EXPECT_EQ(im.width, 2u);
  EXPECT_EQ(im.height, 2u);
  EXPECT_EQ(px[0], 7);
  EXPECT_EQ(px[4 + 1], 7);
  EXPECT_EQ(px[4], 0);
  std::vector<unsigned char> blank(8, 0);
  im.pixels = blank.data();
  b = {0, 1, 0, 1};
  EXPECT_FALSE(FindContentBounds(im, 0, &b, &b));
  // 1-bit rows are shifted to start at the cut's left edge
  std::vector<unsigned char> bits = {0x00, 0, 0, 0, 0x0C, 0, 0, 0};
  Colorpctldef mono{};
  mono.bits = 1;
  mono.width = 8;
  mono.height = 2;
  mono.rowBytes = 4;
  mono.pixels = bits.data();
  ASSERT_TRUE(TrimImageToContent(&mono, &b, 0, 0));
  EXPECT_EQ(b.left, 4);
  EXPECT_EQ(mono.width, 2u);
  EXPECT_EQ(mono.height, 1u);
  EXPECT_EQ(bits[0], 0xC0);
}

// The mask of a floating image as rows of digits: 0 for 0, 9 for 255, 4 for anything between.
std::string MaskRows(const FloatImageRecord& f) {
  std::string s;
  for (uint32_t y = 0; y < f.image.height; ++y) {
    for (uint32_t x = 0; x < f.image.width; ++x) {
      const unsigned char m = MaskAt(f, (int)x, (int)y);
      s += m == 0 ? '0' : m == 255 ? '9' : '4';
    }
    s += '/';
  }
  return s;
}

TEST(Selection, TheCurrentLayerAndTheWholePicture) {
  Picture pic(6, 4, false, true);
  // a 3 x 2 layer at (2, 1) with its own pixels and alpha
  std::vector<unsigned char> layerPixels(12 * 2, 0), layerAlpha(4 * 2, 0);
  for (int i = 0; i < 3; ++i) {
    layerPixels[3 * i] = (unsigned char)(10 + i);  // row 0: blue 10, 11, 12
    layerPixels[12 + 3 * i] = (unsigned char)(20 + i);
  }
  const unsigned char alpha[2][3] = {{255, 128, 0}, {255, 255, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) layerAlpha[y * 4 + x] = alpha[y][x];
  // the document mask protects (3, 1) fully and (2, 2) by half
  pic.mask[1 * pic.p.maskRowBytes + 3] = 255;
  pic.mask[2 * pic.p.maskRowBytes + 2] = 128;
  pic.mask[0] = 255;

  // the background layer: no layer to float; the whole picture with the inverted mask
  FloatImageRecord f{};
  EXPECT_FALSE(FloatCurrentLayer(&f));
  ASSERT_TRUE(FloatSelectionOrPicture(&f, true));
  EXPECT_EQ(f.placement.left, 0);
  EXPECT_EQ(f.placement.right, 5);
  EXPECT_EQ(f.placement.bottom, 3);
  EXPECT_EQ(MaskRows(f), "099999/999099/994999/999999/");
  FreeFloatImage(&f);
  ASSERT_TRUE(FloatSelectionOrPicture(&f, false));
  EXPECT_EQ(f.image.mask, nullptr);
  FreeFloatImage(&f);

  pic.p.layerPixels = layerPixels.data();
  pic.p.layerAlpha = layerAlpha.data();
  pic.p.layerX = 2;
  pic.p.layerY = 1;
  pic.p.layerWidth = 3;
  pic.p.layerHeight = 2;
  pic.p.layerRowBytes = 12;
  pic.p.layerAlphaRowBytes = 4;
  pic.p.flags &= ~kPictSelectionActive;
  ASSERT_TRUE(FloatCurrentLayer(&f));
  EXPECT_EQ(f.placement.left, 2);
  EXPECT_EQ(f.placement.right, 4);
  EXPECT_EQ(f.placement.top, 1);
  EXPECT_EQ(f.placement.bottom, 2);
  EXPECT_EQ(f.image.flags & 0x1200u, 0x1200u);
  EXPECT_EQ(f.image.dispKind, '7');
  EXPECT_EQ(f.image.mask[1], 128);
  EXPECT_EQ(f.image.pixels[3], 11);
  EXPECT_EQ(f.image.pixels[f.image.rowBytes + 6], 22);
  FreeFloatImage(&f);

  // an active document mask: a layer with alpha takes the inverted mask where both hold
  // something (the transparent pixel stays out)
  pic.p.flags |= kPictSelectionActive;
  ASSERT_TRUE(FloatSelectionOrPicture(&f, true));
  EXPECT_EQ(f.placement.left, 2);
  EXPECT_EQ(MaskRows(f), "900/499/");
  EXPECT_EQ(f.image.mask[f.image.maskRowBytes], 127);
  FreeFloatImage(&f);
  // a layer without alpha: the masked pixels take the background colour
  pic.p.layerAlpha = nullptr;
  ASSERT_TRUE(FloatSelectionOrPicture(&f, true));
  EXPECT_EQ(f.image.mask, nullptr);
  EXPECT_EQ(f.image.pixels[0], 10);
  EXPECT_EQ(f.image.pixels[3], 0xFF);  // (3, 1) under the mask
  EXPECT_EQ(f.image.pixels[f.image.rowBytes], 0xFF);  // (2, 2) under half the mask
  EXPECT_EQ(f.image.pixels[f.image.rowBytes + 3], 21);
  FreeFloatImage(&f);
}

TEST(Selection, ShapesSelectTheirInsideAndTheOutline) {
  Picture pic(12, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) pic.Paint(x, y, 0x102030);
  ShapeRecord shape;
  const EdRect r = {2, 9, 1, 8};
  ASSERT_EQ(BuildRoundedRectShape(&r, 3, &shape), 3);
  ArcStep.Set(-1);
  FloatImageRecord f{};
  f.placement = {0, 11, 0, 9};
  ASSERT_TRUE(FloatSelectionForFill(&f, false, &shape));
  EXPECT_EQ(f.placement.left, 0);
  EXPECT_EQ(f.image.dispKind, '7');
  EXPECT_EQ(f.image.flags & 0x1200u, 0x1200u);
  const std::string rows = MaskRows(f);
  EXPECT_EQ(rows.substr(0, 13), "000000000000/");           // above the shape
  EXPECT_EQ(rows.substr(13 * 4, 13), "009999999900/");      // a middle row: sides included
  EXPECT_EQ(rows.substr(13 * 1, 13).substr(0, 3), "000");   // the rounded corner is left out
  EXPECT_EQ(rows[13 * 1 + 2], '0');
  EXPECT_EQ(rows[13 * 1 + 5], '9');                         // the top side
  // pixels outside the shape take the background colour, inside they keep theirs
  EXPECT_EQ(f.image.pixels[0], 0xFF);
  EXPECT_EQ(f.image.pixels[4 * f.image.rowBytes + 3 * 5], 0x30);
  FreeFloatImage(&f);
  // trimmed: cut to the shape's bounds
  f.placement = {0, 11, 0, 9};
  ASSERT_TRUE(FloatSelectionForFill(&f, true, &shape));
  EXPECT_EQ(f.placement.left, 2);
  EXPECT_EQ(f.placement.right, 9);
  EXPECT_EQ(f.placement.top, 1);
  EXPECT_EQ(f.placement.bottom, 8);
  FreeFloatImage(&f);
  // a plain rectangle polygon selects exactly its cells, and a layer's transparency restricts it
  const EdRect small = {1, 3, 1, 2};
  ASSERT_EQ(BuildRoundedRectShape(&small, 3, &shape), 0);
  f.placement = {0, 4, 0, 3};
  ASSERT_TRUE(FloatSelectionForFill(&f, false, &shape));
  EXPECT_EQ(MaskRows(f), "00000/09990/09990/00000/");
  FreeFloatImage(&f);
}

TEST(Selection, FillInteriorAddsWhatContentEncloses) {
  Picture pic(5, 5);
  for (int i = 0; i < 5; ++i) {
    pic.Paint(i, 0, 0);
    pic.Paint(i, 4, 0);
    pic.Paint(0, i, 0);
    pic.Paint(4, i, 0);
  }
  FloatImageRecord f{};
  f.placement = {0, 4, 0, 4};
  ASSERT_TRUE(CopyPictureRectToFloat(&f, &f.placement, false));
  ASSERT_EQ(f.image.mask, nullptr);
  // an empty byte mask: the white hole the ring encloses comes in
  f.image.maskRowBytes = 8;
  std::vector<unsigned char> mask(8 * 5, 0);
  f.image.mask = mask.data();
  f.image.flags |= 0x1200;
  ASSERT_TRUE(FillOutlineInterior(&f));
  EXPECT_EQ(MaskRows(f), "00000/09990/09990/09990/00000/");
  f.image.mask = nullptr;
  // an open ring encloses nothing
  pic.Paint(2, 0, 0xFFFFFF);
  FreeFloatImage(&f);
  f.placement = {0, 4, 0, 4};
  ASSERT_TRUE(CopyPictureRectToFloat(&f, &f.placement, false));
  std::fill(mask.begin(), mask.end(), 0);
  f.image.maskRowBytes = 8;
  f.image.mask = mask.data();
  f.image.flags |= 0x1200;
  ASSERT_TRUE(FillOutlineInterior(&f));
  EXPECT_EQ(MaskRows(f), "00000/00000/00000/00000/00000/");
  f.image.mask = nullptr;
  FreeFloatImage(&f);
}

TEST(Selection, RegionsBecomeMasksOfThePicturesDepth) {
  // a palette picture gets a 1-bit mask, read at the placement's offset
  Picture pic(10, 2);
  std::vector<unsigned char> region(8, 0);
  region[0] = 0x30;  // bits 2 and 3 of row 0
  region[4] = 0x10;  // bit 3 of row 1
  FloatImageRecord f{};
  f.placement = {2, 4, 0, 1};
  ASSERT_TRUE(CopyPictureRectToFloat(&f, &f.placement, false));
  ASSERT_TRUE(RegionToFloatMask(&f, region.data(), 4));
  EXPECT_EQ(MaskRows(f), "990/090/");
  FreeFloatImage(&f);
  pic.p.bits = 8;
  pic.p.rowBytes = 12;
  f.placement = {2, 4, 0, 1};
  ASSERT_TRUE(CopyPictureRectToFloat(&f, &f.placement, false));
  ASSERT_TRUE(RegionToFloatMask(&f, region.data(), 4));
  EXPECT_EQ(f.image.flags & 0x1200u, 0x1000u);
  EXPECT_EQ(f.image.mask[0], 0xC0);
  EXPECT_EQ(f.image.mask[4], 0x40);
  FreeFloatImage(&f);
}

TEST(Selection, OutlinePlotsOnTheView) {
  Picture pic(3, 1);
  pic.Paint(0, 0, 0x000000);  // dark
  pic.Paint(1, 0, 0xFFFFFF);  // light
  pic.Paint(2, 0, 0x336699);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -4;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::memset(bits, 0x80, 16 * 4 * 4);
  auto at = [&](int x, int y) {
    GdiFlush();
    return static_cast<const uint32_t*>(bits)[y * 16 + x] & 0xFFFFFF;
  };
  gViewDC = dc;
  gViewWindow = nullptr;
  const int32_t oldScale = gViewScale;
  gViewScale = 64;  // 400 %: a cell of 4 x 4
  SetPixelCellSize();
  PlotContrastPixel(0, 0);
  PlotContrastPixel(1, 0);
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(3, 3), 0xFFFFFFu);
  EXPECT_EQ(at(4, 0), 0x000000u);
  EXPECT_EQ(at(7, 3), 0x000000u);
  PlotPixelInOwnColour(2, 0);
  EXPECT_EQ(at(8, 0), 0x336699u);
  EXPECT_EQ(at(11, 3), 0x336699u);
  PlotContrastPixel(5, 0);  // outside the picture: nothing
  EXPECT_EQ(at(12, 0), 0x808080u);
  SetViewDrawColor(0x00FF00, 0);
  PlotPixelCell(3, 0);
  EXPECT_EQ(at(12, 0), 0x00FF00u);
  gViewScale = oldScale;
  SetPixelCellSize();
  gViewDC = nullptr;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
