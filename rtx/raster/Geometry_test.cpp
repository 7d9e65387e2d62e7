#include "rtx/raster/Geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BitRows.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/raster/PenTips.h"
#include "rtx/raster/TestPlane.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/raster/ShapePens.h"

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
  for (int i = 67; i < 123; ++i) ASSERT_EQ(words[i], 0) << i;
}

TEST(Geometry, OutlinesStayInsideThePointBuffer) {
  ShapeRecord s;
  const EdRect huge = {0, 6000, 0, 6000};
  ASSERT_EQ(BuildRoundedRectShape(&huge, 3000, &s), 3000);
  ArcStep.Set(-1);  // one point a pixel: far more than the buffer holds at factor 5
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
  EXPECT_EQ((std::vector<int>(mask, mask + 4)), (std::vector<int>{127, 0, 50, 0}));
  EXPECT_TRUE(MaskHasAnyPixel(&soft));
  SetCurrentPicture(nullptr);

  // a 3 x 3 block in a 5 x 5 plane: its outer ring and its inner ring
  unsigned char plane[5 * 4] = {0, 0, 0, 0, 0x70, 0, 0, 0, 0x70, 0, 0, 0, 0x70, 0, 0, 0, 0, 0, 0, 0};
  unsigned char outer[5 * 4], inner[5 * 4];
  ProcessMaskRowsWithNeighbours(5, 5, plane, outer, 0);
  ProcessMaskRowsWithWindow(5, 5, plane, inner);
  const unsigned char expectOuter[5] = {0xF8, 0x88, 0x88, 0x88, 0xF8};
  const unsigned char expectInner[5] = {0, 0x70, 0x50, 0x70, 0};
  for (int y = 0; y < 5; ++y) {
    EXPECT_EQ(outer[y * 4], expectOuter[y]) << y;
    EXPECT_EQ(inner[y * 4], expectInner[y]) << y;
  }
}

// A quarter turn of a grey picture keeps its depth, stride and grey flag (the library's
// allocation takes the grey flag passed with the depth).
TEST(Geometry, AGreyImageTurnsAQuarter) {
  constexpr uint32_t w = 3, h = 20;  // turned, rows of 20 bytes
  unsigned char grey[h * 4] = {};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) grey[y * 4 + x] = (unsigned char)(y * w + x + 1);
  Colorpctldef image{};
  image.bits = 8;
  image.flags = 0x100000;
  image.width = w;
  image.height = h;
  image.rowBytes = 4;
  image.planeSize = sizeof grey;
  image.pixels = grey;
  for (bool counterClockwise : {false, true}) {
    Colorpctldef* turned = RotateImage90(&image, counterClockwise);
    ASSERT_NE(nullptr, turned);
    EXPECT_EQ(8, turned->bits);
    EXPECT_EQ(0x100000u, turned->flags & 0x100000u);
    ASSERT_EQ(h, turned->width);
    ASSERT_EQ(w, turned->height);
    ASSERT_EQ(20, turned->rowBytes);
    for (uint32_t y = 0; y < w; ++y)
      for (uint32_t x = 0; x < h; ++x) {
        const unsigned char was = counterClockwise ? grey[x * 4 + (w - 1 - y)] : grey[(h - 1 - x) * 4 + y];
        EXPECT_EQ(was, turned->pixels[y * turned->rowBytes + x]) << x << "," << y;
      }
    FreeBlock(turned->pixels);
    FreeBlock(turned->mask);
    FreeBlock(turned);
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

TEST(Geometry, WindowedInnerOutlinesEqualTheRowOperation) {
  // sparse planes of several widths, so that whole empty bytes are passed over
  for (int32_t width : {7, 17, 33, 70, 129}) {
    const int32_t stride = ((width + 31) / 32) * 4, rows = 9;
    std::vector<unsigned char> plane((size_t)stride * rows, 0);
    uint32_t seed = 12345u + (uint32_t)width;
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < width; ++x) {
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 11 == 0 || (x > width / 2 && x < width / 2 + 4 && y > 2 && y < 6))
          PutBit(plane.data() + y * stride, x, 1);
      }
    std::vector<unsigned char> byRows(plane.size(), 0xAA), windowed(plane.size(), 0x55);
    ProcessMaskRowsWithNeighbours(width, rows, plane.data(), byRows.data(), 1);
    ProcessMaskRowsWithWindow(width, rows, plane.data(), windowed.data());
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t b = 0; b < (width + 7) / 8; ++b)
        ASSERT_EQ(windowed[y * stride + b], byRows[y * stride + b]) << width << " row " << y << " byte " << b;
  }
}

