// The slide of a photo entry as the show's preparation thread makes it: the photo read at
// the size the screen needs, laid out with the show's frame and caption, reduced once and
// turned into a screen-ready picture.
#pragma once
#include <windows.h>

#include "phx/slideoutput/SlideSettings.h"
#include "phx/slideshow/PhxSlideThread.h"

class PhxSlideFrame;

struct PhxSlideSource {
  const SlideSettings* settings = nullptr;
  HPALETTE palette = nullptr;
  const PhxSlideFrame* frame = nullptr;
  int screenWidth = 0, screenHeight = 0;
};

PhxSlideMaker MakePhotoSlideMaker(const PhxSlideSource& source);
