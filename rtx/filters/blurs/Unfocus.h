// "ぼかし...": the plain mean of a square of 3, 5 or 7 pixels a side through the shared
// kernel engine. UnfocusPicture also serves the automatic outline selection.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterUnfocus = 3030;

// The mean of each size x size window (size held to 1..8, the kernel's room) of rect of the
// source into destination from its top-left; 1 when done, 0 when stopped.
int32_t UnfocusRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                    const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t size,
                    int32_t fill, int32_t zoom);
// The whole picture blurred from backup (the picture's layout) into its own pixels.
int32_t UnfocusPicture(FilterProgress progress, Colorpctldef* picture, int32_t paletteCount, const PalletDef* palette,
                       const void* backup, int32_t size, int32_t fill);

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
