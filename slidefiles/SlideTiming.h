// The transition choices of a slide show taken from its settings record: which effect the
// next change of slide plays, and how the speed percentage of the show's control maps to
// and from the record's transition time.
#pragma once
#include <cstdint>

#include "slidefiles/SlideSettings.h"

// Usable transition effects: 132 on screens of more than 8 bits a pixel, 127 on palette
// screens (the last five need true colour).
int EffectCount();

// The effect choice is the four bytes at 689 of a settings record (effects off, random,
// the effect number as int16). -1: no transition; else the stored number or, with random,
// rand() mod EffectCount() after seeding with the time in seconds.
int ChooseEffectNumber(const uint8_t* choice);
inline int ChooseEffectNumber(const SlideSettings& settings) {
  return ChooseEffectNumber(reinterpret_cast<const uint8_t*>(&settings.effectsOff));
}

// The speed percentage (0 slowest .. 100 fastest) the record's transition time stands for.
int SpeedToPercent(const SlideSettings& settings);
// The duration in ms of a transition at that speed. Computed in 64 bits: a long interval at
// speed 0 overflows 32-bit arithmetic nowhere near, but the result is clamped to INT32_MAX.
int PercentToSpeed(const SlideSettings& settings, int percent);
