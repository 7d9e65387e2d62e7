/*
 * Zeroes the whole 512-byte block, then switches on the two default search options.
 */
#include "phx/core/base/SearchSettingsDefaults.h"

#include <cstring>

void SetSearchSettingsDefaults(void* block) {
  unsigned char* b = static_cast<unsigned char*>(block);
  std::memset(b, 0, kSearchSettingsSize);
  b[256] = 1;  // match case
  b[257] = 1;  // fuzzy matching
}
