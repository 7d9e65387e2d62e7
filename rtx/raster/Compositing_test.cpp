#include "rtx/raster/Compositing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Blend.h"

namespace {

struct Image {
  Colorpctldef record{};
  std::vector<unsigned char> pixels, mask;
  Image(int bits, int width, int height, int16_t mode, int maskBits = 0) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.dispKind = mode;
    pixels.assign((size_t)record.rowBytes * height, 0);
    record.pixels = pixels.data();
    if (maskBits) {
      record.flags = 0x1000 | (maskBits == 8 ? 0x200 : 0);
      record.maskRowBytes = ((width * maskBits + 31) / 32) * 4;
      mask.assign((size_t)record.maskRowBytes * height, 0);
      record.mask = mask.data();
    }
  }
};

struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, mask, alpha;
  Picture(uint32_t bits, int width, int height, int maskBits = 0, bool layer = false) {
    p.bits = bits;
    p.width = width;
    p.height = height;
    p.rowBytes = (uint32_t)(((width * (int)bits + 31) / 32) * 4);
    p.pixelBytes = p.rowBytes * height;
    pixels.assign(p.pixelBytes, 0);
    p.pixels = pixels.data();
    if (maskBits) {
      p.flags |= kPictHasMask | kPictSelectionActive | (maskBits == 8 ? kPictMask8 : 0);
      p.maskRowBytes = (uint32_t)(((width * maskBits + 31) / 32) * 4);
      p.maskBytes = p.maskRowBytes * height;
      mask.assign(p.maskBytes, 0);
      p.mask = mask.data();
    }
    if (layer) {
      p.alphaRowBytes = (uint32_t)((width + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)height, 0);
      p.alpha = alpha.data();
    }
    SetCurrentPicture(&p);
  }
  ~Picture() { SetCurrentPicture(nullptr); }
  unsigned char* At(int x, int y) { return pixels.data() + y * p.rowBytes + x * (p.bits / 8); }
};

void Put24(unsigned char* at, uint32_t rgb) {
  at[0] = (unsigned char)rgb;
  at[1] = (unsigned char)(rgb >> 8);
  at[2] = (unsigned char)(rgb >> 16);
}
uint32_t Get24(const unsigned char* at) { return (uint32_t)(at[2] << 16 | at[1] << 8 | at[0]); }

TEST(Compositing, WriteModesOn24BitPictures) {
  const uint32_t key = 0x0000FF, other = 0x102030, ink = 0xA0B0C0;
  const struct { int16_t mode; uint32_t expect[4]; } cases[] = {
      {kWriteOnBackground, {ink, other, ink, other}},
      {kWriteOnOthers, {key, ink, key, ink}},
      {kWriteNormal, {ink, ink, ink, ink}},
      {kWriteOnlySet, {ink, ink, ink, ink}},
  };
  for (const auto& c : cases) {
    Picture pic(24, 4, 1);
    pic.p.background = key;
    for (int x = 0; x < 4; ++x) Put24(pic.At(x, 0), x % 2 ? other : key);
    Image img(24, 4, 1, c.mode);
    for (int x = 0; x < 4; ++x) Put24(img.pixels.data() + 3 * x, ink);
    StampImage(&img.record, 0, 0);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(Get24(pic.At(x, 0)), c.expect[x]) << char(c.mode) << " " << x;
    EXPECT_TRUE(pic.p.flags & kPictMaskChanged);
    EXPECT_EQ(gCurrentPlane, pic.p.pixels);
  }
}

