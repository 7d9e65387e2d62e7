// Four-way slides and triangle slides.
#include "phx/slideshow/EffectFamilies.h"

void FillFourWaySlideEffects(EffectSlot*) {}
