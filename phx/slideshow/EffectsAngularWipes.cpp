// Angular wipes.
#include "phx/slideshow/EffectFamilies.h"

void FillAngularWipeEffects(EffectSlot*) {}
