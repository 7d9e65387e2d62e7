// The maker of the built-in filters of this set: photo adjustment, white balance, automatic
// brightness, channel off and conversion, tone curve, variations, single colour, similar
// colours, woodcut, scroll, emboss, ripples, edge decoration and cross. Null for any other id.
#pragma once

#include "rtx/filters/effects/FilterTable.h"

FilterClass* MakeSecondSetFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);
