// The built-in filter classes by id: each filter set adds the maker of its ids to the
// list in FilterFactory.cpp. Ids that no set makes give null (the driver then does
// nothing).
#pragma once

#include "rtx/filters/effects/FilterTable.h"

FilterClass* MakeBuiltInFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);
