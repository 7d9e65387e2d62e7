// Stretch and zoom transitions.
#include "phx/slideshow/EffectFamilies.h"

void FillStretchEffects(EffectSlot*) {}
