// SliderCPanel: the slider page. The user composes a colour from three components (red,
// green and blue, or the colour model of the options: HSV or CMY) with sliders and number
// edits, and steps the selected component by small amounts with a row of five samples.
// The parent hears of a pick when a thumb is released, an edit is committed or a sample is
// clicked; dragging a thumb changes the panel's colour without telling.
//
// HSVRGBwin: the block of the three component rows (label, slider, number and arrows). It
// tells the panel with WM_COMMAND of its id: 2 while a thumb is dragged, 1 when a value was
// set (a thumb released, a number committed), 10 when a row's label was clicked.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/RDialog.h"

#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourGrid.h"

class RColorSlider;
class RNumEdit;
class RStatic;
class TButton;
class TUpDown;
class Sel5ColorSample;

enum : int {
  kSliderSwitchId = 5672,
  kSliderSwitchHsvId = 5673,
  kSliderSamplesId = 5661,
  kSliderFirstEditId = 5663,
  kSliderFirstSliderId = 5666,
  kSliderFirstUpDownId = 5669,
  kSliderBlockId = 5688,
};

// The block's notifications.
enum : UINT { kBlockValueSet = 1, kBlockDragging = 2, kBlockRowClicked = 10 };

// Program-wide: 1 shows red, green and blue; 0 the options' colour model. And the row of
// the component the samples step.
extern uint8_t gSliderRgbModel;
extern int gSliderRow;

class HSVRGBwin : public RWindow {
 public:
  // rgb: red, green and blue rows, else the options' colour model.
  HSVRGBwin(TWindow* parent, int id, int x, int y, int width, int sizeMode, bool rgb);
  ~HSVRGBwin() override;
  const char* GetClassName() override { return "HSVRGBwin"; }
  void SetupWindow() override;

  // A Windows colour value (red in the low byte), shown without notifications.
  void SetColor(COLORREF colour);
  COLORREF Color() const { return packed_; }
  int SelectedRow() const { return row_; }
  void SetSelectedRow(int row) { row_ = row; }
  RColorSlider* Slider(int row) const { return sliders_[row]; }

 private:
  // The three values into the packed colour (through the model's conversion).
  void ReadValues();
  void Notify(UINT code);
  void EvHScroll(UINT code, UINT pos, HWND control);
  void EvLButtonDown(UINT keys, const TPoint& p);

  int sizeMode_;
  bool rgb_;
  int pitch_, labelWidth_;
  int row_ = 0;
  int32_t values_[3] = {};
  COLORREF packed_ = 0;
  bool suppress_ = false;
  RStatic* labels_[3] = {};
  RColorSlider* sliders_[3] = {};
  RNumEdit* edits_[3] = {};
  TUpDown* upDowns_[3] = {};

  DECLARE_RESPONSE_TABLE(HSVRGBwin);
};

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
  RColorSlider* Slider(int row) const { return block_->Slider(row); }
  const ColourSamples& Samples() const;
  // The row a click at (x, y) on the marker strip selects, or -1.
  static int MarkerRowAt(int x, int y, int pitch);

 private:
  void ShowColour();
  // The panel's colour from the block's.
  void TakeBlockColour();
  int Component() const { return (gSliderRgbModel ? 3 : 0) + row_; }
  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p);
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

  int sizeMode_;
  int row_;
  int pitch_;
  TButton* switch_[2] = {};
  HSVRGBwin* block_ = nullptr;
  Sel5ColorSample* samples_ = nullptr;

  DECLARE_RESPONSE_TABLE(SliderCPanel);
};
