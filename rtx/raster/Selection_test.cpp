/*
 * Checks two selection helpers against small pictures held in memory. Each test builds a Picture,
 * which makes itself the current picture and resets the settings the helpers read; the test then
 * changes single settings and asks again. Settings and current picture are global, so a test must
 * build its Picture before it sets them.
 */
#include "rtx/raster/Selection.h"
#include "rtx/raster/PlaneContent.h"
#include "rtx/raster/LayerPlanes.h"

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
  Picture(int width, int height, bool layer = false) {
    p.bits = 24;
    p.width = width;
    p.height = height;
    // Rows are padded to four bytes: 5 pixels take 15 bytes and a row of 16.
    p.rowBytes = (uint32_t)((width * 3 + 3) & ~3);
    p.pixelBytes = p.rowBytes * height;
    pixels.assign(p.pixelBytes, 0xFF);
    p.pixels = pixels.data();
    p.background = 0xFFFFFF;
    if (layer) {
      p.alphaRowBytes = (uint32_t)((width + 3) & ~3);
      alpha.assign(p.alphaRowBytes * (size_t)height, 0);
      p.alpha = alpha.data();
    }
    SetCurrentPicture(&p);
    ProgramSettings[696] = 0;
    ColourSelectFlags.Set(0);
    ColourRangeWidth.Set(0);
  }
  // The current picture points into this object, so it is taken back before the object goes.
  ~Picture() { SetCurrentPicture(nullptr); }
  void Paint(int x, int y, uint32_t rgb) {
    unsigned char* at = pixels.data() + y * p.rowBytes + x * 3;
    // Bytes lie blue, green, red: 0xFF0000 sets only at[2].
    at[0] = (unsigned char)rgb;
    at[1] = (unsigned char)(rgb >> 8);
    at[2] = (unsigned char)(rgb >> 16);
  }
};

// "表示イメージを選択対象にする" on: the selection samples the visible layers, but only while the
// background layer is shown; hidden, the composite holds the checkerboard, and the selection
// takes the current layer.
TEST(Selection, TheVisibleLayersAreSampledOnlyWithTheBackgroundShown) {
  // Static, so that the lambda can read it without a capture.
  static bool shown = true;
  SetBackgroundShownQuery([](const vdatadef*) { return shown; });
  Picture pic(6, 4, true);
  const struct {
    unsigned char setting;
    bool shown;
    bool allLayers;
  } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}, {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << int(c.setting) << (c.shown ? ", shown" : ", hidden"));
    ProgramSettings[696] = c.setting;
    shown = c.shown;
    EXPECT_EQ(c.allLayers, IsAllLayersSelection());
  }
  SetBackgroundShownQuery(nullptr);
}

TEST(Selection, SameColourRegionsTakeInWhatTheyEncloseWhenAsked) {
  Picture pic(5, 5);
  // a ring of red: with hole filling the colour selection takes its inside too
  for (int i = 1; i <= 3; ++i) {
    pic.Paint(i, 1, 0xFF0000);
    pic.Paint(i, 3, 0xFF0000);
    pic.Paint(1, i, 0xFF0000);
    pic.Paint(3, i, 0xFF0000);
  }
  EdRect b;
  unsigned char* ring = SameColourRegionPlane(1, 1, &b);
  ASSERT_NE(nullptr, ring);
  EXPECT_EQ(b.left, 1);
  EXPECT_EQ(b.right, 3);
  // A 5-pixel 1-bit row takes 4 bytes, so ring + 4 is row 1 and ring + 2 * 4 is row 2, whose bit 2
  // is the white centre of the ring.
  EXPECT_EQ(GetBit(ring + 4, 1), 1);
  EXPECT_EQ(GetBit(ring + 2 * 4, 2), 0);
  FreeBlock(ring);
  ColourSelectFlags.Set(1);
  ring = SameColourRegionPlane(1, 1, &b);
  ASSERT_NE(nullptr, ring);
  EXPECT_EQ(GetBit(ring + 2 * 4, 2), 1);
  FreeBlock(ring);
}

}  // namespace
