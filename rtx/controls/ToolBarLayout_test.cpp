/*
 * Checks that reading a stored tool bar drops invalid entries, that writing stops at the end of
 * the field, and that the two built-in layouts have the expected lengths and entries.
 */
#include "rtx/controls/ToolBarLayout.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rtx/core/RtxSettings.h"

namespace {

TEST(ToolBarLayout, StoredEntriesOutsideTheTableAndCountsPastTheRoomAreSkipped) {
  uint8_t stored[80];
  std::memset(stored, 1, sizeof stored);
  // 40 is the first index past the table, and 254 lies just below the separator.
  const uint8_t head[] = {0, 40, 255, 39, 200, 254, 7};
  std::memcpy(stored, head, sizeof head);
  EXPECT_EQ(std::vector<uint8_t>({0, 255, 39, 7}), ReadToolBarEntries(stored, 7));
  // A count above 74 reads the 74 bytes of the field only.
  std::vector<uint8_t> all = ReadToolBarEntries(stored, 200);
  // The three dropped are 40, 200 and 254; the filler bytes of 1 are valid commands.
  EXPECT_EQ(74u - 3u, all.size());
  EXPECT_EQ(0u, ReadToolBarEntries(stored, 0).size());
}

TEST(ToolBarLayout, TheBarNeverGrowsOrIsStoredPastItsRoom) {
  EXPECT_TRUE(ToolBarHasRoom(73));
  EXPECT_FALSE(ToolBarHasRoom(74));
  EXPECT_FALSE(ToolBarHasRoom(75));
  // The byte after the field (the palette name's first byte) stays untouched.
  uint8_t block[kToolBarRoom + 1];
  std::memset(block, 0xAB, sizeof block);
  std::vector<uint8_t> long_bar(90, kToolBarSeparator);
  EXPECT_EQ(74, WriteToolBarEntries(long_bar, block));
  EXPECT_EQ(0xAB, block[kToolBarRoom]);
  // Ties the room to the settings layout: a larger one would run into the palette name that
  // follows.
  EXPECT_EQ(kNewImagePaletteNameOffset, kToolBarButtonsOffset + int(kToolBarRoom));
  EXPECT_EQ(int(kToolBarRoom), kToolBarButtonsLength);
}

TEST(ToolBarLayout, DefaultAndAllLayouts) {
  std::vector<uint8_t> d = DefaultToolBarEntries();
  ASSERT_EQ(36u, d.size());
  EXPECT_EQ(0, d[0]);
  EXPECT_EQ(kToolBarSeparator, d[3]);
  EXPECT_EQ(28, d[35]);
  std::vector<uint8_t> all = AllToolBarCommands();
  ASSERT_EQ(40u, all.size());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(i, all[size_t(i)]);
}

}  // namespace
