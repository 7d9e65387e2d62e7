// The arithmetic of the document dialogs, by tables: histories, canvas placement and block
// moves, information texts, the undo fade, transparency of a mask and horizon detection.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rtx/controls/CanvasLayout.h"
#include "rtx/controls/DocInfoText.h"
#include "rtx/raster/Horizon.h"
#include "rtx/controls/SizeHistory.h"
#include "rtx/raster/Transparency.h"
#include "rtx/raster/UndoFade.h"

namespace {

HistoryCopy MakeHistory(std::initializer_list<HistoryPair> pairs) {
  HistoryCopy h{};
  int i = 0;
  for (const HistoryPair& p : pairs) h[i++] = p;
  return h;
}

TEST(SizeHistory, PushMovesToFrontAndDropsTheTenth) {
  uint8_t list[kHistoryBytes];
  HistoryCopy full{};
  for (int i = 0; i < kHistoryEntries; ++i) full[i] = {uint16_t(100 + i), uint16_t(200 + i)};
  WriteHistory(list, full);
  // An entry already present moves to the front, nothing lost.
  ASSERT_TRUE(PushSizeHistory(104, 204, list));
  HistoryCopy h = ReadHistory(list);
  const uint16_t order1[] = {104, 100, 101, 102, 103, 105, 106, 107, 108, 109};
  for (int i = 0; i < kHistoryEntries; ++i) EXPECT_EQ(order1[i], h[i].first) << i;
  // An eleventh distinct pair drops the oldest.
  ASSERT_TRUE(PushSizeHistory(7, 8, list));
  h = ReadHistory(list);
  const uint16_t order2[] = {7, 104, 100, 101, 102, 103, 105, 106, 107, 108};
  for (int i = 0; i < kHistoryEntries; ++i) EXPECT_EQ(order2[i], h[i].first) << i;
  EXPECT_EQ(8, h[0].second);
  // Stored little-endian, four bytes an entry.
  EXPECT_EQ(7, list[0]);
  EXPECT_EQ(0, list[1]);
  EXPECT_EQ(8, list[2]);
  EXPECT_EQ(104, list[4]);
}

TEST(SizeHistory, PairsThatDoNotFitSixteenBitsAreNotStored) {
  uint8_t list[kHistoryBytes];
  WriteHistory(list, MakeHistory({{2500, 2500}, {5000, 5000}}));
  uint8_t before[kHistoryBytes];
  std::memcpy(before, list, sizeof list);
  struct Case {
    int64_t a, b;
    bool stored;
  } cases[] = {
      {65535, 65535, true},            // 655.35 %
      {65536, 100, false},             // 655.36 % would come back as 0.00 %
      {100, 70000, false},
      {4096 * 16, 4096 * 16, false},   // a grid spacing of 4096 pixels in sixteenths
      {4095 * 16, 4095 * 16, true},
      {-1, 5, false},
  };
  for (const Case& c : cases) {
    std::memcpy(list, before, sizeof list);
    EXPECT_EQ(c.stored, PushSizeHistory(c.a, c.b, list)) << c.a << "x" << c.b;
    if (!c.stored) EXPECT_EQ(0, std::memcmp(before, list, sizeof list));
    else EXPECT_EQ(uint16_t(c.a), ReadHistory(list)[0].first);
  }
}

TEST(SizeHistory, SortedForThePopUp) {
  // The default size history: the pop-up inserts each at the top, so the last in the
  // sorted copy comes first: 256 x 256 first, 1600 x 1200 last.
  const HistoryCopy h = MakeHistory({{256, 256}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}});
  const HistoryCopy s = SortedHistory(h);
  EXPECT_EQ(1600, s[0].first);
  EXPECT_EQ(256, s[5].first);
  EXPECT_EQ(0, s[6].first);
  HMENU menu = BuildHistoryMenu(s, [](const HistoryPair& p) { return WholePairText(p.first, p.second); });
  ASSERT_EQ(6, GetMenuItemCount(menu));
  char text[64];
  GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(" 256 x  256", text);
  EXPECT_EQ(kHistoryCommandFirst + 5, GetMenuItemID(menu, 0));
  GetMenuStringA(menu, 5, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("1600 x 1200", text);
  DestroyMenu(menu);
  // Ties by the second value.
  const HistoryCopy t = SortedHistory(MakeHistory({{72, 72}, {72, 100}}));
  EXPECT_EQ(100, t[0].second);
}

TEST(SizeHistory, Texts) {
  EXPECT_EQ("10.00", CentiText(1000));
  EXPECT_EQ("0.05", CentiText(5));
  EXPECT_EQ("-1.50", CentiText(-150));
  EXPECT_EQ("  2.54 x  25.40", CentiPairText(254, 2540));
  EXPECT_EQ("  50.00 x   50.00", PercentPairText(5000, 5000));
}

TEST(CanvasLayout, CentreAndShrink) {
  CanvasLayout l{300, 200, 100, 100, 0, 0};
  CentreContent(l);
  EXPECT_EQ(100, l.contentX);
  EXPECT_EQ(50, l.contentY);
  CanvasLayout odd{100, 100, 103, 100, 0, 0};
  CentreContent(odd);
  EXPECT_EQ(-2, odd.contentX);  // towards minus infinity
  CanvasLayout s{300, 200, 100, 100, 150, 20};
  ApplyNewWidth(s, 120);
  EXPECT_EQ(119, s.contentX);
  ApplyNewHeight(s, 30);
  EXPECT_EQ(20, s.contentY);
  EXPECT_TRUE(ContentPlaceable({300, 200, 100, 100, 0, 0}, true, 100, 100));
  EXPECT_FALSE(ContentPlaceable({300, 200, 0, 0, 0, 0}, true, 100, 100));
  EXPECT_FALSE(ContentPlaceable({300, 200, 100, 100, 0, 0}, false, 100, 100));
  EXPECT_FALSE(ContentPlaceable({90, 200, 100, 100, 0, 0}, true, 100, 100));
}

TEST(CanvasLayout, SampleScaleStopsAt9999) {
  const SampleScale s = ComputeSampleScale(200, 100, 5000, 1000, 5000, 1000);
  EXPECT_EQ(9999, s.virtualWidth);
  EXPECT_EQ(4999, s.virtualHeight);
  EXPECT_EQ(199, s.maxCornerX);
  EXPECT_EQ(9999, CanvasSideFromControl(400, s.virtualWidth, 200));
  EXPECT_EQ(1, CanvasSideFromControl(0, s.virtualWidth, 200));
  // A small picture: the thumbnail is never enlarged.
  const SampleScale t = ComputeSampleScale(200, 100, 10, 10, 10, 10);
  EXPECT_LE(t.thumbWidth, 10);
  EXPECT_LE(t.thumbHeight, 10);
}

struct Plane {
  Colorpctldef d{};
  std::vector<uint8_t> bytes;
  Plane(int w, int h, int bits) {
    d.bits = uint16_t(bits);
    d.width = uint32_t(w);
    d.height = uint32_t(h);
    d.rowBytes = ((w * bits + 31) / 32) * 4;
    bytes.assign(size_t(d.rowBytes) * h, 0);
    d.pixels = bytes.data();
    d.planeSize = uint32_t(bytes.size());
  }
  uint8_t* Row(int y) { return bytes.data() + size_t(y) * d.rowBytes; }
};

TEST(CanvasLayout, ContentBounds) {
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

TEST(CanvasLayout, BlockMoveDownKeepsEveryRow) {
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

TEST(CanvasLayout, BlockMoveOverTheRightEdgeTouchesNothingOutside) {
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

TEST(DocInfoText, Values) {
  EXPECT_EQ("22.58", CentimetresText(640, 72));
  EXPECT_EQ("16.93", CentimetresText(480, 72));
  EXPECT_EQ("8.89", InchesText(640, 72));
  EXPECT_EQ("6.67", InchesText(480, 72));
  EXPECT_EQ("999", GroupedDigits(999));
  EXPECT_EQ("1,000", GroupedDigits(1000));
  EXPECT_EQ("1,234,567", GroupedDigits(1234567));
  EXPECT_EQ("R 255, G  16, B   0", ColourValueText(0xFF1000));
  EXPECT_EQ("ﾌﾙｶﾗｰ", ColourKindText(24, 0, false));
  EXPECT_EQ("ﾓﾉｸﾛ", ColourKindText(1, 2, false));
  EXPECT_EQ("16色", ColourKindText(8, 16, false));
  EXPECT_EQ("ｸﾞﾚｰ", ColourKindText(8, 256, true));
  EXPECT_EQ("256色", ColourKindText(8, 256, false));
}

TEST(DocInfoText, DoubleByteNamesWrapWhole) {
  const char* name = "ab写真の名前.bmp";  // 2 + 5 double-byte + 4
  const std::vector<std::string> lines = WrapLines(name, 5);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("ab写", lines[0]);  // the next lead byte would be the 6th: the line ends before
  EXPECT_EQ("真の", lines[1]);
  EXPECT_EQ("名前.", lines[2]);
  EXPECT_EQ("bmp", lines[3]);
  EXPECT_EQ(2u, WrapLines(name, 5, 2).size());
}

TEST(UndoFade, AmountsWeightsAndRange) {
  Plane t(2, 1, 24);
  const uint8_t after[8] = {200, 200, 200, 40, 40, 40, 0, 0};
  const uint8_t before[8] = {100, 100, 100, 250, 250, 250, 0, 0};
  struct Case {
    int32_t amount;
    uint8_t limit, brighter;
    int32_t reference;
    uint8_t p0, p1;
  } cases[] = {
      {0, 0, 1, 0, 200, 40},      // the after-image exactly
      {100, 0, 1, 0, 100, 250},   // the before-image exactly
      {50, 0, 1, 0, 150, 144},    // 127/255 of the way
      {100, 1, 1, 128, 100, 40},  // only the bright pixel
      {100, 1, 0, 128, 200, 250}, // only the dark pixel
  };
  for (const Case& c : cases) {
    std::memcpy(t.Row(0), after, 8);
    FadeImage({c.amount, c.reference, c.limit, c.brighter, 0}, t.d, after, before);
    EXPECT_EQ(c.p0, t.Row(0)[0]) << c.amount;
    EXPECT_EQ(c.p1, t.Row(0)[3]) << c.amount;
  }
  // Weight 255 is never touched; grey pictures too.
  Plane g(2, 1, 8);
  uint8_t mask[4] = {255, 0, 0, 0};
  g.d.mask = mask;
  g.d.maskRowBytes = 4;
  g.Row(0)[0] = 7;
  const uint8_t ga[4] = {10, 10, 0, 0}, gb[4] = {20, 20, 0, 0};
  FadeImage({100, 0, 0, 1, 0}, g.d, ga, gb);
  EXPECT_EQ(7, g.Row(0)[0]);
  EXPECT_EQ(20, g.Row(0)[1]);
  EXPECT_EQ(FadeBrightness(0, 0, 255), 76);
}

struct Mask {
  int w, h, rb;
  std::vector<uint8_t> m;
  Mask(int w_, int h_, uint8_t v) : w(w_), h(h_), rb((w_ + 3) & ~3), m(size_t(rb) * h_, 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m[size_t(y) * rb + x] = v;
  }
  uint8_t At(int x, int y) const { return m[size_t(y) * rb + x]; }
};

TEST(Transparency, HollowEdgeOfFive) {
  Mask s(20, 16, 255);
  std::vector<uint8_t> t(s.m.size());
  TransparencySettings set{kTransHollow, 0, 0, 0, 1, 5, 70, 0};
  ASSERT_TRUE(RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 255, 0, false));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const bool frame = x < 5 || y < 5 || x >= s.w - 5 || y >= s.h - 5;
      EXPECT_EQ(frame ? 255 : 0, t[size_t(y) * s.rb + x]) << x << "," << y;
    }
  // Soft edge: the rings rise from the outside in, the inside keeps the source.
  set.method = kTransEdge;
  set.edgeWidth = 3;
  ASSERT_TRUE(RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 255, 0, false));
  EXPECT_EQ(1, t[0]);
  EXPECT_EQ(86, t[size_t(1) * s.rb + 1]);
  EXPECT_EQ(171, t[size_t(2) * s.rb + 2]);
  EXPECT_EQ(255, t[size_t(8) * s.rb + 10]);
  EXPECT_EQ(1, EdgeSmoothingSize(5));
  EXPECT_EQ(3, EdgeSmoothingSize(6));
  EXPECT_EQ(5, EdgeSmoothingSize(17));
  EXPECT_EQ(7, EdgeSmoothingSize(40));
}

TEST(Transparency, WholeAndBlur) {
  Mask s(8, 8, 200);
  std::vector<uint8_t> t(s.m.size());
  TransparencySettings set{kTransWhole, 0, 0, 90, 1, 1, 70, 0};
  RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 200, 0, false);
  EXPECT_EQ(255, t[0]);
  set.amount = -90;
  RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 200, 0, false);
  EXPECT_EQ(20, t[0]);
  // Blur never grows the mask: a transparent pixel stays transparent.
  Mask b(30, 30, 255);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 15; ++x) b.m[size_t(y) * b.rb + x] = 0;
  for (int index = 0; index < 6; ++index) {
    set = {kTransBlur, 0, index, 0, 1, 1, 70, 0};
    std::vector<uint8_t> out(b.m.size());
    ASSERT_TRUE(RunTransparencyMethod(set, b.m.data(), out.data(), b.w, b.h, b.rb, 255, 0, false));
    for (int y = 0; y < 30; ++y) {
      EXPECT_EQ(0, out[size_t(y) * b.rb + 14]);
      EXPECT_LT(out[size_t(y) * b.rb + 15], 255) << index;
      EXPECT_EQ(255, out[size_t(y) * b.rb + 29]) << index;
    }
  }
  // The 3 x 3 mean next to the edge: 6 of 9 opaque.
  set = {kTransBlur, 0, 0, 0, 1, 1, 70, 0};
  std::vector<uint8_t> out(b.m.size());
  RunTransparencyMethod(set, b.m.data(), out.data(), b.w, b.h, b.rb, 255, 0, false);
  EXPECT_EQ(170, out[size_t(10) * b.rb + 15]);
}

