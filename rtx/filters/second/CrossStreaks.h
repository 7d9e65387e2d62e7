// Cross-screen streaks: every pixel at least as bright as the threshold sends one to four
// lines of light at a chosen angle, fading with distance, in its own or a chosen colour;
// streaks only ever lighten. An option lays a finer, smoothed star with a bright centre.
// The settings are kept for the program's run.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/filters/effects/FilterTable.h"

constexpr int32_t kFilterCross = 4390;

struct CrossSettings {
  int32_t length = 15;     // 1 .. 50
  int32_t strength = 30;   // 1 .. 100
  int32_t threshold = 230; // 128 .. 255
  int32_t shape = 2;       // lines through a pixel, 1 .. 4
  int32_t angle = 45;      // 0 .. 359
  uint8_t brightCentre = 0;
  uint8_t ownColour = 1;
  uint32_t colour = 0xFFFFFF;  // red in bits 0-7, blue in 16-23
};
extern CrossSettings LastCross;

class Cross : public FilterClass {
 public:
  using FilterClass::FilterClass;
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  CrossSettings settings{1, 1, 255, 2, 0, 0, 1, 0xFFFFFF};
};

// From source (the target's layout) into target, whose pixels already hold source; the
// length scaled down below zoom 16. 1 done, 0 stopped or short of memory.
int32_t DrawCrossStreaks(const Cross& filter, FilterProgress progress, const uint8_t* source, Colorpctldef* target,
                         int32_t zoom);
