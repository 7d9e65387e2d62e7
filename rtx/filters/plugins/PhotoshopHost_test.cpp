// The test plug-ins run through the host: a tiled invert through advanceState with its
// data word kept, progress and stop, a rectangle past the picture and an inverted one,
// planes the picture lacks, the plug-in's own Cancel, the mask (inverted for a plug-in
// that handles it itself), a grey target, and the host's services.
#include "rtx/filters/plugins/PhotoshopHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rtx/core/base/PictureRecord.h"
#include "rtx/filters/dialogs/FilterColour.h"
#include "rtx/filters/plugins/testing/ScanTestPlugins.h"

namespace {

struct Target {
  Colorpctldef record{};
  std::vector<uint8_t> pixels, backup, mask;
  Target(int width, int height, int bits) {
    record.bits = (uint16_t)bits;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * bits + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * (uint32_t)height;
    if (bits == 8) record.flags = CPF_GREY;
    pixels.resize(record.planeSize);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i * 13 + 5);
    record.pixels = pixels.data();
    backup = pixels;
  }
  void AddMask() {
    record.maskRowBytes = (int32_t)((record.width + 3) & ~3u);
    mask.resize((size_t)record.maskRowBytes * record.height);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = (uint8_t)(i * 31);
    record.mask = mask.data();
    record.flags |= 0x1000 | 0x200;
  }
};

// A program folder of its own with slot 1 given one of the test plug-in folders, scanned;
// everything put back at the end.
struct OnePluginFolder {
  explicit OnePluginFolder(const char* folder) : home(folder) {
    ResetSettingsToFactory();
    SetProgramFolderFromPath(home.File("RTX.EXE").c_str());
    plugintest::Scan(folder);
  }
  ~OnePluginFolder() {
    StopPluginScan();
    SetFilterPluginFolder(1, "");
    ResetSettingsToFactory();
  }
  suitetest::TempFolder home;
};

int gReports = 0;
int gStopAt = 0;
int StopLater(int32_t, int32_t) { return ++gReports == gStopAt ? 1 : 0; }
bool CancelPicker(COLORREF*, const char* title, int context) {
  EXPECT_STREQ("ﾌﾟﾗｸﾞｲﾝ ｶﾗｰ選択", title);
  EXPECT_EQ(7092, context);
  return false;
}

class PluginHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResetSettingsToFactory();
    dir = new suitetest::TempFolder("pluginhost");
    SetProgramFolderFromPath(dir->File("RTX.EXE").c_str());
    plugintest::Scan("a");
  }
  static void TearDownTestSuite() {
    StopPluginScan();
    SetFilterPluginFolder(1, "");
    delete dir;
    ResetSettingsToFactory();
  }
  void SetUp() override {
    ASSERT_EQ(9, ThePSFilterManager()->Count());
    gReports = 0;
    gStopAt = 0;
    SetPluginColorPicker(CancelPicker);
  }
  void TearDown() override { SetPluginColorPicker(nullptr); }
  static bool Run(const char* name, Target& t, FilterProgress progress = nullptr) {
    PSFilterProc* proc = ThePSFilterManager()->GetProc(plugintest::IndexOf(name));
    return proc && RunPluginProc(proc, &t.record, t.backup.data(), nullptr, progress);
  }
  static suitetest::TempFolder* dir;
};
suitetest::TempFolder* PluginHost::dir = nullptr;

TEST_F(PluginHost, InvertsTileByTileAndKeepsItsDataWord) {
  Target t(21, 40, 24);
  ASSERT_TRUE(Run("反転", t));
  for (size_t y = 0; y < 40; ++y)
    for (size_t i = 0; i < 63; ++i)
      ASSERT_EQ(255 - t.backup[y * t.record.rowBytes + i], t.pixels[y * t.record.rowBytes + i]) << y << "," << i;
  EXPECT_EQ(t.backup[63], t.pixels[63]) << "the row padding is left alone";
  t.backup = t.pixels;
  ASSERT_TRUE(Run("反転", t));
  EXPECT_EQ(2, ThePSFilterManager()->GetProc(plugintest::IndexOf("反転"))->data) << "one count a run";
}

