/*
 * Small set-up steps the filter dialogs share, plus a point lookup in a target's selection mask;
 * nothing here keeps state between calls.
 */
#include "rtx/filters/second/SecondSetDialogs.h"

#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/ColorModels.h"

void PlaceForOneShot(RDialog* dialog) {
  if (OneShotMode) dialog->SetPlacementByte(kPlaceCorner);
}

void SetupSliderRange(RNumEdit* edit, RSlider* slider, int minimum, int maximum, int value) {
  slider->tickStep = 1;
  slider->snapToTicks = 0;
  edit->SetRange(minimum, maximum);
  slider->SetRange(minimum, maximum, true);
  edit->SetValue(value);
  slider->SetPosition(value, true);
}

uint8_t TargetMaskAt(const Colorpctldef* target, int32_t x, int32_t y) {
  if (!target->mask || !(target->flags & 0x1000) || x < 0 || y < 0 || x >= (int32_t)target->width ||
      y >= (int32_t)target->height)
    return 255;
  const uint8_t* row = target->mask + (size_t)y * (uint32_t)target->maskRowBytes;
  if (target->flags & 0x200) return row[x];
  // Bit 7 is the leftmost pixel: x = 10 reads byte 1 through mask 0x20.
  return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

void CentreHueRamp(RColorSlider* slider, COLORREF colour) {
  int32_t hue = 0, lightness = 0, saturation = 0;
  RgbToHlsFixed(GetRValue(colour), GetGValue(colour), GetBValue(colour), &hue, &lightness, &saturation);
  // The hue comes in 4096ths of a degree and is rounded; hue 200 then starts the ramp at 20.
  slider->SetHue(((hue + 2048) / 4096 + 180) % 360);
}
