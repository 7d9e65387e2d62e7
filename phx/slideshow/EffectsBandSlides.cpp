// Alternating band slides.
#include "phx/slideshow/EffectFamilies.h"

void FillBandSlideEffects(EffectSlot*) {}