TEST(Transparency, ApplyNeedsAnEightBitMask) {
  Plane p(4, 4, 24);
  TransparencySettings set{kTransWhole, 0, 0, -50, 1, 1, 70, 0};
  EXPECT_FALSE(ApplyTransparencyToMask(set, p.d));
  std::vector<uint8_t> mask(16, 100);
  p.d.mask = mask.data();
  p.d.maskRowBytes = 4;
  EXPECT_FALSE(ApplyTransparencyToMask(set, p.d));  // a 1-bit mask
  EXPECT_EQ(100, mask[0]);
  p.d.flags |= CPF_MASK8;
  EXPECT_TRUE(ApplyTransparencyToMask(set, p.d));
  EXPECT_EQ(50, mask[15]);
}

Plane Boundary(int w, int h, int x0, int y0, int x1, int y1) {
  Plane p(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Light above the line through (x0, y0) and (x1, y1), dark below.
      const double ly = y0 + double(y1 - y0) * (x - x0) / double(x1 - x0);
      const uint8_t v = y < ly ? 220 : 30;
      uint8_t* q = p.Row(y) + x * 3;
      q[0] = q[1] = q[2] = v;
    }
  return p;
}

TEST(Horizon, PlainPictureGivesNothing) {
  Plane p(120, 80, 24);
  std::memset(p.bytes.data(), 128, p.bytes.size());
  QuorHorizon h(p.d, nullptr);
  EXPECT_FALSE(h.Found());
  EXPECT_EQ(0, h.Angle());
}

