// The wipe, slide and push effects through the effect tables: each pixel handler's frame at the
// cases that pin its geometry, at 24 and 8 bits; the rules every frame of an uncovering effect
// keeps; and the screen handlers on DIB-section DCs against a late first call and against the
// pixel handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "slideengine/EffectTestBench.h"

using effect_bench::Frame;
using effect_bench::kNew;
using effect_bench::kOld;
using effect_bench::ScreenRun;
using effect_bench::Source;

namespace {

// A point of a frame and what it must show.
struct Expect {
  int x, y;
  effect_bench::Kind kind;
  int sx, sy;
};
struct Case {
  const char* what;
  int effect, width, height, r;
  std::vector<Expect> points;
};

std::string Describe(const Source& s) {
  const char* names[] = {"old", "new", "white", "black", "other"};
  return std::string(names[s.kind]) + "(" + std::to_string(s.sx) + "," + std::to_string(s.sy) + ")";
}

void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Frame frame(c.width, c.height, 24);
    frame.RunPixel(unsigned(c.effect), c.r);
    for (const Expect& e : c.points) {
      const Source want{e.kind, e.sx, e.sy};
      EXPECT_EQ(Describe(want), Describe(frame.At(e.x, e.y)))
          << c.what << ": effect " << c.effect << " at r " << c.r << ", pixel " << e.x << "," << e.y;
    }
  }
}

// The 8-bit frame shows the old and new picture exactly where the 24-bit frame does, for the
// effects the palette screen plays (0-126).
void CheckEightBitsFollow(const std::vector<int>& effects, int w, int h) {
  for (int n : effects)
    for (int r : {1, 25, 50, 75, 99}) {
      Frame deep(w, h, 24), flat(w, h, 8);
      deep.RunPixel(unsigned(n), r);
      flat.RunPixel(unsigned(n), r);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const Source d = deep.At(x, y), f = flat.At(x, y);
          uint8_t expected = d.kind == effect_bench::kWhite ? 255 : 0;
          if (d.kind <= kNew) effect_bench::Encode(&expected, 8, d.kind == kNew, d.sx, d.sy);
          const uint8_t got = flat.work[size_t(h - 1 - y) * flat.rowBytes + x];
          if (f.kind != d.kind || got != expected) ++wrong;
        }
      EXPECT_EQ(0, wrong) << "effect " << n << " at r " << r << " on " << w << "x" << h;
    }
}

std::vector<int> Range(std::initializer_list<std::pair<int, int>> spans) {
  std::vector<int> list;
  for (auto s : spans)
    for (int n = s.first; n <= s.second; ++n) list.push_back(n);
  return list;
}

const std::vector<int> kUncovering = Range({{0, 27}});  // wipes, triangle wipes, page turns, blinds
const std::vector<int> kMoving = Range({{28, 63}});     // slides, four-way slides, band slides, pushes
const std::vector<int> kAll = Range({{0, 63}});

