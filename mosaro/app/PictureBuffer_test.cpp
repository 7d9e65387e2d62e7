// The compose stage's off-screen picture drawn photo by photo as the program draws it at
// idle: photos placed by hand over a document's registered pictures of one colour each.
#include "mosaro/app/PictureBuffer.h"

#include <float.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/engine/VkCore.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/SuiteTest.h"

namespace mosaro {
namespace {

// Registers one 64 × 48 picture a colour and places them side by side at focal length 64:
// photo i is turned by yaws[i], its pixels map onto the composition one to one at its centre.
void PlacePhotos(CMosaroDoc& doc, const suitetest::TempFolder& folder, const std::vector<COLORREF>& colours,
                 const std::vector<double>& yaws) {
  std::vector<std::string> paths;
  for (size_t i = 0; i < colours.size(); ++i) {
    paths.push_back(folder.File("c" + std::to_string(i) + ".bmp"));
    const COLORREF c = colours[i];
    ASSERT_TRUE(suitetest::WriteBmp24(paths.back(), 64, 48, [c](int, int) { return c; }));
  }
  ASSERT_EQ(doc.RegisterPhotos(paths), static_cast<int>(paths.size()));
  CVkompWrap& e = doc.Engine();
  e.Core()->compositionFocal = 64;
  for (size_t i = 0; i < paths.size(); ++i) {
    CKpic* p = e.GetPhotoByPath(paths[i].c_str());
    ASSERT_NE(p, nullptr);
    p->focal = 64;
    p->principal = Vec2d(32, 24);
    p->yaw = yaws[i];
    p->layoutState = 3;
  }
}

int Draw(PictureBuffer& b, CVkompWrap& e) {
  int steps = 0;
  b.Restart(e);
  while (b.DrawStep(e, [](const CString&) { return 1; }) == 1 && steps < 10000) ++steps;
  return steps;
}

TEST(PictureBuffer, OverlapsTintAndBrightening) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("picturebuffer");
  CMosaroDoc doc;
  // Red at the centre, green a quarter photo to the right.
  ASSERT_NO_FATAL_FAILURE(PlacePhotos(doc, folder, {RGB(255, 0, 0), RGB(0, 255, 0)}, {0.0, std::atan(16.0 / 64)}));
  CVkompWrap& e = doc.Engine();
  CKpic* red = e.GetPhoto(0);
  CKpic* green = e.GetPhoto(1);
  ASSERT_STREQ(red->info->fileName.c_str(), "c0.bmp");
  green->layoutState = 2;  // tentative
  PictureBuffer b;
  ASSERT_TRUE(b.Create(128, 64));
  b.SetZoom(1);
  b.SetArea(RECT{-48, -32, 80, 32});
  EXPECT_GT(Draw(b, e), 0);
  EXPECT_FALSE(b.Drawing());
  const BlockMasks m = BlockMasksForDepth(32);
  // Shared blocks take the earlier photo; the tentative one shows blue-tinted and marked.
  EXPECT_EQ(b.Pixel(0, 0), RGB(255, 0, 0) & m.fixed);
  EXPECT_EQ(b.Pixel(8, -8), RGB(255, 0, 0) & m.fixed);
  EXPECT_EQ(b.Pixel(40, 0), RGB(0, 254, 127));
  EXPECT_EQ(b.Pixel(40, 0) & m.tentative, m.tentative);
  EXPECT_NE(b.Pixel(40, 0) & m.free, m.free);
  // Beyond both photos: white.
  EXPECT_EQ(b.Pixel(-48, -32), PictureBuffer::kWhite);
  // Fixed and drawn again, in its own colours.
  green->layoutState = 3;
  Draw(b, e);
  EXPECT_EQ(b.Pixel(40, 0), RGB(0, 255, 0));
  EXPECT_EQ(b.Pixel(0, 0), RGB(255, 0, 0));

  // A pass after the tentative blocks were freed: what no photo draws again turns white.
  green->layoutState = 2;
  Draw(b, e);
  ASSERT_EQ(b.Pixel(40, 0), RGB(0, 254, 127));
  b.FreeTentativeBlocks(e);
  green->layoutState = -1;  // its fit failed: only the other photo is drawn again
  b.QueuePhoto(red->path.c_str());
  while (b.DrawStep(e, [](const CString&) { return 1; }) == 1) {
  }
  EXPECT_EQ(b.Pixel(40, 0), PictureBuffer::kWhite);
  EXPECT_EQ(b.Pixel(0, 0), RGB(255, 0, 0));
}

TEST(PictureBuffer, EdgeBrighteningGrowsWithTheCubeOfTheDistance) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("picturebright");
  CMosaroDoc doc;
  ASSERT_NO_FATAL_FAILURE(PlacePhotos(doc, folder, {RGB(100, 100, 100)}, {0.0}));
  CVkompWrap& e = doc.Engine();
  PictureBuffer b;
  ASSERT_TRUE(b.Create(96, 64));
  b.SetArea(RECT{-48, -32, 48, 32});
  struct Case {
    int strength;
    long x, y;      // a block's corner
    uint32_t red;   // its first pixel's red byte
  } cases[] = {
      {0, -32, 0, 100},    // no brightening at strength 0
      {100, 0, 0, 100},    // at the centre
      {100, -32, 0, 125},  // half a photo width out: 25 %
      {100, 16, -16, 108},  // (48, 8) from (32, 24): r = 0.354, 8 %
  };
  for (const Case& c : cases) {
    e.SetEdgeBrightening(c.strength);
    Draw(b, e);
    EXPECT_EQ(b.Pixel(c.x, c.y) & 0xFF, c.red) << c.strength << " at " << c.x << "," << c.y;
  }
  // Zoomed out: a block is one pixel, sampled at its corner.
  e.SetEdgeBrightening(0);
  b.SetZoom(16);
  b.SetArea(RECT{-48, -32, 48, 32});
  Draw(b, e);
  EXPECT_EQ(b.Pixel(0, 0), RGB(100, 100, 100) & BlockMasksForDepth(32).fixed);
  EXPECT_EQ(b.CompositionToBuffer(-16, -1).x, -1 + 48);
}

TEST(PictureBuffer, MarkersOfTheScreenDepthsAndTheBitmapSize) {
  const BlockMasks deep = BlockMasksForDepth(24), shallow = BlockMasksForDepth(16);
  EXPECT_EQ(deep.free, 0x010100u);
  EXPECT_EQ(deep.tentativeClear, 0xFFFFFEFEu);
  EXPECT_EQ(shallow.free, 0x181800u);
  EXPECT_EQ(shallow.fixed, 0xF0F8F8u);
  EXPECT_EQ(shallow.clear, 0xF8F8F0u);
  EXPECT_EQ(shallow.tentative, 0x180000u);
  EXPECT_EQ(shallow.tentativeClear, 0xFFF8F0F0u);
  const SIZE s = PictureBuffer::SizeForDesktop(RECT{0, 0, 1024, 768});
  EXPECT_EQ(s.cx, 1088);
  EXPECT_EQ(s.cy, 832);
  const SIZE odd = PictureBuffer::SizeForDesktop(RECT{0, 0, 1280, 1000});
  EXPECT_EQ(odd.cy, 992 + 64);
}

}  // namespace
}  // namespace mosaro
