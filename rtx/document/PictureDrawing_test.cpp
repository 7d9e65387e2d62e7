#include "rtx/document/PictureDrawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "rtxcom3/ScreenDither.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Blend.h"
#include "rtx/core/base/DibCanvasTestSupport.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

constexpr int kCanvas = 64;
constexpr uint32_t kUntouched = 0x123456;

// A 64 x 64 canvas filled with kUntouched.
class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dc_.Valid());
    pixels_ = dc_.Pixels();
    for (int i = 0; i < kCanvas * kCanvas; ++i) pixels_[i] = kUntouched;
  }
  void TearDown() override {
    SetPictureDrawingBuffer(nullptr, 0);
  }
  uint32_t At(int x, int y) {
    GdiFlush();
    return pixels_[y * kCanvas + x] & 0xFFFFFF;
  }
  DibCanvas dc_{kCanvas, kCanvas};
  uint32_t* pixels_ = nullptr;
};

// A picture with its own plane; pixel(x, y) gives each pixel's value (24 bits: 0xRRGGBB,
// 8 bits: the byte, 1 bit: 0 or 1).
struct TestPicture {
  TestPicture(int bits, int w, int h, uint32_t (*pixel)(int, int)) {
    record = {};
    record.bits = static_cast<uint16_t>(bits);
    record.width = w;
    record.height = h;
    record.rowBytes = static_cast<int32_t>(PlaneRowBytes(w, bits));
    record.planeSize = record.rowBytes * h;
    plane.assign(record.planeSize, 0);
    record.pixels = plane.data();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        unsigned char* row = plane.data() + y * record.rowBytes;
        const uint32_t v = pixel(x, y);
        if (bits == 24) {
          row[x * 3] = v & 0xFF;
          row[x * 3 + 1] = (v >> 8) & 0xFF;
          row[x * 3 + 2] = (v >> 16) & 0xFF;
        } else if (bits == 8) {
          row[x] = static_cast<unsigned char>(v);
        } else if (v) {
          row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
      }
  }
  Colorpctldef record;
  std::vector<unsigned char> plane;
};

uint32_t Distinct(int x, int y) { return (uint32_t)(x * 2) << 16 | (uint32_t)(y * 2) << 8 | 0x40; }
uint32_t Diagonal(int x, int y) { return (x + y) & 1; }
uint32_t Index(int x, int y) { return (uint32_t)((x + 3 * y) % 4); }

RECT Whole(const TestPicture& p) {
  return RECT{0, 0, (LONG)p.record.width, (LONG)p.record.height};
}

