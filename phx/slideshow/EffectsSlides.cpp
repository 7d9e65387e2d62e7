// Slides: straight, split and diagonal.
#include "phx/slideshow/EffectFamilies.h"

void FillSlideEffects(EffectSlot*) {}
