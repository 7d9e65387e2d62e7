// Straight, corner and diagonal wipes and blinds.
#include "phx/slideshow/EffectFamilies.h"

void FillWipeEffects(EffectSlot*) {}
