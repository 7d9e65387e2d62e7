#include "rtx/raster/ColourRange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"

namespace {

struct Picture {
  vdatadef p{};
  std::vector<unsigned char> pixels, alpha;
  Picture(int width, int height, const char* rows, bool layer = false) {
    p.bits = 24;
    p.width = width;
    p.height = height;
    p.rowBytes = (uint32_t)((width * 3 + 3) & ~3);
    p.pixelBytes = p.rowBytes * height;
    pixels.assign(p.pixelBytes, 0);
    p.pixels = pixels.data();
    // rows: one character a pixel: 'r' red, 'g' green, 'b' blue, other characters white
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const char c = rows[y * width + x];
        const uint32_t rgb = c == 'r' ? 0xFF0000 : c == 'g' ? 0x00FF00 : c == 'b' ? 0x0000FF : 0xFFFFFF;
        unsigned char* at = pixels.data() + y * p.rowBytes + x * 3;
        at[0] = (unsigned char)rgb;
        at[1] = (unsigned char)(rgb >> 8);
        at[2] = (unsigned char)(rgb >> 16);
      }
    if (layer) {
      p.alphaRowBytes = (uint32_t)((width + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)height, 255);
      p.alpha = alpha.data();
    }
    SetCurrentPicture(&p);
    SetRegionLimits(0, 0, -1, -1);
    ColourRangeWidth.Set(0);
  }
  ~Picture() { SetCurrentPicture(nullptr); }
};

// The region as rows of '#' and '.'.
std::string Shape(const unsigned char* bitmap, int width, int height) {
  std::string s;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) s += GetBit(bitmap + y * RegionRowBytes(), x) ? '#' : '.';
    s += '/';
  }
  return s;
}

TEST(ColourRange, RangeTests) {
  ColourRangeTest red{};
  red.seed[0] = 255;
  SetupColourRangeTest(0, 40, &red);
  EXPECT_EQ(red.hueLow, 20);
  EXPECT_EQ(red.hueHigh, 340);
  EXPECT_TRUE(red.test(&red, 255, 0, 0));
  EXPECT_TRUE(red.test(&red, 255, 0, 40));    // hue about 351
  EXPECT_TRUE(red.test(&red, 255, 40, 0));    // about 9
  EXPECT_FALSE(red.test(&red, 255, 255, 0));  // 60
  ColourRangeTest cyan{};
  cyan.seed[1] = cyan.seed[2] = 255;
  SetupColourRangeTest(0, 40, &cyan);
  EXPECT_EQ(cyan.hueLow, 160);
  EXPECT_EQ(cyan.hueHigh, 200);
  EXPECT_FALSE(cyan.test(&cyan, 255, 0, 0));
  EXPECT_TRUE(cyan.test(&cyan, 0, 255, 255));
  ColourRangeTest rgb{};
  rgb.seed[0] = rgb.seed[1] = rgb.seed[2] = 100;
  SetupColourRangeTest(3, 10, &rgb);
  EXPECT_EQ(rgb.threshold, 400);
  EXPECT_TRUE(rgb.test(&rgb, 110, 110, 110));   // 300
  EXPECT_TRUE(rgb.test(&rgb, 112, 110, 110));   // 344
  EXPECT_FALSE(rgb.test(&rgb, 120, 100, 100));  // 400 is not below
  ColourRangeTest bright{};
  bright.seed[0] = bright.seed[1] = bright.seed[2] = 100;
  SetupColourRangeTest(2, 20, &bright);
  EXPECT_TRUE(bright.test(&bright, 109, 109, 109));
  EXPECT_FALSE(bright.test(&bright, 110, 110, 110));
}

TEST(ColourRange, RegionsAreFourConnected) {
  Picture pic(5, 4,
              "rr..."
              "rr..."
              "..rr."
              "..rr.");
  unsigned char* region = BuildSameColourRegion(0, 0, kRegionPictureMode);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Shape(region, 5, 4), "##.../##.../...../...../");
  EXPECT_EQ(RegionBounds.left, 0);
  EXPECT_EQ(RegionBounds.right, 1);
  EXPECT_EQ(RegionBounds.bottom, 1);
  FreeBlock(region);
  // a U shape: the flood turns down and up again
  Picture u(5, 3,
            "g.g.g"
            "g.g.g"
            "ggggg");
  region = BuildSameColourRegion(4, 0, kRegionPictureMode);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Shape(region, 5, 3), "#.#.#/#.#.#/#####/");
  FreeBlock(region);
}

