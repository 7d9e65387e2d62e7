// Filters that move pixels instead of changing their values: "ﾚﾝｽﾞ..." magnifies the middle
// of one circle or of a grid of circles, "さざなみ..." shifts rows and columns along sine
// waves, "円状(極座標)" wraps the picture onto a disc. Each takes, for every target pixel, a
// source point in 1/1024 pixel of the run's backup: bilinear for 24-bit and grey pictures,
// the nearest pixel for palette and 1-bit pictures, never outside the picture.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterLens = 2030;
constexpr int32_t kFilterRipple = 2060;
constexpr int32_t kFilterPolar = 2050;

class Lens : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // Lays out the lenses over destination (the source pixels have its layout) and warps
  // them; 0 when stopped.
  int32_t Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const;
  int32_t WarpCircle(FilterProgress progress, const uint8_t* source, Colorpctldef* destination, const FilterRect& rect,
                     int32_t cx, int32_t cy, double radius) const;

  int32_t strength = 10;
  int32_t cutEdges = 0;
  int32_t multiple = 0;
  int32_t radius = 1;
  int32_t spacing = 0;
  int32_t stagger = 0;
  int32_t previewScale = 0;
};

class Ripple : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                     Colorpctldef* destination, int32_t zoom) const;
  int32_t amplitude = 0;
};

class PolarCoordinates : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override;
};

FilterClass* MakeDeformFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

class LevelSet : public FilterDialog {
 public:
  explicit LevelSet(Lens* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();
  void OnCutEdges();
  void OnMultiple();
  void OnStagger();

 private:
  void Changed();
  void EnableMultiple();
  Lens* filter_;
  LinkedValue strength_, radius_, spacing_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(LevelSet);
};

class RippleDialog : public FilterDialogEx {
 public:
  explicit RippleDialog(Ripple* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();

 private:
  void SetAmplitude(int32_t amplitude);
  Ripple* filter_;
  LinkedValue value_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(RippleDialog);
};
