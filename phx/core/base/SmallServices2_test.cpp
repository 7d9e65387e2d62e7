/*
 * Checks the search block both as raw bytes and through its packed record, since the two views
 * must agree on every offset.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "albumbase/PhxAppLink.h"
#include "phx/core/base/SearchSettingsDefaults.h"

TEST(SearchSettings, StartValues) {
  unsigned char block[kSearchSettingsSize];
  // A non-zero fill shows that every byte is really written, not just left at zero by chance.
  std::memset(block, 0xAA, sizeof block);
  SetSearchSettingsDefaults(block);
  for (size_t i = 0; i < sizeof block; ++i) {
    if (i == 256 || i == 257) {
      EXPECT_EQ(block[i], 1) << i;
    } else {
      EXPECT_EQ(block[i], 0) << i;
    }
  }
}

TEST(SearchSettings, RecordFieldsOverTheStoredBytes) {
  SearchSettings s;
  SetSearchSettingsDefaults(&s);
  EXPECT_EQ(s.caseSensitive, 1);
  EXPECT_EQ(s.ambiguous, 1);
  EXPECT_EQ(s.scopeId, 0);
  s.scopeId = 0x100005;
  s.albumNameSearch = 1;
  std::strcpy(s.history, "abc");
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&s);
  // 0x100005 is stored low byte first as 5, 0, 16, 0 at 265 to 268; allAlbums at 269 stays 0 and
  // albumNameSearch at 270 is 1.
  EXPECT_EQ(std::vector<unsigned char>(b + 265, b + 271), (std::vector<unsigned char>{5, 0, 0x10, 0, 0, 1}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 320)), "abc");
}
