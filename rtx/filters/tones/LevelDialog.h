// The level correction dialog ("ﾚﾍﾞﾙ補正(色み)"): the histogram of the channel being edited
// with the output it would give, the channel's ramp, a row of input marks (low, middle,
// high) and a row of output marks (low, high) dragged by the mouse, automatic levels and
// flattening. The sample shows the tables the apply would use.
#pragma once

#include <cstdint>

#include "rtx/controls/RControl.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/tones/LevelFilter.h"

class GradationBelt;

// Mark positions at or beyond these go to the dialog's parent as WM_COMMAND with the
// control's id: code 1 while a mark is dragged, 0 when a drag ends at a new value.
class MarkControl : public RControl {
 public:
  MarkControl(TWindow* parent, int controlId, bool middle);
  const char* GetClassName() override { return "LVMark"; }

  // levels[0] low, levels[1] high, levels[2] middle (with a middle mark).
  void GetMarks(int32_t* levels) const;
  void SetMarks(const int32_t* levels);
  // The mark under x: 1 low, 2 high, 4 middle, 0 none.
  int32_t HitTest(int32_t x) const;
  int32_t Middle() const { return middle_; }

 protected:
  void EvPaint();
  void EvSize(UINT type, const SIZE& size);
  void EvLButtonDown(UINT modKeys, const POINT& point);
  void EvMouseMove(UINT modKeys, const POINT& point);
  void EvLButtonUp(UINT modKeys, const POINT& point);

 private:
  int32_t* Mark(int32_t which) { return which == 1 ? &low_ : which == 2 ? &high_ : &middle_; }
  void Notify(int code);
  void PlaceMiddleReference();

  int32_t low_ = 0, high_ = 255, middle_ = 128;
  bool hasMiddle_;
  int32_t middleOffset_ = 128, rangeReference_ = 256;
  int32_t active_ = 0, dragMin_ = 0, dragMax_ = 0, startValue_ = 0, value_ = 0, startX_ = 0;
  bool imageDrag_ = false;

  DECLARE_RESPONSE_TABLE(MarkControl);
};

// "LVMark", once per module.
void RegisterLevelMarkClass(HINSTANCE module);

class HistGraph : public RControl {
 public:
  HistGraph(TWindow* parent, int controlId, bool greyOnly);
  void SetHistograms(const int32_t (*histograms)[256]);
  void SetTables(const ToneTable* tables) { tables_ = tables; }
  void SetChannel(int32_t channel) { channel_ = channel; }
  void SetShowAll(bool on) { showAll_ = on; }
  void UpdateOutputHistogram();
  int32_t Scale() const { return second_ ? second_ : peak_; }

 protected:
  void EvPaint();

 private:
  const int32_t (*histograms_)[256] = nullptr;
  int32_t output_[256]{};
  const ToneTable* tables_ = nullptr;
  int32_t peak_ = 0, peakLevel_ = 0, second_ = 0;
  int32_t channel_ = 3;
  bool greyOnly_;
  bool showAll_ = true;

  DECLARE_RESPONSE_TABLE(HistGraph);
};

class LevelCnvDlg : public FilterDialogEx {
 public:
  explicit LevelCnvDlg(LevelConvert* filter);
  ~LevelCnvDlg() override;
  void SetupWindow() override;
  void OnPreviewPrepared(Colorpctldef* preview, bool reallocated) override;
  void Preview(Colorpctldef* source, PalletDef* palette, const FilterRect* visible, Colorpctldef* preview,
               int32_t zoom) override;

 protected:
  void CmChannel();
  void CmInputMarks();
  void CmOutputMarks();
  void CmShowAll();
  void CmEqualize();
  void CmAuto();
  void CmReset();

 private:
  void ShowNumbers();
  void Commit();
  void Update();
  void Redraw();

  LevelConvert* filter_;
  uint8_t* copy_ = nullptr;
  size_t copyBytes_ = 0;
  ToneTable tables_[4];
  GradationBelt* belt_;
  HistGraph* histogram_;
  MarkControl* input_;
  MarkControl* output_;

  DECLARE_RESPONSE_TABLE(LevelCnvDlg);
};
