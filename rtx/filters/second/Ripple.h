// Ripples: the picture displaced in rings round a centre, by a sine of the distance that
// fades out towards the limiting radius (the nearer of the two farther edges). Amplitude
// and wavelength are kept in the filter settings; the centre is clicked in the sample.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterRipple = 2080;

// The target's pixels from source (the target's layout): 0 when amplitude or wavelength is
// below 1 or when stopped, else 1. sampleBilinear: 24-bit and grey targets.
int32_t RippleImage(FilterProgress progress, const uint8_t* source, Colorpctldef* target, bool sampleBilinear,
                    int32_t amplitude, int32_t wavelength, int32_t cx, int32_t cy);

class Wave : public FilterClass {
 public:
  Wave(Colorpctldef* target, PalletDef* palette, void* backup);
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // Both brought into 1 .. 999 as they are read.
  void LoadSettings();
  void StoreSettings() const;

  int32_t amplitude = 30;
  int32_t wavelength = 10;
  uint32_t cx, cy;
};