TEST_F(PluginHost, ProgressStopsTheRun) {
  Target t(8, 40, 24);
  gStopAt = 2;  // after the first tile
  EXPECT_FALSE(Run("反転", t, StopLater));
  EXPECT_EQ(2, gReports);
}

// The rectangle is cut to the picture itself, also when the plug-in enlarged the record's
// whole size to take it in.
TEST_F(PluginHost, RectanglesAreClippedAndEmptyOnesGetNoBuffer) {
  Target t(10, 7, 24);
  ASSERT_TRUE(Run("Outside", t));
  EXPECT_EQ(3, ThePSFilterManager()->GetProc(plugintest::IndexOf("Outside"))->data)
      << "bit 0: row bytes of the clipped rectangle; bit 1: no buffer for the inverted one";
  for (uint32_t y = 0; y < 7; ++y)
    for (uint32_t i = 0; i < 30; ++i) ASSERT_EQ(0x11, t.pixels[y * t.record.rowBytes + i]);
}

TEST_F(PluginHost, RefusalsAndTheOwnCancelFilterNothing) {
  for (const char* name : {"Bad planes", "Cancel"}) {
    Target t(6, 5, 24);
    EXPECT_FALSE(Run(name, t)) << name;
    EXPECT_EQ(t.backup, t.pixels) << name << ": not a byte written beside the pixels";
  }
}

TEST_F(PluginHost, GreyTargetAndTheServices) {
  Target t(16, 2, 8);
  // displayPixels refuses a map whose bounds are inverted and a rectangle outside them: -50;
  // the plug-in hears the picture's resolution.
  vdatadef document{};
  document.xDpi = 200, document.yDpi = 150;
  vdatadef* before = gCurrentPicture;
  gCurrentPicture = &document;
  const bool ran = Run("Services", t);
  gCurrentPicture = before;
  ASSERT_TRUE(ran);
  const uint8_t expected[16] = {10, 0, 0, 0, 255, 255, 1, 150, 0, 1, 1, 1, 0xCE, 0xCE, 200, 150};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], t.pixels[i]) << i;
}

// Without a picker of its own the host asks the filters' chooser (the program's), with the
// request's colour as 0xRRGGBB; a cancel there answers 1.
TEST_F(PluginHost, AColourRequestOpensTheFiltersChooser) {
  static int calls;
  static uint32_t asked;
  calls = 0;
  SetPluginColorPicker(nullptr);
  SetFilterColourChooser([](HWND owner, uint32_t rgb, const char* title, int help, HWND anchor) -> int64_t {
    ++calls;
    asked = rgb;
    EXPECT_EQ(nullptr, owner);
    EXPECT_EQ(nullptr, anchor);
    EXPECT_STREQ("ﾌﾟﾗｸﾞｲﾝ ｶﾗｰ選択", title);
    EXPECT_EQ(7092, help);
    return -1;
  });
  Target t(16, 2, 8);
  const bool ran = Run("Services", t);
  SetFilterColourChooser(nullptr);
  ASSERT_TRUE(ran);
  EXPECT_EQ(1, calls);
  EXPECT_EQ(0x00FFFFu, asked) << "the components left by the conversion before";
  EXPECT_EQ(1, t.pixels[6]) << "cancelled";
}

TEST_F(PluginHost, MaskIsHandedOutAndInvertedForAPluginThatHandlesIt) {
  Target t(9, 6, 8);
  t.AddMask();
  ASSERT_TRUE(Run("Mask", t));
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 9; ++x) ASSERT_EQ(t.mask[y * t.record.maskRowBytes + x], t.pixels[y * t.record.rowBytes + x]);

  Target d(9, 6, 8);
  d.AddMask();
  PluginMaskEffect.Set(1);
  PhotoshopPlugin filter(plugintest::IndexOf("Mask"), &d.record, nullptr, d.backup.data());
  filter.wholeDocument = 1;
  ASSERT_TRUE(filter.HandlesMask());
  EXPECT_EQ(1, ApplyFilter(&filter, nullptr));
  EXPECT_EQ(0, filter.maskAfterApply) << "the plug-in applied the mask itself";
  EXPECT_EQ((uint8_t)~(uint8_t)(5 * 31), d.pixels[5]) << "the document mask's own values";
  PluginMaskEffect.Set(0);
}

