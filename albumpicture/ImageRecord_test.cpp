#include "albumpicture/ImageRecord.h"

#include <gtest/gtest.h>

#include "albumpicture/testing/ImagingTestSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "albumpicture/XTDImage.h"

using namespace imagingtest;

namespace {

uint8_t* Px(ImageRecord& r, int x, int y) { return r.pixels + size_t(y) * r.rowBytes + x * 3; }

}  // namespace

TEST(ImageRecordTest, RowBytes) {
  struct {
    uint32_t w;
    int bits;
    int32_t expected;
  } cases[] = {{1, 1, 4}, {3, 24, 12}, {5, 4, 4}, {10, 2, 0}, {33, 24, 100}, {33, 8, 36},
               {9, 1, 4}, {2, 16, 4}, {3, 32, 12}, {0x7FFFFFFF, 24, 0}};
  for (auto& c : cases) EXPECT_EQ(RowBytes(c.w, c.bits), c.expected) << c.w << "x" << c.bits;
}

TEST(ImageRecordTest, AllocFailureThrowsNoMemoryAndKeepsNothing) {
  ImageRecord r;
  ClearImage(r);
  r.width = 0x7FFFFFF;
  r.height = 0x7FFFFFF;
  r.bits = 24;
  try {
    AllocImage(r);
    FAIL();
  } catch (const ImagingError& e) {
    EXPECT_EQ(e.MessageId(), kMsgNoMemory);
  }
  EXPECT_EQ(r.pixels, nullptr);
  EXPECT_EQ(r.palette, nullptr);
}

TEST(ImageRecordTest, StretchNearestRules) {
  // 2 -> 3 repeats; 3 -> 2 keeps the first for 24-bit and the last for 8-bit pixels.
  ImageRecord s24 = MakeImage(3, 1, 24), s8 = MakeImage(3, 1, 8), s2 = MakeImage(2, 1, 8);
  for (int x = 0; x < 3; ++x) {
    Px(s24, x, 0)[0] = uint8_t(x);
    s8.pixels[x] = uint8_t(x);
  }
  s2.pixels[0] = 0;
  s2.pixels[1] = 1;
  ImageRecord d24 = MakeImage(2, 1, 24), d8 = MakeImage(2, 1, 8), d3 = MakeImage(3, 1, 8);
  StretchImageNearest(d24, s24);
  StretchImageNearest(d8, s8);
  StretchImageNearest(d3, s2);
  EXPECT_EQ(Px(d24, 0, 0)[0], 0);
  EXPECT_EQ(Px(d24, 1, 0)[0], 2);
  EXPECT_EQ(d8.pixels[0], 1);
  EXPECT_EQ(d8.pixels[1], 2);
  EXPECT_EQ(d3.pixels[0], 0);
  EXPECT_EQ(d3.pixels[1], 1);
  EXPECT_EQ(d3.pixels[2], 1);
  for (ImageRecord* r : {&s24, &s8, &s2, &d24, &d8, &d3}) FreeImage(*r);
}

TEST(ImageRecordTest, StretchAveragesAndSharpensWithKeyAtBorder) {
  ImageRecord s = MakeImage(4, 4, 24);
  s.keyColour = 0x102030;  // red 0x10, green 0x20, blue 0x30
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = Px(s, x, y);
      p[0] = p[1] = p[2] = uint8_t(x < 2 ? 100 : 200);
    }
  Px(s, 0, 0)[2] = 104;  // block (0,0) red averages to 101
  ImageRecord d = MakeImage(2, 2, 24);
  d.keyColour = s.keyColour;
  StretchImage(d, s);
  // Red of (0,0): the block averages to 101; 5 neighbours lie outside and count as the
  // key's red 0x10, the others are 200, 100, 200.
  EXPECT_EQ(Px(d, 0, 0)[2], std::min(255, (25 * 101 - (5 * 16 + 200 + 100 + 200)) / 17));
  // Blue of (1,1): 5 outside neighbours take the key's blue 0x30.
  EXPECT_EQ(Px(d, 1, 1)[0], std::min(255, (25 * 200 - (5 * 0x30 + 100 + 200 + 100)) / 17));
  // Reduced in width only: nearest neighbour.
  ImageRecord n = MakeImage(2, 4, 24);
  StretchImage(n, s);
  EXPECT_EQ(Px(n, 0, 0)[2], 104);
  for (ImageRecord* r : {&s, &d, &n}) FreeImage(*r);
}

