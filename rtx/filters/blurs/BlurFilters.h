// The blur and sharpen filters on small kernels: "すりｶﾞﾗｽ(ｶﾞｳｽ)..." (a Gaussian of a
// radius), "ｼｬｰﾌﾟ..." (three fixed kernels), "ｼｬｰﾌﾟ(細かく)..." and "ぼかし(細かく)..."
// (3 x 3 detail kernels of a strength 1..10). All run through the shared convolution engine
// from the run's backup into the target; the driver keeps the unselected pixels.
#pragma once

#include <cstdint>

#include "rtx/filters/dialogs/OneValueDialog.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/dialogs/LinkedValue.h"
#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterGaussian = 3040;
constexpr int32_t kFilterSharpen = 3020;
constexpr int32_t kFilterSharpenDetail = 4200;
constexpr int32_t kFilterBlurDetail = 4210;

// The backup read as a picture of the target's layout (grey 8-bit pictures marked so).
Colorpctldef BackupPicture(const FilterClass* filter);

class Gaussian : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // For other filters: the whole target blurred from the backup at a radius (the settings
  // are not touched); 1 done, 0 stopped or out of memory.
  int32_t Run(FilterProgress progress, int32_t radius);
  void BuildKernel();
  int32_t ApplyFromBackup(FilterProgress progress);
  int32_t ConvolveRect(FilterProgress progress, const Colorpctldef* source, const PalletDef* palette,
                       const FilterRect* rect, Colorpctldef* destination, int32_t zoom);

  int32_t radius = 40;
  int32_t extent = 1;
  int32_t sum = 1;
  int32_t quarter[17][17]{};
};

class Sharpen : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  int32_t index = 2;
};

// The fixed sharpen kernels 0 strong, 1 medium, 2 weak; false when stopped.
bool ConvolveSharpen(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                     const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t index,
                     int32_t fill, int32_t zoom);

class UnfocusSharpDetail : public FilterClass {
 public:
  UnfocusSharpDetail(Colorpctldef* target, PalletDef* palette, void* backup, bool sharpen)
      : FilterClass(target, palette, backup), sharpen(sharpen ? 1 : 0) {}
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;
  // The 3 x 3 kernel of the strength and its divisor.
  void Kernel(int32_t kernel[9], int32_t* divisor) const;
  int32_t ConvolveRect(FilterProgress progress, const Colorpctldef* source, const PalletDef* palette,
                       const FilterRect* rect, Colorpctldef* destination, int32_t zoom) const;

  int32_t strength = 2;
  uint8_t sharpen;
};

FilterClass* MakeBlurFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

class GaussianDlg : public FilterDialogEx {
 public:
  explicit GaussianDlg(Gaussian* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;
  void SetRadius(int32_t radius, bool refresh);

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void EvEditCommitted();

 private:
  Gaussian* filter_;
  LinkedValue value_;
  DECLARE_RESPONSE_TABLE(GaussianDlg);
};

class SharpenDialog : public FilterDialogEx {
 public:
  explicit SharpenDialog(Sharpen* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void CmStrength();

 private:
  Sharpen* filter_;
  DECLARE_RESPONSE_TABLE(SharpenDialog);
};

class SharpenDetailDlg : public OneValueDialog {
 public:
  explicit SharpenDetailDlg(UnfocusSharpDetail* filter);
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 private:
  UnfocusSharpDetail* filter_;
};
