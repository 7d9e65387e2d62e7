// Where a slide's picture, frame and caption go on a 1024 x 768 screen.
#include "slideengine/PhxSlideLayout.h"

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult Is(const RECT& want, const RECT& got) {
  // On failure the message shows both rectangles, which a bare EqualRect would not.
  if (EqualRect(&want, &got)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom
                                       << ") instead of (" << want.left << ", " << want.top << ", " << want.right
                                       << ", " << want.bottom << ")";
}

TEST(SlideLayout, TheFrameIsPutAroundAPictureOrFittedIntoARectangle) {
  const SlideFrameMetrics wood{32, 4};
  EXPECT_EQ(128, wood.Unit());
  // Mode B: around (100, 100, 200, 160).
  PhxSlideLayout b;
  // The grid turns this into (96, 96, 200, 160), 104 x 64, so one unit of 128 covers each side.
  // The spare 24 and 64 are split evenly, which puts the opening at 84, 64 and the outer edge 32
  // further out.
  b.picture = RECT{100, 100, 200, 160};
  LayoutSlide(wood, b);
  EXPECT_EQ(1, b.cx);
  EXPECT_EQ(1, b.cy);
  EXPECT_TRUE(Is(RECT{52, 32, 244, 224}, b.outer));
  EXPECT_TRUE(Is(RECT{88, 64, 208, 192}, b.picture));
  // Mode A: into the whole screen.
  PhxSlideLayout a;
  a.outer = RECT{0, 0, 1024, 768};
  LayoutSlide(wood, a);
  EXPECT_EQ(7, a.cx);  // (1024 - 64) / 128
  EXPECT_EQ(5, a.cy);  // (768 - 64) / 128
  // Two corners of 32 and 7 units make 960, with 5 units 704. The 64 pixels left over in each
  // direction are halved, hence the offset of 32.
  EXPECT_TRUE(Is(RECT{32, 32, 32 + 960, 32 + 704}, a.outer));
  EXPECT_TRUE(Is(RECT{64, 64, 960, 704}, a.picture));
}

// Runs each photo through the whole computation, with the target checked apart from the picture
// rectangle because the grid may widen the latter.
TEST(SlideLayout, PhotosAreFittedNeverEnlargedAndLieOnTheGrid) {
  const SlideFrameMetrics wood{32, 4};
  struct Case {
    const char* what;
    int width, height;
    bool frame;
    int captionHeight;
    SIZE target;
    RECT picture;
  } const cases[] = {
      {"small, 1:1 and centred", 100, 50, false, 0, {100, 50}, {456, 352, 568, 416}},
      {"large, reduced keeping proportions", 4000, 3000, false, 0, {1024, 768}, {0, 0, 1024, 768}},
      {"wide, reduced to the width", 2048, 512, false, 0, {1024, 256}, {0, 256, 1024, 512}},
      {"large with a frame fitted to the screen", 4000, 3000, true, 0, {853, 640}, {80, 64, 944, 704}},
      {"small with a frame around it", 100, 60, true, 0, {100, 60}, {456, 352, 568, 416}},
      {"large with a caption band of 21", 4000, 3000, false, 16, {996, 747}, {8, 0, 1016, 752}},
  };
  // In the framed 4000 x 3000 case the opening is 896 x 640, so the photo becomes 640 * 4000 /
  // 3000 = 853 wide. Centred it spans 85..938, and the grid widens that to 80..944. With the
  // caption, 768 - 21 leaves 747 lines and a width of 996.
  for (const Case& c : cases) {
    SlideLayoutInput in;
    in.screenWidth = 1024;
    in.screenHeight = 768;
    in.caption.textHeight = c.captionHeight;
    in.frame = c.frame ? &wood : nullptr;
    SIZE target;
    const PhxSlideLayout l = ComputeSlideLayout(in, c.width, c.height, target);
    EXPECT_EQ(c.target.cx, target.cx) << c.what;
    EXPECT_EQ(c.target.cy, target.cy) << c.what;
    EXPECT_TRUE(Is(c.picture, l.picture)) << c.what;
    // The grid rule holds for all four edges, with or without a frame.
    for (LONG v : {l.picture.left, l.picture.top, l.picture.right, l.picture.bottom}) EXPECT_EQ(0, v % 8) << c.what;
    if (!c.frame) EXPECT_GE(l.outer.left, 0) << c.what;
  }
}

TEST(SlideLayout, TheCaptionBandIsAThirdMoreThanTheTextUpTo50) {
  struct Case {
    int th, band, gap;
  } const cases[] = {{0, 0, 0}, {16, 21, 5}, {30, 40, 10}, {45, 50, 15}, {60, 50, 20}};
  // At 45 the sum would be 60 and is cut to 50. The gap has no such limit: a height of 60 still
  // gives 20.
  for (const Case& c : cases) {
    SlideCaptionMetrics m{c.th};
    EXPECT_EQ(c.band, m.Band()) << c.th;
    EXPECT_EQ(c.gap, m.Gap()) << c.th;
  }
  SlideLayoutInput in;
  in.screenWidth = 1024;
  in.screenHeight = 768;
  in.caption.textHeight = 16;
  SIZE target;
  // The photo's top is (747 - 50) / 2 = 348 and its bottom 398, so the text starts at 403, after a
  // gap of 5, and ends at 419.
  const PhxSlideLayout l = ComputeSlideLayout(in, 100, 50, target);
  // The band comes off the area: the picture centres in 747 lines, the caption below it.
  EXPECT_TRUE(Is(RECT{0, l.outer.bottom + 5, 1024, l.outer.bottom + 21}, l.caption));
}

TEST(SlideLayout, AFixedSizeBoxFramesAndFitsThePhoto) {
  const SlideFrameMetrics wood{32, 4};
  SlideLayoutInput in;
  in.screenWidth = 1024;
  in.screenHeight = 768;
  in.fixedSize = true;
  in.fixedWidth = 640;
  in.fixedHeight = 480;
  SIZE target;
  PhxSlideLayout l = ComputeSlideLayout(in, 4000, 3000, target);
  EXPECT_EQ(640, target.cx);
  EXPECT_EQ(480, target.cy);
  // The box is centred on the screen, and its edges are already multiples of 8, so the grid
  // changes nothing.
  EXPECT_TRUE(Is(RECT{192, 144, 832, 624}, l.picture));
  in.frame = &wood;
  l = ComputeSlideLayout(in, 4000, 3000, target);
  // 640 - 64 holds 4 units and 480 - 64 holds 3, so the frame shrinks to 576 x 448 and is centred
  // in the box again.
  EXPECT_TRUE(Is(RECT{224, 160, 800, 608}, l.outer));  // 2p + 4U by 2p + 3U, centred
  EXPECT_EQ(4, l.cx);
  EXPECT_EQ(3, l.cy);

  // A smaller photo keeps its size in the album program; the player enlarges it to fit.
  in.frame = nullptr;
  // The fit alone would give 640 x 400. Since neither side is reduced, the target goes back to the
  // photo's own size.
  l = ComputeSlideLayout(in, 320, 200, target);
  EXPECT_EQ(320, target.cx);
  EXPECT_EQ(200, target.cy);
  in.enlarge = true;
  l = ComputeSlideLayout(in, 320, 200, target);
  EXPECT_EQ(640, target.cx);
  EXPECT_EQ(400, target.cy);
  // The width fills the box, and the 80 lines left over are split: 144 + 40 = 184.
  EXPECT_TRUE(Is(RECT{192, 184, 832, 584}, l.picture));
}

}  // namespace
