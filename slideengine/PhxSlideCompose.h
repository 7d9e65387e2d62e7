// The slide of a read picture: laid out with the show's frame and caption, reduced once and
// turned into a screen-ready picture. The step after reading a photo, shared by the show's
// preparation thread and the benchmark; no catalog class.
#pragma once
#include <windows.h>

#include <memory>

#include "albumpicture/ImageRecord.h"
#include "slidefiles/SlideSettings.h"

class PhxItemInfo;
class PhxSlideDraw;
class PhxSlideFrame;
class PhxSlideThread;
class PhxSlideTitle;

struct PhxSlideSource {
  const SlideSettings* settings = nullptr;
  HPALETTE palette = nullptr;
  const PhxSlideFrame* frame = nullptr;
  int screenWidth = 0, screenHeight = 0;
  bool enlarge = false;  // the player's: resampled whenever its place differs in size
};

// The picture is resampled in place when its place differs in size (reduced only, unless the
// source enlarges). thread (optional) is
// asked between the steps whether the slide is still wanted.
PhxSlideDraw* ComposeSlide(const PhxSlideSource& source, PhxItemInfo* entry, ImageRecord& image,
                           std::unique_ptr<PhxSlideTitle> caption, PhxSlideThread* thread);