TEST(Compositing, SelectionMaskProtectsAndSoftMasksBlend) {
  Picture pic(24, 3, 1, 8);
  pic.mask = {255, 0, 128, 0};
  pic.p.mask = pic.mask.data();
  Image img(24, 3, 1, kWriteNormal, 8);
  for (int x = 0; x < 3; ++x) Put24(img.pixels.data() + 3 * x, 0xFFFFFF);
  img.mask = {255, 255, 255, 0};
  img.record.mask = img.mask.data();
  StampImage(&img.record, 0, 0);
  EXPECT_EQ(Get24(pic.At(0, 0)), 0u);         // fully masked: never changes
  EXPECT_EQ(Get24(pic.At(1, 0)), 0xFFFFFFu);
  // protected blend: w = 127 * 255, 255 * w / 65025 = 127
  EXPECT_EQ(Get24(pic.At(2, 0)), 0x7F7F7Fu);
}

// Every coverage byte over many colour pairs, on rows longer than the engine's work chunk:
// each byte is exactly (d * (255 - c) + s * c) / 255, locked transparent pixels stay.
// Every coverage against the per-pixel arithmetic, on rows whose width leaves a tail after
// whole steps of the vector loops, with the vector loops and without: a plain picture, a
// layer with its transparent area locked (transparent pixels gate the image out), an open
// layer (transparent pixels take the image whole, the alpha rises to the image's), and an
// image without a mask on a locked layer (the layer's alpha is the coverage).
TEST(Compositing, SoftMasksBlendExactlyForEveryCoverage) {
  constexpr int kWidth = 2603;
  enum Kind { kPlain, kLocked, kOpenLayer, kLockOnly };
  for (bool vectors : {true, false}) {
    AllowVectorLoops(vectors);
    for (uint32_t bits : {24u, 8u}) {
      for (Kind kind : {kPlain, kLocked, kOpenLayer, kLockOnly}) {
        const bool layer = kind != kPlain;
        Picture pic(bits, kWidth, 2, 0, layer);
        if (bits == 8) pic.p.flags |= kPictGrey;
        if (kind == kLocked || kind == kLockOnly) pic.p.flags |= kPictProtectTransparent;
        for (size_t i = 0; i < pic.alpha.size(); ++i) pic.alpha[i] = i % 7 ? (unsigned char)(i * 13) : 0;
        const std::vector<unsigned char> alphaBefore = pic.alpha;
        for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = (unsigned char)(i * 37 + 11);
        const std::vector<unsigned char> before = pic.pixels;
        Image img((int)bits, kWidth, 2, kWriteNormal, kind == kLockOnly ? 0 : 8);
        for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = (unsigned char)(i * 91 + 5);
        if (kind != kLockOnly)
          for (int y = 0; y < 2; ++y)
            for (int x = 0; x < kWidth; ++x) img.mask[y * img.record.maskRowBytes + x] = (unsigned char)(x + y);
        StampImage(&img.record, 0, 0);
        const int bpp = (int)bits / 8;
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < kWidth; ++x) {
            const uint32_t o = (uint8_t)(x + y);
            const uint32_t a = layer ? alphaBefore[y * pic.p.alphaRowBytes + x] : 255;
            uint32_t c = o;
            if (kind == kLocked && a == 0) c = 0;
            if (kind == kOpenLayer && a == 0) c = 255;
            if (kind == kLockOnly) c = a;
            for (int k = 0; k < bpp; ++k) {
              const size_t at = y * pic.p.rowBytes + x * bpp + k;
              const uint32_t d = before[at], src = img.pixels[y * img.record.rowBytes + x * bpp + k];
              ASSERT_EQ(pic.pixels[at], (d * (255 - c) + src * c) / 255)
                  << bits << " bits, kind " << kind << ", vectors " << vectors << ", x " << x << " y " << y;
            }
            if (layer)
              ASSERT_EQ(pic.alpha[y * pic.p.alphaRowBytes + x], kind == kOpenLayer ? std::max(a, o) : a)
                  << bits << " bits, kind " << kind << ", x " << x;
          }
      }
    }
  }
  AllowVectorLoops(true);
}

