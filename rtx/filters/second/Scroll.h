// Scroll: the picture moves right by dx and down by dy; what comes in at the left and top
// is what went out at the other side (mode 0), the first column and row repeated (1) or
// the background (2). The mode is kept for the program's run; the shifts start at 0.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterScroll = 3220;

class Scroll : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  // 1 done; 0 when the row buffer could not be had (the target is left as it was).
  int32_t Apply(FilterProgress progress) override;

  int32_t mode = 0;
  int32_t dx = 0, dy = 0;
};

// Shifts source (laid out like picture) into picture by the filter's mode and shifts,
// scaled by scale / 120 when scale is not 0; false when the row buffer could not be had.
bool ScrollPicture(const Scroll& filter, Colorpctldef* picture, const uint8_t* source, int32_t scale);

int32_t LastScrollMode();
void SetLastScrollMode(int32_t mode);

// Where the row buffer comes from (tests make it fail; what it gives goes back through
// FreeBlock); null restores AllocZeroed.
using ScrollBufferAllocator = void* (*)(uint32_t bytes);
void SetScrollBufferAllocator(ScrollBufferAllocator allocate);
