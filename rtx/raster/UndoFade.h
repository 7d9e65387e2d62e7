// The undo fader's arithmetic: moves every pixel of a target from the image after the last
// change towards the image before it by a percentage, optionally only where the picture is
// brighter or darker than a reference, weighted by the target's 8-bit mask (0 full effect,
// 255 untouched).
#pragma once
#include <cstdint>

#include "rtxcom3/rtxcom3.h"

struct UndoFadeSettings {
  int32_t amount;      // percent 0..100
  int32_t reference;   // 0..255
  uint8_t limitRange;
  uint8_t brighterPart;
  uint8_t judgeBefore;
};

// target, after and before: the same size and depth (24-bit blue, green, red, or 8-bit
// grey), rows of target.rowBytes. target.mask (8-bit, maskRowBytes) is the weight when set.
void FadeImage(const UndoFadeSettings& settings, const Colorpctldef& target, const uint8_t* after,
               const uint8_t* before);
// The brightness the range test uses: (299 R + 587 G + 114 B + 5) / 1000.
int32_t FadeBrightness(uint8_t blue, uint8_t green, uint8_t red);