TEST(Compositing, LayersTakeColourAndAlpha) {
  // a soft mask over a transparent area: the image's own colour, the mask as alpha
  Picture pic(24, 2, 1, 0, true);
  pic.alpha[1] = 255;
  Image img(24, 2, 1, kWriteNormal, 8);
  Put24(img.pixels.data(), 0xC86432);
  Put24(img.pixels.data() + 3, 0xC86432);
  img.mask = {128, 128, 0, 0};
  img.record.mask = img.mask.data();
  StampImage(&img.record, 0, 0);
  EXPECT_EQ(Get24(pic.At(0, 0)), 0xC86432u);
  EXPECT_EQ(pic.alpha[0], 128);
  EXPECT_EQ(Get24(pic.At(1, 0)), 0x643219u);  // blended by 128 over black
  EXPECT_EQ(pic.alpha[1], 255);

  // a locked transparent area stays transparent; elsewhere the alpha scales the image
  Picture locked(24, 3, 1, 0, true);
  locked.p.flags |= kPictProtectTransparent;
  locked.alpha = {0, 255, 51, 0};
  locked.p.alpha = locked.alpha.data();
  Image plain(24, 3, 1, kWriteNormal);
  for (int x = 0; x < 3; ++x) Put24(plain.pixels.data() + 3 * x, 0xFFFFFF);
  StampImage(&plain.record, 0, 0);
  EXPECT_EQ(Get24(locked.At(0, 0)), 0u);
  EXPECT_EQ(Get24(locked.At(1, 0)), 0xFFFFFFu);
  EXPECT_EQ(Get24(locked.At(2, 0)), 0x333333u);
  EXPECT_EQ(locked.alpha[0], 0);
}

TEST(Compositing, ClippedPlacementAndPalettePictures) {
  Picture pic(8, 2, 2);
  pic.p.background = 5;
  pic.pixels[0] = 5;
  pic.pixels[1] = 6;
  Image img(8, 3, 3, kWriteNormal);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) img.pixels[i * 4 + j] = (unsigned char)(10 * i + j);
  StampImage(&img.record, -1, -1);  // from the image's (1, 1)
  EXPECT_EQ(*pic.At(0, 0), 11);
  EXPECT_EQ(*pic.At(1, 0), 12);
  EXPECT_EQ(*pic.At(0, 1), 21);
  EXPECT_EQ(*pic.At(1, 1), 22);
  // palette write modes and a 1-bit selection mask (set = protected)
  Picture pal(8, 4, 1, 1);
  pal.p.background = 5;
  pal.pixels = {5, 6, 5, 6};
  pal.p.pixels = pal.pixels.data();
  pal.mask[0] = 0x20;  // pixel 2 protected
  Image ink(8, 4, 1, kWriteOnBackground);
  for (int x = 0; x < 4; ++x) ink.pixels[x] = 9;
  StampImage(&ink.record, 0, 0);
  EXPECT_EQ(pal.pixels, (std::vector<unsigned char>{9, 6, 5, 6}));
  ink.record.dispKind = kWriteOnOthers;
  StampImage(&ink.record, 0, 0);
  EXPECT_EQ(pal.pixels, (std::vector<unsigned char>{9, 9, 5, 9}));
  ImagePlacement at = {5, 0, 0, 0, 0, 0};
  const EdRect clip = {0, 3, 0, 0};
  EXPECT_FALSE(ClipImagePlacement(&ink.record, &clip, &at));
  at = {-4, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ClipImagePlacement(&ink.record, &clip, &at));
  at = {-3, 0, 0, 0, 0, 0};
  EXPECT_TRUE(ClipImagePlacement(&ink.record, &clip, &at));
  EXPECT_EQ(at.sourceX, 3);
  EXPECT_EQ(at.width, 1);
}

