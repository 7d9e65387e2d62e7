#include "rtx/filters/second/SecondSetDialogs.h"

#include "rtx/core/FrameworkSettings.h"

void PlaceForOneShot(RDialog* dialog) {
  if (OneShotMode) dialog->SetPlacementByte(kPlaceCorner);
}

void SetupSliderRange(RNumEdit* edit, RSlider* slider, int minimum, int maximum, int value) {
  slider->tickStep = 1;
  slider->snapToTicks = 0;
  edit->SetRange(minimum, maximum);
  slider->SetRange(minimum, maximum, true);
  edit->SetValue(value);
  slider->SetPosition(value, true);
}
