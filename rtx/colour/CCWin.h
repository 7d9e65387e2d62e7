// CCWin: the base of every colour panel (palette grid, last-used colours, sliders). A panel
// shows a colour and tells its parent of a pick with WM_COMMAND: its id, code 0 (a pick)
// or 5 (a double-click: pick and close). The parent then reads Colour(), GroundPick() and
// NearestPaletteIndex().
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/controls/RControl.h"

// Panel ids and the codes they notify with.
enum : int {
  kColorPanelId = 5770,
  kLastUseColorPanelId = 5771,
  kSliderCPanelId = 5772,
  kGradationCPanelId = 5773,
  kSqureCMapId = 5774,
};
enum : UINT { kPanelPicked = 0, kPanelPickedAndClose = 5 };

// A value with this bit is a palette index in its low byte.
constexpr uint32_t kColourIsIndex = 0x80000000u;

class CCWin : public RControl {
 public:
  CCWin(TWindow* parent, int id, int x, int y, int w, int h);

  // Shows a colour: 0x00RRGGBB, or a palette index with kColourIsIndex.
  virtual void SetColor(uint32_t value) = 0;
  // The palette index the parent stores beside the colour.
  virtual int NearestPaletteIndex();
  // Adapts to the current picture; answers whether anything changed.
  virtual bool Relayout() { return false; }
  virtual void Refresh() { Invalidate(false); }

  void SetupWindow() override;
  uint32_t Colour() const { return colour_; }
  bool GroundPick() const { return ground_ != 0; }

 protected:
  void Notify(UINT code);
  bool EvEraseBkgnd(HDC dc);

  uint32_t colour_ = 0;
  int ground_ = 0;

  DECLARE_RESPONSE_TABLE(CCWin);
};

// Fills a rectangle (right and bottom excluded) with a 0x00RRGGBB colour.
void FillRgb(HDC dc, const RECT& r, uint32_t rgb);
