// Tone filters that look at no neighbour: posterizing to a number of levels per channel
// ("階調の変更...") and swapping pure black with pure white ("白と黒を反転"). Both read the
// run's backup and write the target; the driver puts the unfiltered pixels back outside
// the selection.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterPosterize = 1050;
constexpr int32_t kFilterBlackWhite = 1030;

// Every channel value v becomes ((L x v) / 256) x 255 / (L - 1) (integer divisions).
uint8_t PosterizeValue(int32_t levels, int32_t value);

class Posterize : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // Maps the picture's pixels from source (the same layout) at levels; 0 when the levels
  // lie outside 2..256 or when stopped.
  int32_t Map(Colorpctldef* picture, const uint8_t* source, FilterProgress progress) const;

  int32_t levels = 16;
};

class ReverseBlackWhite : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override;
};

class RNumEdit;
class RHSlider;
class TUpDown;

class PosterizeDialog : public FilterDialogEx {
 public:
  explicit PosterizeDialog(Posterize* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;
  void OnLevels(int32_t levels);
  RNumEdit* Edit() { return edit_; }

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void EvEditCommitted();

 private:
  Posterize* filter_;
  RHSlider* slider_;
  RNumEdit* edit_;
  TUpDown* upDown_;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(PosterizeDialog);
};