TEST(Compositing, OneBitPicturesUnderAMask) {
  // target 0000 1111 under mask 0011 0011 (set = protected); image 0101 0101, image mask
  // 1111 0000. '7': unprotected inside the image mask takes the image, the rest stays.
  // '8' (background bit 0) and '9' write the image's bits on pixels equal to (different
  // from) the background bit, inside the image mask and outside the protection.
  const struct { int16_t mode; bool masked; unsigned char expect; } cases[] = {
      {kWriteNormal, true, 0x4F},       // bits 0,1 from image (0,1); 4..7 kept
      {kWriteOnlySet, true, 0x47},      // (T & M) | (~M & S) = 0x03 | 0x44
      {kWriteOnBackground, true, 0x4F}, // target 0 inside the image mask, unprotected: 0,1
      {kWriteOnOthers, true, 0x0F},     // no unprotected set pixel inside the image mask
      {kWriteOnBackground, false, 0x5F},
      {kWriteOnOthers, false, 0x0F},
  };
  for (const auto& c : cases) {
    Picture pic(1, 8, 1, c.masked ? 1 : 0);
    pic.pixels[0] = 0x0F;
    if (c.masked) pic.mask[0] = 0x33;
    Image img(1, 8, 1, c.mode, 1);
    img.pixels[0] = 0x55;
    img.mask[0] = 0xF0;
    StampImage(&img.record, 0, 0);
    EXPECT_EQ(pic.pixels[0], c.expect) << char(c.mode) << " " << c.masked;
    EXPECT_TRUE(pic.p.flags & kPictPixelsChanged);
  }
}

TEST(Compositing, SmallImageOperations) {
  EXPECT_EQ(ColourOverCoverage(100, 255, 200, 255, 128), 149);
  EXPECT_EQ(ColourOverCoverage(100, 0, 200, 128, 128), 200);  // over a transparent pixel
  const unsigned char bits[8] = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
  unsigned char bytes[8] = {};
  EXPECT_EQ(MonoMaskToByteMask(3, 2, bits, bytes), 2);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 8), (std::vector<unsigned char>{255, 0, 255, 0, 0, 255, 0, 0}));
  unsigned char back[8] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  ByteMaskToMonoMask(3, 2, bytes, back);
  EXPECT_EQ(back[0], 0xBF);  // bits past the width are left
  EXPECT_EQ(back[4], 0x5F);
  EXPECT_EQ(GetRowCopyRoutine(24)(reinterpret_cast<const unsigned char*>("\x01\x02\x03")), 0x030201u);
  EXPECT_EQ(GetRowCopyRoutine(8)(reinterpret_cast<const unsigned char*>("\x07")), 7u);

  Image src(8, 2, 2, kWriteNormal);
  src.pixels = {1, 2, 0, 0, 3, 4, 0, 0};
  src.record.pixels = src.pixels.data();
  Image dst(8, 3, 3, kWriteNormal, 8);
  EXPECT_EQ(CopyImageRect(&src.record, 0, 0, 2, 2, &dst.record, 1, 1), 2);
  EXPECT_EQ(dst.pixels[4 + 1], 1);
  EXPECT_EQ(dst.pixels[8 + 2], 4);
  EXPECT_EQ(dst.mask[4 + 1], 255);
  EXPECT_EQ(dst.mask[0], 0);
  EXPECT_EQ(CopyImageRect(&src.record, 0, 0, 2, 2, &dst.record, -1, 0), 0);
  EXPECT_EQ(CopyImageRect(&src.record, 0, 0, 2, 2, &dst.record, 2, 0), 0);

  Picture layered(8, 2, 2, 0, true);
  Image layer(8, 2, 2, kWriteNormal);
  layer.pixels = {7, 8, 0, 0, 9, 10, 0, 0};
  layer.record.pixels = layer.pixels.data();
  EXPECT_TRUE(PlaceLayerPicture(&layered.p, 1, 1, &layer.record));
  EXPECT_EQ(*layered.At(1, 1), 7);
  EXPECT_EQ(layered.alpha[4 + 1], 255);
  EXPECT_EQ(layered.alpha[0], 0);
}

