/*
 * Picks the filter class for an id and returns a new object, which the caller must delete, bound
 * to the given target, palette and backup.
 */
#include "rtx/filters/tones/ToneFilterSet.h"

#include "rtx/filters/tones/GammaFilter.h"
#include "rtx/filters/tones/LevelFilter.h"
#include "rtx/filters/tones/Sepia.h"
#include "rtx/filters/tones/ToneFilters.h"

FilterClass* MakeToneFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterGamma: return new GammaTransForm(target, palette, backup);
    case kFilterPosterize: return new Posterize(target, palette, backup);
    case kFilterBlackWhite: return new ReverseBlackWhite(target, palette, backup);
    case kFilterLevels: return new LevelConvert(target, palette, backup);
    case kFilterAutoLevels: return new AutoLevelConvert(target, palette, backup);
    case kFilterSepia: return new Sepia(target, palette, backup);
    // Null tells the caller that the id belongs to no tone filter.
    default: return nullptr;
  }
}
