// "浮き彫り": the picture turned into a grey relief of the differences between each pixel
// and its lower-right neighbour, around 128.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterRelief = 3090;

class Relief : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override { return Emboss(target, backup, grey != 0, progress); }
  // 1 done; 0 stopped, or for a 1-bit picture or an 8-bit picture that is not grey (then
  // nothing changes).
  static int32_t Emboss(Colorpctldef* picture, const uint8_t* source, bool grey, FilterProgress progress);
};
