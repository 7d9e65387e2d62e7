// The maker of the built-in filters with colour and tone dialogs: photo adjustment, white
// balance, automatic brightness, channel off and conversion, the scroll and the emboss. Null for any other id.
#pragma once

#include "rtx/filters/effects/FilterTable.h"

FilterClass* MakeSecondSetFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);