TEST(MovingEffects, WipesAndBlindsMeetTheirCases) {
  std::vector<Case> cases = {
      {"wipe from the right keeps 633 columns old", 0, 640, 480, 99,
       {{632, 0, kOld, 632, 0}, {633, 0, kNew, 633, 0}, {639, 479, kNew, 639, 479}}},
      {"wipe from the left", 1, 640, 480, 75, {{159, 5, kNew, 159, 5}, {160, 5, kOld, 160, 5}}},
      {"wipe from the top", 2, 640, 480, 75, {{9, 119, kNew, 9, 119}, {9, 120, kOld, 9, 120}}},
      {"wipe from the bottom", 3, 640, 480, 75, {{9, 359, kOld, 9, 359}, {9, 360, kNew, 9, 360}}},
      {"closing rows leave the four middle rows", 10, 64, 480, 1,
       {{3, 237, kNew, 3, 237}, {3, 238, kOld, 3, 238}, {3, 241, kOld, 3, 241}, {3, 242, kNew, 3, 242}}},
      {"closing columns", 8, 640, 48, 50,
       {{159, 1, kNew, 159, 1}, {160, 1, kOld, 160, 1}, {479, 1, kOld, 479, 1}, {480, 1, kNew, 480, 1}}},
      {"opening columns", 9, 640, 48, 50,
       {{159, 1, kOld, 159, 1}, {160, 1, kNew, 160, 1}, {479, 1, kNew, 479, 1}, {480, 1, kOld, 480, 1}}},
      {"opening rows", 11, 64, 480, 50,
       {{1, 119, kOld, 1, 119}, {1, 120, kNew, 1, 120}, {1, 359, kNew, 1, 359}, {1, 360, kOld, 1, 360}}},
      {"corner wipe keeps the bottom-right quarter", 16, 640, 480, 50,
       {{320, 240, kOld, 320, 240}, {319, 240, kNew, 319, 240}, {320, 239, kNew, 320, 239}, {639, 479, kOld, 639, 479}}},
      {"corner wipe keeps the top-left quarter", 19, 640, 480, 50,
       {{319, 239, kOld, 319, 239}, {320, 239, kNew, 320, 239}, {319, 240, kNew, 319, 240}}},
      {"page turn from the top left", 20, 640, 480, 50,
       {{0, 0, kNew, 0, 0}, {639, 479, kOld, 639, 479}}},
      {"blinds of 81 and 80 columns on 643", 24, 643, 8, 50,
       {{39, 0, kOld, 39, 0}, {40, 0, kNew, 40, 0}, {80, 0, kNew, 80, 0}, {81, 0, kOld, 81, 0},
        {121, 0, kNew, 121, 0}, {282, 0, kOld, 282, 0}, {283, 0, kNew, 283, 0}, {642, 0, kNew, 642, 0}}},
      {"blinds growing from the left", 25, 643, 8, 50,
       {{40, 0, kNew, 40, 0}, {41, 0, kOld, 41, 0}, {81, 0, kNew, 81, 0}}},
      {"horizontal blinds counted from the bottom", 26, 8, 483, 50,
       {{0, 452, kNew, 0, 452}, {0, 453, kOld, 0, 453}, {0, 482, kOld, 0, 482}, {0, 269, kNew, 0, 269},
        {0, 270, kOld, 0, 270}}},
      // Triangle wipes.
      {"chevron from the right at r 99", 4, 640, 480, 99,
       {{626, 0, kOld, 626, 0}, {627, 0, kNew, 627, 0}, {627, 479, kNew, 627, 479}, {639, 240, kOld, 639, 240}}},
      {"old triangle stands on the bottom edge", 6, 640, 480, 50,
       {{318, 0, kNew, 318, 0}, {319, 0, kOld, 319, 0}, {320, 0, kOld, 320, 0}, {321, 0, kNew, 321, 0},
        {0, 479, kOld, 0, 479}, {639, 479, kOld, 639, 479}}},
      {"two chevrons still leave old at the top middle", 12, 640, 480, 25,
       {{320, 0, kOld, 320, 0}, {0, 0, kNew, 0, 0}}},
      {"one row shows the new picture whole", 5, 7, 1, 50, {{0, 0, kNew, 0, 0}, {6, 0, kNew, 6, 0}}},
      {"one row shows the new picture whole", 12, 7, 1, 50, {{3, 0, kNew, 3, 0}}},
      {"one row shows the new picture whole", 13, 7, 1, 50, {{3, 0, kNew, 3, 0}}},
  };
  CheckCases(cases);
  // The diagonal from the bottom right lies 2 columns right of the mirrored one from the bottom left.
  Frame a(160, 90, 24), b(160, 90, 24);
  a.RunPixel(22, 40);
  b.RunPixel(23, 40);
  for (int y = 0; y < 90; ++y) {
    int newOf22 = 0, firstNewOf23 = 160;
    for (int x = 0; x < 160; ++x) {
      if (a.At(x, y).kind == kNew) ++newOf22;
      if (b.At(x, y).kind == kNew) firstNewOf23 = std::min(firstNewOf23, x);
    }
    if (newOf22 > 2 && newOf22 < 160) EXPECT_EQ(160 - newOf22 + 2, firstNewOf23) << "row " << y;
  }
  CheckEightBitsFollow(kUncovering, 61, 37);
}

