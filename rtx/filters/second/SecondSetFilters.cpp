#include "rtx/filters/second/SecondSetFilters.h"

#include "rtx/filters/second/ColorAdjust.h"

FilterClass* MakeSecondSetFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterColorAdjust: return new ColorAdjust(target, palette, backup);
    default: return nullptr;
  }
}
