// The picture button's content, pixel by pixel in a memory DC: the picture centred and
// recoloured to the 3-D colours, its own colours kept on request, the disabled silhouette,
// and the text strip below the picture.
#include "phx/controls/PhxBitmapButton.h"

#include <gtest/gtest.h>

#include "phx/controls/BarsTestFixture.h"

namespace {

using Canvas = barstest::MemoryCanvas;

// Picture 201 is 51 x 27: light grey at (0, 0), black at (4, 2), blue (31, 95, 191) at (4, 4).
constexpr int kW = 71, kH = 47, kX = 10, kY = 10;

TEST(BitmapButton, PictureRecolouredByState) {
  TDib picture(::GetModuleHandleA(nullptr), TResId(9201));  // BarsFixtures_test.rc
  ASSERT_EQ(51, picture.Width());
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), shadow = ::GetSysColor(COLOR_BTNSHADOW);
  const struct {
    UINT state;
    int32_t style;
    COLORREF grey, black, blue;
  } cases[] = {
      {0, 0, face, ::GetSysColor(COLOR_BTNTEXT), RGB(31, 95, 191)},
      {0, PhxBitmapButton::kOwnColours, RGB(192, 192, 192), RGB(0, 0, 0), RGB(31, 95, 191)},
      {ODS_DISABLED, 0, face, shadow, shadow},
      {ODS_DISABLED, PhxBitmapButton::kOwnColours, face, shadow, shadow},
  };
  for (const auto& c : cases) {
    Canvas canvas(kW, kH);
    PaintBitmapButtonContent(canvas.dc, RECT{0, 0, kW, kH}, c.state, picture, c.style, "", nullptr);
    EXPECT_EQ(face, canvas.At(2, 2)) << "face around the picture";
    EXPECT_EQ(c.grey, canvas.At(kX + 0, kY + 0)) << c.state << " " << c.style;
    EXPECT_EQ(c.black, canvas.At(kX + 4, kY + 2)) << c.state << " " << c.style;
    EXPECT_EQ(c.blue, canvas.At(kX + 4, kY + 4)) << c.state << " " << c.style;
  }
}

TEST(BitmapButton, TextStripBelowThePicture) {
  TDib picture(::GetModuleHandleA(nullptr), TResId(9201));  // BarsFixtures_test.rc
  HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  TEXTMETRICA tm{};
  {
    Canvas probe(1, 1);
    HGDIOBJ old = ::SelectObject(probe.dc, font);
    ::GetTextMetricsA(probe.dc, &tm);
    ::SelectObject(probe.dc, old);
  }
  const int strip = tm.tmHeight + tm.tmExternalLeading + 6;
  const int h = 27 + 2 * 5 + strip;
  Canvas canvas(kW, h);
  PaintBitmapButtonContent(canvas.dc, RECT{0, 0, kW, h}, 0, picture, PhxBitmapButton::kShowText, "写真", font);
  // The picture is centred in the part above the strip: its top-left grey pixel at (10, 5).
  EXPECT_EQ(::GetSysColor(COLOR_BTNTEXT), canvas.At(kX + 4, 5 + 2));
  int text = 0;
  for (int y = h - strip; y < h; ++y)
    for (int x = 0; x < kW; ++x) text += canvas.At(x, y) == ::GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(text, 0);
  // Disabled: embossed, no button-text pixels in the strip.
  Canvas gone(kW, h);
  PaintBitmapButtonContent(gone.dc, RECT{0, 0, kW, h}, ODS_DISABLED, picture, PhxBitmapButton::kShowText, "写真", font);
  int dark = 0, shadowed = 0;
  for (int y = h - strip; y < h; ++y)
    for (int x = 0; x < kW; ++x) {
      dark += gone.At(x, y) == ::GetSysColor(COLOR_BTNTEXT);
      shadowed += gone.At(x, y) == ::GetSysColor(COLOR_BTNSHADOW);
    }
  EXPECT_EQ(0, dark);
  EXPECT_GT(shadowed, 0);
}

}  // namespace