// A plug-in asking for its input at another rate gets the area inRect x inputRate brought to
// inRect's size (nearest neighbour: the first pixel of each 2 x 2 block).
TEST(PluginHostRate, InputAtHalfSize) {
  OnePluginFolder rate("rate");
  ASSERT_EQ(1, ThePSFilterManager()->Count());
  Target t(8, 6, 24);
  PSFilterProc* proc = ThePSFilterManager()->GetProc(0);
  ASSERT_TRUE(proc && RunPluginProc(proc, &t.record, t.backup.data(), nullptr, nullptr));
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      for (uint32_t c = 0; c < 3; ++c) {
        const size_t at = (size_t)y * t.record.rowBytes + x * 3 + c;
        const size_t from = (x < 4 && y < 3) ? (size_t)(2 * y) * t.record.rowBytes + (2 * x) * 3 + c : at;
        ASSERT_EQ(t.backup[from], t.pixels[at]) << x << "," << y << "," << c;
      }
}

// The mask at another rate likewise: maskRect x maskRate brought to maskRect's size as a plane
// of one byte a pixel (rows the first of each pair, columns the last, as planes of one byte
// are reduced), whether the mask has one byte or one bit a pixel.
TEST(PluginHostRate, MaskAtHalfSize) {
  OnePluginFolder rate("rate");
  ASSERT_EQ(1, ThePSFilterManager()->Count());
  for (const bool oneBit : {false, true}) {
    Target t(8, 6, 24);
    t.AddMask();
    std::vector<uint8_t> expected(t.mask.size());
    if (oneBit) {
      // The same mask as bits: every third pixel set.
      t.record.flags &= ~0x200u;
      t.record.maskRowBytes = 4;
      std::fill(t.mask.begin(), t.mask.end(), 0);
      for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
          if ((x + y) % 3 == 0) t.mask[y * 4 + x / 8] |= (uint8_t)(0x80 >> (x % 8));
    }
    auto maskByte = [&](uint32_t x, uint32_t y) -> uint8_t {
      return oneBit ? ((x + y) % 3 == 0 ? 255 : 0) : t.mask[y * t.record.maskRowBytes + x];
    };
    PSFilterProc* proc = ThePSFilterManager()->GetProc(0);
    ASSERT_TRUE(proc && RunPluginProc(proc, &t.record, t.backup.data(), nullptr, nullptr)) << oneBit;
    for (uint32_t y = 0; y < 3; ++y)
      for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(maskByte(2 * x + 1, 2 * y), t.pixels[(size_t)y * t.record.rowBytes + x * 3 + 2])
            << x << "," << y << (oneBit ? " one bit" : " one byte");
  }
}

// A plug-in writes haveMask and outRowBytes, fields the host fills: the host keeps what it
// handed out in the run's own state. Without a selection no mask is handed out, and the
// rectangle goes back with the row bytes its buffer was made with; the plug-in's give-up
// then fails the run.
TEST(PluginHostRogue, TheFieldsAPluginWritesDoNotSteerTheHost) {
  OnePluginFolder rogue("rogue");
  ASSERT_EQ(1, ThePSFilterManager()->Count());
  for (const int bits : {24, 8}) {
    Target t(13, 10, bits);
    PSFilterProc* proc = ThePSFilterManager()->GetProc(0);
    ASSERT_NE(nullptr, proc);
    EXPECT_FALSE(RunPluginProc(proc, &t.record, t.backup.data(), nullptr, nullptr)) << bits;
    EXPECT_EQ(3, proc->data) << bits << ": no mask handed out for either half";
    const uint32_t bytes = t.record.width * (uint32_t)bits / 8;
    for (uint32_t y = 0; y < t.record.height; ++y)
      for (uint32_t i = 0; i < (uint32_t)t.record.rowBytes; ++i) {
        const size_t at = (size_t)y * t.record.rowBytes + i;
        ASSERT_EQ(y < 5 && i < bytes ? 0x22 : t.backup[at], t.pixels[at]) << bits << ": " << y << "," << i;
      }
  }
}

}  // namespace
