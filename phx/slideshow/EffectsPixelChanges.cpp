// Dissolve, fades, mosaic, overlap and dithering.
#include "phx/slideshow/EffectFamilies.h"

void FillPixelChangeEffects(EffectSlot*) {}
