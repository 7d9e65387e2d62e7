#include "rtx/raster/PixelEngines.h"

#include <gtest/gtest.h>

#include "rtx/core/base/Blend.h"
#include "rtx/raster/RowBands.h"

#include <algorithm>
#include <vector>

namespace {

struct Picture {
  Colorpctldef record{};
  std::vector<uint8_t> pixels;
  Picture(int bits, int width, int height, uint32_t flags = 0) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.flags = flags;
    pixels.assign((size_t)record.rowBytes * height, 0);
    record.pixels = pixels.data();
  }
  uint8_t* At(int x, int y) { return pixels.data() + y * record.rowBytes + x * (record.bits / 8); }
};

std::vector<int> gReports;
int Recorder(int32_t done, int32_t total) {
  gReports.push_back(done);
  gReports.push_back(total);
  return done == 2 ? 0x100 : 0;  // only the low byte counts: never stops
}
int StopAtRow1(int32_t done, int32_t) { return done == 1; }

TEST(PixelEngines, BoxBlurRepeatsEdgesAndSaturates) {
  // 24-bit 4 x 3: the left column 200 and the rest 20, per channel offset by the channel
  Picture p(24, 4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) p.At(x, y)[c] = (uint8_t)((x == 0 ? 200 : 20) + c);
  const std::vector<uint8_t> source = p.pixels;
  const int32_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  gReports.clear();
  ASSERT_TRUE(ConvolvePicture(Recorder, &p.record, 0, nullptr, source.data(), ones, 3, 9, 0));
  // x = 0: window columns -1 (edge 200), 0 (200), 1 (20): (3*200 + 3*200 + 3*20) / 9 = 140
  EXPECT_EQ(p.At(0, 0)[0], 140);
  EXPECT_EQ(p.At(0, 2)[2], 142);
  EXPECT_EQ(p.At(1, 1)[0], 80);  // inner: (3*200 + 6*20) / 9
  EXPECT_EQ(p.At(3, 1)[1], 21);
  EXPECT_EQ(gReports, (std::vector<int>{0, 3, 1, 3, 2, 3, 3, 3}));

  // an emboss with offset 128 gives 128 on flat areas; a large sum saturates
  const int32_t emboss[9] = {-1, 0, 0, 0, 0, 0, 0, 0, 1};
  p.pixels = source;
  ASSERT_TRUE(ConvolvePicture(nullptr, &p.record, 0, nullptr, source.data(), emboss, 3, 1, 128));
  EXPECT_EQ(p.At(3, 1)[0], 128);
  EXPECT_EQ(p.At(0, 1)[0], 0);  // 128 - 200 (edge) + 20 is below 0
  const int32_t big[1] = {5};
  ASSERT_TRUE(ConvolvePicture(nullptr, &p.record, 0, nullptr, source.data(), big, 1, 0, 0));
  EXPECT_EQ(p.At(0, 0)[0], 255);
  EXPECT_EQ(p.At(1, 0)[0], 100);  // divisor 0 leaves the sum undivided
}

