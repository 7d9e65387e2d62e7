// "ぼかし...": the plain mean of a square of 3, 5 or 7 pixels a side (UnfocusPicture of the
// raster engine).
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/raster/PixelEngines.h"

constexpr int32_t kFilterUnfocus = 3030;

class Unfocus : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t size = 3;
};

class UnfocusDialog : public FilterDialogEx {
 public:
  explicit UnfocusDialog(Unfocus* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void OnStrength();

 private:
  Unfocus* filter_;
  DECLARE_RESPONSE_TABLE(UnfocusDialog);
};
