// Automatic brightness: brightens or darkens the target so that the mean of its
// mid-tones comes near 90, through one gamma-shaped table found by halving, without a
// dialog. Also run by the command line's letter A.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterAutoBrightness = 4300;

// The integer mean level of a 256-bin histogram; sums past 32 bits are carried in parts
// of 2147483647. 0 for an empty histogram.
int32_t HistogramMean(const uint32_t histogram[256]);
// Entry i = 256 x (i / 256)^(100 / p), truncated and at most 255; p 0 counts as 1.
void BuildGammaTable(uint8_t table[256], int32_t percentage);
// The percentage whose table brings the mapped mean of the histogram into 85 .. 95, by
// halving from 100 between 0 and 400, with at most ten tables built; the table built last
// is left in table, and tables (when given) counts them.
int32_t SearchGammaPercentage(const uint32_t histogram[256], uint8_t table[256], int32_t* tables);

class AutoBrightness : public FilterClass {
 public:
  using FilterClass::FilterClass;
  // Counts the target's levels (no window is shown); always 1.
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  int32_t targetMean = 90;
  uint32_t whole[256]{};
  uint32_t midRange[256]{};
  int32_t low = 15, high = 145;
};
