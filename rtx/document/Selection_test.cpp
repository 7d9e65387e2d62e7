/*
 * Runs the selection functions on tiny hand-built pictures, so that each bound and mask value can
 * be worked out by hand. A test passes in a placement or a point, gets back a floating image with
 * its mask, checks it and frees it. Mask positions count from the corner of the floating image,
 * not of the picture. The last test works on bare image records and sets up no picture.
 */
#include "rtx/document/Selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"

namespace {

// A white 24-bit picture that makes itself current while it lives and resets the settings the
// selection code reads, so one test does not affect the next. The record points into the vectors,
// so they must outlive its use. The destructor sets the current picture to null rather than to an
// earlier one, so two must not overlap.
struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, alpha, mask;
  Picture(int width, int height, bool layer = false, bool docMask = false) {
    p.bits = 24;
    p.width = width;
    p.height = height;
    // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // stride of 16.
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
    // The lowest byte goes first, so 0xFF0000 is stored as 00 00 FF.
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
  // The order is left, right, top, bottom, with both ends included, so this covers the whole 6 by
  // 4 picture.
  f.placement = {0, 5, 0, 3};
  ASSERT_TRUE(FloatSelectionWithMask(&f));
  EXPECT_EQ(f.placement.left, 2);
  EXPECT_EQ(f.placement.right, 3);
  EXPECT_EQ(f.placement.top, 1);
  EXPECT_EQ(f.placement.bottom, 2);
  ASSERT_EQ(f.image.width, 2u);
  EXPECT_EQ(MaskAt(f, 0, 0), 255);
  // Position (1, 1) of the cut image is pixel (3, 2) of the picture, where alpha is 100.
  EXPECT_EQ(MaskAt(f, 1, 1), 100);  // the layer's transparency
  EXPECT_EQ(f.image.dispKind, '7');
  FreeFloatImage(&f);
  // a colour selection on a transparent pixel of the layer selects nothing
  EXPECT_FALSE(SelectSameColourAtPointer(&f, 0, 0));
}

TEST(Selection, DocumentMaskRestrictsAtItsStrength) {
  Picture pic(4, 1, false, true);
  pic.mask = {0, 128, 255, 255};
  // Assigning to the vector may move its storage, so the record's pointer is taken again.
  pic.p.mask = pic.mask.data();
  FloatImageRecord f{};
  f.placement = {0, 3, 0, 0};
  ASSERT_TRUE(FloatSelectionWithMask(&f));
  ASSERT_EQ(f.image.width, 2u);  // trimmed: the fully masked pixels fall out
  EXPECT_EQ(MaskAt(f, 0, 0), 255);
  // The picture's mask protects, so its value is inverted: 255 - 128 = 127.
  EXPECT_EQ(MaskAt(f, 1, 0), 127);  // half masked: half strength
  FreeFloatImage(&f);
}

TEST(Selection, PolygonsSelectByTheEvenOddRule) {
  Picture pic(40, 40);
  // A five-pointed star drawn in one stroke. Going right from (20, 20), its edges are crossed near
  // x = 26.7 and 29.6; two crossings are even, so the centre is outside.
  const ShapePoint star[] = {{20, 0}, {32, 36}, {1, 13}, {39, 13}, {8, 36}};
  FloatImageRecord f{};
  f.placement = {0, 39, 0, 39};
  // Without trimming the image keeps the full placement, so mask positions here equal picture
  // positions.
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
  // The failed inversion has already let go of the planes, so this record needs no FreeFloatImage.
  EXPECT_EQ(all.image.pixels, nullptr);

  FloatImageRecord part{};
  part.placement = {0, 1, 0, 4};
  ASSERT_TRUE(FloatSelectionWithMask(&part));
  ASSERT_TRUE(InvertFloatSelection(&part));
  // Columns 0 and 1 were selected, so the inverse is trimmed to columns 2 to 4.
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
  // Position (1, 1) is the white pixel (2, 2) inside the ring, which stays out while
  // ColourSelectFlags is 0.
  EXPECT_EQ(MaskAt(ring, 1, 1), 0);
  FreeFloatImage(&ring);
  ColourSelectFlags.Set(1);
  ASSERT_TRUE(SelectSameColourAtPointer(&ring, 1, 1));
  EXPECT_EQ(MaskAt(ring, 1, 1), 255);
  EXPECT_EQ(MaskAt(ring, 0, 0), 255);
  FreeFloatImage(&ring);
}

TEST(Selection, ContentBoundsAndTrimming) {
  // Three rows of four: 0 0 0 0, then 0 7 7 0, then 0 0 7 0. The content spans columns 1 to 2 and
  // rows 1 to 2.
  std::vector<unsigned char> px = {0, 0, 0, 0, 0, 7, 7, 0, 0, 0, 7, 0};
  Colorpctldef im{};
  im.bits = 8;
  im.width = 4;
  im.height = 3;
  im.rowBytes = 4;
  im.pixels = px.data();
  EdRect b = {0, 3, 0, 2};
  ASSERT_TRUE(FindContentBounds(&im, &b, 0));
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.right, 2);
  EXPECT_EQ(b.top, 1);
  EXPECT_EQ(b.bottom, 2);
  ASSERT_TRUE(TrimImageToContent(&im, &b, 0, 0));
  EXPECT_EQ(im.width, 2u);
  EXPECT_EQ(im.height, 2u);
  EXPECT_EQ(px[0], 7);
  // The cut is made in place and the stride stays 4, so the second row, now 0 7, still starts at
  // px[4].
  EXPECT_EQ(px[4 + 1], 7);
  EXPECT_EQ(px[4], 0);
  std::vector<unsigned char> blank(8, 0);
  im.pixels = blank.data();
  b = {0, 1, 0, 1};
  EXPECT_FALSE(FindContentBounds(&im, &b, 0));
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
  // 0x0C has bits 4 and 5 set counting from the left; moved four places to the row's start they
  // give 0xC0.
  EXPECT_EQ(bits[0], 0xC0);
}

}  // namespace