// Reductions at uneven ratios, grey and colour, against the rule written out plainly: each
// block's mean (blocks from ceil(i * n / m)), then (25 * centre - 8 neighbours) / 17 with the
// key colour outside. The last case has blocks too large for 32-bit sums.
TEST(ImageRecordTest, ReductionsAverageEveryBlockAtUnevenRatios) {
  struct Case { int sw, sh, dw, dh, bits; } cases[] = {
      {37, 23, 10, 7, 24}, {37, 23, 10, 7, 8}, {4000, 3, 1023, 2, 24}, {641, 480, 640, 479, 24},
      {5000, 3400, 1, 1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << " at " << c.bits);
    const int ch = c.bits == 24 ? 3 : 1;
    ImageRecord s = MakeImage(c.sw, c.sh, c.bits);
    if (c.bits == 8) s.flags |= kImageGrey;
    s.keyColour = 0x405060;
    uint32_t seed = 12345;
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw * ch; ++x) {
        seed = seed * 1103515245u + 12345u;
        s.pixels[size_t(y) * s.rowBytes + x] = uint8_t(c.sw > 1000 ? 255 - (seed >> 30) : seed >> 24);
      }
    ImageRecord d = MakeImage(c.dw, c.dh, c.bits);
    d.keyColour = s.keyColour;
    StretchImage(d, s);
    auto first = [](int64_t k, int64_t n, int64_t m) { return (k * n + m - 1) / m; };
    std::vector<int> mean(size_t(c.dw) * c.dh * ch);
    for (int i = 0; i < c.dh; ++i)
      for (int j = 0; j < c.dw; ++j)
        for (int k = 0; k < ch; ++k) {
          uint64_t sum = 0, count = 0;
          for (int64_t y = first(i, c.sh, c.dh); y < first(i + 1, c.sh, c.dh); ++y)
            for (int64_t x = first(j, c.sw, c.dw); x < first(j + 1, c.sw, c.dw); ++x, ++count)
              sum += s.pixels[size_t(y) * s.rowBytes + size_t(x) * ch + k];
          mean[(size_t(i) * c.dw + j) * ch + k] = int(sum / count);
        }
    int mismatches = 0;
    for (int i = 0; i < c.dh; ++i)
      for (int j = 0; j < c.dw; ++j)
        for (int k = 0; k < ch; ++k) {
          const int key = int((s.keyColour >> (8 * k)) & 0xff);
          int around = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              if (!dx && !dy) continue;
              const int y = i + dy, x = j + dx;
              around += (y < 0 || y >= c.dh || x < 0 || x >= c.dw) ? key : mean[(size_t(y) * c.dw + x) * ch + k];
            }
          const int want = std::clamp((25 * mean[(size_t(i) * c.dw + j) * ch + k] - around) / 17, 0, 255);
          if (d.pixels[size_t(i) * d.rowBytes + size_t(j) * ch + k] != want) ++mismatches;
        }
    EXPECT_EQ(0, mismatches);
    FreeImage(s);
    FreeImage(d);
  }
}

