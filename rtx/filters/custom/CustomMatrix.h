// "ｶｽﾀﾑ...": a 5 x 5 convolution matrix the user types, with a divisor and an offset, run
// through the shared kernel engine; a matrix whose outer ring is all zero runs as 3 x 3.
// The dialog keeps named matrices in the preset file.
#pragma once

#include <cstdint>
#include <string>

#include "rtx/filters/custom/MatrixPresets.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterCustom = 3400;

// The kernel handed to the engine: the inner 3 x 3 block when the 16 values of the outer
// ring are all 0 (answer 3), else the 25 values (answer 5).
int32_t ReduceMatrixKernel(const int32_t kernel[25], int32_t out[25]);

class Custom : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // The stored parameters into the filter, each within the dialog's range.
  void LoadSettings();
  void StoreSettings() const;

  int32_t kernel[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t divisor = 1;
  int32_t offset = 0;
  int32_t listPosition = 0;
};

FilterClass* MakeCustomFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

// The preset file of the program's DOC folder.
std::string MatrixPresetPath();

class MatrixDialog : public FilterDialogEx {
 public:
  explicit MatrixDialog(Custom* filter);
  void SetupWindow() override;
  void Destroy(int retVal) override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;
  LRESULT EvCommand(UINT id, HWND control, UINT notify) override;

  void FillFields();
  void LoadPresets();
  void RebuildList();
  void OnCellChanged();
  void OnDivisorChanged();
  void OnOffsetChanged();
  void OnModified();
  void OnClear();
  void OnPresetSelected();
  void OnRegister();
  void OnDelete();
  // False when the file could not be replaced (the old one stays, the user is told).
  bool SavePresets();

 private:
  int32_t ReadNumber(int id) const;
  int SelectedSlot() const;
  void Changed();

  Custom* filter_;
  bool updating_ = false;
  bool modified_ = false;
  bool presetsChanged_ = false;
  MatrixPresets presets_;
};