// Whole pictures against the sum written out pixel by pixel (edges repeated, the quotient
// truncated towards zero, then offset and saturated): smoothing, sharpening with negative
// sums, a divisor too large for the fast quotient, and pictures narrower than the kernel.
TEST(PixelEngines, ConvolutionEqualsThePixelByPixelSum) {
  static const int32_t kDisc[25] = {0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 2, 1, 1, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0};
  static const int32_t kSharpen[9] = {-1, -1, -1, -1, 25, -1, -1, -1, -1};
  static const int32_t kEdge[9] = {0, -3, 0, -3, 7, 5, 0, 4, 0};
  // weights whose sums leave 16 bits (summed in 32-bit lanes) on both sides
  static const int32_t kHeavy[9] = {10, -90, 10, 10, 200, 10, -60, 10, 10};
  // many taps of one weight: a radial 15 x 15 kernel (equal weights on rings), and a 17 x 17
  // box of more taps than one 16-bit group sum holds
  static int32_t kRings[225], kBox[289];
  for (int j = 0; j < 15; ++j)
    for (int i = 0; i < 15; ++i) kRings[j * 15 + i] = 200 / (1 + (j - 7) * (j - 7) + (i - 7) * (i - 7));
  std::fill(std::begin(kBox), std::end(kBox), 1);
  const struct { const int32_t* kernel; int32_t n, divisor, offset; } kernels[] = {
      {kDisc, 5, 14, 0}, {kSharpen, 3, 17, 0}, {kEdge, 3, 1, 128}, {kSharpen, 3, (1 << 21) + 7, 3},
      {kHeavy, 3, 300, 40}, {kHeavy, 3, 1, 0}, {kRings, 15, 1200, 0}, {kBox, 17, 289, 0}};
  const struct { int w, h; } sizes[] = {{37, 11}, {3, 2}, {1, 9}, {40, 23}};
  for (int run = 0; run < 4; ++run)
  for (int bits : {24, 8}) {
    for (const auto& z : sizes) {
      for (const auto& k : kernels) {
        // the plain loops, the vector ones, the whole picture as its own preview, and the
        // rows shared among four threads
        AllowVectorLoops(run != 0);
        SetRowBandThreads(run == 3 ? 4 : 0);
        Picture pic(bits, z.w, z.h, bits == 8 ? 0x100000 : 0);
        std::vector<uint8_t> source(pic.pixels.size());
        for (size_t i = 0; i < source.size(); ++i) source[i] = (uint8_t)((i * 2654435761u) >> 11);
        if (run != 2) {
          ASSERT_TRUE(
              ConvolvePicture(nullptr, &pic.record, 0, nullptr, source.data(), k.kernel, k.n, k.divisor, k.offset));
        } else {
          Colorpctldef from = pic.record;
          from.pixels = source.data();
          ASSERT_TRUE(ConvolvePreviewRect(nullptr, &from, 0, nullptr, nullptr, &pic.record, k.kernel, k.n, k.divisor,
                                          k.offset, 0, 16));
        }
        const int channels = bits / 8, h = k.n / 2;
        for (int y = 0; y < z.h; ++y)
          for (int x = 0; x < z.w; ++x)
            for (int c = 0; c < channels; ++c) {
              int32_t sum = 0;
              for (int j = 0; j < k.n; ++j)
                for (int i = 0; i < k.n; ++i) {
                  const int sy = std::min(std::max(y - h + j, 0), z.h - 1);
                  const int sx = std::min(std::max(x - h + i, 0), z.w - 1);
                  sum += k.kernel[j * k.n + i] * source[sy * pic.record.rowBytes + sx * channels + c];
                }
              int32_t v = (k.divisor > 1 ? sum / k.divisor : sum) + k.offset;
              v = v < 0 ? 0 : (v > 255 ? 255 : v);
              ASSERT_EQ(pic.At(x, y)[c], v) << bits << " bits " << z.w << "x" << z.h << " kernel " << k.n
                                            << "/" << k.divisor << " at " << x << "," << y << " c " << c
                                            << " run " << run;
            }
      }
    }
  }
  AllowVectorLoops(true);
  SetRowBandThreads(0);
}

TEST(PixelEngines, GreyPaletteOneBitAndStop) {
  Picture g(8, 3, 3, 0x100000);
  for (int i = 0; i < 3; ++i) *g.At(i, i) = 90;
  const std::vector<uint8_t> gs = g.pixels;
  const int32_t ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(ConvolvePicture(nullptr, &g.record, 0, nullptr, gs.data(), ones, 3, 9, 0));
  EXPECT_EQ(*g.At(1, 1), 30);
  EXPECT_EQ(*g.At(0, 0), 50);  // (0, 0) seen five times through the clamped edges

  PalletDef palette[3] = {{0, 0, 0, 0}, {1, 255, 255, 255}, {2, 128, 128, 128}};
  Picture q(8, 2, 1);
  *q.At(0, 0) = 0;
  *q.At(1, 0) = 1;
  const std::vector<uint8_t> qs = q.pixels;
  const int32_t pair[4] = {1, 1, 0, 0};  // window (x - 1 .. x, y - 1 .. y) on the top row
  ASSERT_TRUE(ConvolvePicture(nullptr, &q.record, 3, palette, qs.data(), pair, 2, 2, 0));
  EXPECT_EQ(*q.At(0, 0), 0);  // black and black
  EXPECT_EQ(*q.At(1, 0), 2);  // black and white: mid grey, the nearest entry

  Picture m(1, 8, 2);
  m.pixels[0] = 0xA5;
  gReports.clear();
  ASSERT_TRUE(ConvolvePicture(Recorder, &m.record, 0, nullptr, m.pixels.data(), ones, 3, 9, 0));
  EXPECT_EQ(m.pixels[0], 0xA5);
  EXPECT_EQ(gReports, (std::vector<int>{0, 2, 1, 2, 2, 2}));

  g.pixels = gs;
  EXPECT_FALSE(ConvolveGrey(StopAtRow1, &g.record, nullptr, gs.data(), ones, 3, 9, 0));
  EXPECT_EQ(*g.At(0, 0), 50);  // the first row was written
  EXPECT_EQ(*g.At(1, 1), 90);  // the rest not
}

}  // namespace