// The colour over coverage is the plain formula, (d * h * (255 - g)) / (a * 255) + c * g / a
// with a = g + h - g * h / 255, for every alpha, coverage and colour pair on a grid that
// takes the extremes (the quotients are taken by multiplying).
TEST(ColourOverCoverage, EqualsThePlainFormula) {
  const uint32_t levels[] = {0, 1, 2, 3, 7, 64, 85, 127, 128, 129, 170, 200, 253, 254, 255};
  for (uint32_t h = 0; h < 256; ++h)
    for (uint32_t g = 0; g < 256; ++g) {
      const uint32_t a = g + h - g * h / 255;
      if (a == 0) continue;
      for (const uint32_t d : levels)
        for (const uint32_t c : levels) {
          const uint32_t plain = (d * h * (255 - g)) / (a * 255) + (c * g) / a;
          ASSERT_EQ(plain, ColourOverCoverage((uint8_t)d, h, (uint8_t)c, a, g)) << d << " " << h << " " << c << " " << g;
        }
    }
  // Every alpha with the largest products.
  for (uint32_t a = 1; a < 256; ++a)
    for (uint32_t d = 250; d < 256; ++d)
      for (uint32_t h = 250; h < 256; ++h) {
        const uint32_t plain = (d * h * 255) / (a * 255);
        ASSERT_EQ((uint8_t)plain, ColourOverCoverage((uint8_t)d, h, 0, a, 0)) << a;
      }
}

}  // namespace

namespace {

// What a preview handed over: every band, copied, with its view position and draw scale.
struct Band {
  Colorpctldef record;
  std::vector<unsigned char> pixels;
  int32_t viewX, viewY, scale;
};
void KeepBand(const Colorpctldef* band, int32_t viewX, int32_t viewY, int32_t scale, void* context) {
  auto* bands = static_cast<std::vector<Band>*>(context);
  Band b{*band, std::vector<unsigned char>(band->pixels, band->pixels + band->planeSize), viewX, viewY, scale};
  bands->push_back(std::move(b));
}
std::vector<Band> Preview(const Colorpctldef& image, int x, int y, int transparency, int scale,
                          EdRect visible = {-100000, 100000, -100000, 100000}) {
  std::vector<Band> bands;
  ComposePreviewBands(&image, x, y, transparency, scale, visible, KeepBand, &bands);
  return bands;
}
uint8_t Mix(uint8_t d, uint8_t s, uint32_t c) { return (uint8_t)((d * (255 - c) + s * c) / 255); }

}  // namespace

// The preview composes exactly what a stamp would (a transparency scales the coverage by
// 256 (100 - t) / 100 / 256), only over the visible part, and leaves the picture alone.
TEST(ImagePreview, BandsComposeLikeAStampWithoutChangingThePicture) {
  Picture pic(24, 12, 6);
  for (size_t i = 0; i < pic.pixels.size(); ++i) pic.pixels[i] = (unsigned char)(i * 7);
  const std::vector<unsigned char> before = pic.pixels;
  Image img(24, 5, 3, kWriteNormal, 8);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = (unsigned char)(200 - i);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) img.mask[y * img.record.maskRowBytes + x] = (unsigned char)(x * 60 + y * 5);
  for (int transparency : {0, 40}) {
    const uint32_t factor = transparency ? 256 * (100 - transparency) / 100 : 256;
    // visible: columns 4..11 and rows 0..5; the image at (2, 1) shows its columns 2..4
    const auto bands = Preview(img.record, 2, 1, transparency, 16, EdRect{4, 11, 0, 5});
    ASSERT_EQ(bands.size(), 1u);
    const Band& b = bands[0];
    EXPECT_EQ(b.record.width, 3u);
    EXPECT_EQ(b.record.height, 3u);
    EXPECT_EQ(b.viewX, 4);
    EXPECT_EQ(b.viewY, 1);
    EXPECT_EQ(b.scale, 16);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        const uint32_t o = img.mask[y * img.record.maskRowBytes + x + 2];
        const uint32_t c = transparency ? o * factor / 256 : o;
        for (int k = 0; k < 3; ++k)
          EXPECT_EQ(b.pixels[y * b.record.rowBytes + x * 3 + k],
                    Mix(pic.At(4 + x, 1 + y)[k], img.pixels[y * img.record.rowBytes + (x + 2) * 3 + k], c))
              << transparency << " " << x << "," << y;
      }
    EXPECT_EQ(pic.pixels, before);
  }
  // nothing visible of the image: nothing composed
  EXPECT_TRUE(Preview(img.record, 2, 1, 0, 16, EdRect{8, 11, 0, 5}).empty());

  // at the same scale and without a transparency the band equals the stamped picture
  const auto same = Preview(img.record, 2, 1, 0, 16);
  ASSERT_EQ(same.size(), 1u);
  StampImage(&img.record, 2, 1);
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(0, std::memcmp(&same[0].pixels[y * same[0].record.rowBytes], pic.At(2, 1 + y), 15)) << y;
}

