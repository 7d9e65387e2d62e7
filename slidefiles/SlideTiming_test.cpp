// The effect choice and the speed mapping of the settings record.
#include "slidefiles/SlideTiming.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rtxcom3/ScreenDither.h"

namespace {

SlideSettings Settings(int autoAdvance, int interval, int transitionTime) {
  SlideSettings s;
  std::memset(&s, 0, sizeof s);
  s.autoAdvance = autoAdvance;
  s.intervalSeconds = interval;
  s.transitionTime = int16_t(transitionTime);
  return s;
}

TEST(SlideTiming, SpeedPercentAndDurationFollowTheRecord) {
  struct Case {
    int autoAdvance, interval, transitionTime, percent;
  } const cases[] = {
      {1, 5, 0, 50},    // the defaults
      {1, 5, 1, 90},    // zero seconds: p = 50 / 5
      {0, 5, 12, 0},    // 11 s over the manual base of 10 s: clamped
      {0, 5, 0, 75},    // manual: half the interval, 2 s of 10
      {1, 1, 0, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.percent, SpeedToPercent(Settings(c.autoAdvance, c.interval, c.transitionTime)))
        << c.autoAdvance << " " << c.interval << " " << c.transitionTime;

  struct Duration {
    int autoAdvance, interval, percent, ms;
  } const durations[] = {
      {1, 5, 50, 2520},           // the defaults
      {1, 1, 100, 0},
      {0, 5, 0, 10050},
      {0, 5, 100, 50},
      {1, 3600, 0, 3618000},      // an hour at speed 0 stays exact
      {1, 2000000000, 0, INT32_MAX},  // far beyond 32 bits: clamped, not wrapped
  };
  for (const Duration& d : durations)
    EXPECT_EQ(d.ms, PercentToSpeed(Settings(d.autoAdvance, d.interval, 0), d.percent)) << d.interval << " " << d.percent;
}

TEST(SlideTiming, TheEffectChoiceIsOffStoredOrDrawnBelowTheCount) {
  SlideSettings s = Settings(1, 5, 0);
  s.effectsOff = 1;
  s.randomEffect = 1;
  s.effectNumber = 7;
  EXPECT_EQ(-1, ChooseEffectNumber(s));
  s.effectsOff = 0;
  s.randomEffect = 0;
  EXPECT_EQ(7, ChooseEffectNumber(s));
  s.effectNumber = -3;  // sign-extended as stored
  EXPECT_EQ(-3, ChooseEffectNumber(s));
  s.randomEffect = 1;
  ForcePaletteScreen(true);
  EXPECT_EQ(127, EffectCount());
  for (int i = 0; i < 20; ++i) {
    const int n = ChooseEffectNumber(s);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 127);
  }
  ForcePaletteScreen(false);
  EXPECT_EQ(132, EffectCount());
}

}  // namespace
