/*
 * Checks scaling, reduction planning and distortion onto a quadrilateral against values worked out
 * by hand, against the samplers called directly and against earlier runs of the same reduction.
 * Each resampling test fills a source Picture, passes its record and a zeroed destination's record
 * to the resampler, and reads the destination's planes back. Progress calls are gathered in one
 * global list, which a test clears before it resamples. The vector loop switch, the quality
 * setting and the current picture outlive a single call, so tests set the ones they depend on, and
 * put the switch and the current picture back afterwards.
 */
#include "rtx/raster/Resample.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/PictureRecord.h"

namespace {

// Owns the planes that its record points into. Don't copy a Picture: the copied record would still
// point at the first one's planes.
struct Picture {
  Colorpctldef record{};
  std::vector<uint8_t> pixels, mask;
  Picture(int bits, int width, int height, uint32_t flags = 0) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    // Rows are padded to whole 32-bit words: 13 pixels of 24 bits take 39 bytes and get a row of
    // 40.
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * height;
    record.flags = flags;
    pixels.assign(record.planeSize, 0);
    record.pixels = pixels.data();
    if (flags & 0x1000) {
      // Flag 0x1000 asks for a mask and 0x200 makes it 8 bits per pixel instead of 1; without
      // 0x1000 the mask stays empty and MaskAt must not be used.
      record.maskRowBytes = ((width * ((flags & 0x200) ? 8 : 1) + 31) / 32) * 4;
      mask.assign((size_t)record.maskRowBytes * height, 0);
      record.mask = mask.data();
    }
  }
  // For 1-bit pictures bits / 8 is 0, so x would have no effect; those tests address the bytes of
  // pixels directly.
  uint8_t* At(int x, int y) { return pixels.data() + y * record.rowBytes + x * (record.bits / 8); }
  // Steps one byte per pixel, so it fits 8-bit masks only.
  uint8_t& MaskAt(int x, int y) { return mask[(size_t)y * record.maskRowBytes + x]; }
};

TEST(Resample, BicubicWeightTable) {
  // At 2047 the exact weight is about -0.001 of a unit, and the expected -1 pins rounding
  // downwards rather than towards zero.
  const struct { int32_t t, w; } cases[] = {{0, 1024}, {512, 640}, {-512, 640}, {1024, 0},
                                            {1536, -128}, {2047, -1}, {2048, 0}, {5000, 0}};
  for (const auto& c : cases) EXPECT_EQ(BicubicWeight(c.t), c.w) << c.t;
}

TEST(Resample, SamplersAtExactPositions) {
  Picture g(8, 4, 1, 0x100000);
  const uint8_t row[4] = {0, 0, 255, 255};
  for (int x = 0; x < 4; ++x) *g.At(x, 0) = row[x];
  EXPECT_EQ(SampleGreyBicubic(&g.record, 1536, 0), 127u);  // (640 - 128) * 255 / 1024
  EXPECT_EQ(SampleGreyBilinear(&g.record, 1536, 0), 127u);
  EXPECT_EQ(SampleGreyBilinear(&g.record, 3 * 1024 + 512, 0), 255u);  // the edge repeats
  // The nearest sampler rounds to the closest pixel with halves going up: 1535 is still pixel 1,
  // 1536 is pixel 2.
  EXPECT_EQ(SampleByteNearest(&g.record, 1535, 0), 0u);
  EXPECT_EQ(SampleByteNearest(&g.record, 1536, 0), 255u);
  EXPECT_EQ(SampleByteNearest(&g.record, -5000, -5000), 0u);  // clamped, never outside
  EXPECT_EQ(SampleByteNearest(&g.record, 90000, 0), 255u);
  EXPECT_EQ(SampleGreyBicubic(&g.record, -3000, 7000), 0u);

  Picture b(1, 9, 1);
  b.pixels[1] = 0x80;  // pixel 8
  // A set bit reads as 7, not 1. Pixel 8 is the top bit of the second byte, so this also crosses a
  // byte boundary.
  EXPECT_EQ(SampleBitNearest(&b.record, 8 * 1024, 0), 7u);
  EXPECT_EQ(SampleBitNearest(&b.record, 7 * 1024 + 511, 0), 0u);
}