// Below 100 % every (16 / scale)-th pixel and row is composed, on the picture's own sample
// grid, and drawn at one screen pixel a sample; wide previews come in bands of 16 rows.
TEST(ImagePreview, SamplingAndBands) {
  Picture pic(24, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) Put24(pic.At(x, y), (uint32_t)(x << 16 | y << 8));
  Image img(24, 10, 10, kWriteNormal);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) Put24(img.pixels.data() + y * img.record.rowBytes + x * 3, (uint32_t)(0x80 | x << 16 | y << 8));
  const auto bands = Preview(img.record, 3, 2, 0, 4);  // 25 %: every fourth pixel
  ASSERT_EQ(bands.size(), 1u);
  const Band& b = bands[0];
  // columns 4, 8, 12 and rows 4, 8 of the picture lie under the image (3..12, 2..11)
  EXPECT_EQ(b.record.width, 3u);
  EXPECT_EQ(b.record.height, 2u);
  EXPECT_EQ(b.viewX, 1);
  EXPECT_EQ(b.viewY, 1);
  EXPECT_EQ(b.scale, 16);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(Get24(&b.pixels[y * b.record.rowBytes + x * 3]), (uint32_t)(0x80 | (1 + 4 * x) << 16 | (2 + 4 * y) << 8));

  Picture wide(24, 2000, 40);
  Image strip(24, 2000, 40, kWriteNormal);
  const auto split = Preview(strip.record, 0, 0, 0, 16);  // 6,000-byte rows: 16 rows a band
  ASSERT_EQ(split.size(), 3u);
  EXPECT_EQ(split[0].record.height, 16u);
  EXPECT_EQ(split[2].record.height, 8u);
  EXPECT_EQ(split[2].viewY, 32);
  const auto zoomed = Preview(strip.record, 0, 0, 0, 64);  // 400 %: drawn enlarged from (0, 64)
  EXPECT_EQ(zoomed[1].viewY, 64);
  EXPECT_EQ(zoomed[1].scale, 64);
}

// '8' and '9' test the edited layer against the key and draw over the composite; the mask
// overlay blends the display colour by 128 m / 65025; grey pictures get its grey level.
TEST(ImagePreview, KeyedModesOverTheCompositeAndTheMaskOverlay) {
  ResetSettingsToFactory();
  MaskDisplayColor.Set(0x0000FF);
  Picture pic(8, 4, 1, 8, true);
  pic.p.flags |= kPictGrey | kPictMaskShown;
  pic.p.flags &= ~kPictSelectionActive;
  pic.p.background = 10;
  std::vector<unsigned char> composite = {50, 60, 70, 80};
  pic.p.composite = composite.data();
  pic.pixels = {10, 20, 10, 20};
  pic.mask = {0, 0, 0, 255};
  Image img(8, 4, 1, kWriteOnBackground);
  img.pixels = {100, 100, 100, 100};
  auto bands = Preview(img.record, 0, 0, 0, 16);
  ASSERT_EQ(bands.size(), 1u);
  // key pixels (0 and 2) take the image; the others show the composite; the last one is
  // under the overlay: (80 * 32385 + 29 * 32640) / 65025
  EXPECT_EQ(bands[0].pixels[0], 100);
  EXPECT_EQ(bands[0].pixels[1], 60);
  EXPECT_EQ(bands[0].pixels[2], 100);
  EXPECT_EQ(bands[0].pixels[3], (80 * 32385 + 29 * 32640) / 65025);
  img.record.dispKind = kWriteNormal;  // the other modes draw over the composite as it is
  bands = Preview(img.record, 0, 0, 0, 16);
  EXPECT_EQ(bands[0].pixels[1], 100);
  ResetSettingsToFactory();
}

