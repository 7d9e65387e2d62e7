// RColorSlider: a horizontal slider whose track shows how the colour changes along one
// component (a ColourRampType). RsampleColor: a push button showing one colour, the
// program's colour well.
#pragma once
#include <cstdint>
#include <vector>

#include "rtx/controls/RButton.h"
#include "rtx/controls/RSlider.h"

class RColorSlider : public RHSlider {
 public:
  RColorSlider(int rampType, TWindow* parent, int resourceId);
  RColorSlider(int rampType, TWindow* parent, int id, int x, int y, int w, int h);
  const char* GetClassName() override { return "RColorSlider"; }

  // A new hue drops the ramp and repaints; the same hue changes nothing.
  void SetHue(int hue);
  int Hue() const { return hue_; }
  bool HasRamp() const { return !ramp_.empty(); }
  void PaintTrack(HDC dc) override;

 private:
  int type_;
  int hue_ = 0;
  int rampWidth_ = 0, rampHeight_ = 0;
  int builds_ = 0;
  std::vector<uint8_t> ramp_;
};

class RsampleColor : public RButton {
 public:
  // colour: a Windows colour value (red in the low byte).
  RsampleColor(TWindow* parent, int resourceId, COLORREF colour);
  RsampleColor(TWindow* parent, int id, COLORREF colour, int x, int y, int w, int h);

  void SetColor(COLORREF colour);
  COLORREF Color() const { return colour_; }
  void PaintFace(HDC dc, const RECT& face) override;
  // Unframed, the whole control is the colour: no bevel, no focus, no pressed look.
  void ODADrawEntire(DRAWITEMSTRUCT& dis) override;
  void ODAFocus(DRAWITEMSTRUCT& dis) override;
  void ODASelect(DRAWITEMSTRUCT& dis) override;

  bool framed = true;  // bevel and focus drawn

 private:
  COLORREF colour_;
};
