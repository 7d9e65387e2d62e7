// The tone filters' classes by id, for the filter factory: gamma, posterize, black and
// white swapped, automatic levels.
#pragma once

#include "rtx/filters/effects/FilterTable.h"

FilterClass* MakeToneFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);
