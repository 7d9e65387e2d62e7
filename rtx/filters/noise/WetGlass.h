// "濡れたｶﾞﾗｽ...": the picture as seen through wet glass. Its pixels are scattered over a
// short distance, blurred, scattered again and blurred with half the strength; the three
// strengths ("弱", "中", "強") set the distance and the blur. Each run starts at "弱".
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterWetGlass = 4230;

// The diffusion distance and blur strength of a strength 0 .. 2 (held in range).
struct WetGlassStrength {
  uint8_t distance;
  uint8_t blur;
};
WetGlassStrength WetGlassStrengthOf(int32_t strength);

class Wetglass : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // Every step-th pixel (step 16 / zoom below zoom 16) of rect of source into destination
  // from its top-left; the progress (none for a preview) sees four equal phases of the
  // destination's height. 1 done, 0 stopped or out of memory (destination then
  // unspecified).
  int32_t Render(FilterProgress progress, Colorpctldef* destination, const FilterRect* rect,
                 const Colorpctldef* source, int32_t zoom);

  int32_t strength = 0;
};

class WetglassDlg : public FilterDialogEx {
 public:
  explicit WetglassDlg(Wetglass* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;
  void SetStrength(int32_t strength);

 protected:
  void OnStrength();

 private:
  Wetglass* filter_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(WetglassDlg);
};
