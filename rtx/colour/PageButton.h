// The page buttons of the colour palette and the chooser: latching buttons 26 x 24 whose
// faces picture their pages (a grid of colour cells, the last-used cells with a pipette,
// three slider bars, two colour ramps, a field of hues fading to dark).
#pragma once
#include "rtx/controls/RButton.h"

class PageButton : public RButton {
 public:
  PageButton(TWindow* parent, int page, int x, int y);
  void PaintFace(HDC dc, const RECT& face) override;
  int Page() const { return page_; }

 private:
  int page_;
};