TEST(MovingEffects, SlidesBandsAndPushesMeetTheirCases) {
  const auto kWhite = effect_bench::kWhite, kBlack = effect_bench::kBlack;
  std::vector<Case> cases = {
      {"old slides out to the left", 28, 640, 4, 75,
       {{0, 1, kOld, 160, 1}, {479, 1, kOld, 639, 1}, {480, 1, kNew, 480, 1}, {639, 1, kNew, 639, 1}}},
      {"new halves slide in on an odd width", 32, 641, 4, 50,
       {{0, 0, kNew, 160, 0}, {160, 0, kNew, 320, 0}, {161, 0, kOld, 161, 0}, {480, 0, kOld, 480, 0},
        {481, 0, kNew, 321, 0}, {640, 0, kNew, 480, 0}}},
      {"old halves slide out, odd height anchored at the edges", 35, 4, 7, 50,
       {{0, 0, kOld, 0, 2}, {0, 1, kNew, 0, 1}, {0, 4, kNew, 0, 4}, {0, 5, kOld, 0, 3}, {0, 6, kOld, 0, 4}}},
      {"old slides towards the bottom right", 36, 640, 480, 50,
       {{320, 240, kOld, 0, 0}, {639, 479, kOld, 319, 239}, {319, 240, kNew, 319, 240}, {0, 0, kNew, 0, 0}}},
      {"old slides towards the top left", 39, 640, 480, 50,
       {{0, 0, kOld, 320, 240}, {319, 239, kOld, 639, 479}, {320, 0, kNew, 320, 0}}},
      {"quadrants slide in", 40, 640, 480, 50,
       {{0, 0, kNew, 160, 120}, {159, 119, kNew, 319, 239}, {160, 0, kOld, 160, 0}, {320, 240, kOld, 320, 240},
        {639, 479, kNew, 479, 359}, {639, 0, kNew, 479, 120}}},
      {"quadrants slid out leave two rows at each edge", 41, 640, 480, 1,
       {{0, 1, kOld, 317, 239}, {5, 1, kNew, 5, 1}, {0, 2, kNew, 0, 2}, {639, 478, kOld, 322, 240},
        {639, 477, kNew, 639, 477}}},
      {"bands: old slides out right and left", 44, 640, 480, 50,
       {{0, 0, kNew, 0, 0}, {320, 0, kOld, 0, 0}, {639, 0, kOld, 319, 0}, {0, 60, kOld, 320, 60},
        {320, 60, kNew, 320, 60}}},
      {"bands of 60 rows, the three at the bottom 61", 44, 64, 483, 50,
       {{0, 299, kNew, 0, 299}, {0, 300, kOld, 32, 300}, {0, 360, kOld, 32, 360}, {0, 361, kNew, 0, 361}}},
      {"bands: new slides in from the right and left", 48, 640, 480, 50,
       {{0, 0, kOld, 0, 0}, {320, 0, kNew, 0, 0}, {0, 60, kNew, 320, 60}, {320, 60, kOld, 320, 60}}},
      {"bands: vertical, old slides up and down", 46, 64, 480, 50,
       {{0, 0, kOld, 0, 240}, {0, 240, kNew, 0, 240}, {8, 0, kNew, 8, 0}, {8, 240, kOld, 8, 0}}},
      {"push to the left", 52, 640, 4, 25,
       {{0, 0, kOld, 480, 0}, {159, 0, kOld, 639, 0}, {160, 0, kNew, 0, 0}, {639, 0, kNew, 479, 0}}},
      {"diagonal push with white corners", 56, 640, 480, 50,
       {{320, 240, kOld, 0, 0}, {0, 0, kNew, 320, 240}, {400, 10, kWhite, 0, 0}, {10, 400, kWhite, 0, 0}}},
      {"diagonal push with black corners", 63, 640, 480, 50,
       {{0, 0, kOld, 320, 240}, {320, 240, kNew, 0, 0}, {400, 10, kBlack, 0, 0}, {10, 400, kBlack, 0, 0}}},
  };
  CheckCases(cases);
  CheckEightBitsFollow(kMoving, 61, 37);
}

// Every pixel of a moving frame comes from one of the pictures or a fill, and each old or new
// pixel is shown at most where its picture moved it: never a stale or torn pixel.
TEST(MovingEffects, MovingFramesShowOnlyPicturesAndFills) {
  for (int n : kMoving)
    for (auto size : {std::pair<int, int>{97, 61}, {6, 5}, {1, 1}})
      for (int r : {1, 13, 50, 87, 99}) {
        Frame frame(size.first, size.second, 24);
        frame.RunPixel(unsigned(n), r);
        int faults = 0;
        for (int y = 0; y < frame.height; ++y)
          for (int x = 0; x < frame.width; ++x)
            if (frame.At(x, y).kind == effect_bench::kOther) ++faults;
        EXPECT_EQ(0, faults) << "effect " << n << " at r " << r << " on " << size.first << "x" << size.second;
      }
}