TEST(PictureDrawingRows, DrawnViewIsWidenedToWholeScreenPixelsAndCut) {
  struct { RECT picture; int zoom; RECT view; } cases[] = {
      {{0, 0, 100, 100}, 2, {0, 0, 13, 13}},
      {{3, 3, 9, 9}, 8, {1, 1, 5, 5}},
      {{1, 2, 3, 4}, 96, {6, 12, 18, 24}},
      {{-5, -5, 200, 200}, 16, {0, 0, 100, 100}},
      {{90, 90, 99, 99}, 4, {22, 22, 25, 25}},
      {{100, 0, 120, 10}, 16, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, 20, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const RECT v = PictureRectToDrawnView(c.picture, 100, 100, (uint32_t)c.zoom);
    EXPECT_EQ(c.view.left, v.left) << c.zoom;
    EXPECT_EQ(c.view.top, v.top) << c.zoom;
    EXPECT_EQ(c.view.right, v.right) << c.zoom;
    EXPECT_EQ(c.view.bottom, v.bottom) << c.zoom;
  }
}

TEST(PictureDrawingRows, CheckerboardSquaresOfEight) {
  EXPECT_EQ(192, CheckerboardValue(0, 0));
  EXPECT_EQ(192, CheckerboardValue(7, 7));
  EXPECT_EQ(255, CheckerboardValue(8, 0));
  EXPECT_EQ(255, CheckerboardValue(0, 8));
  EXPECT_EQ(192, CheckerboardValue(8, 8));
  EXPECT_EQ(192, CheckerboardValue(16, 23));
}

// Every zoom of the table on a full-colour picture: screen pixel (X, Y) inside the drawn
// area shows picture pixel (X * 16 / zoom, Y * 16 / zoom); nothing outside it changes.
TEST_F(Canvas, FullColourAtEveryZoomIsNearestNeighbour) {
  const TestPicture p(24, 100, 100, Distinct);
  for (uint32_t zoom : {2u, 4u, 8u, 16u, 32u, 64u, 96u, 128u, 256u}) {
    for (int i = 0; i < kCanvas * kCanvas; ++i) pixels_[i] = kUntouched;
    PaintPictureRect(dc_.Get(), 3, 5, zoom, &p.record, Whole(p), 0, nullptr);
    const int extent = (int)((100 * zoom + 15) / 16);
    for (int Y = 0; Y < kCanvas; ++Y)
      for (int X = 0; X < kCanvas; ++X) {
        const int vx = X - 3, vy = Y - 5;
        const bool inside = vx >= 0 && vy >= 0 && vx < extent && vy < extent;
        const uint32_t want = inside ? Distinct(vx * 16 / (int)zoom, vy * 16 / (int)zoom) : kUntouched;
        ASSERT_EQ(want, At(X, Y)) << "zoom " << zoom << " at " << X << "," << Y;
      }
  }
}

TEST_F(Canvas, PartOfThePictureDrawsOnlyThatPart) {
  const TestPicture p(24, 10, 10, Distinct);
  PaintPictureRect(dc_.Get(), 0, 0, 32, &p.record, RECT{2, 3, 4, 5}, 0, nullptr);
  for (int Y = 0; Y < 24; ++Y)
    for (int X = 0; X < 24; ++X) {
      const bool inside = X >= 4 && X < 8 && Y >= 6 && Y < 10;
      ASSERT_EQ(inside ? Distinct(X / 2, Y / 2) : kUntouched, At(X, Y)) << X << "," << Y;
    }
}

TEST_F(Canvas, PaletteGreyAndOneBitPictures) {
  PalletDef palette[4] = {{0, 255, 0, 0}, {1, 0, 255, 0}, {2, 0, 0, 255}, {3, 255, 255, 255}};
  const uint32_t rgb[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const TestPicture indexed(8, 8, 8, Index);
  PaintPictureRect(dc_.Get(), 0, 0, 64, &indexed.record, Whole(indexed), 4, palette);
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; ++X) ASSERT_EQ(rgb[Index(X / 4, Y / 4)], At(X, Y)) << X << "," << Y;

  const TestPicture grey(8, 8, 8, [](int x, int y) { return (uint32_t)(x * 30 + y); });
  PaintPictureRect(dc_.Get(), 40, 0, 16, &grey.record, Whole(grey), kColourCountGrey, nullptr);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) ASSERT_EQ(0x010101u * (uint32_t)(X * 30 + Y), At(40 + X, Y));

  const TestPicture mono(1, 40, 40, Diagonal);
  PaintPictureRect(dc_.Get(), 0, 40, 8, &mono.record, Whole(mono), 0, nullptr);
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X)
      ASSERT_EQ(Diagonal(X * 2, Y * 2) ? 0xFFFFFFu : 0u, At(X, 40 + Y)) << X << "," << Y;
}

// The transparency display shows the checkerboard of picture pixels, so its squares grow
// with the zoom: at 200 % a square is 16 screen pixels wide.
TEST_F(Canvas, TransparencyDisplayShowsTheCheckerboardInPictureCoordinates) {
  const TestPicture full(24, 32, 32, Distinct);
  PaintPictureRect(dc_.Get(), 0, 0, 32 | kZoomTransparency, &full.record, Whole(full), 0, nullptr);
  for (int Y = 0; Y < kCanvas; ++Y)
    for (int X = 0; X < kCanvas; ++X)
      ASSERT_EQ(0x010101u * CheckerboardValue(X / 2, Y / 2), At(X, Y)) << X << "," << Y;

  PalletDef palette[3] = {{0, 10, 10, 10}, {1, 250, 250, 250}, {2, 190, 0, 0}};
  const TestPicture indexed(8, 16, 16, [](int, int) { return 2u; });
  PaintPictureRect(dc_.Get(), 0, 0, 16 | kZoomTransparency, &indexed.record, Whole(indexed), 3, palette);
  EXPECT_EQ(0x0A0A0Au, At(0, 0));   // grey square: the index nearest black
  EXPECT_EQ(0xFAFAFAu, At(8, 0));   // white square: the index nearest white
}

