// The strip under a tone dialog's graph that shows the ramp of the channel being edited:
// grey, red, green or blue from 0 at the left to 255 at the right.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/controls/RControl.h"
#include "rtxcom3/rtxcom3.h"

class GradationBelt : public RControl {
 public:
  GradationBelt(TWindow* parent, int controlId);

  // Channel 0 red, 1 green, 2 blue, anything else grey. Rebuilds the ramp; the caller
  // invalidates the control.
  void SetMode(int32_t channel);
  void Rebuild();
  // The ramp as painted (24-bit, the control's size; empty before the first paint).
  const Colorpctldef& Picture() const { return picture_; }

 protected:
  void EvPaint();

 private:
  Colorpctldef picture_{};
  std::vector<uint8_t> bits_;
  int32_t type_ = 2;

  DECLARE_RESPONSE_TABLE(GradationBelt);
};
