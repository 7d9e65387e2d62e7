// The built-in viewers' settings block: its defaults, the file's 144 bytes byte for byte,
// the byte flags read back as 0 or 1, and the settings dialog's delay scale.
#include "phx/core/settings/ViewerSettings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads four bytes in the machine's own order. memcpy does it without asking for an aligned
// address or viewing the byte buffer as an int.
int32_t IntAt(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

TEST(ViewerSettings, DefaultsAsTheFileHoldsThem) {
  ViewerSettingsBlock block;
  // The junk fill makes a field that the reset skips show up as 0x5A bytes in the encoded file,
  // instead of passing by chance as zero.
  std::memset(&block, 0x5A, sizeof block);
  ResetViewerSettings(block);
  uint8_t bytes[kViewerSettingsFileSize];
  EncodeViewerSettings(block, bytes);
  uint8_t expected[kViewerSettingsFileSize] = {};
  auto put = [&](size_t at, int32_t v) { std::memcpy(expected + at, &v, 4); };
  put(4, 1);                   // viewer 1 follows
  put(8, 7);                   // delay
  put(24, 0xFFFFFF);           // white background colour
  // The second viewer's record starts at 52 and repeats the first one's layout, so its delay lies
  // at 60 and its colour at 76.
  put(52 + 8, 7);
  put(52 + 24, 0xFFFFFF);
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
  EXPECT_EQ(kViewerAllFields, block.viewer[0].mask);
  EXPECT_EQ(kViewerAllFields, block.viewer[1].mask);
}

TEST(ViewerSettings, EveryFieldAtItsOffsetAndBack) {
  ViewerSettingsBlock block;
  ResetViewerSettings(block);
  ViewerSettings& v2 = block.viewer[1];
  v2.fit = 1;
  v2.follow = 1;
  v2.delay = 21;
  v2.linked = 1;
  v2.barPosition = 1;
  v2.backgroundKind = 2;
  v2.colour = 0x123456;
  v2.wallpaper = 4;
  // Index 19 is the last reserved byte of the record: 52 + 32 + 19 = 103, right before share2 at
  // 104. A copy that is one byte short would lose it.
  v2.reserved[19] = 0x77;
  block.share2 = 37;
  block.layoutMode = 1;
  block.savedAlbumHeight = 400;
  block.savedTreeSize = 180;
  block.savedTreePosition = 2;
  block.reserved[0] = 0x66;
  uint8_t bytes[kViewerSettingsFileSize];
  EncodeViewerSettings(block, bytes);
  const struct {
    size_t at;
    int32_t value;
  } fields[] = {{52, 1}, {56, 1}, {60, 21}, {64, 1}, {68, 1}, {72, 2}, {76, 0x123456}, {80, 4},
                {104, 37}, {108, 1}, {112, 400}, {116, 180}, {120, 2}};
  for (const auto& f : fields) EXPECT_EQ(f.value, IntAt(bytes, f.at)) << f.at;
  EXPECT_EQ(0x77, bytes[52 + 32 + 19]);
  EXPECT_EQ(0x66, bytes[124]);

  // Decoding into a zeroed block and encoding again compares the whole file at once: a nonzero
  // field that the decoder drops comes back as zero.
  ViewerSettingsBlock back;
  std::memset(&back, 0, sizeof back);
  DecodeViewerSettings(bytes, back);
  uint8_t again[kViewerSettingsFileSize];
  EncodeViewerSettings(back, again);
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof bytes));
  // The mask has no place in the file, and the block was zeroed, so the decoder itself has to set
  // it.
  EXPECT_EQ(kViewerAllFields, back.viewer[1].mask);
}

TEST(ViewerSettings, ByteFlagsReadAsZeroOrOne) {
  uint8_t bytes[kViewerSettingsFileSize] = {};
  const int32_t five = 5, minus = -1, big = 0x100;
  std::memcpy(bytes + 12, &five, 4);   // viewer 1 linked
  std::memcpy(bytes + 0, &minus, 4);   // viewer 1 fit
  // Stored as 00 01 00 00, so a reader that looks at the lowest byte alone would take this set
  // flag for 0.
  std::memcpy(bytes + 56, &big, 4);    // viewer 2 follow: only a higher byte set
  ViewerSettingsBlock block;
  DecodeViewerSettings(bytes, block);
  EXPECT_EQ(1, block.viewer[0].linked);
  EXPECT_EQ(1, block.viewer[0].fit);
  EXPECT_EQ(1, block.viewer[1].follow);
  EXPECT_EQ(0, block.viewer[0].follow);
}

TEST(ViewerSettings, DelayScaleOfTheTrackBar) {
  const struct {
    // Within 1 to 21 the position is 22 minus the delay, so 7 gives 15. Delays outside are clamped
    // first: 0 and -3 count as 1 and give 21, 22 and 40 count as 21 and give 1.
    int delay, position;
  } cases[] = {{21, 1}, {1, 21}, {7, 15}, {0, 21}, {-3, 21}, {22, 1}, {40, 1}};
  for (const auto& c : cases) EXPECT_EQ(c.position, DelayToTrackPosition(c.delay)) << c.delay;
  EXPECT_EQ(21, TrackPositionToDelay(1));
  EXPECT_EQ(1, TrackPositionToDelay(21));
}

}  // namespace
