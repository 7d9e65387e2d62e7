// A control that shows an unfiltered picture beside a filter's sample, centred; outside an
// 8-bit selection mask it can show the picture faded toward the transparency pattern.
#pragma once

#include "rtx/controls/RControl.h"
#include "rtxcom3/rtxcom3.h"

class OrignalSampleCtl : public RControl {
 public:
  OrignalSampleCtl(TWindow* parent, int controlId);
  ~OrignalSampleCtl() override;

  // Keeps its own copy of the picture's pixels (nothing shown when memory is short) and the
  // palette pointer; keepOutsideMask false fades the copy where an 8-bit mask is weak. The
  // copy has no mask.
  void SetPicture(bool keepOutsideMask, const Colorpctldef* picture, const PalletDef* palette);
  const Colorpctldef& Picture() const { return picture_; }

 protected:
  void EvPaint();

 private:
  Colorpctldef picture_{};
  const PalletDef* palette_ = nullptr;

  DECLARE_RESPONSE_TABLE(OrignalSampleCtl);
};