TEST(ImageRecordTest, MonoBackgroundBecomesKeyAndMask) {
  XTDImage image;
  XTNDPicture& p = image.Picture();
  p.width = 9;
  p.height = 1;
  p.bitsPerPixel = 1;
  p.colorType = XTND_COLOR_MONO;
  ASSERT_NE(p.allocate(&p), nullptr);
  EXPECT_EQ(p.rowBytes, 4u);
  static_cast<uint8_t*>(p.pixels)[0] = 0xA0;  // pixels 0 and 2 set
  static_cast<uint8_t*>(p.pixels)[1] = 0x00;
  p.palette[1] = 0xFFFFFF;
  p.background = 1;
  ImageRecord r;
  EXPECT_EQ(image.ToImageRecord(r), 1u);
  EXPECT_EQ(p.pixels, nullptr);  // taken over
  EXPECT_EQ(r.paletteCount, 2);
  EXPECT_EQ(r.palette[1].red, 255);
  MaskKeyColour(r);
  EXPECT_EQ(r.flags & (kImageHasMask | kImageMask8), kImageHasMask);
  EXPECT_EQ(r.mask[0] & 0xE0, 0x40);  // set bits transparent
  FreeImage(r);
}

TEST(ImageRecordTest, PaletteBackgroundColourMatchesNearestEntry) {
  XTDImage image;
  XTNDPicture& p = image.Picture();
  p.width = 2;
  p.height = 2;
  p.bitsPerPixel = 8;
  p.colorType = XTND_COLOR_PALETTE;
  p.paletteEntries = 3;
  ASSERT_NE(p.allocate(&p), nullptr);
  p.palette[0] = 0x0000FF;  // red
  p.palette[1] = 0x00F000;  // nearly green
  p.palette[2] = 0xFF0000;  // blue
  p.background = 0x0100FF00;  // a colour: pure green
  ImageRecord r;
  EXPECT_EQ(image.ToImageRecord(r), 1u);
  EXPECT_EQ(r.paletteCount, 3);
  EXPECT_EQ(r.palette[2].blue, 255);
  FreeImage(r);
}

TEST(ImageRecordTest, CropAndCopy) {
  ImageRecord r = MakeImage(4, 3, 8, 16, kImageHasMask | kImageMask8);
  for (int i = 0; i < r.pixelBytes; ++i) r.pixels[i] = uint8_t(i);
  ImageRecord untouched = r;
  CropImage(r, {0, 0, 4, 3});
  CropImage(r, {10, 10, 20, 20});
  EXPECT_EQ(r.pixels, untouched.pixels);
  CropImage(r, {1, 1, 3, 9});
  EXPECT_EQ(r.width, 2);
  EXPECT_EQ(r.height, 2);
  EXPECT_EQ(r.pixels[0], 4 + 1);
  EXPECT_EQ(r.paletteCount, 16);
  ImageRecord c;
  CopyImage(c, r);
  EXPECT_NE(c.pixels, r.pixels);
  EXPECT_EQ(std::memcmp(c.pixels, r.pixels, size_t(r.pixelBytes)), 0);
  FreeImage(c);
  FreeImage(r);
}

// An empty picture (a photo without a thumbnail) copies as an empty one, not as memory
// running out; a picture of a size but no pixels yet copies as a blank of that size.
TEST(ImageRecordTest, AnEmptyPictureCopiesAsEmpty) {
  ImageRecord empty;
  ClearImage(empty);
  ImageRecord c;
  std::memset(&c, 0x5A, sizeof c);
  EXPECT_NO_THROW(CopyImage(c, empty));
  EXPECT_EQ(nullptr, c.pixels);
  EXPECT_EQ(0, c.width);
  EXPECT_EQ(0, c.height);
  FreeImage(c);
  ImageRecord sized;
  ClearImage(sized);
  sized.width = 3;
  sized.height = 2;
  sized.bits = 24;
  CopyImage(c, sized);
  ASSERT_NE(nullptr, c.pixels);
  EXPECT_EQ(3, c.width);
  FreeImage(c);
}