TEST(ColourRange, ColourRangeBoundaryAndLayers) {
  Picture pic(3, 1, "rbg");
  ColourRangeWidth.Set(200);
  ColourRangeKind.Set(3);  // RGB: squared distance below 160000
  unsigned char* region = BuildSameColourRegion(0, 0, kRegionPictureMode | kRegionColourRange);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Shape(region, 3, 1), "###/");
  FreeBlock(region);
  // pixels different from the boundary colour (blue)
  const uint32_t blue = 0x0000FF;
  std::memcpy(pic.p.drawColours + 16, &blue, 4);
  region = BuildSameColourRegion(0, 0, kRegionPictureMode | kRegionOtherThanBoundary);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Shape(region, 3, 1), "#../");
  FreeBlock(region);
  EXPECT_EQ(BuildSameColourRegion(1, 0, kRegionPictureMode | kRegionOtherThanBoundary), nullptr);

  // a transparent seed on a layer: the connected transparent area, whatever its colours
  Picture layer(4, 2,
                "rgbr"
                "rrrr",
                true);
  layer.alpha[0] = layer.alpha[1] = layer.alpha[2] = 0;
  region = BuildSameColourRegion(1, 0, kRegionPictureMode);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Shape(region, 4, 2), "###./..../");
  FreeBlock(region);
  // an opaque seed does not run into transparent pixels of its colour
  region = BuildSameColourRegion(3, 0, kRegionPictureMode);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(Shape(region, 4, 2), "...#/####/");
  FreeBlock(region);
  EXPECT_EQ(IsAlphaPixelSet(0, 0), 0u);
  EXPECT_EQ(IsAlphaPixelSet(3, 0), 255u);
  Colorpctldef mark{};
  unsigned char bits[4] = {0x80, 0, 0, 0};
  mark.bits = 1;
  mark.width = mark.height = 1;
  mark.rowBytes = 4;
  mark.pixels = bits;
  const EdRect at = {1, 1, 0, 0};
  MarkRegionInAlpha(&mark, &at);
  EXPECT_EQ(layer.alpha[1], 255);
  EXPECT_EQ(layer.alpha[0], 0);
}

TEST(ColourRange, PlaneModeFloodsTheRegionPlane) {
  Picture pic(8, 4, "................................");
  // a ring of set bits; flood the unset outside from the corner
  std::vector<unsigned char> plane(4 * 4, 0);
  plane[0] = 0x00;
  plane[4] = 0x3C;   // ..####..
  plane[8] = 0x24;   // ..#..#..
  plane[12] = 0x3C;  // ..####..
  SetRegionPlane(plane.data());
  SetRegionLimits(0, 0, 7, 3);
  EXPECT_EQ(BuildSameColourRegion(0, 0, 0), nullptr);
  EXPECT_EQ(plane[0], 0xFF);
  EXPECT_EQ(plane[4], 0xFF);
  EXPECT_EQ(plane[8], 0xE7);  // the hole inside the ring stays unset
  SetRegionPlane(nullptr);
  SetRegionLimits(0, 0, -1, -1);
}

// A 1-bit floating image from rows of '#' and '.'; its mask plane holds the same bits.
struct MaskImage {
  Colorpctldef image{};
  std::vector<unsigned char> pixels, mask;
  MaskImage(int width, int height, const char* rows) {
    image.bits = 1;
    image.width = (uint32_t)width;
    image.height = (uint32_t)height;
    image.rowBytes = image.maskRowBytes = ((width + 31) / 32) * 4;
    image.flags = 0x1000;
    pixels.assign((size_t)image.rowBytes * height, 0);
    mask.assign(pixels.size(), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (rows[y * width + x] == '#') PutBit(mask.data() + y * image.maskRowBytes, x, 1);
    image.pixels = pixels.data();
    image.mask = mask.data();
  }
  std::string Rows() const {
    std::string s;
    for (uint32_t y = 0; y < image.height; ++y) {
      for (uint32_t x = 0; x < image.width; ++x) s += GetBit(mask.data() + y * image.maskRowBytes, (int)x) ? '#' : '.';
      s += '/';
    }
    return s;
  }
};

TEST(ColourRange, GapClosingKeepsThePartJoinedToTheSeed) {
  // two 5 x 5 blocks joined by a neck one pixel wide
  const char* blocks =
      "................"
      ".#####...#####.."
      ".#####...#####.."
      ".#############.."
      ".#####...#####.."
      ".#####...#####.."
      "................";
  // shrunk by radius 1 the neck breaks; the left block (with the stub of the neck that
  // survived at its edge) is grown again and loses the corners the shrinking rounded off
  const std::string left =
      "................/"
      "..###.........../"
      ".#####........../"
      ".######........./"
      ".#####........../"
      "..###.........../"
      "................/";
  const std::string right =
      "................/"
      "..........###.../"
      ".........#####../"
      "........######../"
      ".........#####../"
      "..........###.../"
      "................/";
  const std::string empty = std::string(16, '.').append("/");
  std::string none;
  for (int i = 0; i < 7; ++i) none += empty;
  struct Case {
    int x, y, radius;
    std::string expected;
  } cases[] = {
      {2, 2, 1, left},    // on the shrunk block
      {1, 1, 1, left},    // a corner the shrinking took: moved to the nearest set bit (2, 2)
      {12, 4, 1, right},  // the other block
      {6, 3, 1, left},    // on the neck, cleared; (5, 3) is kept one pixel away
      {7, 3, 1, none},    // mid-neck: no kept bit within the radius, nothing is filled
      {0, 6, 1, none},
  };
  for (const Case& c : cases) {
    MaskImage m(16, 7, blocks);
    PaintExpandMask(c.x, c.y, &m.image, c.radius);
    EXPECT_EQ(m.Rows(), c.expected) << c.x << "," << c.y;
  }
  // radius 0: the neck holds, the whole shape stays
  MaskImage m(16, 7, blocks);
  const std::vector<unsigned char> before = m.mask;
  PaintExpandMask(2, 2, &m.image, 0);
  EXPECT_EQ(m.mask, before);
  // twice the radius equal to the height: nothing changes
  MaskImage tall(16, 6, blocks);
  const std::vector<unsigned char> tallBefore = tall.mask;
  PaintExpandMask(2, 2, &tall.image, 3);
  EXPECT_EQ(tall.mask, tallBefore);
  // twice the radius beyond the height: refused the same way
  PaintExpandMask(2, 2, &tall.image, 4);
  EXPECT_EQ(tall.mask, tallBefore);
}

}  // namespace
