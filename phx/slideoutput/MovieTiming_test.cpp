// The movie's timing and size rules, and the scale the progress dialog shows.
#include <gtest/gtest.h>

#include <cstring>

#include "phx/slideoutput/MovieRecording.h"

namespace {

TEST(MovieTiming, EverySlideLastsTheInterval) {
  struct Case {
    int interval, transitionTime, effectsOff, photos;
    MovieTiming want;  // transition, hold, total, per slide, per second
  } const cases[] = {
      {5, 0, 0, 3, {20, 30, 150, 50, 10}},  // no transition time: half the interval
      {5, 0, 1, 3, {0, 5, 15, 5, 1}},       // without effects: one frame a second
      {5, 3, 0, 3, {20, 30, 150, 50, 10}},  // two seconds of transition
      {5, 3, 0, 2, {20, 30, 100, 50, 10}},  // a photo missing: one slide less
      {2, 2, 0, 10, {10, 10, 200, 20, 10}},
  };
  for (const Case& c : cases) {
    SlideSettings s;
    std::memset(&s, 0, sizeof s);
    s.intervalSeconds = c.interval;
    s.transitionTime = int16_t(c.transitionTime);
    s.effectsOff = uint8_t(c.effectsOff);
    MovieTiming t;
    MakeMovieTiming(t, s, c.photos);
    SCOPED_TRACE(::testing::Message() << c.interval << " " << c.transitionTime << " " << c.effectsOff);
    EXPECT_EQ(c.want.transitionFrames, t.transitionFrames);
    EXPECT_EQ(c.want.holdFrames, t.holdFrames);
    EXPECT_EQ(c.want.totalFrames, t.totalFrames);
    EXPECT_EQ(c.want.framesPerSlide, t.framesPerSlide);
    EXPECT_EQ(c.want.framesPerSecond, t.framesPerSecond);
  }
}

TEST(MovieTiming, TheMovieSizeFitsItsBounds) {
  struct Case {
    SIZE size, bounds, want;
  } const cases[] = {
      {{1600, 1600}, {640, 480}, {480, 480}},   // the largest sides of a landscape and a portrait photo
      {{1600, 1600}, {1024, 768}, {768, 768}},
      {{300, 200}, {1024, 768}, {300, 200}},    // never enlarged
      {{2000, 500}, {1000, 1000}, {1000, 250}},
  };
  for (const Case& c : cases) {
    SIZE s = c.size;
    FitSizeInto(s, c.bounds);
    EXPECT_EQ(c.want.cx, s.cx) << c.size.cx << "x" << c.size.cy;
    EXPECT_EQ(c.want.cy, s.cy) << c.size.cx << "x" << c.size.cy;
  }
}

// The progress dialog's viewer line as its template has it, filled in: the scale always
// with two digits of hundredths.
TEST(MovieTiming, TheScaleShowsTwoDigitsOfHundredths) {
  HWND dialog = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MOVIE_PROGRESS), nullptr,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_NE(nullptr, dialog) << ::GetLastError();
  char format[128] = {};
  ::GetDlgItemTextA(dialog, IDC_MOVIE_VIEW, format, sizeof format);
  ::DestroyWindow(dialog);
  EXPECT_STREQ("%dﾄﾞｯﾄ x %dﾄﾞｯﾄ (%d.%02d倍)", format);
  struct Case {
    int hundredths;
    const char* want;
  } const cases[] = {
      {9, "320ﾄﾞｯﾄ x 240ﾄﾞｯﾄ (0.09倍)"},
      {100, "320ﾄﾞｯﾄ x 240ﾄﾞｯﾄ (1.00倍)"},
      {50, "320ﾄﾞｯﾄ x 240ﾄﾞｯﾄ (0.50倍)"},
      {125, "320ﾄﾞｯﾄ x 240ﾄﾞｯﾄ (1.25倍)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, ViewSizeText(format, 320, 240, c.hundredths)) << c.hundredths;
}

}  // namespace