TEST(Geometry, HandlesAndHits) {
  const int32_t oldScale = gViewScale;
  struct SizeCase {
    int32_t scale, size, originX;  // origin of the handle of picture point (10, 10)
  } sizes[] = {{8, 6, 2}, {16, 6, 7}, {64, 10, 35}, {256, 32, 144}};
  for (const SizeCase& c : sizes) {
    gViewScale = c.scale;
    EXPECT_EQ(GetHandleSize(), c.size) << c.scale;
    int32_t x = 10, y = 10;
    HandleOrigin(&x, &y);
    EXPECT_EQ(x, c.originX) << c.scale;
    EXPECT_EQ(y, c.originX) << c.scale;
  }
  const ShapePoint points[3] = {{40, 40}, {10, 10}, {10, 10}};
  struct HitCase {
    int32_t scale, px, py, start, expected;
  } hits[] = {
      {16, 4, 4, 0, 1},    {16, 16, 16, 0, 1}, {16, 3, 10, 0, -1}, {16, 17, 10, 0, -1},
      {16, 10, 10, 2, 2},  {16, 40, 46, 0, 0}, {16, 10, 10, 3, -1},
      {256, 144, 144, 0, 1}, {256, 176, 176, 0, 1}, {256, 177, 160, 0, -1},  // s = 32 from 160 - 16
  };
  for (const HitCase& c : hits) {
    gViewScale = c.scale;
    gViewPointerPoint = LongPoint{c.px, c.py};
    EXPECT_EQ(HitTestPoint(3, points, c.start), c.expected) << c.scale << " " << c.px << "," << c.py;
  }
  gViewScale = oldScale;
  // the tool cursor is set only when it changes
  SetToolCursor(3);
  EXPECT_EQ(SetToolCursor(3), 3);
  EXPECT_EQ(SetToolCursor(4), 3);
  EXPECT_EQ(SetToolCursor(0), 4);
}

