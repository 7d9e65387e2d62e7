// The image drawn over the picture into a view's drawing context.
#include "rtx/document/ImagePreview.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/Compositing.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

struct ViewScope {
  HDC oldDc = gViewDC;
  int32_t oldScale = gViewScale;
  ViewScope(HDC dc, int32_t scale) {
    gViewDC = dc;
    gViewScale = scale;
  }
  ~ViewScope() {
    gViewDC = oldDc;
    gViewScale = oldScale;
  }
};

// A grey-blue 8 x 8 picture, a red 4 x 4 image half covered by its mask, drawn at 100 %
// and 200 % into a canvas that shows only part of the picture: the image's pixels are the
// blend, drawn where the view shows them, and the picture keeps its pixels.
TEST(ImagePreview, DrawnIntoTheViewAtItsScale) {
  ResetSettingsToFactory();
  GridShown.Set(false);
  vdatadef p{};
  p.bits = 24;
  p.width = 8;
  p.height = 8;
  p.rowBytes = 24;
  std::vector<unsigned char> pixels(24 * 8);
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = 200;  // blue
    pixels[i + 1] = 100;
    pixels[i + 2] = 0;
  }
  const std::vector<unsigned char> before = pixels;
  p.pixels = pixels.data();
  SetCurrentPicture(&p);
  Colorpctldef image{};
  image.bits = 24;
  image.width = 4;
  image.height = 4;
  image.rowBytes = 12;
  image.dispKind = '7';
  image.flags = 0x1000 | 0x200;
  image.maskRowBytes = 4;
  std::vector<unsigned char> red(48), mask(16);
  for (size_t i = 0; i < red.size(); i += 3) red[i + 2] = 255;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) mask[y * 4 + x] = x < 2 ? 255 : 0;
  image.pixels = red.data();
  image.mask = mask.data();

  for (int scale : {16, 32}) {
    const int f = scale / 16;
    DibCanvas canvas(6 * f, 8 * f);  // the view shows picture columns 0..5
    ASSERT_TRUE(canvas.Valid());
    for (int i = 0; i < 48 * f * f; ++i) canvas.Pixels()[i] = 0x123456;
    {
      ViewScope view(canvas.Get(), scale);
      DrawImageToView(&image, 3, 2, 0);
    }
    auto at = [&](int x, int y) { return canvas.Pixels()[y * f * 6 * f + x * f] & 0xFFFFFF; };
    EXPECT_EQ(at(3, 2), 0xFF0000u) << scale;  // under the opaque half
    EXPECT_EQ(at(4, 5), 0xFF0000u) << scale;
    EXPECT_EQ(at(5, 3), 0x0064C8u) << scale;  // the transparent half shows the picture
    EXPECT_EQ(at(2, 2), 0x123456u) << scale;  // outside the image: untouched
    EXPECT_EQ(at(3, 6), 0x123456u) << scale;
    EXPECT_EQ(pixels, before);
  }
  SetCurrentPicture(nullptr);
}

}  // namespace
