// Shutters, second page turn and band wipes.
#include "phx/slideshow/EffectFamilies.h"

void FillShutterEffects(EffectSlot*) {}