TEST(Geometry, HandlesDrawnOnTheView) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::memset(bits, 0x40, 32 * 32 * 4);
  auto at = [&](int x, int y) {
    GdiFlush();
    return static_cast<const uint32_t*>(bits)[y * 32 + x] & 0xFFFFFF;
  };
  gViewDC = dc;
  const int32_t oldScale = gViewScale;
  gViewScale = 16;
  DrawHandle(0, 10, 10);  // 6 x 6 from (7, 7): black frame, white inside
  EXPECT_EQ(at(7, 7), 0u);
  EXPECT_EQ(at(12, 12), 0u);
  EXPECT_EQ(at(8, 8), 0xFFFFFFu);
  EXPECT_EQ(at(11, 11), 0xFFFFFFu);
  EXPECT_EQ(at(13, 13), 0x404040u);
  DrawHandle(4, 10, 10);
  EXPECT_EQ(at(9, 9), 0xFF0000u);
  // the point handle inverts (8, 8)-(12, 12): twice gives the view back
  DrawPointHandleAt(20, 20);
  EXPECT_EQ(at(18, 18), 0xBFBFBFu);
  EXPECT_EQ(at(22, 22), 0xBFBFBFu);
  EXPECT_EQ(at(17, 17), 0x404040u);
  EXPECT_EQ(at(23, 23), 0x404040u);
  DrawPointHandleAt(20, 20);
  EXPECT_EQ(at(18, 18), 0x404040u);
  gViewScale = oldScale;
  gViewDC = nullptr;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(Geometry, ArrowHeadsAndTheLastClick) {
  ArrowAngle.Set(9000);  // a right angle: each stroke 45 degrees off the line
  const ShapePoint line[2] = {{0, 0}, {10, 0}};
  ShapePoint head[4];
  ArrowHeadSegments(line, head, 10);
  EXPECT_EQ(Flat(head, 4), (std::vector<int>{0, 0, 7, 7, 0, 0, 7, -6}));
  const ShapePoint down[2] = {{5, 5}, {5, 50}};
  ArrowAngle.Set(6000);
  ArrowHeadSegments(down, head, 20);
  EXPECT_EQ(Flat(head, 4), (std::vector<int>{5, 5, -4, 22, 5, 5, 15, 22}));

  gLastClickPoint = ShapePoint{-1, -1};
  gCurrentPoint = LongPoint{7, 8};
  EXPECT_EQ(ApplyLastPointConnect(0, false), 0);  // neither Ctrl nor the connect flag
  EXPECT_EQ(gLastClickPoint.x, -1);
  EXPECT_EQ(ApplyLastPointConnect(8, false), 1);  // Ctrl without a stored click: stored
  EXPECT_EQ(gLastClickPoint.x, 7);
  gCurrentPoint = LongPoint{20, 30};
  EXPECT_EQ(ApplyLastPointConnect(0, true), 1);  // the flag alone stores without moving
  EXPECT_EQ(gCurrentPoint.x, 20);
  EXPECT_EQ(gLastClickPoint.y, 30);
  gCurrentPoint = LongPoint{1, 2};
  EXPECT_EQ(ApplyLastPointConnect(8, false), 1);  // Ctrl: the point joins the last click
  EXPECT_EQ(gCurrentPoint.x, 20);
  EXPECT_EQ(gCurrentPoint.y, 30);
}

// A 24-bit picture with its undo buffers; every pixel grey 0x80.
struct ShapePicture {
  vdatadef p{};
  std::vector<unsigned char> pixels;
  ShapePicture(int w, int h) {
    p.bits = 24;
    p.width = w;
    p.height = h;
    p.rowBytes = (uint32_t)((w * 3 + 3) & ~3);
    p.pixelBytes = p.rowBytes * h;
    pixels.assign(p.pixelBytes, 0x80);
    p.pixels = pixels.data();
    p.layerId = 1;
    const uint32_t drawing = 0x0000FF, fill = 0x00FF00;
    std::memcpy(p.drawColours, &drawing, 4);
    std::memcpy(p.drawColours + 8, &fill, 4);
    SetCurrentPicture(&p);
    ClearUndoChain();
    EnsureUndoBuffers(w, h, 24);
    BeginUndoStep(-1);
    WriteModeKey.Set('7');
    FillOpacity.Set(0x80);
    EdgeSmoothing.Set(0);
    DrawFlags.Set(0);
    ArcStep.Set(-1);  // outlines are laid by the pen: a dab at every point
    gPenTipPicture = nullptr;
  }
  ~ShapePicture() {
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
  }
  // 'o' the drawing colour, 'f' the fill colour, '.' untouched grey, '?' anything else
  std::string Rows() const {
    std::string s;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const unsigned char* at = pixels.data() + y * p.rowBytes + x * 3;
        const uint32_t v = (uint32_t)(at[2] << 16 | at[1] << 8 | at[0]);
        s += v == 0x0000FF ? 'o' : v == 0x00FF00 ? 'f' : v == 0x808080 ? '.' : '?';
      }
      s += '/';
    }
    return s;
  }
};

