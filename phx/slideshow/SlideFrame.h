// The decorative frames of the slide show: the named pictures of the slide frame library
// "frame\slideframe.dlb" in the program folder.
#pragma once
#include <string>

#include "albumpicture/ImageRecord.h"

// The slide frame library in the program folder.
std::string SlideFrameLibraryPath();
// Fills the picture with the first frame of that name (letter case counts); the picture
// is zeroed first and stays so when the frame or the library is missing, which throw the
// program's message 11500 or 11501.
void LoadSlideFramePicture(ImageRecord& picture, const char* name);