TEST_F(Canvas, RowsGoOutInBatchesOfTheBuffer) {
  const TestPicture p(24, 20, 20, Distinct);
  std::vector<unsigned char> small(PlaneRowBytes(40, 24) * 3);  // three rows a batch
  SetPictureDrawingBuffer(small.data(), (uint32_t)small.size());
  PaintPictureRect(dc_.Get(), 1, 1, 32, &p.record, Whole(p), 0, nullptr);
  for (int Y = 0; Y < 40; ++Y)
    for (int X = 0; X < 40; ++X) ASSERT_EQ(Distinct(X / 2, Y / 2), At(X + 1, Y + 1)) << X << "," << Y;
}

TEST_F(Canvas, NothingIsDrawnWithoutRoomForARowOrForOtherDepths) {
  const TestPicture p(24, 20, 20, Distinct);
  std::vector<unsigned char> small(PlaneRowBytes(20, 24) - 1);
  SetPictureDrawingBuffer(small.data(), (uint32_t)small.size());
  PaintPictureRect(dc_.Get(), 0, 0, 16, &p.record, Whole(p), 0, nullptr);
  SetPictureDrawingBuffer(nullptr, 0);
  TestPicture four(8, 8, 8, Index);
  four.record.bits = 4;
  PaintPictureRect(dc_.Get(), 0, 0, 16, &four.record, Whole(four), 0, nullptr);
  for (int Y = 0; Y < kCanvas; ++Y)
    for (int X = 0; X < kCanvas; ++X) ASSERT_EQ(kUntouched, At(X, Y));
}

// A part of the picture at 100 % comes straight from the plane at every depth.
TEST_F(Canvas, PartsAtActualSizeAtEveryDepth) {
  PalletDef palette[4] = {{0, 255, 0, 0}, {1, 0, 255, 0}, {2, 0, 0, 255}, {3, 255, 255, 255}};
  const uint32_t rgb[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const TestPicture full(24, 30, 30, Distinct), indexed(8, 30, 30, Index), mono(1, 30, 30, Diagonal);
  const RECT part = {5, 7, 17, 12};
  PaintPictureRect(dc_.Get(), 1, 2, 16, &full.record, part, 0, nullptr);
  PaintPictureRect(dc_.Get(), 31, 2, 16, &indexed.record, part, 4, palette);
  PaintPictureRect(dc_.Get(), 1, 32, 16, &mono.record, part, 0, nullptr);
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 30; ++X) {
      const bool inside = X >= 5 && X < 17 && Y >= 7 && Y < 12;
      ASSERT_EQ(inside ? Distinct(X, Y) : kUntouched, At(1 + X, 2 + Y)) << X << "," << Y;
      if (X < 29) ASSERT_EQ(inside ? rgb[Index(X, Y)] : kUntouched, At(31 + X, 2 + Y)) << X << "," << Y;
      ASSERT_EQ(inside ? (Diagonal(X, Y) ? 0xFFFFFFu : 0u) : kUntouched, At(1 + X, 32 + Y)) << X << "," << Y;
    }
}

