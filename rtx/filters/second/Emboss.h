// Emboss and deboss: the picture raised or pressed in, lit from one of eight directions, by
// an N x N kernel (N 5, 7, 9 or 11) whose centre weight C (1 .. 10, shown as the strength
// 11 - C) also divides the sum. Direction, centre weight and size are kept in the filter
// settings, stored on OK.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterEmboss = 3370;

// Directions: 0 upper left, 1 up, 2 upper right, 3 left, 4 right, 5 lower left, 6 down,
// 7 lower right (the side of the +1 weights).
void BuildEmbossKernel(int32_t kernel[121], int32_t direction, int32_t size, int32_t centre);

class DecoBoko : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // The three values from the settings, each brought into its dialog's range (a size
  // outside 5, 7, 9, 11 would overrun the kernel).
  void LoadSettings();
  void StoreSettings() const;

  int32_t kernel[121]{};
  int32_t direction = 0;
  int32_t size = 5;
  int32_t centre = 9;
};

// The kernel of the filter's values over rect (null: all) of source into target at zoom
// (sixteenths); false when the engine failed or was stopped.
bool EmbossPicture(DecoBoko* filter, FilterProgress progress, const Colorpctldef* source, const PalletDef* palette,
                   const FilterRect* rect, Colorpctldef* target, int32_t zoom);
