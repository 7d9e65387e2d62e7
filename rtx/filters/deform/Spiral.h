// "渦巻き...": inside the largest centred circle every pixel comes from a point turned
// about the centre by an angle that is largest at the centre and falls to 0 at the rim.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterSpiral = 2070;

class Spiral : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // The twist of source (destination's layout) into destination; 0 when stopped.
  int32_t Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const;
  int32_t angle = 0;  // degrees
};

class SpiralDialog : public FilterDialog {
 public:
  explicit SpiralDialog(Spiral* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();

 private:
  void SetAngle(int32_t angle);
  Spiral* filter_;
  LinkedValue value_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(SpiralDialog);
};