// Whole pictures scaled bicubically, up, down and across (wider but lower), equal pixel for
// pixel to the sampler asked at each destination pixel's position.
TEST(Resample, BicubicPicturesEqualTheSamplerAtEveryPixel) {
  const struct { int sw, sh, dw, dh; } sizes[] = {{13, 9, 50, 37}, {50, 37, 13, 9}, {21, 30, 40, 11}, {1, 1, 5, 3}};
  for (bool vectors : {true, false})
  for (int bits : {24, 8}) {
    AllowVectorLoops(vectors);
    for (const auto& z : sizes) {
      Picture s(bits, z.sw, z.sh, bits == 8 ? 0x100000 : 0), d(bits, z.dw, z.dh, bits == 8 ? 0x100000 : 0);
      // Repeatable scattered values, so that a wrong row, column or channel is unlikely to go
      // unnoticed.
      for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = (uint8_t)((i * 2654435761u) >> 13);
      ResampleImage(&s.record, &d.record, kSampleBicubic, 0, nullptr);
      const bool shrink = z.dw < z.sw && z.dh < z.sh;
      // Only when both sides shrink does sampling start half a step in: 50 to 13 gives 50 * 512 /
      // 13 = 1969, almost two pixels. The 21x30 to 40x11 case gets no offset on either axis.
      const int32_t offX = shrink ? z.sw * 512 / z.dw : 0, offY = shrink ? z.sh * 512 / z.dh : 0;
      for (int y = 0; y < z.dh; ++y)
        for (int x = 0; x < z.dw; ++x) {
          // Each position is divided afresh, not summed from a truncated step. For 13 to 50
          // pixels, x = 49 gives 13045, while 49 steps of 266 would reach only 13034.
          const int32_t sx = (int32_t)((int64_t)x * z.sw * 1024 / z.dw) + offX;
          const int32_t sy = (int32_t)((int64_t)y * z.sh * 1024 / z.dh) + offY;
          const uint32_t want = bits == 24 ? SampleRgbBicubic(&s.record, sx, sy) : SampleGreyBicubic(&s.record, sx, sy);
          const uint8_t* at = d.At(x, y);
          const uint32_t got = bits == 24 ? (uint32_t)(at[0] | at[1] << 8 | at[2] << 16) : at[0];
          ASSERT_EQ(got, want) << bits << " bits " << z.sw << "x" << z.sh << " to " << z.dw << "x" << z.dh
                               << " at " << x << "," << y << " vectors " << vectors;
        }
    }
  }
  AllowVectorLoops(true);
}

