// Shape wipes.
#include "phx/slideshow/EffectFamilies.h"

void FillShapeWipeEffects(EffectSlot*) {}
