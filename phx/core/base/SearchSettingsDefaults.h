// The find dialog's settings block (512 bytes, stored by the preferences file) and its
// start values, in force until the preferences are read: the options
// "大文字・小文字を区別する" and "あいまい処理" on, all else 0.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSearchSettingsSize = 512;
constexpr size_t kSearchHistorySize = 192;

#pragma pack(push, 1)
struct SearchSettings {
  char reservedText[256];        // kept as read
  uint8_t caseSensitive;         // 256
  uint8_t ambiguous;             // 257
  uint8_t similarRange[6];       // 258: the similar-picture search's range
  uint8_t includeSubgroups;      // 264
  int32_t scopeId;               // 265: album or group searched
  uint8_t allAlbums;             // 269: "すべての分類"
  uint8_t albumNameSearch;       // 270
  uint8_t reserved[49];          // 271: kept as read
  char history[kSearchHistorySize];  // 320: words, newest first, ended by an empty one
};
#pragma pack(pop)
static_assert(sizeof(SearchSettings) == kSearchSettingsSize, "the search block is 512 bytes");
static_assert(offsetof(SearchSettings, caseSensitive) == 256, "case option at 256");
static_assert(offsetof(SearchSettings, ambiguous) == 257, "ambiguous option at 257");
static_assert(offsetof(SearchSettings, similarRange) == 258, "similar range at 258");
static_assert(offsetof(SearchSettings, includeSubgroups) == 264, "sub-group option at 264");
static_assert(offsetof(SearchSettings, scopeId) == 265, "scope at 265");
static_assert(offsetof(SearchSettings, allAlbums) == 269, "whole catalog at 269");
static_assert(offsetof(SearchSettings, albumNameSearch) == 270, "album-name mode at 270");
static_assert(offsetof(SearchSettings, history) == 320, "history at 320");

void SetSearchSettingsDefaults(void* block);