// Every pixel is the old or the new one at its own place, and once new stays new.
TEST(MovingEffects, UncoveringFramesOnlyUncover) {
  for (int n : kUncovering)
    for (auto size : {std::pair<int, int>{97, 61}, {8, 3}, {2, 2}, {1, 1}}) {
      Frame frame(size.first, size.second, 24);
      std::vector<uint8_t> wasNew(size_t(size.first * size.second), 0);
      int faults = 0;
      for (int r = 99; r >= 1; --r) {
        frame.RunPixel(unsigned(n), r);
        for (int y = 0; y < frame.height; ++y)
          for (int x = 0; x < frame.width; ++x) {
            const Source s = frame.At(x, y);
            uint8_t& seen = wasNew[size_t(y * frame.width + x)];
            if (s.kind > kNew || s.sx != x || s.sy != y || (seen && s.kind != kNew)) ++faults;
            if (s.kind == kNew) seen = 1;
          }
      }
      EXPECT_EQ(0, faults) << "effect " << n << " on " << size.first << "x" << size.second;
    }
}

int Differences(const Frame& f, const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int count = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (!(f.At(a, x, y) == f.At(b, x, y))) ++count;
  return count;
}

// The screen handlers: a run of steps ends where a single late first call lands, the screen
// frame at m = 500 is the pixel frame at r = 50, and nothing is left behind.
TEST(MovingEffects, ScreenStepsReachTheLateFirstCallsFrame) {
  const int W = 160, H = 120, tolerance = 3 * (W + H);
  const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // The screen variants of 12, 13 and 14 run ahead of their pixel variants.
  const std::vector<int> paceDiffers = {12, 13, 14};
  for (int n : kAll) {
    ScreenEffectProc screen = ScreenEffectHandler(unsigned(n));
    ASSERT_NE(nullptr, screen) << "effect " << n;
    Frame frame(W, H, 24);
    std::vector<uint8_t> stepped, late, half;
    {
      ScreenRun run(frame);
      for (int m = 999; m >= 100; m -= 37) run.Step(screen, m);
      run.Step(screen, 100);
      stepped = run.Bits();
    }
    {
      ScreenRun run(frame);
      run.Step(screen, 100);
      late = run.Bits();
    }
    {
      ScreenRun run(frame);
      run.Step(screen, 500);
      half = run.Bits();
    }
    EXPECT_LE(Differences(frame, stepped, late), tolerance) << "effect " << n;
    EXPECT_NE(0, Differences(frame, frame.oldBits, late)) << "effect " << n << " drew nothing";
    if (std::find(paceDiffers.begin(), paceDiffers.end(), n) == paceDiffers.end()) {
      frame.RunPixel(unsigned(n), 50);
      EXPECT_LE(Differences(frame, frame.work, half), tolerance) << "effect " << n << " screen and pixel differ";
    }
  }
  EXPECT_EQ(gdiBefore, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
}

// The slides, the four-way quadrant slides and the band slides move what the target shows:
// every step of a run leaves the frame that drawing the whole frame of its progress gives,
// yet after the first it takes from the pictures only what comes into view. Beside the run,
// each step is made again on the run's last frame with pictures whose every pixel is marked:
// what that step drew from the pictures shows as marked pixels.
TEST(MovingEffects, SlidingScreenStepsMoveWhatIsShownAndDrawWhatComesIntoView) {
  const int W = 161, H = 121;
  for (int n : Range({{28, 41}, {44, 51}})) {
    ScreenEffectProc screen = ScreenEffectHandler(unsigned(n));
    Frame frame(W, H, 24);
    ScreenRun run(frame), marked(frame);
    std::vector<uint8_t> shown = frame.oldBits;
    int wrong = 0, wrongAt = 0, drawn = 0, drawnAt = 0;
    for (int m = 999, step = 0; m >= 1; m -= 29, ++step) {
      if (step == 1)
        for (const effect::Draw* picture : {&marked.oldPicture.draw, &marked.newPicture.draw})
          for (size_t i = 0; i < shown.size(); ++i) picture->bits[i] ^= 0x01;
      std::copy(shown.begin(), shown.end(), marked.target.draw.bits);
      marked.Step(screen, m);
      run.Step(screen, m);
      ScreenRun whole(frame);
      whole.Step(screen, m);  // a first call draws the whole frame
      shown = run.Bits();
      const int differs = Differences(frame, shown, whole.Bits());
      if (differs > wrong) wrong = differs, wrongAt = m;
      const int fresh = step == 0 ? 0 : Differences(frame, shown, marked.Bits());
      if (fresh > drawn) drawn = fresh, drawnAt = m;
    }
    EXPECT_EQ(0, wrong) << "effect " << n << " at m " << wrongAt;
    // A step of 29 per mille brings about 3 % of the picture into view; the whole frame is
    // all of it (or all the pieces of the new picture).
    EXPECT_LE(drawn, W * H / 12) << "effect " << n << " drew " << drawn << " pixels from the pictures at m " << drawnAt;
  }
}

// The same on a window: a run of steps ends on the whole frame of its last progress.
TEST(MovingEffects, SlidingScreenStepsOnAWindow) {
  const int W = 320, H = 240;
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  for (int n : {28, 33, 36, 40, 41, 45, 50}) {
    Frame frame(W, H, 24);
    ScreenRun run(frame), whole(frame);
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, W, H, run.oldPicture.draw.dc, 0, 0, SRCCOPY);
    run.context.dc = dc;
    for (int m = 999; m >= 300; m -= 41) run.Step(ScreenEffectHandler(unsigned(n)), m);
    BitBlt(run.target.draw.dc, 0, 0, W, H, dc, 0, 0, SRCCOPY);
    GdiFlush();
    ReleaseDC(window, dc);
    whole.Step(ScreenEffectHandler(unsigned(n)), 999 - 17 * 41);
    EXPECT_EQ(0, Differences(frame, run.Bits(), whole.Bits())) << "effect " << n;
  }
  DestroyWindow(window);
}