namespace {

TEST(PixelEngines, BlendOutsideMaskWeighsByTheMaskByte) {
  struct Case {
    uint8_t pixel, unfiltered, mask, result;
  } const cases[] = {{0, 255, 128, 127}, {0, 255, 100, 155}, {255, 0, 100, 100}, {7, 9, 0, 9}, {7, 9, 255, 7}};
  for (const Case& c : cases) {
    for (int bits : {8, 24}) {
      Picture p(bits, 1, 1, 0x1000 | 0x200);
      std::vector<uint8_t> mask(4, c.mask);
      p.record.mask = mask.data();
      p.record.maskRowBytes = 4;
      std::vector<uint8_t> backup(p.pixels.size(), c.unfiltered);
      std::fill(p.pixels.begin(), p.pixels.end(), c.pixel);
      BlendOutsideMask(-1, &p.record, backup.data());
      for (int i = 0; i < bits / 8; ++i) EXPECT_EQ(p.At(0, 0)[i], c.result) << bits << " mask " << int(c.mask);
    }
  }
  // without a mask plane nothing changes; layer previews blend toward the checkerboard
  Picture plain(8, 1, 1);
  plain.pixels[0] = 3;
  std::vector<uint8_t> backup(4, 200);
  BlendOutsideMask(-1, &plain.record, backup.data());
  EXPECT_EQ(plain.pixels[0], 3);
  Picture checker(8, 16, 1, 0x1000 | 0x200);
  std::vector<uint8_t> none(16, 0);
  checker.record.mask = none.data();
  checker.record.maskRowBytes = 16;
  BlendOutsideMask(0, &checker.record, nullptr);
  EXPECT_EQ(checker.pixels[7], 192);
  EXPECT_EQ(checker.pixels[8], 255);
}

TEST(PixelEngines, BilinearSamplesInsideAndGivesTheOutsideValueBeyond) {
  Picture p(8, 2, 2);
  p.pixels[0] = 0;
  p.pixels[1] = 100;
  p.pixels[4] = 200;
  p.pixels[5] = 40;
  p.record.color1 = 77;
  EXPECT_EQ(SampleBilinear(&p.record, -1, 0), 77);
  EXPECT_EQ(SampleBilinear(&p.record, 0, 2048), 77);
  EXPECT_EQ(SampleBilinear(&p.record, 512, 0), 50);
  EXPECT_EQ(SampleBilinear(&p.record, 512, 512), (0 + 100 + 200 + 40) / 4);
  EXPECT_EQ(SampleBilinear(&p.record, 1024 + 512, 0), 100);  // the last column: its own pixel
}

}  // namespace

namespace {

TEST(PixelEngines, PreviewsTakeEveryStepthPixelAndConvolveAsTheWholePicture) {
  EXPECT_EQ(PreviewStep(16), 1);
  EXPECT_EQ(PreviewStep(64), 1);
  EXPECT_EQ(PreviewStep(8), 2);
  EXPECT_EQ(PreviewStep(5), 3);
  EXPECT_EQ(PreviewStep(3), 5);
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    Picture p(bits, 11, 7, bits == 8 ? 0x100000 : 0);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = (uint8_t)(i * 29 + 3);
    // the whole picture blurred, and its preview at zoom 3 (every fifth pixel)
    const int32_t box[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    Picture whole = p;
    whole.record.pixels = whole.pixels.data();
    ASSERT_TRUE(ConvolvePicture(nullptr, &whole.record, 0, nullptr, p.pixels.data(), box, 3, 16, 0));
    Picture preview(bits, 3, 2, p.record.flags);
    ASSERT_TRUE(ConvolvePreviewRect(nullptr, &p.record, 0, nullptr, nullptr, &preview.record, box, 3, 16, 0, 0, 3));
    Picture copy(bits, 3, 2, p.record.flags);
    EXPECT_EQ(CopyPreviewRect(&p.record, nullptr, &copy.record, 3), 5);
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < bits / 8; ++k) {
          EXPECT_EQ(preview.At(c, r)[k], whole.At(5 * c, 5 * r)[k]) << c << "," << r;
          EXPECT_EQ(copy.At(c, r)[k], p.At(5 * c, 5 * r)[k]) << c << "," << r;
        }
  }
  // a rectangle: 101 x 51 at a half gives 51 x 26 pixels, the last ones from the last
  // column and row
  Picture big(8, 101, 51);
  for (int y = 0; y < 51; ++y)
    for (int x = 0; x < 101; ++x) *big.At(x, y) = (uint8_t)(x + y);
  Picture half(8, 60, 30);
  std::fill(half.pixels.begin(), half.pixels.end(), 0xEE);
  EXPECT_EQ(CopyPreviewRect(&big.record, nullptr, &half.record, 8), 2);
  EXPECT_EQ(*half.At(50, 25), 100 + 50);
  EXPECT_EQ(*half.At(51, 25), 0xEE);
  EXPECT_EQ(*half.At(50, 26), 0xEE);
}

TEST(PixelEngines, PreviewCopiesCarryTheMaskAndSingleBits) {
  Picture p(1, 16, 2, 0x1000);
  p.pixels[0] = 0x9C;  // 1001 1100
  std::vector<uint8_t> mask(8, 0);
  mask[0] = 0xF0;
  p.record.mask = mask.data();
  p.record.maskRowBytes = 4;
  Picture preview(1, 8, 1, 0x1000);
  std::vector<uint8_t> previewMask(4, 0);
  preview.record.mask = previewMask.data();
  preview.record.maskRowBytes = 4;
  const FilterRect first{0, 0, 16, 1};
  EXPECT_EQ(CopyPreviewRect(&p.record, &first, &preview.record, 8), 2);
  EXPECT_EQ(preview.pixels[0], 0xA0);      // bits 0, 2, 4, 6 of 1001 1100, then none
  EXPECT_EQ(previewMask[0], 0xC0);        // bits 0, 2 of 1111 0000
}

}  // namespace
