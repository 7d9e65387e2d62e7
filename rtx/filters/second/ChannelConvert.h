// Channel conversion: every pixel of a 24-bit picture replaced by one of 21 transforms (a
// component of HSV, HSL, YCbCr or a CMYK-like split shown as grey, a model's components as
// red, green and blue, or a permutation of the channels). Every opening starts at 0.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterChannelConvert = 3350;
constexpr int32_t kChannelTransforms = 21;

// The list's texts in transform order.
extern const char* const kChannelTransformNames[kChannelTransforms];

// One colour through transform n (0 .. 20): {red, green, blue} in place.
void TransformChannels(int32_t n, int32_t rgb[3]);
void ConvertChannels(Colorpctldef* picture, const uint8_t* source, int32_t transform);

class TransHSV : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  int32_t transform = 0;
};