TEST(Resample, NearestScalesByCentresAndRepeats) {
  Picture s(8, 4, 4, 0x100000);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) *s.At(x, y) = (uint8_t)(y * 16 + x);
  Picture d(8, 2, 2, 0x100000);
  ResampleGeneric(nullptr, &s.record, &d.record, kSampleNearest, 0, nullptr);
  // The step is 2048 and the offset 4 * 512 / 2 = 1024, so destination pixels 0 and 1 read source
  // pixels 1 and 3 on both axes.
  EXPECT_EQ(*d.At(0, 0), 0x11);
  EXPECT_EQ(*d.At(1, 0), 0x13);
  EXPECT_EQ(*d.At(0, 1), 0x31);
  EXPECT_EQ(*d.At(1, 1), 0x33);

  Picture u(24, 2, 2);
  for (int i = 0; i < 4; ++i) u.At(i % 2, i / 2)[1] = (uint8_t)(10 * (i + 1));
  Picture e(24, 4, 4);
  ResampleGeneric(nullptr, &u.record, &e.record, kSampleNearest, 0, nullptr);
  // Enlarging has no offset: x = 0 to 3 falls at 0, 512, 1024 and 1536, and the whole part picks
  // pixels 0, 0, 1, 1. Position 512 must not round up to pixel 1 here, unlike in
  // SampleByteNearest.
  const uint8_t expect[4][4] = {{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(e.At(x, y)[1], expect[y][x]) << x << "," << y;
}

// Flat list of done, total pairs. It is global because the callback type has no parameter for
// passing a context.
std::vector<int> gProgress;
int Record(int32_t done, int32_t total) {
  gProgress.push_back(done);
  gProgress.push_back(total);
  return 0;
}

TEST(Resample, BilinearMaskAndProgress) {
  Picture s(24, 2, 1, 0x1000 | 0x200);
  s.At(1, 0)[2] = 100;
  s.MaskAt(1, 0) = 200;
  Picture d(24, 4, 1, 0x1000 | 0x200);
  gProgress.clear();
  ResampleGeneric(Record, &s.record, &d.record, kSampleBilinear, 0, nullptr);
  // Positions 0, 512, 1024 and 1536 give the left pixel, the half-way mix, the right pixel, and
  // the right pixel mixed with its own repeat. The mask goes through the same interpolation.
  const uint8_t red[4] = {0, 50, 100, 100}, mask[4] = {0, 100, 200, 200};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(d.At(x, 0)[2], red[x]) << x;
    EXPECT_EQ(d.MaskAt(x, 0), mask[x]) << x;
  }
  // Two calls for the single row: (0, 1) and then (1, 1).
  EXPECT_EQ(gProgress, (std::vector<int>{0, 1, 1, 1}));
}

TEST(Resample, OneBitIsAlwaysNearestAndWritesBits) {
  Picture s(1, 8, 1);
  s.pixels[0] = 0xB1;  // 1011 0001
  Picture d(1, 16, 1);
  ResampleGeneric(nullptr, &s.record, &d.record, kSampleBicubic, 0, nullptr);
  EXPECT_EQ(d.pixels[0], 0xCF);  // 11 00 11 11
  EXPECT_EQ(d.pixels[1], 0x03);  // 00 00 00 11
  EXPECT_EQ(d.pixels[2], 0);     // the row's padding is left alone
}

TEST(Resample, PaletteBicubicStaysInsidePalette) {
  // Pixels are indices into these three entries, so the sampler has to mix colours and return an
  // index, not mix the indices themselves. Any result of 3 or more would point past the table.
  const PalletDef palette[3] = {{0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 0, 255}};
  Picture s(8, 3, 3);
  for (int i = 0; i < 9; ++i) *s.At(i % 3, i / 3) = (uint8_t)(i % 3);
  Picture d(8, 7, 5);
  ResampleGeneric(nullptr, &s.record, &d.record, kSampleBicubic, 3, palette);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_LT(*d.At(x, y), 3) << x << "," << y;
  EXPECT_EQ(*d.At(0, 0), 0);
  EXPECT_EQ(*d.At(6, 0), 2);
}

