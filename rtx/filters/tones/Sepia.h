// "色調/ｾﾋﾟｱ調...": every pixel takes one hue and saturation and keeps its luminance as
// lightness; saturation 0 gives the luminance grey. 24-bit pictures.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

class RColorSlider;

constexpr int32_t kFilterSepia = 1060;
// The sepia tint of the dialog's button.
constexpr int32_t kSepiaHue = 33, kSepiaSaturation = 84;

class Sepia : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // 1 when done, 0 when stopped.
  int32_t RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                     Colorpctldef* destination, int32_t zoom) const;
  // One pixel (blue, green, red) tinted into out.
  void TintPixel(const uint8_t* in, uint8_t* out) const;

  int32_t hue = kSepiaHue;
  int32_t saturation = kSepiaSaturation;
};

class SepiaDlg : public FilterDialogEx {
 public:
  explicit SepiaDlg(Sepia* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();
  void OnSepia();

 private:
  void Changed();
  Sepia* filter_;
  LinkedValue hue_, saturation_;
  RColorSlider* SaturationRamp() const;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(SepiaDlg);
};