TEST(ImageRecordTest, FillTransparentAndNearestAndComposite) {
  ImageRecord r = MakeImage(2, 1, 24, 0, kImageHasMask);
  r.mask[0] = 0x40;  // pixel 0 transparent, pixel 1 opaque
  FillTransparentPixels(r, 0x112233);
  EXPECT_EQ(Px(r, 0, 0)[0], 0x33);
  EXPECT_EQ(Px(r, 0, 0)[1], 0x22);
  EXPECT_EQ(Px(r, 0, 0)[2], 0x11);
  EXPECT_EQ(Px(r, 1, 0)[0], 0);
  ImageRecord p = MakeImage(1, 1, 8, 3);
  p.palette[0] = {0, 0, 0, 0};
  p.palette[1] = {1, 10, 0, 0};
  p.palette[2] = {2, 0, 10, 0};
  EXPECT_EQ(NearestPaletteIndex(p, 5, 5, 0), 0u);  // 0 is 10 away like 1 and 2: lowest wins
  EXPECT_EQ(NearestPaletteIndex(p, 9, 0, 0), 1u);
  EXPECT_EQ(NearestPaletteIndex(r, 1, 2, 3), 0x010203u);
  // Half-transparent grey over a 24-bit picture.
  ImageRecord g = MakeImage(1, 1, 8, 0, kImageGrey | kImageHasMask | kImageMask8);
  g.pixels[0] = 200;
  g.mask[0] = 128;
  ImageRecord d = MakeImage(1, 1, 24);
  Px(d, 0, 0)[0] = 0;
  CompositeImageOver(d, g);
  const int a = 128, b = 255, h = a + b - a * b / 255;
  EXPECT_EQ(Px(d, 0, 0)[0], (255 - a) * b * 0 / (255 * h) + a * 200 / h);
  char text[32];
  EXPECT_STREQ(ColourModeText(2, 256, text), "256色");
  EXPECT_STREQ(ColourModeText(7, 0, text), "");
  EXPECT_STREQ(ColourModeText(3, 0, text), "ﾌﾙｶﾗｰ");
  for (ImageRecord* x : {&r, &p, &g, &d}) FreeImage(*x);
}

// Masks from plug-ins come in either kind whatever the depth: the source's opacity is read
// by the mask's own kind.
TEST(ImageRecordTest, CompositeReadsTheSourceMaskByItsKind) {
  ImageRecord full = MakeImage(4, 1, 24, 0, kImageHasMask);  // 1-bit mask
  for (int x = 0; x < 4; ++x) SetRgb(full, x, 0, 200, 100, 50);
  full.mask[0] = 0xA0;  // opaque, transparent, opaque, transparent
  ImageRecord palette = MakeImage(4, 1, 8, 2, kImageHasMask | kImageMask8);
  palette.palette[1] = {1, 200, 100, 50};
  std::memset(palette.pixels, 1, 4);
  const uint8_t opacity[4] = {255, 0, 255, 0};
  std::memcpy(palette.mask, opacity, 4);
  for (ImageRecord* src : {&full, &palette}) {
    SCOPED_TRACE(src->bits);
    ImageRecord d = MakeImage(4, 1, 24);
    for (int x = 0; x < 4; ++x) SetRgb(d, x, 0, 1, 2, 3);
    CompositeImageOver(d, *src);
    for (int x = 0; x < 4; ++x) {
      const bool opaque = x % 2 == 0;
      EXPECT_EQ(Px(d, x, 0)[2], opaque ? 200 : 1) << x;
      EXPECT_EQ(Px(d, x, 0)[0], opaque ? 50 : 3) << x;
    }
    FreeImage(d);
  }
  FreeImage(full);
  FreeImage(palette);
}

// Blocks of more than 2^32 / 255 pixels (a large picture reduced to a point) still average.
TEST(ImageRecordTest, AveragesOfHugeBlocksDoNotOverflow) {
  ImageRecord grey = MakeImage(4200, 4200, 8, 0, kImageGrey);
  std::memset(grey.pixels, 255, size_t(grey.pixelBytes));
  grey.keyColour = 255;  // the sharpening's border is white too
  ResizeImage(grey, 1, 1);
  ASSERT_EQ(grey.width, 1);
  EXPECT_EQ(grey.pixels[0], 255);
  FreeImage(grey);
}

