/*
 * Checks shape records, outlines, point lists, image fills, mirrors, 1-bit outlines and drawing
 * colours against values worked out by hand. Rectangles are written left, right, top, bottom. Some
 * of the functions take no picture and work on the current one, so a test makes a local record
 * current and sets null again before it returns; otherwise the global would point at a record that
 * is gone.
 */
#include "rtx/document/Geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"

namespace {

std::vector<int> Flat(const ShapePoint* p, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) {
    v.push_back(p[i].x);
    v.push_back(p[i].y);
  }
  return v;
}

TEST(Geometry, ShapeRecords) {
  ShapeRecord s;
  const EdRect flat = {20, 0, 4, 0};  // corners in any order
  // A return of 0 means that the record starts with a RectPolygon instead of corner blocks; the
  // first word, kind, tells the two layouts apart. The rectangle is sorted first, so x 20..0 and y
  // 4..0 give a closed path from (0, 0).
  EXPECT_EQ(BuildRoundedRectShape(&flat, 5, &s), 0);
  const auto* poly = reinterpret_cast<const RectPolygon*>(&s);
  EXPECT_EQ(poly->kind, 1);
  EXPECT_EQ(poly->count, 5);
  EXPECT_EQ(Flat(poly->points, 5), (std::vector<int>{0, 0, 0, 4, 20, 4, 20, 0, 0, 0}));

  const EdRect box = {10, 50, 20, 50};
  EXPECT_EQ(BuildRoundedRectShape(&box, 5, &s), 5);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
  int16_t words[123];
  std::memcpy(words, bytes, 246);
  EXPECT_EQ(words[0], 0x201);
  EXPECT_EQ(words[1], 8);
  EXPECT_EQ((std::vector<int>(words + 2, words + 11)), (std::vector<int>{11, 19, 25, 33, 39, 47, 53, 61, 0}));
  // corner 0 at byte 22: arc {0x101, 45, 45, 5, 5, 0, 1440, 0}, line {1, 2, 45, 50, 15, 50}
  EXPECT_EQ((std::vector<int>(words + 11, words + 25)),
            (std::vector<int>{0x101, 45, 45, 5, 5, 0, 1440, 0, 1, 2, 45, 50, 15, 50}));
  // corner 3: centre (45, 25), 4320-5760, line down the right side
  EXPECT_EQ((std::vector<int>(words + 53, words + 67)),
            (std::vector<int>{0x101, 45, 25, 5, 5, 4320, 5760, 0, 1, 2, 50, 25, 50, 45}));
  // The four corners end at word 11 + 4 * 14 = 67; the other 56 words must be zero, with nothing
  // left of the polygon built in s before.
  for (int i = 67; i < 123; ++i) ASSERT_EQ(words[i], 0) << i;
}

TEST(Geometry, OutlinesStayInsideThePointBuffer) {
  ShapeRecord s;
  const EdRect huge = {0, 6000, 0, 6000};
  ASSERT_EQ(BuildRoundedRectShape(&huge, 3000, &s), 3000);
  ArcStep.Set(-1);  // one point a pixel: far more than the buffer holds at factor 5
  // The 16 points past the capacity are a fence: their pattern must survive the call.
  std::vector<ShapePoint> buffer(kShapePointCapacity + 16, ShapePoint{0x5A5A, 0x5A5A});
  const int32_t n = ShapeOutlinePoints(&s, 1, buffer.data(), kShapePointCapacity);
  ASSERT_GT(n, 4);
  EXPECT_LE(n, kShapePointCapacity);
  EXPECT_EQ(buffer[n - 1].x, buffer[0].x);  // still closed
  EXPECT_EQ(buffer[n - 1].y, buffer[0].y);
  for (size_t i = kShapePointCapacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i].x, 0x5A5A);
  // a small rounded rectangle fits whole: it ends with the last corner's side line
  const EdRect small = {0, 40, 0, 30};
  BuildRoundedRectShape(&small, 5, &s);
  ArcStep.Set(2);
  const int32_t m = ShapeOutlinePoints(&s, 1, buffer.data(), kShapePointCapacity);
  ASSERT_GE(m, 3);
  EXPECT_EQ(buffer[m - 2].x, 40);  // the right side from (40, 5) down to (40, 25) ...
  EXPECT_EQ(buffer[m - 2].y, 5);
  EXPECT_EQ(buffer[m - 1].y, 25);
  EXPECT_EQ(buffer[0].x, 40);  // ... where corner 0 starts at angle 0: (centre x + r, centre y)
  EXPECT_EQ(buffer[0].y, 25);
}

