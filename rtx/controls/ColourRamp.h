// The colour ramps of the component sliders: each column of a 24-bit picture is one colour
// along one component (hue, saturation, grey, red, green, blue or the colour model's own
// components), drawn behind the slider's thumb.
#pragma once
#include <cstdint>

enum ColourRampType : int {
  kRampHueCircle = 0,   // the hue circle from the start hue, at full saturation and value
  kRampSaturation = 1,  // white to the full hue
  kRampGrey = 2,
  kRampRed = 3,
  kRampGreen = 4,
  kRampBlue = 5,
  kRampModelFirst = 6,  // the colour model's components alone
  kRampModelSecond = 7,
  kRampModelThird = 8,
};

// Fills rows (height rows of rowBytes, pixels blue, green, red) column by column; t runs
// 0..255 over the width. Unknown types give black. Converted types go through the colour
// model's model-to-RGB routine.
void BuildColorRamp(uint8_t* rows, int32_t width, int32_t height, int32_t rowBytes, int32_t type, int32_t hue);

// The RGB colour (0x00RRGGBB) of one column of a ramp.
uint32_t ColorRampColumn(int32_t column, int32_t width, int32_t type, int32_t hue);
