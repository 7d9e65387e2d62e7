/*
 * Brings colour records with out-of-range counts or positions back into a form their readers can
 * index.
 */
#include "rtx/core/base/DrawingColours.h"

#include <cstring>

void RepairDrawingColours(DrawingColours& colours) {
  if (colours.lastUsedCount > kLastUsedColours) colours.lastUsedCount = kLastUsedColours;
  // Runs after the clamp, so it compares with the corrected count; an empty list gives 0.
  if (colours.highlighted >= colours.lastUsedCount) colours.highlighted = 0;
}

bool RepairGradationRecord(uint8_t record[54]) {
  uint32_t stopWord;
  std::memcpy(&stopWord, record, 4);
  const uint32_t count = stopWord & 0xFF;
  bool valid = count == 0 || (count >= 2 && count <= 10);
  const uint8_t* positions = record + 44;
  for (uint32_t i = 0; valid && i < count; ++i) {
    // Equal neighbours fail too: 0, 50, 50 is rejected.
    if (positions[i] > 100 || (i > 0 && positions[i] <= positions[i - 1])) valid = false;
  }
  if (!valid) std::memset(record, 0, 4);
  return valid;
}
