// What the option panels of the tools share: the four linked controls that edit one
// numeric setting (check box, slider, number edit, up-down), a plain sub-panel base that
// hands the panels' controls their small font and their slider notifications, and the
// settings arithmetic of the panels kept apart from the windows so that tables test it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TControl.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"

class RHSlider;
class RNumEdit;

// One numeric setting with an on/off switch: the four controls in this order.
struct SliderGroup {
  TCheckBox* check = nullptr;
  RHSlider* slider = nullptr;
  RNumEdit* edit = nullptr;
  TUpDown* upDown = nullptr;

  // Range, value, the box and the enabling of the three value controls.
  void SetRange(int minimum, int maximum);
  void SetValue(int value);
  int Value() const;
  void SetChecked(bool on);
  bool Checked() const;
  void EnableValues(bool on);
};

// Makes the group's controls as children of the sub-panel (made with it): the check box
// (baseId, at x, y, 84 x 18), the slider (baseId + 1, x + 16, y + 22), the edit (baseId + 2,
// digits only, three of them, clamped) and its up-down (baseId + 3).
void CreateSliderGroup(SliderGroup& group, TWindow* subPanel, int baseId, const char* label, int x, int y,
                       int sliderWidth);

// A grid of equal cells of which one is selected (the preset tips, the spray's sizes and
// dot sizes): a click on an enabled cell other than the selected one selects it and is a
// command of the grid's id; a click on the selected or a disabled cell changes nothing.
// Cells are numbered row by row; draw paints one cell's contents.
class PresetGrid : public TWindow {
 public:
  using Drawer = void (*)(HDC dc, const RECT& cell, int index);
  PresetGrid(TWindow* parent, int id, int x, int y, int columns, int rows, int cellWidth, int cellHeight,
             Drawer draw);
  const char* GetClassName() override { return "RtxPresetGrid"; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  int Selected() const { return selected_; }
  void Select(int cell);
  // The cell under a client point (the cell's last row and column excluded), or -1.
  int CellAt(POINT p) const;

 private:
  int columns_, rows_, cellWidth_, cellHeight_;
  Drawer draw_;
  int selected_ = -1;
  unsigned enabled_ = ~0u;
};

// A sub-panel with the panels' small font; slider notifications come as OnSlider (the
// final position only: thumb released, or a typed value committed through the edit).
class PanelPage : public SSubCtlWindow {
 public:
  PanelPage(TWindow* panel, int id, int width, int height);
  void SetupWindow() override;
  const char* GetClassName() override { return "RtxPanelPage"; }
  void GetWindowClass(WNDCLASSA& wc) override;

  void EvHScroll(UINT code, UINT position, HWND control);

 protected:
  virtual void OnSlider(int /*id*/) {}
  // While the page loads its controls, their notifications change nothing.
  bool loading_ = false;

  DECLARE_RESPONSE_TABLE(PanelPage);
};

// Up-downs write their first position into their edits, which then wait to commit that
// text and take no value meanwhile: the text of every number edit among the window's
// children is taken at once, so that the window can load its values.
void SettleNumberEdits(HWND window);

// The window size of a panel whose client area under its caption is clientHeight high.
int PanelWindowHeight(int clientHeight);
// "設定", the caption of the pen and fill panels.
const char* PanelCaption();

// A picture of 24 bits per pixel or a grey one (a soft tip, transparency, soft edges).
bool CurrentPictureFullColour();

// A value with an off bit: 32-bit fields keep the value in bits 0-30 and the off bit in
// bit 31, byte fields the value in bits 0-6 and the off bit in bit 7.
inline uint32_t WithValue32(uint32_t field, int value) { return (field & 0x80000000u) | ((uint32_t)value & 0x7FFFFFFFu); }
inline uint32_t WithOff32(uint32_t field, bool off) { return off ? field | 0x80000000u : field & 0x7FFFFFFFu; }
inline uint8_t WithValue8(uint8_t field, int value) { return (uint8_t)((field & 0x80) | (value & 0x7F)); }
inline uint8_t WithOff8(uint8_t field, bool off) { return (uint8_t)(off ? field | 0x80 : field & 0x7F); }