TEST(Geometry, PointLists) {
  ShapePoint a[] = {{0, 0}, {5, 0}, {10, 0}, {10, 5}};
  EXPECT_EQ(RemoveRepeatedPoints(4, a), 3);
  EXPECT_EQ(Flat(a, 3), (std::vector<int>{0, 0, 10, 0, 10, 5}));
  ShapePoint b[] = {{0, 0}, {0, 0}, {5, 0}, {5, 5}};
  EXPECT_EQ(RemoveRepeatedPoints(4, b), 2);
  EXPECT_EQ(Flat(b, 2), (std::vector<int>{0, 0, 5, 5}));
  ShapePoint c[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {3, 4}};
  ShapePoint out[5];
  EXPECT_EQ(SimplifyPolyline(5, c, out), 3);
  EXPECT_EQ(Flat(out, 3), (std::vector<int>{0, 0, 3, 3, 3, 4}));
  EdRect r;
  // No points give an inverted rectangle, left greater than right, which tells an empty list from
  // a single point.
  BoundsOfPoints(0, c, &r);
  EXPECT_GT(r.left, r.right);
  BoundsOfPoints(2, c, &r);
  EXPECT_EQ(r.right, 1);
  EXPECT_EQ(ComparePoints({1, 2}, {1, 3}), 1);
  EXPECT_EQ(ComparePoints({1, 2}, {1, 2}), 3);
  const ShapePoint quad[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  EXPECT_TRUE(PointInsideQuad(quad, 5, 5));
  EXPECT_TRUE(PointInsideQuad(quad, 0, 0));
  EXPECT_FALSE(PointInsideQuad(quad, 11, 5));

  vdatadef p{};
  p.width = 10;
  p.height = 10;
  SetCurrentPicture(&p);
  // The right edge is inclusive: a right of -1 misses column 0, and 0 touches it. A left of 10
  // misses, since the columns run from 0 to 9.
  const EdRect r1 = {-5, -1, 0, 10}, r2 = {-5, 0, 0, 10}, r3 = {10, 12, 0, 3};
  EXPECT_FALSE(RectTouchesPicture(&r1));
  EXPECT_TRUE(RectTouchesPicture(&r2));
  EXPECT_FALSE(RectTouchesPicture(&r3));
  EXPECT_TRUE(PointInPicture(9, 9));
  EXPECT_FALSE(PointInPicture(10, 0));
  SetCurrentPicture(nullptr);
}

TEST(Geometry, ImagesAndOutlines) {
  unsigned char bits[8] = {};
  Colorpctldef mono{};
  mono.bits = 1;
  mono.width = 5;
  mono.height = 2;
  mono.rowBytes = 4;
  mono.pixels = bits;
  FillImage(&mono, 7);
  for (unsigned char b : bits) EXPECT_EQ(b, 255);  // the bytes past the width too
  unsigned char rgb[2 * 8] = {};
  Colorpctldef full{};
  full.bits = 24;
  full.width = 2;
  full.height = 2;
  full.rowBytes = 8;
  full.pixels = rgb;
  // The value is stored low byte first, 56 34 12. Two pixels use 6 of the 8 row bytes, and the
  // padding keeps its zero.
  FillImage(&full, 0x123456);
  EXPECT_EQ(rgb[8 + 3], 0x56);
  EXPECT_EQ(rgb[8 + 5], 0x12);
  EXPECT_EQ(rgb[6], 0);
  rgb[0] = 1;
  rgb[3] = 2;
  EXPECT_EQ(MirrorImageRows(&full), 1);
  EXPECT_EQ(rgb[0], 2);
  EXPECT_EQ(rgb[3], 1);
  EXPECT_EQ(FlipImageRows(&full), 1);
  EXPECT_EQ(rgb[8], 2);

  vdatadef grey{};
  grey.bits = 8;
  grey.flags = kPictGrey;
  SetCurrentPicture(&grey);
  unsigned char mask[4] = {255, 0, 100, 1};
  Colorpctldef soft{};
  soft.bits = 8;
  soft.flags = 0x1000 | 0x200;
  soft.width = 4;
  soft.height = 1;
  soft.maskRowBytes = 4;
  soft.mask = mask;
  ScaleMaskOpacity(&soft, 50);
  // Scaled values are cut, not rounded: 255 * 50 / 100 gives 127, and 1 * 50 / 100 gives 0.
  EXPECT_EQ((std::vector<int>(mask, mask + 4)), (std::vector<int>{127, 0, 50, 0}));
  EXPECT_TRUE(MaskHasAnyPixel(&soft));
  SetCurrentPicture(nullptr);

  // a 3 x 3 block in a 5 x 5 plane: its outer ring and its inner ring
  unsigned char plane[5 * 4] = {0, 0, 0, 0, 0x70, 0, 0, 0, 0x70, 0, 0, 0, 0x70, 0, 0, 0, 0, 0, 0, 0};
  unsigned char outer[5 * 4], inner[5 * 4];
  ProcessMaskRowsWithNeighbours(5, 5, plane, outer, 0);
  ProcessMaskRowsWithWindow(5, 5, plane, inner);
  // The leftmost pixel is the top bit, so 0x70 is columns 1 to 3. The outer ring includes its four
  // corners, so diagonal neighbours count; the inner ring loses only the centre pixel, 0x70
  // becoming 0x50.
  const unsigned char expectOuter[5] = {0xF8, 0x88, 0x88, 0x88, 0xF8};
  const unsigned char expectInner[5] = {0, 0x70, 0x50, 0x70, 0};
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(outer[y * 4], expectOuter[y]) << y;
    EXPECT_EQ(inner[y * 4], expectInner[y]) << y;
  }
}

