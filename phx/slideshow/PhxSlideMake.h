// The slide of a photo entry as the show's preparation thread makes it: the photo read at
// the size the screen needs, then composed (PhxSlideCompose.h).
#pragma once
#include "slideengine/PhxSlideCompose.h"
#include "slideengine/PhxSlideThread.h"

PhxSlideMaker MakePhotoSlideMaker(const PhxSlideSource& source);