// Once on a window of the desktop, one effect of each family: the screen frame at m = 500 is
// the pixel frame at r = 50.
TEST(MovingEffects, ScreenHandlersDrawOnAWindow) {
  const int W = 320, H = 240;
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(nullptr, window);
  for (int n : {0, 6, 20, 24, 30, 42, 43, 47, 58}) {
    Frame frame(W, H, 24);
    ScreenRun run(frame);
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, W, H, run.oldPicture.draw.dc, 0, 0, SRCCOPY);
    run.context.dc = dc;
    run.Step(ScreenEffectHandler(unsigned(n)), 500);
    BitBlt(run.target.draw.dc, 0, 0, W, H, dc, 0, 0, SRCCOPY);
    GdiFlush();
    ReleaseDC(window, dc);
    frame.RunPixel(unsigned(n), 50);
    EXPECT_LE(Differences(frame, frame.work, run.Bits()), 3 * (W + H)) << "effect " << n;
  }
  DestroyWindow(window);
}

TEST(MovingEffects, ScreenFirstCallCases) {
  const int W = 160, H = 120;
  Frame frame(W, H, 24);
  struct { int effect, m; std::vector<Expect> points; } cases[] = {
      // The old triangle's hypotenuse is the picture's diagonal.
      {21, 500, {{2, H - 5, kOld, 2, H - 5}, {W - 5, 2, kNew, W - 5, 2}, {W - 10, H - 2, kOld, W - 10, H - 2}}},
      {12, 250, {{W / 2, 0, kNew, W / 2, 0}, {W / 2, H / 2, kNew, W / 2, H / 2}, {0, H - 1, kNew, 0, H - 1}}},
      // Late or not, the first call draws its whole frame.
      {36, 999, {{0, 0, kNew, 0, 0}, {1, 1, kOld, 0, 0}, {W - 1, H - 1, kOld, W - 2, H - 2}}},
      {43, 500, {{0, 0, kNew, 0, 0}, {W / 2, H / 2, kNew, W / 2, H / 2}, {1, H / 2, kOld, 41, H / 2}}},
      // Screen blinds: bands from 0, 20, 40, 60 ... (a quarter of 160 each 20 wide).
      {24, 500, {{9, 0, kOld, 9, 0}, {10, 0, kNew, 10, 0}, {19, 0, kNew, 19, 0}, {20, 0, kOld, 20, 0}}},
  };
  for (auto& c : cases) {
    ScreenRun run(frame);
    run.Step(ScreenEffectHandler(unsigned(c.effect)), c.m);
    const std::vector<uint8_t> bits = run.Bits();
    for (const Expect& e : c.points)
      EXPECT_EQ(Describe({e.kind, e.sx, e.sy}), Describe(frame.At(bits, e.x, e.y)))
          << "effect " << c.effect << " at m " << c.m << ", pixel " << e.x << "," << e.y;
  }
}

}  // namespace
