// What the dialogs of these filters share: the one-shot placement and a slider with its
// numeric edit set to a range and a value.
#pragma once

#include "framework/RDialog.h"
#include "framework/RNumEdit.h"
#include "rtx/controls/RSlider.h"

// In the program's one-shot mode the dialog opens at the bottom-right corner of the work
// area (and takes the dark look every dialog takes in that mode).
void PlaceForOneShot(RDialog* dialog);
// Tick step 1 without snapping, the range on both, then the value on both (redrawn).
void SetupSliderRange(RNumEdit* edit, RSlider* slider, int minimum, int maximum, int value);