TEST(Resample, ReductionPlans) {
  Picture s(24, 1000, 1000);
  // These copies differ from s only in size and still share its pixels, so they serve for planning
  // and must not be used as destinations.
  Colorpctldef small = s.record, mid = s.record;
  small.width = small.height = 100;
  mid.width = mid.height = 400;
  ReductionPlan plan;
  PlanPreReduction(&s.record, &small, kResampleSmooth, &plan);
  EXPECT_EQ((std::vector<int>{plan.radius, plan.width, plan.height, plan.preShrunk, plan.active}),
            (std::vector<int>{2, 250, 250, 1, 1}));
  PlanPreReduction(&s.record, &mid, kResampleSmooth, &plan);
  EXPECT_EQ((std::vector<int>{plan.radius, plan.width, plan.height, plan.preShrunk, plan.active}),
            (std::vector<int>{1, 1000, 1000, 0, 1}));
  PlanPreReduction(&s.record, &small, 0, &plan);
  EXPECT_EQ(plan.active, 0);
  EXPECT_EQ(GetResampleBufferSize(&s.record, &small, 0), 100);
  EXPECT_EQ(GetResampleBufferSize(&s.record, &small, kResampleSmooth), 2 * 100 + 250);
  // Only the flags change and no mask plane exists, which is enough here because just the row
  // count is asked for.
  s.record.flags = 0x1000 | 0x200;
  EXPECT_EQ(GetResampleBufferSize(&s.record, &small, kResampleSmooth), 2 * 250 + 3 * 100);
  s.record.bits = 8;  // a palette picture is never smoothed
  s.record.flags = 0;
  PlanPreReduction(&s.record, &small, kResampleSmooth, &plan);
  EXPECT_EQ(plan.active, 0);
}

TEST(Resample, SmoothedReductionKeepsFlatAreasAndSharpensEdges) {
  // radius-1 plan (8 -> 4) and a pre-shrunk one (40 -> 5), with an 8-bit mask
  for (int size : {8, 40}) {
    Picture s(24, size, size, 0x1000 | 0x200);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        s.At(x, y)[0] = 77;
        s.At(x, y)[1] = 150;
        s.At(x, y)[2] = 3;
        s.MaskAt(x, y) = 255;
      }
    // Size 8 goes to 4 and size 40 to 5. On a flat picture smoothing and sharpening must cancel
    // out exactly, edges included, so weights that don't add up to one show as a changed value.
    const int n = size == 8 ? 4 : 5;
    Picture d(24, n, n, 0x1000 | 0x200);
    ResampleImage(&s.record, &d.record, kResampleSmooth | kSampleBicubic, 0, nullptr);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(d.At(x, y)[0], 77);
        ASSERT_EQ(d.At(x, y)[1], 150);
        ASSERT_EQ(d.At(x, y)[2], 3);
        ASSERT_EQ(d.MaskAt(x, y), 255);
      }
  }
}

// The smoothed reduction keeps its work planes between calls: a reduction gives the same
// pixels and mask whatever ran before it (a larger picture, other pixels, no mask).
TEST(Resample, SmoothedReductionsDoNotDependOnEarlierOnes) {
  // Returns the destination's pixels followed by its mask, so one comparison covers both planes;
  // without a mask flag the second part is empty.
  auto reduce = [](int width, int height, uint32_t seed, uint32_t flags, int dw, int dh) {
    Picture s(24, width, height, flags);
    for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = (uint8_t)((i * 2654435761u + seed) >> 11);
    for (size_t i = 0; i < s.mask.size(); ++i) s.mask[i] = (uint8_t)((i * 40503u + seed) >> 5);
    Picture d(24, dw, dh, flags);
    ResampleImage(&s.record, &d.record, kResampleSmooth | kSampleBicubic, 0, nullptr);
    std::vector<uint8_t> out = d.pixels;
    out.insert(out.end(), d.mask.begin(), d.mask.end());
    return out;
  };
  const std::vector<uint8_t> first = reduce(43, 37, 1, 0x1000 | 0x200, 5, 4);
  const std::vector<uint8_t> alone = reduce(9, 7, 3, 0, 4, 3);
  // Leaves larger work planes behind; the next call then leaves other pixels at the first
  // reduction's source size, without a mask. Stale rows, sizes or mask values would show up in the
  // two repeats below.
  reduce(101, 90, 7, 0x1000 | 0x200, 9, 8);
  reduce(43, 37, 5, 0, 6, 5);
  EXPECT_EQ(reduce(43, 37, 1, 0x1000 | 0x200, 5, 4), first);
  EXPECT_EQ(reduce(9, 7, 3, 0, 4, 3), alone);
}

