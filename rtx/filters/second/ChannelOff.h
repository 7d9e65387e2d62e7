// Channel off: each of the red, green and blue channels of a 24-bit picture kept or
// cleared. Every opening starts with all three kept.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterChannelOff = 3190;

// Channels from source (laid out like picture): bit 1 keeps red, 2 green, 4 blue.
void ClearChannels(Colorpctldef* picture, const uint8_t* source, int32_t keep);

class ChanelOff : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  int32_t channels = 7;
};