// The mask overlay: mask bits replace 1-bit and palette pixels by the mask colour's bit or
// nearest index; mask bytes blend grey and full-colour pixels toward the colour by
// 128 m / 65025, at every zoom kind.
TEST_F(Canvas, MaskOverlayAtEveryZoomKind) {
  struct Settings {
    Settings() : old(MaskDisplayColor.Get()) { MaskDisplayColor.Set(0x0000FF); }
    ~Settings() { MaskDisplayColor.Set(old); }
    uint32_t old;
  } blue;
  const uint8_t maskBytes[3] = {0, 128, 255};
  auto blend = [](uint32_t v, uint32_t c, uint32_t m) { return m ? (v * (65025 - 128 * m) + c * 128 * m) / 65025 : v; };
  PalletDef palette[4] = {{0, 250, 0, 0}, {1, 0, 250, 0}, {2, 0, 0, 240}, {3, 255, 255, 255}};
  const uint32_t rgb[4] = {0xFA0000, 0x00FA00, 0x0000F0, 0xFFFFFF};
  for (uint32_t zoom : {4u, 16u, 64u}) {
    for (int i = 0; i < kCanvas * kCanvas; ++i) pixels_[i] = kUntouched;
    const int side = zoom == 64 ? 6 : 12;
    // Mask byte by column (x mod 3), mask bit on the left half.
    std::vector<unsigned char> mask8(PlaneRowBytes(side, 8) * side), mask1(PlaneRowBytes(side, 1) * side);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        mask8[y * PlaneRowBytes(side, 8) + x] = maskBytes[x % 3];
        if (x < side / 2) mask1[y * PlaneRowBytes(side, 1) + (x >> 3)] |= (unsigned char)(0x80 >> (x & 7));
      }
    TestPicture full(24, side, side, Distinct), grey(8, side, side, [](int x, int y) { return (uint32_t)(100 + x * 5 + y); });
    TestPicture indexed(8, side, side, Index), mono(1, side, side, Diagonal);
    for (TestPicture* p : {&full, &grey}) {
      p->record.flags = CPF_MASK | CPF_MASK8;
      p->record.mask = mask8.data();
      p->record.maskRowBytes = (int32_t)PlaneRowBytes(side, 8);
    }
    for (TestPicture* p : {&indexed, &mono}) {
      p->record.flags = CPF_MASK;
      p->record.mask = mask1.data();
      p->record.maskRowBytes = (int32_t)PlaneRowBytes(side, 1);
    }
    const int extent = (int)((side * zoom + 15) / 16);
    const int gap = extent + 1;
    PaintPictureRect(dc_.Get(), 0, 0, zoom, &full.record, Whole(full), 0, nullptr);
    PaintPictureRect(dc_.Get(), gap, 0, zoom, &grey.record, Whole(grey), kColourCountGrey, nullptr);
    PaintPictureRect(dc_.Get(), 0, gap, zoom, &indexed.record, Whole(indexed), 4, palette);
    PaintPictureRect(dc_.Get(), gap, gap, zoom, &mono.record, Whole(mono), 0, nullptr);
    for (int vy = 0; vy < extent; ++vy)
      for (int vx = 0; vx < extent; ++vx) {
        const int x = vx * 16 / (int)zoom, y = vy * 16 / (int)zoom;
        const uint32_t m = maskBytes[x % 3], c = Distinct(x, y);
        const uint32_t wantFull = blend(c >> 16, 0, m) << 16 | blend((c >> 8) & 0xFF, 0, m) << 8 | blend(c & 0xFF, 255, m);
        ASSERT_EQ(wantFull, At(vx, vy)) << zoom << " full " << x << "," << y;
        // The grey level of blue is 29.
        ASSERT_EQ(0x010101u * blend((uint32_t)(100 + x * 5 + y), 29, m), At(gap + vx, vy)) << zoom << " grey";
        const bool masked = x < side / 2;
        ASSERT_EQ(masked ? rgb[2] : rgb[Index(x, y)], At(vx, gap + vy)) << zoom << " palette " << x << "," << y;
        // Blue is dark: a masked 1-bit pixel shows 0.
        ASSERT_EQ(!masked && Diagonal(x, y) ? 0xFFFFFFu : 0u, At(gap + vx, gap + vy)) << zoom << " mono";
      }
  }
}

TEST_F(Canvas, MaskOverlayOfAGreyPixelHalfCoversIt) {
  struct Settings {
    Settings() : old(MaskDisplayColor.Get()) { MaskDisplayColor.Set(0x0000FF); }
    ~Settings() { MaskDisplayColor.Set(old); }
    uint32_t old;
  } blue;
  TestPicture grey(8, 1, 1, [](int, int) { return 100u; });
  unsigned char mask[4] = {255};
  grey.record.flags = CPF_MASK | CPF_MASK8;
  grey.record.mask = mask;
  grey.record.maskRowBytes = 4;
  PaintPictureRect(dc_.Get(), 0, 0, 16, &grey.record, Whole(grey), kColourCountGrey, nullptr);
  EXPECT_EQ(0x404040u, At(0, 0));  // (100 * 32385 + 29 * 32640) / 65025 = 64
}

