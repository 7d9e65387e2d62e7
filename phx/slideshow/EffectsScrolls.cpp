// Scrolls: straight and diagonal pushes.
#include "phx/slideshow/EffectFamilies.h"

void FillScrollEffects(EffectSlot*) {}
