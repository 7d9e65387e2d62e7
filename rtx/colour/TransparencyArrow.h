// The transparency dialog's direction control: the gradation dialogs' arrow field over a
// plain ramp, turned by the dialog's angle.
#pragma once

#include "rtx/controls/TransparencyDialog.h"

// What the transparency dialog makes its direction control with.
const TransparencyDirection& TransparencyArrowDirection();
