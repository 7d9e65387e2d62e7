/*
 * Copies a tool-bar layout between the settings bytes and a vector, filtering on the way in and
 * cutting to the room on the way out, and supplies the two ready-made layouts.
 */
#include "rtx/controls/ToolBarLayout.h"

#include <algorithm>

std::vector<uint8_t> ReadToolBarEntries(const uint8_t* stored, unsigned count) {
  std::vector<uint8_t> entries;
  if (!stored) return entries;
  const size_t n = std::min<size_t>(count, kToolBarRoom);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t e = stored[i];
    // Skipped entries close up, so the result can be shorter than the stored count: 0, 40, 7 reads
    // as 0, 7.
    if (e < kToolBarCommandCount || e == kToolBarSeparator) entries.push_back(e);
  }
  return entries;
}

uint8_t WriteToolBarEntries(const std::vector<uint8_t>& entries, uint8_t* stored) {
  const size_t n = std::min(entries.size(), kToolBarRoom);
  for (size_t i = 0; i < n; ++i) stored[i] = entries[i];
  // The cut to 74 keeps the count within a byte.
  return uint8_t(n);
}

bool ToolBarHasRoom(size_t barCount) { return barCount < kToolBarRoom; }

std::vector<uint8_t> DefaultToolBarEntries() {
  const uint8_t S = kToolBarSeparator;
  return {0,  1,  2, S,  3,  S,  9,  10, S,  4,  5,  6,  S,  7,  8,  S,  14, 33,
          15, 12, S, 29, 30, S,  13, 31, 34, 32, S,  18, 19, 20, 21, 22, S,  28};
}

std::vector<uint8_t> AllToolBarCommands() {
  std::vector<uint8_t> all;
  for (int i = 0; i < kToolBarCommandCount; ++i) all.push_back(uint8_t(i));
  return all;
}
