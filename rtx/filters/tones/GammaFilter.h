// The gamma filter ("ｶﾞﾝﾏ補正(色み)..."): a power curve on red, green and blue, then on the
// luminance, each with its own coefficient in hundredths; a grey picture gets the
// luminance curve only. Its dialog edits one channel at a time and shows the four curves.
//
// Each curve is a table at full resolution: entry i = 255 x (i / 255)^(100 / g), rounded,
// so 1.00 is the identity and white stays white.
#pragma once

#include <cstdint>

#include "rtx/controls/RControl.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/tones/ToneTables.h"

constexpr int32_t kFilterGamma = 3120;

class GammaTransForm : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // The coefficients from the settings, each clamped to 10..400, and their tables.
  void LoadCoefficients();
  void StoreCoefficients() const;
  bool IsGrey() const;

  int32_t channel = 3;
  int32_t coefficients[4] = {100, 100, 100, 130};
  ToneTable tables[4];
};

// Builds channel's table for a coefficient in hundredths (clamped to 10..400).
void BuildGammaTable(GammaTransForm* filter, int32_t channel, int32_t coefficient);
// The channel the dialog edits on colour pictures, for the program's run.
int32_t RememberedGammaChannel();
void SetRememberedGammaChannel(int32_t channel);

// The four curves: the current channel drawn last; a grey picture's luminance alone.
class GammaGraph : public RControl {
 public:
  GammaGraph(TWindow* parent, int controlId, const GammaTransForm* filter, bool grey);
  void SetChannel(int32_t channel) { channel_ = channel; }
  // The y of a table value in a graph of height h.
  static int32_t CurveY(int32_t value, int32_t h) { return (h - 1) * (255 - value) / 255; }

 protected:
  void EvPaint();

 private:
  const GammaTransForm* filter_;
  bool grey_;
  int32_t channel_ = 3;
  DECLARE_RESPONSE_TABLE(GammaGraph);
};

class GradationBelt;
class RFixNumEdit;
class RHSlider;
class TUpDown;

class GammaTFdialog : public FilterDialogEx {
 public:
  GammaTFdialog(GammaTransForm* filter);
  void SetupWindow() override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

  // A new coefficient for the current channel (from the slider, the edit or the up-down).
  void OnCoefficientChanged(int32_t value);
  void OnChannel();
  void OnReset();
  RFixNumEdit* Edit() { return edit_; }
  RHSlider* Slider() { return slider_; }

 protected:
  void EvHScroll(UINT code, UINT position, HWND control);
  void EvEditCommitted();
  void CmChannel() { OnChannel(); }
  void CmReset() { OnReset(); }

 private:
  void ShowCoefficient();
  void Changed();

  GammaTransForm* filter_;
  bool grey_;
  GammaGraph* graph_;
  RFixNumEdit* edit_;
  RHSlider* slider_;
  TUpDown* upDown_;
  GradationBelt* belt_;

  DECLARE_RESPONSE_TABLE(GammaTFdialog);
};
