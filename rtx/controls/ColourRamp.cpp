/*
 * Computes a slider's background one column at a time. BuildColorRamp asks ColorRampColumn for a
 * colour and repeats it down the column. Grey, red, green and blue are used as they are, the hue
 * circle goes through HsvToRgb, and the rest through the current colour model.
 */
#include "rtx/controls/ColourRamp.h"

#include "rtx/core/base/ColorModels.h"

uint32_t ColorRampColumn(int32_t column, int32_t width, int32_t type, int32_t hue) {
  if (width <= 0) return 0;
  // Stays below 256 while column is below width: column 99 of 100 gives 253.
  const int32_t t = column * 256 / width;
  int32_t v[3] = {0, 0, 0};
  bool convert = true;
  switch (type) {
    case kRampHueCircle: {
      // Always the hue circle at full saturation and value, whatever model the colour
      // panel shows: the filter dialogs' hue sliders draw it too.
      int32_t h = hue + column * 360 / width;
      // One subtraction is enough for a start hue of 0 to 359, as the column adds at most 359.
      if (h >= 360) h -= 360;
      v[0] = h, v[1] = 255, v[2] = 255;
      HsvToRgb(v);
      convert = false;
      break;
    }
    case kRampSaturation: v[0] = hue, v[1] = t, v[2] = 255; break;
    case kRampGrey: v[0] = v[1] = v[2] = t, convert = false; break;
    case kRampRed: v[0] = t, convert = false; break;
    case kRampGreen: v[1] = t, convert = false; break;
    case kRampBlue: v[2] = t, convert = false; break;
    case kRampModelFirst: v[0] = t; break;
    case kRampModelSecond: v[1] = t; break;
    case kRampModelThird: v[2] = t; break;
    default: return 0;
  }
  if (convert) gColorModelToRgb(v);
  return uint32_t(v[0] & 0xFF) << 16 | uint32_t(v[1] & 0xFF) << 8 | uint32_t(v[2] & 0xFF);
}

void BuildColorRamp(uint8_t* rows, int32_t width, int32_t height, int32_t rowBytes, int32_t type, int32_t hue) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t c = ColorRampColumn(x, width, type, hue);
    for (int32_t y = 0; y < height; ++y) {
      // The lowest byte of the colour is blue, which comes first in the pixel.
      uint8_t* p = rows + y * rowBytes + x * 3;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
  }
}
