// The slide frame: its shape read from the name and the picture, and the two ways of
// drawing it agreeing.
#include "slideengine/PhxSlideFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "albumbase/PhxException.h"

namespace {

// The id of the PhxException that f raises, or 0 when it returns normally. Other exceptions pass
// through and fail the test.
unsigned IdOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const PhxException& e) {
    return e.Id();
  }
  return 0;
}

TEST(SlideFrame, TheNameGivesThePiecesPerUnitAndThePictureThePieceSize) {
  struct Case {
    const char* name;
    int width, height;
    unsigned error;
    int p, n;
  } const cases[] = {
      {"Wood_4", 640, 32, 0, 32, 4},  {"Wood_4", 641, 32, 0, 32, 4},  {"Gold_1", 64, 8, 0, 8, 1},
      {"Stone_9", 400, 10, 0, 10, 9}, {"Wood_0", 640, 32, 11200, 0, 0}, {"Wood", 640, 32, 11200, 0, 0},
      {"Wood_4", 600, 32, 11200, 0, 0}, {"", 640, 32, 11200, 0, 0},
  };
  // For "Wood_4" the width is divided by 4 * 4 + 4 = 20: 640 and 641 both give 32, which matches
  // the height, while 600 gives 30 and is refused.
  for (const Case& c : cases) {
    SlideFrameMetrics m;
    EXPECT_EQ(c.error, IdOf([&] { m = PhxSlideFrame::ParseName(c.name, c.width, c.height); })) << c.name;
    if (c.error) continue;
    EXPECT_EQ(c.p, m.p) << c.name;
    EXPECT_EQ(c.n, m.n) << c.name;
  }
}

// A frame picture of p = 8, n = 2 (96 x 8): every piece in its own colour, with a mask that
// makes each piece's top-left pixel transparent.
ImageRecord MakeFramePicture() {
  ImageRecord r{};
  r.flags = kImageHasMask;
  r.bits = 24;
  // 12 pieces of 8 pixels: 4 corners and 4 edges of 2.
  r.width = 96;
  r.height = 8;
  AllocImage(r);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 96; ++x) {
      uint8_t* px = r.pixels + y * r.rowBytes + x * 3;
      // Steps of 20 for pieces 0 to 11 reach 220 and never 255, so no piece contains white, which
      // the pixel count in the drawing test relies on.
      px[0] = uint8_t(x / 8 * 20);
      px[1] = uint8_t(y * 30);
      px[2] = uint8_t(200 - x / 8 * 10);
    }
  std::memset(r.mask, 0xFF, size_t(r.maskRowBytes) * 8);
  // A mask byte covers 8 pixels, exactly one piece here, and its top bit is the leftmost pixel.
  // Only the first row is changed.
  for (int piece = 0; piece < 12; ++piece) r.mask[piece * 8 / 8] &= uint8_t(~0x80);
  return r;
}

TEST(SlideFrame, PreparedAndPieceByPieceDrawingsAgreeAtAnEvenLeftEdge) {
  ImageRecord picture = MakeFramePicture();
  PhxSlideFrame frame(picture, "Test_2", nullptr);
  // The frame has made bitmaps of its own by now, so the source can go before anything is drawn.
  FreeImage(picture);
  EXPECT_EQ(8, frame.Metrics().p);
  EXPECT_EQ(16, frame.Metrics().Unit());
  ASSERT_TRUE(frame.SetBackground(RGB(10, 200, 30)));
  ASSERT_TRUE(frame.PrepareStrips());

  PhxSlideLayout layout;
  // Two corners of 8 and 3 units of 16 make 64 across, and 2 units make 48 down. The left edge of
  // 20 is even, so DrawPrepared does not shift the frame.
  layout.outer = RECT{20, 12, 20 + 16 + 3 * 16, 12 + 16 + 2 * 16};
  layout.cx = 3;
  layout.cy = 2;
  HDC screen = GetDC(nullptr);
  HDC a = CreateCompatibleDC(screen), b = CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give
  // monochrome ones.
  HBITMAP ba = CreateCompatibleBitmap(screen, 120, 80), bb = CreateCompatibleBitmap(screen, 120, 80);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oa = SelectObject(a, ba), ob = SelectObject(b, bb);
  PatBlt(a, 0, 0, 120, 80, WHITENESS);
  PatBlt(b, 0, 0, 120, 80, WHITENESS);
  frame.Draw(a, layout);
  frame.DrawPieces(b, layout);
  int differing = 0, framePixels = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const COLORREF pa = GetPixel(a, x, y), pb = GetPixel(b, x, y);
      if (pa != pb) ++differing;
      if (pb != RGB(255, 255, 255)) ++framePixels;
    }
  EXPECT_EQ(0, differing);
  // The outer 64 x 48 less the 48 x 32 opening leaves 1536 pixels. Neither the pieces nor the
  // background are white, so each frame pixel counts.
  EXPECT_EQ(64 * 48 - 48 * 32, framePixels) << "the border, and nothing inside it";
  EXPECT_EQ(RGB(10, 200, 30), GetPixel(b, 20, 12)) << "a transparent pixel shows the background";
  // The bitmaps have to be deselected before they can be deleted.
  SelectObject(a, oa);
  SelectObject(b, ob);
  DeleteObject(ba);
  DeleteObject(bb);
  DeleteDC(a);
  DeleteDC(b);
}

}  // namespace
