// SliderCPanel: the slider page. The user composes a colour from three components (red,
// green and blue, or the colour model of the options: HSV or CMY) with sliders and number
// edits, and steps the selected component by small amounts with a row of five samples.
// The parent hears of a pick when a thumb is released, an edit is committed or a sample is
// clicked; dragging a thumb changes the panel's colour without telling.
#pragma once
#include <cstdint>

#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourGrid.h"

class RColorSlider;
class RNumEdit;
class TButton;
class TStatic;
class TUpDown;
class Sel5ColorSample;

enum : int {
  kSliderSwitchId = 5672,
  kSliderSwitchHsvId = 5673,
  kSliderSamplesId = 5661,
  kSliderFirstEditId = 5663,
  kSliderFirstSliderId = 5666,
  kSliderFirstUpDownId = 5669,
};

// Program-wide: 1 shows red, green and blue; 0 the options' colour model. And the row of
// the component the samples step.
extern uint8_t gSliderRgbModel;
extern int gSliderRow;

class SliderCPanel : public CCWin {
 public:
  // sizeMode: 0 the palette window, 1 the chooser and dialogs, 2 the chooser's large size.
  SliderCPanel(TWindow* parent, int id, int x, int y, int sizeMode);
  ~SliderCPanel() override;
  const char* GetClassName() override { return "SliderCPanel"; }
  void SetupWindow() override;

  void SetColor(uint32_t value) override;
  int SelectedRow() const { return row_; }
  void SelectRow(int row);
  void SwitchModel(bool rgb);
  RColorSlider* Slider(int row) const { return sliders_[row]; }
  const ColourSamples& Samples() const;
  // The row a click at (x, y) on the marker strip selects, or -1.
  static int MarkerRowAt(int x, int y, int pitch);

 private:
  void BuildRows();
  void DropRows();
  void ShowColour();
  void ReadColour();
  int Component() const { return (gSliderRgbModel ? 3 : 0) + row_; }
  void EvPaint();
  void EvHScroll(UINT code, UINT pos, HWND control);
  void EvLButtonDown(UINT keys, const TPoint& p);
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

  int sizeMode_;
  int row_;
  int pitch_;
  bool suppress_ = false;
  TButton* switch_[2] = {};
  TStatic* labels_[3] = {};
  RColorSlider* sliders_[3] = {};
  RNumEdit* edits_[3] = {};
  TUpDown* upDowns_[3] = {};
  Sel5ColorSample* samples_ = nullptr;

  DECLARE_RESPONSE_TABLE(SliderCPanel);
};
