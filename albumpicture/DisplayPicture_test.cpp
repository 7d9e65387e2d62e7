// Display pictures, their view arithmetic, rotation codes and the display cache.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <string>
#include <windows.h>

#include <cstring>

#include "albumpicture/DisplayPicture.h"
#include "platform/classlib/TDC.h"
#include "albumpicture/Drawing.h"

namespace {

// Fills the bytes with a repeating 0 to 255 ramp, so neighbouring pixels differ. The size and
// depth must be set before AllocImage.
void Grey(ImageRecord& r, int w, int h) {
  ClearImage(r);
  r.width = w;
  r.height = h;
  r.bits = 24;
  AllocImage(r);
  for (int32_t i = 0; i < r.pixelBytes; ++i) r.pixels[i] = uint8_t(i);
}

TEST(DisplaySizes, LevelsLimitsAndRotationCodes) {
  // Sizes on both sides of a bound, since a size equal to the bound moves up a level.
  const int levels[][2] = {{95, 0}, {96, 1}, {767, 3}, {768, 4}, {1535, 4}, {1536, 5}};
  for (auto& l : levels) EXPECT_EQ(l[1], PhotoCdLevelForSize(l[0])) << l[0];
  const int fpx[][2] = {{100, 128}, {300, 256}, {2048, 2048}, {5000, 2048}};
  for (auto& f : fpx) EXPECT_EQ(f[1], FlashPixSizeForSize(f[0])) << f[0];
  // 2000 x 2000 is exactly the limit and stays; 8001 x 1 stays because only the product counts,
  // not the side.
  const int limits[][4] = {{4000, 3000, 2000, 1500}, {2000, 2000, 2000, 2000}, {8001, 1, 8001, 1}};
  for (auto& l : limits) {
    int32_t w = l[0], h = l[1];
    LimitPixelCount(w, h);
    EXPECT_EQ(l[2], w);
    EXPECT_EQ(l[3], h);
  }
  // Codes are added as angles: 16 and 24 make 90 + 180 = 270, code 8. The pairs with 5 cover
  // unknown codes, with and without a current turn.
  const uint32_t compose[][3] = {{8, 8, 24}, {8, 16, 0}, {16, 24, 8}, {0, 16, 16}, {8, 5, 0}, {0, 5, 5}};
  for (auto& c : compose) EXPECT_EQ(c[2], ComposeRotationCodes(c[0], c[1])) << c[0] << "+" << c[1];
}

TEST(DisplaySizes, RotationByCode) {
  // 3 x 2 one-bit picture: turned by code 8 it is 2 x 3 with its top-left pixel at the top-right.
  ScopedImage r;
  r->width = 3;
  r->height = 2;
  r->bits = 1;
  AllocImage(*r);
  std::memset(r->pixels, 0, size_t(r->pixelBytes));
  // The highest bit is the leftmost pixel, so only the top-left one is set. After the turn 0x40 is
  // the second, and right-hand, pixel of a row of two.
  r->pixels[0] = 0x80;
  RotateImageByCode(*r, 8);
  EXPECT_EQ(2, r->width);
  EXPECT_EQ(3, r->height);
  // Two one-bit pixels need one byte, but rows are padded to four.
  EXPECT_EQ(4, r->rowBytes);
  EXPECT_EQ(0x40, r->pixels[0]);
  // Two half turns restore every pixel and the 8-bit mask.
  ScopedImage m;
  m->width = 5;
  m->height = 3;
  m->bits = 8;
  m->flags = kImageHasMask | kImageMask8;
  AllocImage(*m);
  for (int32_t i = 0; i < m->pixelBytes; ++i) m->pixels[i] = uint8_t(i * 5);
  for (int32_t i = 0; i < m->maskRowBytes * 3; ++i) m->mask[i] = uint8_t(i * 3);
  ScopedImage copy;
  CopyImage(*copy, *m);
  RotateImageByCode(*m, 24);
  RotateImageByCode(*m, 24);
  EXPECT_EQ(kImageMask8, m->flags & kImageMask8);
  for (int y = 0; y < 3; ++y) {
    // Only the five pixel bytes are compared, not the padding after them.
    EXPECT_EQ(0, std::memcmp(copy->pixels + y * copy->rowBytes, m->pixels + y * m->rowBytes, 5));
    EXPECT_EQ(0, std::memcmp(copy->mask + y * copy->maskRowBytes, m->mask + y * m->maskRowBytes, 5));
  }
}

// A photo whose key is its own address. It counts its reads and applies the rotation while
// loading, as the cache expects of a source.
class FakePhoto : public DisplaySource {
 public:
  const void* Key() const override { return this; }
  uint32_t Rotation() const override { return rotation; }
  // Always false, so these entries all use the shared palette mode.
  bool NeedsOwnPalette(bool wanted) const override { return wanted && false; }
  HPALETTE SharedPalette() const override { return nullptr; }
  void Load(ImageRecord& picture, int32_t, XTNDProgressProc) override {
    ++loads;
    Grey(picture, w, h);
    RotateImageByCode(picture, rotation);
  }
  uint32_t rotation = 0;
  int loads = 0;
  int w = 40, h = 20;
};

TEST(DisplayCache, SharedWhileUsedAndMissedAfterRotation) {
  DrawingBuffer buffer(0);  // as the program has it from start-up
  CacheDrawPicture::CacheList cache;
  FakePhoto photo;
  PhxDrawPicture* a = cache.Get(photo, false, false, nullptr);
  ASSERT_NE(nullptr, a);
  PhxDrawPicture* b = cache.Get(photo, false, false, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(1, photo.loads);
  // The second Get raised the count and read nothing.
  EXPECT_EQ(2, cache.EntryOf(a)->useCount);
  photo.rotation = 8;  // a turned photo misses the old entry
  PhxDrawPicture* turned = cache.Get(photo, false, false, nullptr);
  EXPECT_NE(a, turned);
  EXPECT_EQ(20, turned->width);
  // The first of two releases only lowers the count, so both entries remain; the second one
  // removes the entry.
  EXPECT_TRUE(cache.Release(a));
  EXPECT_EQ(2, cache.Count());
  EXPECT_TRUE(cache.Release(a));
  EXPECT_EQ(1, cache.Count());
  // Release merely compares addresses, so asking with the pointer of a destroyed picture reads no
  // freed memory and returns false.
  EXPECT_FALSE(cache.Release(a));
  EXPECT_TRUE(cache.Release(turned));
  EXPECT_EQ(0, cache.Count());
}

// A picture read anew is read under the program's progress display with the caller's text;
// one found in the cache shows none, nor does a read without a text.
TEST(DisplayCache, PicturesReadAnewShowTheProgressText) {
  DrawingBuffer buffer(0);
  CacheDrawPicture::CacheList cache;
  std::vector<std::string> shown;
  int open = 0, loadsWhileOpen = 0;
  SetDisplayLoadProgress([&](const char* text) {
    shown.push_back(text);
    ++open;
    // A shared_ptr with a null pointer still runs its deleter when the last copy goes, so open
    // falls back to 0 as soon as the cache lets go of it.
    return std::shared_ptr<void>(nullptr, [&](void*) { --open; });
  });
  struct Counting : FakePhoto {
    int* open;
    int* seen;
    void Load(ImageRecord& picture, int32_t size, XTNDProgressProc progress) override {
      // open is above 0 only while the progress object lives, which proves it was made before the
      // read.
      if (*open) ++*seen;
      FakePhoto::Load(picture, size, progress);
    }
  } counting;
  counting.open = &open;
  counting.seen = &loadsWhileOpen;
  PhxDrawPicture* a = cache.Get(counting, false, false, nullptr, " ﾋﾞｭｰｱﾃﾞｰﾀ更新中...");
  EXPECT_EQ(shown, std::vector<std::string>{" ﾋﾞｭｰｱﾃﾞｰﾀ更新中..."});
  EXPECT_EQ(loadsWhileOpen, 1) << "the photo is read while the progress shows";
  EXPECT_EQ(open, 0) << "and the display goes with the read";
  PhxDrawPicture* again = cache.Get(counting, false, false, nullptr, "x");
  EXPECT_EQ(shown.size(), 1u) << "a cached picture reads nothing";
  // Create reads again although the photo is already cached, so the second text is shown.
  PhxDrawPicture* made = cache.Create(counting, false, false, nullptr, "新規");
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.back(), "新規");
  PhxDrawPicture* quiet = cache.Create(counting, false, false, nullptr);
  EXPECT_EQ(shown.size(), 2u) << "no text, no progress";
  // The callback holds references to this test's locals and must not outlive them.
  SetDisplayLoadProgress(nullptr);
  // a and again are one entry with count 2, the other two have an entry each, so four releases
  // empty the cache.
  for (PhxDrawPicture* p : {a, again, made, quiet}) cache.Release(p);
  EXPECT_EQ(0, cache.Count());
}

// The class-library form of drawing takes the same source rectangle in full-size units.
TEST(DisplayView, BlitToDrawsLikeBlit) {
  DrawingBuffer buffer(0);
  ImageRecord picture{};
  picture.width = 4;
  picture.height = 2;
  picture.bits = 24;
  AllocImage(picture);
  std::memset(picture.pixels, 0, size_t(picture.pixelBytes));
  // Pixel 3 starts at byte 9, and red is the third byte of a pixel.
  picture.pixels[3 * 3 + 2] = 255;  // (3, 0) red
  PhxDrawPicture drawn(picture, nullptr, false);
  // The bitmap has its own copy of the pixels, so the picture can go before anything is drawn from
  // it.
  FreeImage(picture);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ old = SelectObject(memory, target);
  {
    TDC dc(memory);
    // The source is two pixels wide and one high: black, then red. Stretched to 2 x 2, column 1 is
    // red in both rows.
    ASSERT_TRUE(drawn.BlitTo(dc, RECT{0, 0, 2, 2}, RECT{2, 0, 4, 1}));
  }
  EXPECT_EQ(GetPixel(memory, 1, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(memory, 1, 1), RGB(255, 0, 0)) << "stretched down the rows";
  // The bitmap must be out of the DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(target);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

TEST(DisplayCache, LargePicturesAreDrawnWithinThePixelBound) {
  DrawingBuffer buffer(0);
  FakePhoto photo;
  // 12 million pixels are over the limit of 4 million; one halving leaves 3 million, hence
  // reduction 2 while width still reports 4000.
  photo.w = 4000;
  photo.h = 3000;
  CacheDrawPicture::CacheList cache;
  PhxDrawPicture* p = cache.Get(photo, false, false, nullptr);
  EXPECT_EQ(4000, p->width);
  EXPECT_EQ(2, p->reduction);
  BITMAP bm = {};
  GetObject(p->Bitmap(), sizeof bm, &bm);
  EXPECT_EQ(2000, bm.bmWidth);
  EXPECT_EQ(1500, bm.bmHeight);
  cache.Release(p);
}

TEST(DisplayView, FitAndConversions) {
  DrawingBuffer buffer(0);
  ScopedImage r;
  Grey(*r, 200, 100);
  PhxDrawPicture p(*r, nullptr, false);
  // Overwriting the size tests the arithmetic for a large picture without making one; the bitmap
  // itself stays 200 x 100.
  p.width = 2000;  // the arithmetic works in full-size units
  p.height = 1000;
  ViewScale::Fit(p, 500, 500);
  EXPECT_EQ(500, p.fitWidth);
  EXPECT_EQ(250, p.fitHeight);
  EXPECT_EQ(-4, p.zoom);
  // 1600 / 2000 gives ratio 800, above the bound 750, so the zoom is 1.
  ViewScale::Fit(p, 1600, 1600);
  EXPECT_EQ(800, p.fitHeight);
  EXPECT_EQ(1, p.zoom);
  const POINT img = ViewScale::ToImage(p, POINT{800, 400});
  EXPECT_EQ(1000, img.x);
  EXPECT_EQ(500, img.y);
  // The fitted 1600 x 800 picture leaves margins of (1700 - 1600) / 2 = 50 and (1000 - 800) / 2 =
  // 100.
  const RECT c = ViewScale::CentredRect(p, RECT{0, 0, 1700, 1000});
  EXPECT_EQ(50, c.left);
  EXPECT_EQ(100, c.top);
  ViewScale::Fit(p, 0, 0);
  EXPECT_EQ(0, p.fitWidth);
}

}  // namespace
