// LastUseColorPanel: the current picture's last-used colours as 5 x 4 swatches (16 used).
// A click picks (left: basic, right: ground), a double-click picks and closes.
#pragma once
#include "rtx/colour/CCWin.h"
#include "rtx/core/base/PictureRecord.h"

class LastUseColorPanel : public CCWin {
 public:
  LastUseColorPanel(TWindow* parent, int id, int x, int y, bool large);
  const char* GetClassName() override { return "ColorPanel"; }

  void SetColor(uint32_t) override {}  // the panel always shows the list
  int NearestPaletteIndex() override;
  void SelectFirst();
  // While a palette is being edited the swatches keep the colours the entries had (one
  // palette entry per listed colour, the list's own order).
  void SetOutsideEntries(const PalletDef* entries) { outside_ = entries; }
  int Selected() const { return selected_; }
  int CellSize() const { return cell_; }
  // The entry under a point, or -1.
  int HitEntry(int x, int y) const;

 private:
  bool PickAt(const POINT& p);
  void EvPaint();
  void EvLButtonDown(UINT keys, const TPoint& p);
  void EvLButtonDblClk(UINT keys, const TPoint& p);
  void EvRButtonDown(UINT keys, const TPoint& p);

  int cell_;
  int selected_ = -1;
  const PalletDef* outside_ = nullptr;

  DECLARE_RESPONSE_TABLE(LastUseColorPanel);
};