TEST(Geometry, ShapesDrawOutlineAndFillAndUndoAsOneStep) {
  ShapePicture pic(7, 5);
  ShapeRecord shape;
  const EdRect r = {5, 1, 3, 1};  // corners in any order
  ASSERT_EQ(BuildRoundedRectShape(&r, 0, &shape), 0);
  struct Case {
    uint8_t mode;
    const char* rows;
  } cases[] = {
      {0, "......./.ooooo./.o...o./.ooooo./......./"},
      {1, "......./.ooooo./.offfo./.ooooo./......./"},
      {2, "......./.fffff./.fffff./.fffff./......./"},
  };
  for (const Case& c : cases) {
    ShapeMode.Set(c.mode);
    const std::vector<unsigned char> before = pic.pixels;
    RenderShape(&shape);
    EXPECT_EQ(pic.Rows(), c.rows) << (int)c.mode;
    Undo();
    EXPECT_EQ(pic.pixels, before) << (int)c.mode;
    ClearUndoChain();
    BeginUndoStep(-1);
  }
  // a wide pen tip grows the outline by its size around each point
  std::vector<unsigned char> tipBits(4 * 3, 0xFF);
  Colorpctldef tip{};
  tip.bits = 1;
  tip.width = 3;
  tip.height = 3;
  tip.rowBytes = 4;
  tip.pixels = tipBits.data();
  gPenTipPicture = &tip;
  ShapeMode.Set(0);
  const ShapePoint dot[2] = {{3, 2}, {3, 2}};
  StrokePolylineWithPen(kStrokeOutline, 2, dot);
  EXPECT_EQ(pic.Rows(), "......./..ooo../..ooo../..ooo../......./");
  gPenTipPicture = nullptr;
  // nothing on the picture: nothing drawn, no step
  const std::vector<unsigned char> before = pic.pixels;
  ClearUndoChain();
  BeginUndoStep(-1);
  const ShapePoint away[2] = {{-9, -9}, {-5, -9}};
  StrokePolylineWithPen(kStrokeOutline, 2, away);
  EXPECT_EQ(pic.pixels, before);
  EXPECT_EQ(GetUndoRedoState(), 0);
}

TEST(Geometry, ArrowLinesStampBothHeadsInOneStep) {
  ShapePicture pic(12, 9);
  ArrowAngle.Set(9000);
  ArrowLength.Set(0x8004);  // 4 pixels, a head at both ends
  const ShapePoint line[2] = {{2, 4}, {10, 4}};
  const std::vector<unsigned char> before = pic.pixels;
  StampTipAlongPolyline(kStrokeOutline, 2, line);
  EXPECT_EQ(pic.Rows(),
            "............/"
            ".....o.o..../"
            "....o...o.../"
            "...o.....o../"
            "..ooooooooo./"
            "...o.....o../"
            "....o...o.../"
            ".....o.o..../"
            "............/");
  Undo();
  EXPECT_EQ(pic.pixels, before);
  ClearUndoChain();
  BeginUndoStep(-1);
  ArrowLength.Set(4);  // one head, at the first point
  StampTipAlongPolyline(kStrokeOutline, 2, line);
  EXPECT_EQ(pic.Rows(),
            "............/"
            ".....o....../"
            "....o......./"
            "...o......../"
            "..ooooooooo./"
            "...o......../"
            "....o......./"
            ".....o....../"
            "............/");
}

