// Similar-colour correction: the hue, saturation or brightness of whole families of colours
// at once. Six hue families (red, yellow, green, cyan, blue, magenta) each act on the hues
// within 60 degrees of their centre with a triangular weight; the colourless pixels take
// the seventh family's brightness only. Nothing is kept between runs.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/controls/RColorSlider.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterSimilarColor = 4350;

class SimilarColorAdjust : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // attribute 0 hue (degrees), 1 saturation, 2 brightness (percent); family 0 .. 6.
  void SetValue(int32_t attribute, int32_t family, int32_t value);
  void CorrectColour(int32_t* red, int32_t* green, int32_t* blue) const;
  int32_t ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                    Colorpctldef* destination, int32_t zoom) const;

  int32_t values[3][7]{};
  int32_t curves[360][3]{};
  int32_t colourless[3]{};

 private:
  void BuildCurve(int32_t attribute);
};

// A family's slider: the hue ramp behind the thumb while the hue is being set, the plain
// track for saturation and brightness.
class SCAColorSlider : public RColorSlider {
 public:
  SCAColorSlider(TWindow* parent, int resourceId);
  // A change repaints.
  void ShowRamp(bool show);
  bool ShowsRamp() const { return showRamp_; }
  void PaintTrack(HDC dc) override;

 private:
  bool showRamp_ = false;
};
