// The frame of the album program's show, read from the slide frame library. Apart from the
// rest of the frame so that the player, whose frames come from its data file, links no
// library reader.
#include "slideengine/PhxSlideFrame.h"
#include "phx/slideshow/SlideFrame.h"

PhxSlideFrame::PhxSlideFrame(const char* name, HPALETTE palette) : palette_(palette) {
  ScopedImage picture;
  LoadSlideFramePicture(*picture, name);
  Make(*picture, name);
}