// A figure's outline is laid by the pen as one stroke: its opacity holds where the outline
// crosses itself, a soft tip lays what the brush lays along the same points, a fade runs
// out along the outline, and the gradation colour runs along it in the strokes' direction
// of the ramp kind. Each outline undoes as one step.
TEST(Geometry, OutlinesAreLaidByThePen) {
  auto rgb = [](const ShapePicture& pic, int x, int y) {
    const unsigned char* at = pic.pixels.data() + y * pic.p.rowBytes + x * 3;
    return (uint32_t)(at[2] << 16 | at[1] << 8 | at[0]);
  };
  {
    SCOPED_TRACE("50 %, crossing");
    ShapePicture pic(11, 11);
    FillOpacity.Set(50);
    const ShapePoint cross[4] = {{1, 1}, {9, 9}, {9, 1}, {1, 9}};
    const std::vector<unsigned char> before = pic.pixels;
    StrokePolylineWithPen(kStrokeOutline, 4, cross);
    // blue (0x80 * 128 + 0xFF * 127) / 255, green and red 0x80 * 128 / 255
    const uint32_t half = 0x4040BF;
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(half, rgb(pic, k, k)) << k;  // (5, 5) lies on both diagonals
      EXPECT_EQ(half, rgb(pic, 10 - k, k)) << k;
      EXPECT_EQ(half, rgb(pic, 9, k)) << k;
    }
    EXPECT_EQ(0x808080u, rgb(pic, 5, 1));
    Undo();
    EXPECT_EQ(before, pic.pixels);
  }
  // a soft tip is made for a full-colour picture
  PenTipSource.Set(kTipRound);
  DrawOptionByte.Set(0x80);
  const ShapePoint path[4] = {{2, 2}, {14, 9}, {14, 2}, {2, 9}};
  std::vector<unsigned char> brushed;
  {
    ShapePicture pic(17, 12);
    FillOpacity.Set(60);
    ASSERT_TRUE(MakePenTip(false, 5, 5));
    ASSERT_EQ(8, CurrentPenTip()->bits);
    ASSERT_TRUE(AllocStrokeCoverage());
    const EdRect whole = {0, 16, 0, 11};
    SaveAreaForUndo(0, &whole);
    NormalPen brush;
    ASSERT_TRUE(brush.BuildTip());
    brush.SetWriteMode('7');
    brush.BeginStroke();
    for (int i = 0; i < 3; ++i) brush.StrokeSegment(EdRect{path[i].x, path[i + 1].x, path[i].y, path[i + 1].y});
    FreeStrokeCoverage();
    brushed = pic.pixels;
  }
  {
    SCOPED_TRACE("soft tip");
    ShapePicture pic(17, 12);
    FillOpacity.Set(60);
    gPenTipPicture = CurrentPenTip();
    StrokePolylineWithPen(kStrokeOutline, 4, path);
    EXPECT_EQ(brushed, pic.pixels);
    EXPECT_NE(rgb(pic, 14, 5), rgb(pic, 16, 5)) << "the tip's edge is lighter";
    EXPECT_NE(0x808080u, rgb(pic, 16, 5));
  }
  FreePenTip();
  const ShapePoint line[2] = {{0, 1}, {11, 1}};
  {
    SCOPED_TRACE("fade");
    ShapePicture pic(12, 3);
    pic.p.drawColours[25] = kPenFade;
    PenFadeLength.Set(8);
    StrokePolylineWithPen(kStrokeOutline, 2, line);
    EXPECT_EQ(0x0000FFu, rgb(pic, 0, 1)) << "dab 0: the whole colour";
    EXPECT_EQ(0x60609Fu, rgb(pic, 4, 1)) << "dab 4: 4 * 4 * 255 / 64 = 63";
    for (int x = 8; x < 12; ++x) EXPECT_EQ(0x808080u, rgb(pic, x, 1)) << x;
  }
  for (uint8_t kind : {0x00, 0x01}) {
    SCOPED_TRACE(kind ? "gradation reversed" : "gradation");
    ShapePicture pic(12, 3);
    raster_test::SetBlackToWhiteLineGradation(&pic.p);
    pic.p.drawColours[25] = kPenGradation;
    GradationRampKind.Set((uint8_t)(0x20 | kind));  // the fills' half does not count
    GradationRampOffset.Set(0);
    StrokePolylineWithPen(kStrokeOutline, 2, line);
    // 12 dabs over 128 entries of a 200-step ramp: dab 11 takes entry 117, step 182
    // (182 * 255 / 199 = 233), or reversed step 17 (21)
    EXPECT_EQ(kind ? 0xFFFFFFu : 0x000000u, rgb(pic, 0, 1));
    EXPECT_EQ(kind ? 0x151515u : 0xE9E9E9u, rgb(pic, 11, 1));
    EXPECT_EQ(0x808080u, rgb(pic, 5, 0));
    EXPECT_EQ(0, DrawFlags.Get() & 0x20) << "the repeat is forced for the outline only";
  }
  ResetSettingsToFactory();
}

