// What the dialogs of these filters share: the one-shot placement, a slider with its
// numeric edit set to a range and a value, and the hue slider centred on a colour.
#pragma once

#include "framework/RDialog.h"
#include "framework/RNumEdit.h"
#include "rtx/controls/RColorSlider.h"
#include "rtx/controls/RSlider.h"
#include "rtxcom3/rtxcom3.h"

// In the program's one-shot mode the dialog opens at the bottom-right corner of the work
// area (and takes the dark look every dialog takes in that mode).
void PlaceForOneShot(RDialog* dialog);
// Tick step 1 without snapping, the range on both, then the value on both (redrawn).
void SetupSliderRange(RNumEdit* edit, RSlider* slider, int minimum, int maximum, int value);

// The selection mask of a target at a point: an 8-bit mask as it is, a 1-bit mask as 0 or
// 255; 255 without a mask or outside the picture.
uint8_t TargetMaskAt(const Colorpctldef* target, int32_t x, int32_t y);

// A hue slider running -180..180 shows the colour's own hue at position 0: its ramp starts
// half a turn before that hue (colour: red in the low byte).
void CentreHueRamp(RColorSlider* slider, COLORREF colour);