TEST(Geometry, PictureColoursAndModes) {
  vdatadef p{};
  p.bits = 8;
  for (int i = 0; i < 256; ++i) p.palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  p.background = 200;  // a light ground: black drawing on white
  SetCurrentPicture(&p);
  EXPECT_TRUE(IsGroundColourLight());
  SetupPictureFillColours(&p);
  uint32_t drawing, ground, fill;
  std::memcpy(&drawing, p.drawColours, 4);
  std::memcpy(&ground, p.drawColours + 4, 4);
  std::memcpy(&fill, p.drawColours + 8, 4);
  EXPECT_EQ(drawing, 0u);
  EXPECT_EQ(ground, 0xFFFFFFu);
  EXPECT_EQ(fill, 0u);  // below 24 bits the fill colour copies the drawing colour
  EXPECT_EQ(p.drawColours[21], 255);
  p.drawColours[26] = 1;
  p.drawColours[25] = 3;
  // The pen word sits at byte 30 of a byte array, hence the memcpy both ways. At 8 bits 0x1843
  // comes back as 0x0142: the low byte goes from 0x43 to 0x42, the high byte from 0x18 to 0x01.
  const uint16_t pen = 0x1843;
  std::memcpy(p.drawColours + 30, &pen, 2);
  LimitFillModesToDepth(&p);
  uint16_t limited;
  std::memcpy(&limited, p.drawColours + 30, 2);
  EXPECT_EQ(p.drawColours[26], 0);
  EXPECT_EQ(p.drawColours[25], 2);
  EXPECT_EQ(limited, 0x42 + 0x100);
  EXPECT_EQ(SetFadeStepCount(), 128);
  p.bits = 1;
  EXPECT_EQ(SetFadeStepCount(), 16);
  SetCurrentPicture(nullptr);
}

}  // namespace
