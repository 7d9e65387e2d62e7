/*
 * Checks the integer and colour helpers, the convolution and the blend kernels against results
 * worked out by hand, then sweeps the row kernels over all byte pairs and coverages. The blend
 * tests write into small local buffers, and several calls reuse the output of the one before, so
 * their order matters. The sweep switches the vector loops on and off and restores them at the
 * end.
 */
#include "rtx/core/base/Arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rtx/core/base/Blend.h"

namespace {

TEST(Arithmetic, Table) {
  EXPECT_EQ(Abs(-5), 5);
  EXPECT_EQ(Abs(5), 5);
  EXPECT_EQ(MulDivU(4000000000u, 3, 4), 3000000000u);  // the product needs 64 bits
  EXPECT_EQ(MulDivU(7, 3, 2), 10u);
  // 3 * 1024 * 1 / 2 = 1536.
  EXPECT_EQ(MulDiv1024(3, 1, 2), 1536u);
  EXPECT_EQ(MulDiv1024(0x400003, 1, 2), 1536u);  // bits past 22 are dropped
  EXPECT_EQ(PercentToSixteenths(150), 24);
  EXPECT_EQ(SixteenthsToPercent(24), 150);
  EXPECT_EQ(PercentToSixteenths(-10), -1);  // toward zero
  EXPECT_EQ(SixteenthsToPercent(-1), -6);
  EXPECT_EQ(SwapRedBlue(0xFF123456u), 0x563412u);
}

TEST(Arithmetic, NearestColorIndex) {
  const PalletDef palette[4] = {{0, 10, 10, 10}, {1, 30, 10, 10}, {2, 20, 20, 20}, {3, 0, 0, 0}};
  // Both are 10 away in red alone, a squared distance of 100; entry 2 has 200 and entry 3 has 600.
  EXPECT_EQ(NearestColorIndex(4, palette, 20, 10, 10), 0);  // 0 and 1 tie: the lower
  EXPECT_EQ(NearestColorIndex(4, palette, 1, 1, 1), 3);
  EXPECT_EQ(NearestColorIndex(4, palette, 20, 20, 20), 2);
  // A single entry wins however far away it is.
  EXPECT_EQ(NearestColorIndex(1, palette, 255, 255, 255), 0);
}

TEST(Arithmetic, ConvolveUniformGreyAndSaturation) {
  // Five pixels take 15 bytes, so each row ends in a padding byte and the row step differs from
  // the pixel width.
  const int w = 5, h = 5, stride = 16;
  std::vector<unsigned char> plane(stride * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x) plane[y * stride + x] = 100;
  std::vector<int32_t> ones(9, 1);
  ConvolutionKernel k{{0, 0}, stride, plane.data(), ones.data(), 3, 9, 0};
  // Nine times 100 is 900, divided by 9 gives 100 (0x64) in each byte.
  EXPECT_EQ(ConvolvePixelMmx(&k, 2, 2), 0x646464u);
  // 100 + 300 = 400, which saturates to 255.
  k.offset = 300;
  EXPECT_EQ(ConvolvePixelMmx(&k, 2, 2), 0xFFFFFFu);
  // A weight beyond 16 bits is saturated: 40000 -> 32767; negative sums go to 0.
  std::vector<int32_t> centre(9, 0);
  centre[4] = 40000;
  plane[2 * stride + 6] = 1;  // byte 0 of pixel (2, 2)
  ConvolutionKernel one{{0, 0}, stride, plane.data(), centre.data(), 3, 32767, 0};
  // Bytes 1 and 2 of the pixel are still 100, so only byte 0 is compared.
  EXPECT_EQ(ConvolvePixelMmx(&one, 2, 2) & 0xFF, 1u);
  // The kernel points at this vector, so the new weight reaches it without rebuilding.
  centre[4] = -40000;
  EXPECT_EQ(ConvolvePixelMmx(&one, 2, 2), 0u);
  EndMmx();
  (void)w;
}

TEST(Blend, PixelKernels) {
  unsigned char d[3] = {0, 100, 255};
  const unsigned char s[3] = {255, 200, 0};
  BlendPixel24(d, s, 0);
  EXPECT_EQ(d[1], 100);
  BlendPixel24(d, s, 51);  // (0*204 + 255*51)/255 = 51; (100*204+200*51)/255 = 120
  EXPECT_EQ(d[0], 51);
  EXPECT_EQ(d[1], 120);
  EXPECT_EQ(d[2], 204);
  // d still holds 51, 120, 204 from the last blend; full coverage replaces it with the source
  // whatever it held.
  BlendPixel24(d, s, 255);
  EXPECT_EQ(d[0], 255);
  EXPECT_EQ(d[2], 0);

  unsigned char e[3] = {0, 0, 0};
  // Protection 255 cancels full coverage; protection 0 below lets the source through whole.
  BlendPixel24Protected(e, s, 255, 255);
  EXPECT_EQ(e[0], 0);
  BlendPixel24Protected(e, s, 0, 255);
  EXPECT_EQ(e[0], 255);
  unsigned char f[3] = {0, 0, 0};
  BlendPixel24Protected(f, s, 128, 255);  // w = 127*255 = 32385: 255*32385/65025 = 127
  EXPECT_EQ(f[0], 127);
}

TEST(Blend, Rows) {
  const unsigned char src[6] = {200, 200, 200, 100, 100, 100};
  const unsigned char opacity[2] = {255, 255};
  const unsigned char gate[2] = {0, 1};
  unsigned char dst[6] = {};
  BlendRowContext row{src, 3, dst, nullptr, opacity, nullptr, 1, 2};
  BlendRow24(row);  // no coverage plane: a copy
  EXPECT_EQ(dst[0], 200);
  EXPECT_EQ(dst[3], 100);

  unsigned char dst2[6] = {};
  BlendRowContext gated{src, 3, dst2, nullptr, opacity, gate, 1, 2};
  // Gate 0 leaves the first pixel at 0, gate 1 lets the second take its 100.
  BlendRow24Gated(gated);  // the first pixel is outside the selection
  EXPECT_EQ(dst2[0], 0);
  EXPECT_EQ(dst2[3], 100);

  unsigned char dst3[6] = {};
  const unsigned char protect[2] = {255, 0};
  BlendRowContext prot{src, 3, dst3, protect, opacity, nullptr, 1, 2};
  BlendRow24(prot);
  EXPECT_EQ(dst3[0], 0);
  EXPECT_EQ(dst3[3], 100);

  // The start value 7 is neither 0 nor a source byte, so a stray write for the zero pixel count
  // would show.
  unsigned char dst4[3] = {7, 7, 7};
  BlendRowContext empty{src, 3, dst4, nullptr, opacity, nullptr, 1, 0};
  BlendRow24(empty);
  EXPECT_EQ(dst4[0], 7);
}

// Every pair of bytes at every coverage, through each row kernel with and without its vector
// loop: always exactly (d * (255 - c) + s * c) / 255.
TEST(Blend, RowKernelsAreExactForEveryByteAndCoverage) {
  // 21846 pixels make 65538 bytes, just enough to hold all 65536 byte pairs.
  constexpr int32_t kPixels = 65536 / 3 + 1, kBytes = kPixels * 3;
  std::vector<unsigned char> source(kBytes), start(kBytes), want(kBytes), d(kBytes), cov(kPixels), alpha(kPixels, 1);
  for (int32_t j = 0; j < kBytes; ++j) {
    // The low byte of j goes to the destination and the next byte to the source: 0x1234 gives 0x34
    // and 0x12. The last two bytes repeat the first pairs.
    start[j] = (unsigned char)(j & 0xFF);
    source[j] = (unsigned char)((j >> 8) & 0xFF);
  }
  for (bool vectors : {true, false}) {
    AllowVectorLoops(vectors);
    for (uint32_t c = 0; c < 256; ++c) {
      for (int32_t j = 0; j < kBytes; ++j) want[j] = (unsigned char)((start[j] * (255 - c) + source[j] * c) / 255);
      std::fill(cov.begin(), cov.end(), (unsigned char)c);
      // Each kernel blends in place, so d is reset before every call.
      d = start;
      BlendBytesUniformRow(d.data(), source.data(), c, kBytes);
      EXPECT_TRUE(d == want) << "uniform row, coverage " << c << ", vectors " << vectors;
      d = start;
      BlendPixels24(d.data(), source.data(), cov.data(), nullptr, kPixels);
      EXPECT_TRUE(d == want) << "pixel row, coverage " << c << ", vectors " << vectors;
      d = start;
      BlendPixels24OverAlpha(d.data(), source.data(), cov.data(), alpha.data(), kPixels);
      EXPECT_TRUE(d == want) << "layer row, coverage " << c << ", vectors " << vectors;
      // Set back to 1 so that nothing the layer call may leave here reaches the next coverage.
      std::fill(alpha.begin(), alpha.end(), 1);
    }
  }
  // The last pass left the vector loops off; later tests should not inherit that.
  AllowVectorLoops(true);
}

}  // namespace
