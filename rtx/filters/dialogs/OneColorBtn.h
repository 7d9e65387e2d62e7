// A push button of a filter or tool dialog whose face shows one colour. The owner writes
// Color (a program colour, or a palette index when the current picture is not 24-bit, or
// an index into the button's own palette once it has one) and invalidates the button.
#pragma once

#include "platform/Scoped.h"
#include "rtx/controls/RButton.h"
#include "rtxcom3/rtxcom3.h"

class OneColorBtn : public RButton {
 public:
  OneColorBtn(TWindow* parent, int controlId);
  // A palette of the 256 entries of a grey or palette picture; a second call replaces the
  // first. Without memory for it the button stays without one.
  void SetPalette(const PalletDef* entries);
  HPALETTE Palette() const { return palette_.Get(); }
  void PaintFace(HDC dc, const RECT& face) override;

  uint32_t Color = 0;

 private:
  ScopedGdiObject<HPALETTE> palette_;
};