// Palette pictures take indexes by the dot rule; 1-bit pictures combine as a stamp and lay
// a shown mask over the result, set where the mask colour is light.
TEST(ImagePreview, PaletteAndOneBitPictures) {
  ResetSettingsToFactory();
  Picture pal(8, 4, 1);
  pal.p.background = 3;
  pal.pixels = {3, 5, 3, 5};
  Image img(8, 4, 1, kWriteOnOthers, 1);
  img.pixels = {9, 9, 9, 9};
  img.mask[0] = 0xD0;  // 1101
  auto bands = Preview(img.record, 0, 0, 0, 16);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(std::vector<unsigned char>(bands[0].pixels.begin(), bands[0].pixels.begin() + 4),
            (std::vector<unsigned char>{3, 9, 3, 9}));
  EXPECT_EQ(pal.pixels, (std::vector<unsigned char>{3, 5, 3, 5}));

  for (uint32_t colour : {0xFFFFFFu, 0x000080u}) {
    MaskDisplayColor.Set(colour);
    Picture mono(1, 8, 1, 1);
    mono.pixels[0] = 0x0F;
    mono.mask[0] = 0x33;
    mono.p.flags |= kPictMaskShown;
    Image ink(1, 8, 1, kWriteNormal, 1);
    ink.pixels[0] = 0x55;
    ink.mask[0] = 0xF0;
    bands = Preview(ink.record, 0, 0, 0, 8);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].record.bits, 1);
    // combined as the stamp gives 0x4F; the overlay then sets (light) or clears the mask bits
    EXPECT_EQ(bands[0].pixels[0], colour == 0xFFFFFF ? 0x4F | 0x33 : 0x4F & ~0x33) << colour;
    EXPECT_EQ(mono.pixels[0], 0x0F);
  }
  ResetSettingsToFactory();
}

// A moved rectangle repaints the strips of the old one it left.
TEST(ImagePreview, UncoveredStrips) {
  const struct { EdRect now; int count; EdRect strips[2]; } cases[] = {
      {{20, 29, 20, 29}, 1, {{0, 9, 0, 9}}},                     // apart: the whole old one
      {{0, 9, 3, 12}, 1, {{0, 9, 0, 2}}},                        // moved down: the top strip
      {{0, 9, -4, 5}, 1, {{0, 9, 6, 9}}},                        // moved up: the bottom strip
      {{2, 11, 0, 9}, 1, {{0, 1, 0, 9}}},                        // right: the left strip
      {{-3, 6, 0, 9}, 1, {{7, 9, 0, 9}}},                        // left: the right strip
      {{2, 11, 3, 12}, 2, {{0, 9, 0, 2}, {0, 1, 3, 9}}},         // down and right
      {{0, 9, 0, 9}, 0, {}},                                     // not moved
  };
  const EdRect old = {0, 9, 0, 9};
  for (const auto& c : cases) {
    EdRect strips[4];
    int32_t count = -1;
    UncoveredStrips(c.now, old, strips, &count);
    ASSERT_EQ(count, c.count) << c.now.left << "," << c.now.top;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(strips[i].left, c.strips[i].left) << i;
      EXPECT_EQ(strips[i].right, c.strips[i].right) << i;
      EXPECT_EQ(strips[i].top, c.strips[i].top) << i;
      EXPECT_EQ(strips[i].bottom, c.strips[i].bottom) << i;
    }
  }
}
