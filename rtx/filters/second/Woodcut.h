// The woodcut: the picture reduced to black and white, or to the eight colours whose
// channels are each 0 or 255, by one of six kinds (automatic threshold, local mean, two
// ordered dithers, error diffusion, a set threshold), written back at the picture's own
// depth. Colour mode, kind and threshold are kept for the program's run.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterWoodcut = 3150;

struct WoodcutSettings {
  int32_t colour = 0;  // 0 black and white, 1 eight colours
  int32_t kind = 0;    // 0 .. 5
  int32_t threshold = 128;
};
extern WoodcutSettings LastWoodcut;

// From source (picture's geometry) into picture; 0 when stopped or short of memory, the
// picture then restored from source.
int32_t WoodcutPicture(const WoodcutSettings& s, Colorpctldef* picture, const uint8_t* source, PalletDef* palette,
                       FilterProgress progress);

class DizaConvert : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  WoodcutSettings settings;
};