TEST(ImageRecordTest, ConvertTo24AndResize) {
  ImageRecord m = MakeImage(9, 2, 1, 0, kImageHasMask);
  m.palette[0] = {0, 0, 0, 0};
  m.palette[1] = {1, 255, 128, 0};
  m.pixels[0] = 0x80;
  m.mask[0] = 0x80;
  ConvertImageTo24Bit(m);
  EXPECT_EQ(m.bits, 24);
  EXPECT_EQ(m.flags, kImageHasMask | kImageMask8);
  EXPECT_EQ(Px(m, 0, 0)[2], 255);
  EXPECT_EQ(Px(m, 0, 0)[1], 128);
  EXPECT_EQ(m.mask[0], 255);
  EXPECT_EQ(m.mask[1], 0);
  ResizeImage(m, 3, 1);
  EXPECT_EQ(m.width, 3);
  EXPECT_EQ(m.rowBytes, 12);
  FreeImage(m);
}

// A large plane given back is handed out again for the next one of about its size (its
// pages are already in), but not for a much smaller one, and only once.
TEST(ImageAllocTest, LastLargePlaneIsTakenAgain) {
  const size_t big = 12u << 20;
  uint8_t* a = static_cast<uint8_t*>(ImageAlloc(big));
  ASSERT_NE(a, nullptr);
  for (size_t i = 0; i < big; i += 4096) a[i] = 0x5A;
  ImageFree(a);
  uint8_t* b = static_cast<uint8_t*>(ImageAlloc(big - 1000));
  ASSERT_NE(b, nullptr);
  size_t kept = 0;
  for (size_t i = 0; i < big - 1000; i += 4096) kept += b[i] == 0x5A;
  EXPECT_EQ(kept, (big - 1000 + 4095) / 4096);  // the same pages, still written
  uint8_t* c = static_cast<uint8_t*>(ImageAlloc(big));
  EXPECT_NE(c, b);
  ImageFree(c);
  uint8_t* d = static_cast<uint8_t*>(ImageAlloc(big / 2));  // far smaller: a block of its own
  EXPECT_NE(d, c);
  ImageFree(d);
  ImageFree(b);
}

// A photo given back with the smaller picture made from it: both are taken again, the photo
// first (one slot would hold only the smaller one, and every next photo would fault in
// fresh pages).
TEST(ImageAllocTest, APhotoAndItsSlideAreBothTakenAgain) {
  const size_t photo = 36u << 20, slide = 2400u << 10;
  auto written = [](void* block, size_t bytes) {  // pages still holding what was written
    size_t n = 0;
    for (size_t i = 0; i < bytes; i += 4096) n += static_cast<uint8_t*>(block)[i] == 0x5A;
    return n;
  };
  void* a = ImageAlloc(photo);
  void* b = ImageAlloc(slide);
  ASSERT_TRUE(a && b);
  for (size_t i = 0; i < photo; i += 4096) static_cast<uint8_t*>(a)[i] = 0x5A;
  for (size_t i = 0; i < slide; i += 4096) static_cast<uint8_t*>(b)[i] = 0x5A;
  ImageFree(a);
  ImageFree(b);
  void* a2 = ImageAlloc(photo);
  void* b2 = ImageAlloc(slide);
  EXPECT_EQ(a2, a);
  EXPECT_EQ(b2, b);
  EXPECT_EQ(written(a2, photo), photo / 4096);
  EXPECT_EQ(written(b2, slide), slide / 4096);
  // A third plane given back lets the oldest go; the two newest are kept.
  void* c = ImageAlloc(8u << 20);
  ImageFree(a2);
  ImageFree(b2);
  ImageFree(c);
  void* c2 = ImageAlloc(8u << 20);
  void* b3 = ImageAlloc(slide);
  EXPECT_EQ(c2, c);
  EXPECT_EQ(b3, b);
  ImageFree(c2);
  ImageFree(b3);
}