TEST(Geometry, AntiAliasedOutlinesResolveTheirCoverage) {
  ShapePicture pic(6, 4);
  // factor 3 on full colour pictures, 5 at the higher quality, 1 on palette pictures
  DrawFlags.Set(0x08);
  AntiAliasQuality.Set(0);
  EXPECT_EQ(PrepareShapeAntiAlias(), 3);
  AntiAliasQuality.Set(1);
  EXPECT_EQ(PrepareShapeAntiAlias(), 5);
  EXPECT_EQ(ShapeAntiAliasDivisor(), 81);
  pic.p.drawColours[25] = 1;  // a gradation drawing colour
  EXPECT_EQ(PrepareShapeAntiAlias(), 1);
  pic.p.drawColours[25] = 0;
  pic.p.bits = 8;
  EXPECT_EQ(GetShapeAntiAliasLevel(), 1);
  pic.p.bits = 24;
  AntiAliasQuality.Set(0);
  ASSERT_EQ(PrepareShapeAntiAlias(), 3);
  // a line along sub-row 4 from sub-column 3 to 14: the single-pixel tip is a 3 x 3 dab, so
  // picture row 1 (sub-rows 3-5) is covered; columns 1-4 fully, columns 0 and 5 by one
  // outer column of weights (1 + 2 + 1 = 4 of 16)
  const ShapePoint line[2] = {{3, 4}, {14, 4}};
  StrokePolylineWithPen(kStrokeOutline | kStrokeAntiAliased, 2, line);
  const unsigned char* row1 = pic.pixels.data() + pic.p.rowBytes;
  const int edge[3] = {0x80 * 192 / 255 + 0xFF * 63 / 255, 0x80 * 192 / 255, 0x80 * 192 / 255};
  for (int x : {0, 5})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(row1[3 * x + k], edge[k]) << x << " " << k;
  for (int x = 1; x <= 4; ++x) {
    EXPECT_EQ(row1[3 * x], 0xFF) << x;
    EXPECT_EQ(row1[3 * x + 1], 0) << x;
    EXPECT_EQ(row1[3 * x + 2], 0) << x;
  }
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(pic.pixels[3 * x], 0x80) << x;  // rows 0 and 2 untouched
    EXPECT_EQ(pic.pixels[2 * pic.p.rowBytes + 3 * x], 0x80) << x;
  }
  Undo();
  EXPECT_EQ(row1[3 * 2], 0x80);
  DrawFlags.Set(0);
}

