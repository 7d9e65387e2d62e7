// The benchmark driver's folder composition on what it knows the answer of: crops of one
// picture side by side, their places in cameras.txt: of a softly textured flat scene, and of
// one wide view of the synthetic scene (its blocks and noise have corners everywhere). All
// join; a folder with nothing to compose answers with no photo.
#include "bench/mosaro/ComposeFolder.h"

#include <windows.h>

#include <float.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "mosaro/engine/tests/SyntheticScene.h"
#include "platform/testing/BmpFile.h"
#include "platform/testing/SuiteTest.h"

namespace {

XTDList& Formats() {
  static XTDList list([] {
    XTDListSetup s;
    s.programFolder = suitetest::ProgramFolder();
    return s;
  }());
  return list;
}

// Four crops of a softly textured scene, 840 pixels apart (two fifths of each overlap the
// next): no corner shows at the pixels' own contrast, yet all join, within half a pixel
// (the stretched windows give the tie points).
// n crops "crop0.bmp"... of a picture, each crop wide and step apart from the left, their
// places in cameras.txt.
bool WriteCrops(const suitetest::TempFolder& folder, const std::vector<uint32_t>& px, int width, int height, int crop,
                int step, int n) {
  FILE* cams = std::fopen(folder.File("cameras.txt").c_str(), "w");
  if (!cams) return false;
  bool written = true;
  for (int i = 0; i < n; ++i) {
    const std::string name = "crop" + std::to_string(i) + ".bmp";
    written = written && suitetest::WriteBmp24(folder.File(name), crop, height, [&](int x, int y) {
      return static_cast<COLORREF>(px[static_cast<size_t>(y) * width + i * step + x]);
    });
    std::fprintf(cams, "%s %d 0\n", name.c_str(), i * step);
  }
  std::fclose(cams);
  return written;
}

// The scene as it is, grey around the middle, and tinted: its channels moved apart (red
// low, blue high) and their texture kept, as in a photo of a coloured soft surface, where
// one floor and top over all three channels would hardly stretch a window.
std::vector<uint32_t> Tinted(const std::vector<uint32_t>& px) {
  std::vector<uint32_t> out(px.size());
  const int base[3] = {60, 128, 196};
  for (size_t k = 0; k < px.size(); ++k) {
    uint32_t c = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const int v = static_cast<int>((px[k] >> (8 * channel)) & 0xFF);
      c |= static_cast<uint32_t>(std::max(0, std::min(255, base[channel] + (v - 128) / 2))) << (8 * channel);
    }
    out[k] = c;
  }
  return out;
}

TEST(ComposeFolder, CropsOfASmoothSceneJoin) {
  _controlfp(_MCW_EM, _MCW_EM);
  // The same scene at three photo sizes, its texture scaled with them: a larger photo of a
  // soft scene holds as little contrast per pixel, and joins all the same, within half a
  // pixel. Three crops give two pairs, two crops one: the lens is searched on them as on
  // more (the distortion the engine starts from, left in place, put the 4000-pixel crops
  // 2 to 4 px apart).
  // (measured 0.18 mean, 0.28 worst at 1400, tinted or not; at 2400 and 4000,
  // where the tie points are settled between pixels, below 0.01.)
  const struct {
    int side;
    bool tinted;
    int crops;
  } rows[] = {{1400, false, 4}, {1400, true, 4}, {2400, false, 4}, {4000, false, 4}, {4000, false, 3}, {4000, false, 2}};
  for (const auto& row : rows) {
    const double zoom = row.side / 1400.0;
    const int width = static_cast<int>(3920 * zoom), height = static_cast<int>(1000 * zoom);
    const int step = static_cast<int>(840 * zoom);  // two fifths overlap
    const std::vector<uint32_t> scene = scene::SmoothScene(width, height, 7, zoom);
    const std::string name = std::string(row.tinted ? "composetinted" : "composesmooth") + std::to_string(row.side) +
                             "x" + std::to_string(row.crops);
    suitetest::TempFolder folder(name.c_str());
    ASSERT_TRUE(WriteCrops(folder, row.tinted ? Tinted(scene) : scene, width, height, row.side, step, row.crops));
    const benchcompose::FolderResult r = benchcompose::ComposeFolder(folder.Path(), Formats(), true);
    EXPECT_EQ(r.joined, row.crops) << name;
    EXPECT_EQ(r.composed, 1) << name;
    EXPECT_EQ(r.pairs, 2 * (row.crops - 1)) << name;
    EXPECT_EQ(r.unjoinedPairs, 0) << name;
    EXPECT_LT(r.worstError, 0.5) << name;
  }
}

TEST(ComposeFolder, CropsOfOneViewJoinWithinAPixel) {
  _controlfp(_MCW_EM, _MCW_EM);
  suitetest::TempFolder folder("composefolder");
  scene::Camera wide;
  wide.width = 1600;
  wide.height = 480;
  // A long focal length (a narrow view, 32° across), the scene's detail per pixel kept as in
  // the tests' 700-pixel views: the crops differ nearly by a turn, as photos of a row do.
  wide.focal = 2800;
  scene::SetDetailScale(wide.focal / 700);
  const std::vector<uint32_t> px = scene::Render(wide);
  scene::SetDetailScale(1);
  ASSERT_TRUE(WriteCrops(folder, px, wide.width, wide.height, 640, 420, 3));
  const benchcompose::FolderResult r = benchcompose::ComposeFolder(folder.Path(), Formats(), true);
  EXPECT_EQ(r.photos, 3);
  EXPECT_EQ(r.joined, 3);
  EXPECT_EQ(r.composed, 1);
  EXPECT_EQ(r.pairs, 4);  // each side neighbour seen from both sides
  EXPECT_EQ(r.unjoinedPairs, 0);
  // (measured 0.50 mean, 0.58 worst, each neighbour half a pixel outward at the middle of
  // the overlap. The tie points are right, within 0.05 px on the mean of each pair; what is
  // left is the camera model's: the crops of one flat view differ by a shift, which no turn of
  // one camera gives exactly, and the fit of the turn leaves -0.6 to +0.5 px across the
  // overlap, the most in its middle rows and at its top; three views of one turning camera of
  // this size and detail join within 0.4 px.)
  EXPECT_LT(r.worstError, 1.0);

  suitetest::TempFolder empty("composeempty");
  const benchcompose::FolderResult none = benchcompose::ComposeFolder(empty.Path(), Formats(), false);
  EXPECT_EQ(none.photos, 0);
  EXPECT_EQ(none.joined, 0);
}

}  // namespace