// On a palette screen full colour is dithered at each destination pixel: mid grey 128 shows
// index 129 (153 grey) where the matrix value is 33 or less, 34 of 64 pixels, else index
// 86 (102 grey).
TEST_F(Canvas, DitheredDrawingFollowsTheMatrixAtTheDestination) {
  static const int kMatrix[8][8] = {
      {0, 33, 8, 41, 2, 35, 10, 43},  {49, 16, 57, 24, 51, 18, 59, 26},
      {12, 45, 4, 37, 14, 47, 6, 39}, {61, 28, 53, 20, 63, 30, 55, 22},
      {3, 34, 11, 42, 1, 32, 9, 40},  {50, 19, 58, 27, 48, 17, 56, 25},
      {15, 46, 7, 38, 13, 44, 5, 36}, {62, 31, 54, 23, 60, 29, 52, 21}};
  const TestPicture grey(24, 8, 8, [](int, int) { return 0x808080u; });
  PaintPictureRectDithered(dc_.Get(), 0, 0, 16, &grey.record, Whole(grey));
  int light = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t want = kMatrix[y][x] <= 33 ? 0x999999u : 0x666666u;
      ASSERT_EQ(want, At(x, y)) << x << "," << y;
      light += want == 0x999999u;
    }
  EXPECT_EQ(34, light);
  EXPECT_EQ(129, DitherIndex(0, 0, 128, 128, 128));

  // Moved by (3, 5) and enlarged, the pattern stays with the destination pixels.
  PaintPictureRectDithered(dc_.Get(), 3, 13, 32, &grey.record, Whole(grey));
  for (int Y = 13; Y < 29; ++Y)
    for (int X = 3; X < 19; ++X)
      ASSERT_EQ(kMatrix[Y & 7][X & 7] <= 33 ? 0x999999u : 0x666666u, At(X, Y)) << X << "," << Y;

  // The checkerboard display: white squares stay white, grey 192 squares dither between
  // 153 and 204; a reduced drawing takes every second pixel.
  const TestPicture any(24, 32, 32, Distinct);
  PaintPictureRectDithered(dc_.Get(), 32, 32, 16 | kZoomTransparency, &any.record, Whole(any));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint32_t v = At(32 + x, 32 + y);
      if (CheckerboardValue(x, y) == 255) ASSERT_EQ(0xFFFFFFu, v);
      else ASSERT_EQ(kMatrix[(32 + y) & 7][(32 + x) & 7] * 25 / 32 < 39 ? 0xCCCCCCu : 0x999999u, v) << x << "," << y;
    }
  const TestPicture ramp(24, 16, 16, [](int x, int) { return x < 8 ? 0x000000u : 0xFFFFFFu; });
  PaintPictureRectDithered(dc_.Get(), 40, 0, 8, &ramp.record, Whole(ramp));
  for (int x = 0; x < 8; ++x) ASSERT_EQ(x < 4 ? 0u : 0xFFFFFFu, At(40 + x, 0)) << x;
  EXPECT_EQ(kUntouched, At(48, 0));
}

// The dithered conversion at 100 % against the per-pixel arithmetic (DitherIndex), with the
// vector loop and without, on rows that end in a tail and start at every matrix column:
// 64 pictures of hashed colours cover every channel value at many matrix positions.
int gDitherSeed = 0;
uint32_t Hashed(int x, int y) {
  const uint32_t h = (uint32_t)(x * 2654435761u) ^ (uint32_t)((y + 8 * gDitherSeed) * 40503u * 65537u);
  return (h ^ (h >> 13)) & 0xFFFFFF;
}
TEST_F(Canvas, DitheredRowsEqualThePerPixelArithmetic) {
  for (bool vectors : {true, false}) {
    AllowVectorLoops(vectors);
    for (gDitherSeed = 0; gDitherSeed < 64; ++gDitherSeed) {
      const TestPicture p(24, 53, 8, Hashed);
      const int x0 = gDitherSeed % 8;
      PaintPictureRectDithered(dc_.Get(), x0, 0, 16, &p.record, Whole(p));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 53; ++x) {
          const uint32_t v = Hashed(x, y);
          const int i = DitherIndex(x0 + x, y, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
          const uint32_t want = (uint32_t)(51 * (i / 36)) << 16 | (uint32_t)(51 * (i / 6 % 6)) << 8 | (uint32_t)(51 * (i % 6));
          ASSERT_EQ(want, At(x0 + x, y)) << vectors << " seed " << gDitherSeed << " " << x << "," << y;
        }
    }
  }
  AllowVectorLoops(true);
}