TEST(Horizon, BoundaryOfAboutOneDegree) {
  Plane p = Boundary(500, 120, 10, 50, 410, 57);
  const int32_t angle = DetectHorizonAngle(p.d, nullptr);
  EXPECT_GE(angle, 70);
  EXPECT_LE(angle, 130);
}

TEST(Horizon, ShortLineIsNotTaken) {
  // A dark square of 60 pixels in a 500 x 500 picture: every edge below a fifth of the side.
  Plane p(500, 500, 24);
  std::memset(p.bytes.data(), 220, p.bytes.size());
  for (int y = 200; y < 260; ++y)
    for (int x = 200; x < 260; ++x) {
      uint8_t* q = p.Row(y) + x * 3;
      q[0] = q[1] = q[2] = 20;
    }
  QuorHorizon h(p.d, nullptr);
  EXPECT_FALSE(h.Found());
  EXPECT_EQ(0, h.Angle());
}

}  // namespace

namespace {

TEST(Transparency, GradientMethodsStayInsideTheShape) {
  Mask s(40, 20, 255);
  for (int x = 0; x < 40; ++x) s.m[x] = 0;  // the top row is transparent
  struct Case {
    int32_t method, angle, ramp, box;
  } cases[] = {{kTransPartial, 0, 50, 1}, {kTransBothEnds, 0, 50, 1}, {kTransRectangle, 0, 70, 50}, {kTransEllipse, 0, 70, 50}};
  for (const Case& c : cases) {
    TransparencySettings set{c.method, c.angle, 0, 0, c.box, 1, c.ramp, 0};
    std::vector<uint8_t> t(s.m.size());
    ASSERT_TRUE(RunTransparencyMethod(set, s.m.data(), t.data(), s.w, s.h, s.rb, 255, 0, false)) << c.method;
    // The 3 x 3 mean never reaches past one pixel of the shape; the middle of the second
    // half keeps opacity, the far edge loses it.
    EXPECT_GT(t[size_t(10) * s.rb + 10], 200) << c.method;
    EXPECT_LT(t[size_t(10) * s.rb + 39], 100) << c.method;
  }
  // Both ends fade on the left too; partial keeps the left.
  TransparencySettings both{kTransBothEnds, 0, 0, 0, 1, 1, 50, 0}, part{kTransPartial, 0, 0, 0, 1, 1, 50, 0};
  std::vector<uint8_t> a(s.m.size()), b(s.m.size());
  RunTransparencyMethod(both, s.m.data(), a.data(), s.w, s.h, s.rb, 255, 0, false);
  RunTransparencyMethod(part, s.m.data(), b.data(), s.w, s.h, s.rb, 255, 0, false);
  EXPECT_LT(a[size_t(10) * s.rb + 0], 100);
  EXPECT_GT(b[size_t(10) * s.rb + 0], 150);
}

}  // namespace
