// ColorPanel: the palette grid page. The cells show the current picture's palette (black
// and white for 1-bit pictures, the grey ramp while a plane of a full-colour or grey
// picture is edited); a left click picks, a right click picks a ground colour, a
// double-click picks and closes. In the rearranging mode a drag from one cell to another
// copies the dragged colour into the target entry (of the grid and of the picture).
#pragma once
#include "rtx/colour/CCWin.h"
#include "rtx/colour/ColourGrid.h"
#include "rtxcom3/rtxcom3.h"

class ColorPanel : public CCWin {
 public:
  enum : int { kPickMode = 0, kRearrangeMode = 2 };
  ColorPanel(TWindow* parent, int id, int x, int y, bool large, int mode = kPickMode);
  const char* GetClassName() override { return "ColorPanel"; }

  void SetColor(uint32_t value) override;
  int NearestPaletteIndex() override;
  bool Relayout() override;
  void Refresh() override;
  int SelectedIndex() const { return entries_[selected_].index; }
  // The selected entry shows a new colour (0x00RRGGBB).
  void SetEntryColor(uint32_t rgb);
  const ColourGridLayout& Layout() const { return layout_; }

 private:
  void FillEntries();
  void PaintCell(HDC dc, int entry);
  void PickAt(const POINT& p);
  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p);
  void EvLButtonUp(UINT keys, const TPoint& p);
  void EvLButtonDblClk(UINT keys, const TPoint& p);
  void EvRButtonDown(UINT keys, const TPoint& p);
  void EvRButtonUp(UINT keys, const TPoint& p);
  void EvMouseMove(UINT keys, const TPoint& p);

  int mode_;
  bool large_;
  ColourGridLayout layout_;
  PalletDef entries_[256] = {};
  int selected_ = 0;  // the cell carrying the selection frame
  bool captured_ = false;
  bool dragging_ = false;
  bool doubleClick_ = false;

  DECLARE_RESPONSE_TABLE(ColorPanel);
};