// The preview objects compose masked pixels over white or over the checkerboard at the
// destination pixels: full colour and grey by their alpha byte, palette and 1-bit pictures
// by their mask bit; a palette screen dithers full colour; other depths draw nothing.
TEST_F(Canvas, DrawingObjectsComposeOverTheBackground) {
  TestPicture full(24, 4, 1, [](int x, int) { return x == 0 ? 0x000000u : 0x3366CCu; });
  std::vector<unsigned char> alpha = {0, 255, 128, 64};
  full.record.flags |= CPF_MASK | CPF_MASK8;
  full.record.maskRowBytes = 4;
  full.record.mask = alpha.data();
  auto over = [](uint32_t under, uint32_t pixel, uint32_t a) { return (under * (255 - a) + pixel * a) / 255; };
  auto blend = [&](uint32_t under, uint32_t a) {
    return over(under, 0x33, a) << 16 | over(under, 0x66, a) << 8 | over(under, 0xCC, a);
  };
  // over white at 200 %: each pixel a 2 x 2 square
  DrawImageToDCWithPalette(dc_.Get(), 0, 0, 32, &full.record, nullptr, 1);
  EXPECT_EQ(0xFFFFFFu, At(0, 0));
  EXPECT_EQ(0x3366CCu, At(3, 1));
  EXPECT_EQ(blend(255, 128), At(4, 0));
  EXPECT_EQ(blend(255, 64), At(7, 1));
  // over the checkerboard at destination (6, 0): columns 6, 7 grey, 8 and on white
  DrawImageRectToDC(dc_.Get(), 6, 0, 16, &full.record, nullptr, RECT{0, 0, 4, 1}, 0);
  EXPECT_EQ(0xC0C0C0u, At(6, 0));
  EXPECT_EQ(blend(255, 128), At(8, 0));
  EXPECT_EQ(blend(255, 64), At(9, 0));
  DrawImageRectToDC(dc_.Get(), 0, 20, 16, &full.record, nullptr, RECT{0, 0, 4, 1}, 0);
  EXPECT_EQ(blend(192, 128), At(2, 20));  // (2, 20): grey square

  TestPicture grey(8, 2, 1, [](int x, int) { return x ? 100u : 50u; });
  grey.record.flags |= 0x100000 | CPF_MASK | CPF_MASK8;
  std::vector<unsigned char> greyAlpha = {0, 200, 0, 0};
  grey.record.maskRowBytes = 4;
  grey.record.mask = greyAlpha.data();
  DrawImageRectToDC(dc_.Get(), 0, 30, 16, &grey.record, nullptr, RECT{0, 0, 2, 1}, 1);
  EXPECT_EQ(0xFFFFFFu, At(0, 30));
  const uint32_t g = over(255, 100, 200);
  EXPECT_EQ(g << 16 | g << 8 | g, At(1, 30));

  PalletDef palette[256] = {};
  palette[1] = PalletDef{1, 255, 255, 255};
  palette[2] = PalletDef{2, 0, 128, 0};
  TestPicture indexed(8, 2, 1, [](int, int) { return 2u; });
  std::vector<unsigned char> bit = {0x40, 0, 0, 0};  // only the second pixel is shown
  indexed.record.flags |= CPF_MASK;
  indexed.record.maskRowBytes = 4;
  indexed.record.mask = bit.data();
  DrawImageRectToDC(dc_.Get(), 0, 40, 16, &indexed.record, palette, RECT{0, 0, 2, 1}, 1);
  EXPECT_EQ(0xFFFFFFu, At(0, 40));
  EXPECT_EQ(0x008000u, At(1, 40));

  TestPicture mono(1, 8, 1, [](int, int) { return 0u; });
  std::vector<unsigned char> monoMask = {0xF0, 0, 0, 0};
  mono.record.flags |= CPF_MASK;
  mono.record.maskRowBytes = 4;
  mono.record.mask = monoMask.data();
  DrawImageRectToDC(dc_.Get(), 0, 50, 16, &mono.record, nullptr, RECT{0, 0, 8, 1}, 1);
  EXPECT_EQ(0u, At(0, 50));
  EXPECT_EQ(0xFFFFFFu, At(4, 50));  // outside the mask: the white fill

  // a palette screen dithers: mid grey shows the matrix's two levels
  const TestPicture mid(24, 8, 8, [](int, int) { return 0x808080u; });
  ForcePaletteScreen(true);
  DrawImageRectToDC(dc_.Get(), 40, 40, 16, &mid.record, nullptr, Whole(mid), 1);
  ForcePaletteScreen(false);
  EXPECT_EQ(0x999999u, At(40, 40));  // matrix value 0
  EXPECT_EQ(0x666666u, At(40, 41));  // matrix value 49

  const TestPicture four(4, 2, 2, [](int, int) { return 0u; });
  DrawImageRectToDC(dc_.Get(), 60, 60, 16, &four.record, nullptr, RECT{0, 0, 2, 2}, 1);
  EXPECT_EQ(kUntouched, At(60, 60));
}

}  // namespace
