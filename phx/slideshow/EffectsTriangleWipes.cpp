// Triangle wipes.
#include "phx/slideshow/EffectFamilies.h"

void FillTriangleWipeEffects(EffectSlot*) {}
