/*
 * Turns a filter id into a new filter object working on the given picture, palette and backup; the
 * caller owns the result, and an id outside these eight gives a null pointer, which has to be
 * checked before use.
 */
#include "rtx/filters/deform/Distortion.h"
#include "rtx/filters/deform/PathBlurs.h"
#include "rtx/filters/deform/Spiral.h"
#include "rtx/filters/deform/TilesOverlap.h"

FilterClass* MakeDeformFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup) {
  switch (id) {
    case kFilterLens: return new Lens(target, palette, backup);
    case kFilterRipple: return new Ripple(target, palette, backup);
    case kFilterPolar: return new PolarCoordinates(target, palette, backup);
    case kFilterSpiral: return new Spiral(target, palette, backup);
    case kFilterTiles: return new Tiles(target, palette, backup);
    case kFilterOverlap: return new Overlap(target, palette, backup);
    case kFilterSpBlur: return new SpBlur(target, palette, backup);
    case kFilterCrossBlur: return new CrossBlur(target, palette, backup);
    default: return nullptr;
  }
}