TEST(Resample, QualityFactorFromSetting) {
  // Settings above 1 all give 4, including the out-of-range 9.
  const struct { uint8_t setting; int32_t factor; } cases[] = {{0, 1}, {1, 2}, {2, 4}, {9, 4}};
  for (const auto& c : cases) {
    ResampleQuality.Set(c.setting);
    EXPECT_EQ(GetResampleQualityFactor(), c.factor);
  }
}

}  // namespace

namespace {

TEST(Resample, QuadMappingAndDistortion) {
  // The order differs from the one DistortImageToQuad takes, which is top-left, bottom-left,
  // bottom-right, top-right.
  const int16_t square[] = {0, 0, 8, 0, 8, 4, 0, 4};  // TL, TR, BR, BL
  double m[9], det;
  ComputeQuadMapping(m, &det, square, 8, 4);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(m[i], identity[i]) << i;
  EXPECT_DOUBLE_EQ(det, 1);
  // The top edge is 4 wide and the bottom 8, so w has to vary: it is 1 at v = 0 and 0.5 at v = 1.
  // For the bottom-right corner x is (4 - 2 + 2) / 0.5 = 8.
  const int16_t trapezoid[] = {2, 0, 6, 0, 8, 4, 0, 4};
  ComputeQuadMapping(m, &det, trapezoid, 1, 1);
  for (int k = 0; k < 4; ++k) {  // each corner of the unit square lands on its corner
    const double u = (k == 1 || k == 2) ? 1 : 0, v = k >= 2 ? 1 : 0;
    const double w = m[6] * u + m[7] * v + m[8];
    EXPECT_NEAR((m[0] * u + m[1] * v + m[2]) / w, trapezoid[2 * k], 1e-9) << k;
    EXPECT_NEAR((m[3] * u + m[4] * v + m[5]) / w, trapezoid[2 * k + 1], 1e-9) << k;
  }

  // the identity quadrilateral copies the source; a soft mask is sampled along and, asked
  // to, only its set pixels are written
  ResampleQuality.Set(0);
  Picture s(8, 4, 4, 0x100000 | 0x1000 | 0x200);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      *s.At(x, y) = (uint8_t)(16 * y + x + 1);
      s.MaskAt(x, y) = x == 3 ? 0 : 200;
    }
  Picture d(8, 4, 4, 0x100000 | 0x1000 | 0x200);
  // A current picture of another size than the destination, so that a size changed during the
  // distortion and not put back is noticed.
  vdatadef grey{};
  grey.bits = 8;
  grey.flags = kPictGrey;
  grey.width = 50;
  grey.height = 60;
  SetCurrentPicture(&grey);
  const int16_t corners[] = {10, 20, 10, 24, 14, 24, 14, 20};  // TL, BL, BR, TR
  // The bounds end on the last pixel, 13 and 23, while the corners name the edge beyond it, 14 and
  // 24. Taken from left 10 and top 20, the corners span exactly the 4 x 4 source.
  const EdRect bounds = {10, 13, 20, 23};
  gProgress.clear();
  DistortImageToQuad(Record, true, &s.record, corners, &bounds, &d.record);
  EXPECT_EQ(grey.width, 50);  // the picture's size is put back
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(*d.At(x, y), 16 * y + x + 1) << x << "," << y;
      EXPECT_EQ(d.MaskAt(x, y), 200);
    }
  EXPECT_EQ(*d.At(3, 1), 0);  // masked out: not written
  EXPECT_EQ(d.MaskAt(3, 1), 0);
  ASSERT_GE(gProgress.size(), 2u);
  EXPECT_EQ(gProgress[0], 0);
  EXPECT_EQ(gProgress[1], 4);
  // grey is a local variable, so it must stop being the current picture before the test returns.
  SetCurrentPicture(nullptr);
}

}  // namespace
