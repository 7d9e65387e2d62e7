#include "rtx/raster/Selection.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/LayerPlanes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"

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

TEST(Selection, SameColourRegionsTakeInWhatTheyEncloseWhenAsked) {
  Picture pic(5, 5);
  // a ring of red: with hole filling the colour selection takes its inside too
  for (int i = 1; i <= 3; ++i) {
    pic.Paint(i, 1, 0xFF0000);
    pic.Paint(i, 3, 0xFF0000);
    pic.Paint(1, i, 0xFF0000);
    pic.Paint(3, i, 0xFF0000);
  }
  EdRect b;
  unsigned char* ring = SameColourRegionPlane(1, 1, &b);
  ASSERT_NE(nullptr, ring);
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.right, 3);
  EXPECT_EQ(GetBit(ring + 4, 1), 1);
  EXPECT_EQ(GetBit(ring + 2 * 4, 2), 0);
  FreeBlock(ring);
  ColourSelectFlags.Set(1);
  ring = SameColourRegionPlane(1, 1, &b);
  ASSERT_NE(nullptr, ring);
  EXPECT_EQ(GetBit(ring + 2 * 4, 2), 1);
  FreeBlock(ring);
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

}  // namespace
