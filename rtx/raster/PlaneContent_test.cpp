// Finding a plane's content at every depth, and block moves over the plane's edges.
#include "rtx/raster/PlaneContent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/raster/TestPlane.h"

namespace {

using raster_test::Plane;

TEST(PlaneContent, ContentBounds) {
  for (int bits : {1, 4, 8, 24}) {
    Plane p(40, 10, bits);
    EdRect b{};
    EXPECT_FALSE(FindContentBounds(p.d, 0, &b)) << bits;
    auto set = [&](int x, int y) {
      uint8_t* r = p.Row(y);
      if (bits == 1) r[x / 8] |= uint8_t(0x80 >> (x % 8));
      if (bits == 4) r[x / 2] |= uint8_t(x % 2 ? 0x03 : 0x30);
      if (bits == 8) r[x] = 7;
      if (bits == 24) r[x * 3 + 2] = 1;
    };
    set(3, 2);
    set(33, 7);
    set(10, 5);
    ASSERT_TRUE(FindContentBounds(p.d, 0, &b)) << bits;
    EXPECT_EQ(3, b.left);
    EXPECT_EQ(33, b.right);
    EXPECT_EQ(2, b.top);
    EXPECT_EQ(7, b.bottom);
  }
  // A 1-bit picture whose background is 1.
  Plane p(16, 2, 1);
  std::memset(p.bytes.data(), 0xFF, p.bytes.size());
  p.Row(1)[1] = 0xEF;  // x 11 clear
  EdRect b{};
  ASSERT_TRUE(FindContentBounds(p.d, 1, &b));
  EXPECT_EQ(11, b.left);
  EXPECT_EQ(1, b.top);
}

// Only the area asked about is searched, at every depth, bit rows too.
TEST(PlaneContent, ContentBoundsInsideAnArea) {
  for (int bits : {1, 8, 24}) {
    Plane p(40, 10, bits);
    auto set = [&](int x, int y) {
      uint8_t* r = p.Row(y);
      if (bits == 1) r[x / 8] |= uint8_t(0x80 >> (x % 8));
      if (bits == 8) r[x] = 7;
      if (bits == 24) r[x * 3] = 1;
    };
    set(2, 1);    // outside the area, left and above
    set(39, 9);   // outside, right and below
    set(12, 4);
    set(20, 6);
    const EdRect area{5, 30, 3, 8};
    EdRect b{-9, -9, -9, -9};
    ASSERT_TRUE(FindContentBounds(p.d, 0, &b, &area)) << bits;
    EXPECT_EQ(12, b.left) << bits;
    EXPECT_EQ(20, b.right) << bits;
    EXPECT_EQ(4, b.top) << bits;
    EXPECT_EQ(6, b.bottom) << bits;
    const EdRect empty{21, 38, 0, 9};
    EXPECT_FALSE(FindContentBounds(p.d, 0, &b, &empty)) << bits;
    EXPECT_EQ(12, b.left) << bits;  // untouched
    // The whole plane finds all four.
    ASSERT_TRUE(FindContentBounds(p.d, 0, &b)) << bits;
    EXPECT_EQ(2, b.left);
    EXPECT_EQ(39, b.right);
    EXPECT_EQ(1, b.top);
    EXPECT_EQ(9, b.bottom);
  }
}

TEST(PlaneContent, BlockMoveDownKeepsEveryRow) {
  Plane p(8, 12, 24);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) p.Row(y)[x * 3] = uint8_t(y * 10 + x + 1);
  std::vector<uint8_t> work(kBlockMoveWorkBytes);
  MovePictureBlock(p.d, 0x000000, EdRect{2, 5, 4, 9}, EdRect{2, 5, 1, 6}, work.data(), uint32_t(work.size()));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      int expect = y * 10 + x + 1;
      if (x >= 2 && x <= 5) {
        if (y >= 4 && y <= 9) expect = (y - 3) * 10 + x + 1;
        else if (y >= 1 && y <= 3) expect = 0;  // left behind: background
      }
      EXPECT_EQ(expect, p.Row(y)[x * 3]) << x << "," << y;
    }
}

TEST(PlaneContent, BlockMoveOverTheRightEdgeTouchesNothingOutside) {
  // Rows are padded: a 5-pixel 8-bit row has 3 bytes of padding, and the next row follows.
  Plane p(5, 4, 8);
  for (auto& b : p.bytes) b = 0xAA;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) p.Row(y)[x] = uint8_t(10 * y + x);
  const std::vector<uint8_t> before = p.bytes;
  std::vector<uint8_t> work(kBlockMoveWorkBytes);
  // Four columns from x 0 land at x 3: only x 3 and 4 are inside the plane.
  MovePictureBlock(p.d, 99, EdRect{3, 6, 1, 2}, EdRect{0, 3, 1, 2}, work.data(), uint32_t(work.size()));
  for (int y = 0; y < 4; ++y) {
    for (int x = 5; x < 8; ++x) EXPECT_EQ(0xAA, p.Row(y)[x]) << "padding " << x << "," << y;
    for (int x = 0; x < 5; ++x) {
      int expect = before[size_t(y) * p.d.rowBytes + x];
      if (y == 1 || y == 2) expect = x < 3 ? 99 : x == 3 ? 10 * y : x == 4 ? 10 * y + 1 : 10 * y + 4;
      EXPECT_EQ(expect, p.Row(y)[x]) << x << "," << y;
    }
  }
  // Hanging over the left edge: the source start moves right.
  Plane q(6, 1, 1);
  q.Row(0)[0] = 0xB0;  // 1011 0000
  MovePictureBlock(q.d, 0, EdRect{-1, 2, 0, 0}, EdRect{0, 3, 0, 0}, work.data(), uint32_t(work.size()));
  EXPECT_EQ(0x60, q.Row(0)[0]);  // 011 from x 1..3 at x 0..2
}

}  // namespace
