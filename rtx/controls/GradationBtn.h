// A push button of a filter or tool dialog whose face shows a gradation, rendered once
// per change into a swatch of the button's size (24-bit, or 8-bit grey for dialogs whose
// picture is not 24-bit).
#pragma once

#include "rtx/controls/RButton.h"
#include "rtx/raster/FillEngine.h"
#include "rtxcom3/rtxcom3.h"

class GradationBtn : public RButton {
 public:
  GradationBtn(TWindow* parent, int controlId);
  ~GradationBtn() override;
  // 8-bit grey rendering from now on; called once, right after construction.
  void UseGreyPalette();
  void PaintFace(HDC dc, const RECT& face) override;

  Colorpctldef Swatch{};
  PalletDef* Palette = nullptr;
  uint32_t Reverse = 0;
  int32_t Grey = 0;
};

// Renders the gradation over the whole swatch, from its last stop to its first when the
// button's Reverse is set; the caller invalidates the button. Nothing is rendered when
// the swatch cannot be allocated.
void RenderGradationSwatch(GradationBtn* button, const GradationDef& gradation);
