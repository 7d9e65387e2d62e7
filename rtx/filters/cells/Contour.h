// "輪郭選択...": keeps only the pixels on a level crossing (against one of its eight
// neighbours one colour component passes the level in the chosen direction), widened to a
// width and optionally softened; everything else becomes the background or, on a layer,
// transparent. AddOpaqueMask also serves the shape-frame filter.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterTraceContour = 2110;

// Gives a grey or 24-bit picture without an 8-bit mask an opaque one (every byte 255, a
// block of AllocZeroed that the record's owner frees with FreeBlock); true when it has one
// afterwards or needs none (1-bit and palette pictures), false without memory.
bool AddOpaqueMask(Colorpctldef* picture);

class TraceContour : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // The contours of rect of source into destination from its top-left at a zoom: 0 when
  // stopped or out of memory, 2 when the mask was changed, else 1.
  int32_t TraceRect(FilterProgress progress, const Colorpctldef* source, const PalletDef* palette,
                    const FilterRect* rect, Colorpctldef* destination, int32_t zoom) const;

  int32_t level = 128;
  int32_t condition = 1;
  int32_t width = 0;
  uint8_t transparent = 0;
  uint8_t transparencyAvailable = 0;
  uint8_t blur = 0;
};

// The parameters kept for the program's run: level, width << 16, 0x10000000 transparent,
// 0x20000000 condition 1, 0x40000000 blur.
int32_t RememberedContourParameters();

class TraceContourDialog : public FilterDialogEx {
 public:
  explicit TraceContourDialog(TraceContour* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void OnEdited();
  void OnCondition();
  void OnBoxes();

 private:
  void Update();
  TraceContour* filter_;
  LinkedValue level_, width_;
  bool ready_ = false;
  bool wasTransparent_ = false;
  DECLARE_RESPONSE_TABLE(TraceContourDialog);
};
