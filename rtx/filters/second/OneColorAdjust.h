// Single colour and red-eye correction: the colour clicked in the unfiltered view, and every
// pixel within a chosen distance of it, gets its hue turned and its saturation and
// lightness moved, with a weight that falls off with the cube of the distance. A preset
// sets the values for red eyes. The values are kept for the program's run.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterOneColor = 4310;

struct OneColorValues {
  int32_t hue = 0;         // -180 .. 180 degrees
  int32_t saturation = 0;  // -100 .. 100
  int32_t lightness = 0;   // -100 .. 100
  int32_t range = 0;       // 0 .. 255, the largest distance corrected
  COLORREF colour = RGB(255, 255, 255);
};
extern OneColorValues LastOneColorValues;

class OneColorAdjust : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // rect of source (null: all) into destination, every (16 / zoom)-th pixel below 16.
  int32_t ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                    Colorpctldef* destination, int32_t zoom) const;
  // The colour corrected with weight n / d (d 0: full).
  COLORREF CorrectColour(COLORREF colour, int32_t n, int32_t d) const;
  COLORREF SourceColour(int32_t x, int32_t y) const;
  // The red-eye preset.
  void RedEye();

  OneColorValues values;
};
