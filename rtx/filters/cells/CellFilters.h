// Filters that replace each pixel by a statistic of a block of source pixels: the mosaic
// ("ﾓｻﾞｲｸ...") averages square cells, "明るく(最大値に)..." and "暗く(最小値に)..." take
// the brightest or darkest value of a square window, and "油絵風" the most frequent value
// of a 9 x 9 window. They read the run's backup and write the target.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/OneValueDialog.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterMosaic = 3080;
constexpr int32_t kFilterMaximum = 3050;
constexpr int32_t kFilterMinimum = 3060;
constexpr int32_t kFilterOilPaint = 3100;

class Mosaic : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t cellSize = 10;
};

// Cells of size b anchored at the source's top-left, each cell's value written over the
// part of rect it covers (stepped by the zoom) into destination from its top-left. 0 when
// b lies outside 2..100, the kind is unknown or stopped.
int32_t MosaicRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                   const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t b,
                   int32_t zoom);

class MinMax : public FilterClass {
 public:
  MinMax(int32_t mode, Colorpctldef* target, PalletDef* palette, void* backup)
      : FilterClass(target, palette, backup), mode(mode) {}
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t RenderRect(FilterProgress progress, const Colorpctldef* source, const FilterRect* rect,
                     Colorpctldef* destination, int32_t zoom) const;
  int32_t mode;  // 0 maximum, 1 minimum
  int32_t size = 1;
};

class OilPaint : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t Apply(FilterProgress progress) override;
  // The most frequent value of each (2r + 1)-square window; 0 when stopped or out of memory.
  int32_t Run(FilterProgress progress, const uint8_t* source, Colorpctldef* picture, int32_t radius);
};

FilterClass* MakeCellFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

class MosaicDialog : public OneValueDialog {
 public:
  explicit MosaicDialog(Mosaic* filter);
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 private:
  Mosaic* filter_;
};

class MinMaxSet : public OneValueDialog {
 public:
  explicit MinMaxSet(MinMax* filter);
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 private:
  MinMax* filter_;
};
