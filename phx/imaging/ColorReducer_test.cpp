/*
 * Checks the counting, palette and lookup of ColorReducer, then the error diffusion of
 * DitherToPalette, on inputs small enough to work out by hand. The reducer tests call Init,
 * AddColor, MakePalette and Lookup in that order, since Lookup answers with indices that
 * MakePalette assigns. The dither tests fill the destination's palette before the call and free
 * both pictures themselves.
 */
#include "phx/imaging/ColorReducer.h"

#include <gtest/gtest.h>

#include "phx/imaging/ImagingTestSupport.h"

#include <cstring>
#include <memory>

using namespace imagingtest;

namespace {

// Writes one value to all three bytes, so the channel order does not matter. The picture must be
// 24-bit, with x and y inside it.
void SetGrey(ImageRecord& r, int x, int y, uint8_t v) {
  uint8_t* p = r.pixels + size_t(y) * r.rowBytes + x * 3;
  p[0] = p[1] = p[2] = v;
}

}  // namespace

TEST(ColorReducerTest, FewColoursGetAnExactPalette) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  // The first and third colours differ by one in blue, so an exact palette has to keep them apart.
  const int colours[3][3] = {{10, 20, 30}, {200, 100, 0}, {10, 20, 31}};
  for (int i = 0; i < 30; ++i) reducer->AddColor(colours[i % 3][0], colours[i % 3][1], colours[i % 3][2]);
  EXPECT_EQ(reducer->DistinctColours(), 3u);
  EXPECT_FALSE(reducer->Folded());
  uint8_t palette[256 * 3];
  reducer->MakePalette(palette, 256);
  for (const auto& c : colours) {
    const int i = reducer->Lookup(c[0], c[1], c[2]);
    EXPECT_EQ(palette[i * 3], c[0]);
    EXPECT_EQ(palette[i * 3 + 1], c[1]);
    EXPECT_EQ(palette[i * 3 + 2], c[2]);
  }
  EXPECT_EQ(palette[3 * 3], 0);  // positions beyond the boxes stay black
  EXPECT_EQ(reducer->Lookup(1, 2, 3), 0);
}

TEST(ColorReducerTest, MedianCutSplitsAtTheHalfCount) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  // The box of three averages 465 / 3 = 155, so 10 and 255 share entry 0.
  for (int red : {0, 10, 200, 255}) reducer->AddColor(red, 0, 0);
  uint8_t palette[6];
  reducer->MakePalette(palette, 2);
  // {0} | {10, 200, 255}; the larger box comes first.
  EXPECT_EQ(palette[0], (10 + 200 + 255) / 3);
  EXPECT_EQ(palette[3], 0);
  EXPECT_EQ(reducer->Lookup(10, 0, 0), 0);
  EXPECT_EQ(reducer->Lookup(255, 0, 0), 0);
  EXPECT_EQ(reducer->Lookup(0, 0, 0), 1);
}

TEST(ColorReducerTest, TheColourAfter4096FoldsIntoBuckets) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  // Red takes 256 values and green 16 (0 to 240), which makes exactly 4096 distinct colours.
  for (int i = 0; i < 4096; ++i) reducer->AddColor(i & 0xFF, (i >> 8) * 16, 7);
  EXPECT_FALSE(reducer->Folded());
  // No earlier colour has blue 200, so this is the 4097th.
  reducer->AddColor(1, 2, 200);
  EXPECT_TRUE(reducer->Folded());
  EXPECT_LE(reducer->DistinctColours(), 4096u);
  uint8_t palette[256 * 3];
  reducer->MakePalette(palette, 256);
  // Colours of one 4-bit bucket answer alike.
  EXPECT_EQ(reducer->Lookup(0x12, 0x30, 0x01), reducer->Lookup(0x1F, 0x3E, 0x0A));
}

TEST(DitherToPaletteTest, ErrorsCarryToTheNextPixels) {
  ImageRecord src = MakeImage(3, 1, 24);
  // The first error is (130 - 255) * 256 = -32000. The second pixel comes to about 112, nearer 0
  // than 255, and turns black although the source is uniform.
  for (int x = 0; x < 3; ++x) SetGrey(src, x, 0, 130);
  ImageRecord dst = MakeImage(3, 1, 8, 2);
  dst.palette[0] = {0, 0, 0, 0};
  dst.palette[1] = {1, 255, 255, 255};
  // 130 -> white (error -32000); 130 - 4666/256 -> black; then 133 -> white.
  EXPECT_EQ(DitherToPalette(dst, src), 3u);
  EXPECT_EQ(dst.pixels[0], 1);
  EXPECT_EQ(dst.pixels[1], 0);
  EXPECT_EQ(dst.pixels[2], 1);
  FreeImage(src);
  FreeImage(dst);
}

TEST(DitherToPaletteTest, UniformColourOfThePaletteUsesTheCache) {
  ImageRecord src = MakeImage(17, 9, 24);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) SetGrey(src, x, y, 128);
  ImageRecord dst = MakeImage(17, 9, 8, 3);
  dst.palette[0] = {0, 0, 0, 0};
  // 128 is in the palette, so no error arises and the other 152 pixels repeat the first one's
  // colour.
  dst.palette[1] = {1, 128, 128, 128};
  dst.palette[2] = {2, 255, 255, 255};
  EXPECT_EQ(DitherToPalette(dst, src), 1u);  // only the first pixel searches the palette
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 17; ++x) ASSERT_EQ(dst.pixels[size_t(y) * dst.rowBytes + x], 1);
  FreeImage(src);
  FreeImage(dst);
}

TEST(DitherToPaletteTest, OneColumnAndSaturatedPixels) {
  ImageRecord src = MakeImage(1, 6, 24);
  // Both greys lie above the brightest entry, 200, so the error passed down is positive.
  for (int y = 0; y < 6; ++y) SetGrey(src, 0, y, y % 2 ? 255 : 250);
  ImageRecord dst = MakeImage(1, 6, 8, 2);
  dst.palette[0] = {0, 0, 0, 0};
  dst.palette[1] = {1, 200, 200, 200};
  DitherToPalette(dst, src);
  // Accumulated values beyond 255 fall back to the pixel's own colour: always entry 1.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(dst.pixels[size_t(y) * dst.rowBytes], 1) << y;
  FreeImage(src);
  FreeImage(dst);
}
