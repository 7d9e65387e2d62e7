/*
 * Turns a settings record into what one change of slide needs: an effect number, a speed
 * percentage and a duration in milliseconds. Both speed mappings scale by the slide interval when
 * autoAdvance is 1 and by ten seconds otherwise.
 */
#include "slidefiles/SlideTiming.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "rtxcom3/ScreenDither.h"

int EffectCount() { return IsPaletteScreen() ? 127 : 132; }

int ChooseEffectNumber(const uint8_t* choice) {
  if (choice[0]) return -1;
  int16_t number;
  // Copied bytewise because the number sits at odd offset 691 of the packed record.
  std::memcpy(&number, choice + 2, sizeof number);
  if (!choice[1]) return number;
  // Seeded at every call: two draws within one second give the same effect.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  return std::rand() % EffectCount();
}

int SpeedToPercent(const SlideSettings& s) {
  // A nonzero time is stored as seconds plus one, leaving 0 to mean half the interval: 5 s gives t
  // = 2, p = 250 / 5 = 50.
  const int64_t t = s.transitionTime != 0 ? s.transitionTime - 1 : s.intervalSeconds / 2;
  const int64_t base = s.autoAdvance == 1 ? s.intervalSeconds : 10;
  if (base == 0) return 100;
  int64_t p = (t * 100 + 50) / base;
  if (p < 0) p = 0;
  if (p > 100) p = 100;
  return static_cast<int>(100 - p);
}

int PercentToSpeed(const SlideSettings& s, int percent) {
  int64_t ms;
  if (s.autoAdvance == 1)
    ms = ((100 - int64_t(percent)) * s.intervalSeconds + s.intervalSeconds / 2) * 10;
  else
    ms = (100 - int64_t(percent)) * 100 + 50;
  if (ms > INT_MAX) ms = INT_MAX;
  if (ms < 0) ms = 0;
  return static_cast<int>(ms);
}