// Points are 16-bit: on a picture whose side times the factor passes 32,767 a lower factor
// serves, so that a figure at the far edge is drawn where it is, not bent to the limit.
TEST(Geometry, WidePicturesTakeALowerAntiAliasFactor) {
  struct Case {
    int32_t width, height;
    uint8_t quality;
    int32_t factor;
  } cases[] = {{6553, 4, 1, 5}, {6554, 4, 1, 3}, {4, 7000, 1, 3}, {10922, 4, 0, 3}, {10923, 4, 0, 1}};
  DrawFlags.Set(0x08);
  for (const Case& c : cases) {
    vdatadef p{};
    p.bits = 24;
    p.width = c.width;
    p.height = c.height;
    SetCurrentPicture(&p);
    AntiAliasQuality.Set(c.quality);
    EXPECT_EQ(PrepareShapeAntiAlias(), c.factor) << c.width << " x " << c.height;
    SetCurrentPicture(nullptr);
  }
  ShapePicture pic(7000, 12);
  DrawFlags.Set(0x08);
  AntiAliasQuality.Set(1);
  ShapeMode.Set(0);
  ShapeRecord shape;
  const EdRect r = {6980, 6995, 1, 10};
  ASSERT_EQ(BuildRoundedRectShape(&r, 8, &shape), 4);  // rounded: drawn through its points
  RenderShape(&shape);
  const auto blue = [&](int32_t x, int32_t y) { return pic.pixels[(size_t)y * pic.p.rowBytes + 3 * x]; };
  EXPECT_GT(blue(6995, 5), 0x80) << "the right side where it belongs";
  EXPECT_GT(blue(6980, 5), 0x80) << "the left side";
  EXPECT_EQ(blue(6553, 5), 0x80) << "nothing at the 16-bit limit";
  AntiAliasQuality.Set(0);
  DrawFlags.Set(0);
}

TEST(Geometry, EditPlanesClearingAndFaceNames) {
  vdatadef p{};
  std::vector<unsigned char> pixels(8 * 2, 1), layer(4 * 3, 1), alpha(4 * 3, 9), mask(4 * 2, 7);
  p.bits = 8;
  p.width = 8;
  p.height = 2;
  p.rowBytes = 8;
  p.pixelBytes = 16;
  p.pixels = pixels.data();
  p.background = 0x21;
  p.mask = mask.data();
  p.maskRowBytes = 4;
  p.flags = kPictHasMask | kPictMaskChanged;
  p.layerPixels = layer.data();
  p.layerAlpha = alpha.data();
  p.layerWidth = 3;
  p.layerHeight = 3;
  p.layerRowBytes = 4;
  p.layerAlphaRowBytes = 4;
  Colorpctldef image;
  DescribeEditPlaneAsImage(&image, &p);
  EXPECT_EQ(image.pixels, layer.data());
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.mask, alpha.data());
  EXPECT_EQ(image.flags & 0x1200u, 0x1200u);
  p.flags |= kPictBorrowedPlanes;
  DescribeEditPlaneAsImage(&image, &p);
  EXPECT_EQ(image.pixels, pixels.data());
  EXPECT_EQ(image.mask, mask.data());
  p.flags &= ~kPictBorrowedPlanes;

  SetCurrentPicture(&p);
  ClearPictureToBackground(true);
  EXPECT_EQ(pixels[15], 0x21);
  EXPECT_EQ(layer[4 * 2 + 2], 0x21);
  EXPECT_EQ(alpha[4 * 2 + 2], 0);
  EXPECT_EQ(mask[0], 7);
  ClearPictureToBackground(false);
  EXPECT_EQ(mask[7], 0);
  EXPECT_EQ(p.flags & kPictMaskChanged, 0u);
  SetCurrentPicture(nullptr);

  EXPECT_EQ(CollectUsedFaceEntries(0, nullptr), nullptr);  // no faces yet
  FaceNameEntry* mincho = FindOrAddFaceName("Mincho", 1);
  FaceNameEntry* gothic = FindOrAddFaceName("Gothic", 2);
  ASSERT_NE(mincho, nullptr);
  EXPECT_EQ(FindOrAddFaceName("Mincho", 5), mincho);  // found by name, flags kept
  EXPECT_EQ(mincho->flags, 1);
  EXPECT_NE(FindOrAddFaceName("mincho", 0), mincho);  // case counts
  FaceNameEntry* const runs[5] = {gothic, mincho, gothic, nullptr, mincho};
  FaceNameEntry** used = CollectUsedFaceEntries(5, runs);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used[0], gothic);
  EXPECT_EQ(used[1], mincho);
  EXPECT_EQ(used[2], nullptr);
  FreeBlock(used);
}

}  // namespace
