// Photo adjustment: brightness, contrast, saturation and hue of the whole target in one
// run, from a dialog with a zoomable preview. Also run by the image menu's own item and by
// the command line's letter C.
#pragma once

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterColorAdjust = 4000;

struct ColorAdjustValues {
  int32_t brightness = 0;  // -100 .. 100, added to each channel
  int32_t contrast = 0;    // -100 .. 100
  int32_t saturation = 0;  // -100 .. 100, percent of full saturation
  int32_t hue = 0;         // -180 .. 180 degrees
  bool Any() const { return brightness || contrast || saturation || hue; }
  bool operator==(const ColorAdjustValues& o) const {
    return brightness == o.brightness && contrast == o.contrast && saturation == o.saturation && hue == o.hue;
  }
};

// One colour through the three steps (hue and saturation unless grey, brightness,
// contrast), each only when its values are not 0.
void AdjustColour(const ColorAdjustValues& v, bool grey, int32_t* red, int32_t* green, int32_t* blue);
// A channel through the contrast step alone.
int32_t ContrastChannel(int32_t value, int32_t contrast);

// Adjusts picture in place: 24-bit pixels one by one, 8-bit pictures through a map of their
// palette onto the nearest of its paletteCount entries (grey pictures by value). Progress is
// the height times the active steps; 1 done, 0 stopped (the rows done stay changed).
int32_t AdjustPicture(Colorpctldef* picture, const PalletDef* palette, int32_t paletteCount, bool grey,
                      const ColorAdjustValues& v, FilterProgress progress);

class ColorAdjust : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  ColorAdjustValues values;
};
