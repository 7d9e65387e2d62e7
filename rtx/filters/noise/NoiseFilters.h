// Filters that scatter pixels with the program's one random generator: "ﾉｲｽﾞを加える..."
// moves every colour value by a random amount, "点で拡散する..." takes every pixel from a
// random point near it (DiffusePicture also serves other filters), and "風..." drags
// bright pixels sideways into streaks of random length.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/dialogs/OneValueDialog.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterAddNoise = 3000;
constexpr int32_t kFilterDiffuse = 3070;
constexpr int32_t kFilterWind = 3280;

// Noise of amount (1..999) over every step-th pixel of rect (null: the whole source) into
// destination from its top-left; colour: three draws a colour pixel, else one shared by
// its channels. 0 when the amount is out of range or when stopped. The generator's divisor
// is the same afterwards as before.
int32_t AddNoiseRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                     const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t amount,
                     bool colour, int32_t zoom);
// Each pixel from (x + 2 (r1 mod amount) - amount, y + 2 (r2 mod amount) - amount), held
// inside the source. An amount below 1 is taken as 1. 0 when stopped.
int32_t DiffuseRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                    Colorpctldef* destination, int32_t amount, int32_t zoom);
// The whole picture diffused from source (its unfiltered pixels, the same layout).
int32_t DiffusePicture(FilterProgress progress, Colorpctldef* picture, const void* source, int32_t amount);

class AddNoise : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t amount = 32;
  uint8_t colour = 0;
};

class Diffused : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t strength = 2;
};

class EffectWind : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // Streaks from source (destination's layout) into destination; 0 when stopped or out of
  // memory.
  int32_t Render(FilterProgress progress, const uint8_t* source, Colorpctldef* destination) const;
  int32_t threshold = 128;
  int32_t length = 15;
  int32_t previewScale = 0;
  int32_t direction = 1;  // 1 left, 0 right
};

FilterClass* MakeNoiseFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

class AddNoiseDialog : public OneValueDialog {
 public:
  explicit AddNoiseDialog(AddNoise* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void OnColourNoise();

 private:
  AddNoise* filter_;
  DECLARE_RESPONSE_TABLE(AddNoiseDialog);
};

class DiffusedDialog : public OneValueDialog {
 public:
  explicit DiffusedDialog(Diffused* filter);
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 private:
  Diffused* filter_;
};

class EffWindDlg : public FilterDialog {
 public:
  explicit EffWindDlg(EffectWind* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* sample, PalletDef* palette, const uint8_t* unfiltered) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();
  void OnDirection();

 private:
  void Changed();
  EffectWind* filter_;
  LinkedValue length_;
  LinkedValue threshold_;
  bool ready_ = false;
  DECLARE_RESPONSE_TABLE(EffWindDlg);
};
