/*
 * Prints small generated pictures into memory bitmaps and compares the pixels left there. Surface
 * is the white page, Picture the source record with a different colour for each pixel, and
 * StretchPictureToDC runs between them. The tests compare whole and banded drawing, look for stray
 * pixels outside the clip, and pin down which source pixels survive a reduction.
 */
#include "rtx/controls/PrintPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A 24-bit device surface for the pixels a print would leave.
struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  // The bitmap selected before ours; it goes back in first because a bitmap still selected into a
  // context cannot be deleted.
  HGDIOBJ old = nullptr;
  // Points into memory the DIB section owns, so it is valid only until the bitmap is deleted.
  uint8_t* bits = nullptr;
  int w, h;
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory, so At can index by y directly.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    dc = ::CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    old = ::SelectObject(dc, bitmap);
    // White marks untouched pixels; the pictures used here contain no 0xFFFFFF.
    std::memset(bits, 0xFF, size_t(Stride()) * h);
  }
  ~Surface() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  int Stride() const { return (w * 3 + 3) & ~3; }
  // Puts the lowest byte first, the order in which Picture writes its bytes, so the result
  // compares directly with Colour.
  uint32_t At(int x, int y) const {
    const uint8_t* p = bits + size_t(Stride()) * y + x * 3;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
};

// The low byte tells the column and the top byte adds the row: (0, 0) is 0x101010 and (3, 2) is
// 0xC04040. Larger pictures could overflow the top byte.
uint32_t Colour(int x, int y) { return uint32_t(0x101010 * (x + 1) + 0x400000 * y); }

// The record points into plane, so a Picture must stay alive while its record is drawn.
struct Picture {
  std::vector<uint8_t> plane;
  Colorpctldef record{};
  Picture(int w, int h) {
    int rowBytes = (w * 3 + 3) & ~3;
    plane.assign(size_t(rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t c = Colour(x, y);
        uint8_t* p = plane.data() + size_t(rowBytes) * y + x * 3;
        p[0] = c & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = (c >> 16) & 0xFF;
      }
    record.bits = 24;
    record.width = uint32_t(w);
    record.height = uint32_t(h);
    record.rowBytes = rowBytes;
    record.planeSize = uint32_t(plane.size());
    record.pixels = plane.data();
  }
};

// Checks both sides of the limit: one byte below it still goes in one piece.
TEST(PrintPicture, TwoMebibytesOrMoreGoInRowBands) {
  EXPECT_FALSE(UsesRowBands(0x1FFFFF));
  EXPECT_TRUE(UsesRowBands(0x200000));
}

// Both ways must agree when enlarging and at 1:1; a reduction is checked for bands alone in the
// next test.
TEST(PrintPicture, BandsAndWholePictureLeaveTheSamePixelsInsideTheClipOnly) {
  Picture pic(4, 3);
  struct Case {
    PrintRect dest, clip;
  } cases[] = {
      {{2, 2, 10, 8}, {2, 2, 10, 8}},      // enlarged twice
      {{2, 2, 10, 8}, {4, 4, 40, 40}},     // top and left cut by the margins
      {{5, 5, 9, 8}, {5, 5, 9, 8}},        // 1:1
  };
  for (const Case& c : cases) {
    Surface whole(40, 40), bands(40, 40);
    ASSERT_TRUE(StretchPictureToDC(whole.dc, pic.record, nullptr, c.dest, c.clip, false));
    ASSERT_TRUE(StretchPictureToDC(bands.dc, pic.record, nullptr, c.dest, c.clip, true));
    ::GdiFlush();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // The part common to destination and clip; in the second case that is columns 4 to 9 and
        // rows 4 to 7.
        const bool inside = x >= std::max(c.dest.left, c.clip.left) && x < std::min(c.dest.right, c.clip.right) &&
                            y >= std::max(c.dest.top, c.clip.top) && y < std::min(c.dest.bottom, c.clip.bottom);
        if (!inside) {
          ASSERT_EQ(0xFFFFFFu, bands.At(x, y)) << x << "," << y;
          ASSERT_EQ(0xFFFFFFu, whole.At(x, y)) << x << "," << y;
        } else {
          ASSERT_EQ(whole.At(x, y), bands.At(x, y)) << x << "," << y << " dest " << c.dest.left;
        }
      }
  }
  // The corners of the enlarged picture.
  Surface s(40, 40);
  ASSERT_TRUE(StretchPictureToDC(s.dc, pic.record, nullptr, {2, 2, 10, 8}, {0, 0, 40, 40}, true));
  EXPECT_EQ(Colour(0, 0), s.At(2, 2));
  EXPECT_EQ(Colour(0, 0), s.At(3, 3));
  EXPECT_EQ(Colour(3, 2), s.At(9, 7));
  // At twice the size, source pixel (1, 1) covers columns and rows 4 and 5, since the picture
  // starts at 2.
  EXPECT_EQ(Colour(1, 1), s.At(4, 4));
}

TEST(PrintPicture, ReducedBandsTakeTheFirstRowAndTheLastPixel) {
  Picture pic(4, 3);
  Surface s(10, 10);
  // Row 1 gives 1 * 2 / 3 = 0, already taken by row 0, so it is dropped. Column 0 takes pixel (1 *
  // 4 - 1) / 3 = 1.
  ASSERT_TRUE(StretchPictureToDC(s.dc, pic.record, nullptr, {0, 0, 3, 2}, {0, 0, 10, 10}, true));
  ::GdiFlush();
  // Rows 0 and 2 of 3 reach the two rows; pixels 1, 2, 3 of 4 reach the three columns.
  const uint32_t expected[2][3] = {{Colour(1, 0), Colour(2, 0), Colour(3, 0)},
                                   {Colour(1, 2), Colour(2, 2), Colour(3, 2)}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(expected[y][x], s.At(x, y)) << x << "," << y;
  // The first column and row past the destination must still be white.
  EXPECT_EQ(0xFFFFFFu, s.At(3, 0));
  EXPECT_EQ(0xFFFFFFu, s.At(0, 2));
}

}  // namespace
