// The engine's shared scratch arrays. The feature score uses the template as its work
// window and the tie-point matcher uses it as its template: the two never overlap, and
// neither may be entered again from inside the other (the progress poll starts no engine
// work).
#pragma once
#include "mosaro/engine/EngineTypes.h"

extern ColorSum gTemplateSamples[41][41];
extern ColorSum gSearchSamples[80][80];
