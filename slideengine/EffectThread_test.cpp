// The transition thread and the contract its effect routines rely on, driven with the
// tests' own handlers on a memory DC standing for the window.
#include "slideengine/EffectThread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "slidefiles/AviWriter.h"
#include "slidefiles/SlideTiming.h"
#include "platform/testing/SuiteTest.h"
#include "rtxcom3/ScreenDither.h"

namespace {

// A message-only window for the completion message, and a memory DC as the target.
struct Target {
  Target(int w, int h) {
    window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, so a bitmap compatible
    // with dc itself would lose the colours the tests read back.
    bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    // Black tells an untouched target from the red old and the blue new picture of Prepared.
    PatBlt(dc, 0, 0, w, h, BLACKNESS);
    InitializeCriticalSection(&lock);
  }
  // A transition thread draws on dc and enters lock, so it must have ended before this runs.
  ~Target() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(window);
    DeleteCriticalSection(&lock);
  }
  // Completion messages posted within ms: their lParams.
  std::vector<LPARAM> Completions(DWORD ms) {
    std::vector<LPARAM> got;
    // The same string gives the same message number throughout the session, so this matches the
    // one registered in Create.
    const UINT message = RegisterWindowMessageA("Phx_Effect_SlideDraw");
    const DWORD end = GetTickCount() + ms;
    do {
      MSG m;
      while (PeekMessageA(&m, window, message, message, PM_REMOVE)) got.push_back(m.lParam);
      // Returns at the first message found, while a test that expects silence waits the full ms.
      if (!got.empty()) break;
      Sleep(5);
    } while (int32_t(end - GetTickCount()) > 0);
    return got;
  }
  HWND window;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  CRITICAL_SECTION lock;
};

void Fill(effect::Draw& d, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(d.dc, &r, b);
  DeleteObject(b);
  // The fill goes through the DC, but handlers read the bits directly; the flush makes sure the
  // drawing has arrived there.
  GdiFlush();
}

// What the handlers saw.
std::vector<int> gCalls;
bool gEveryCallFromOld = true;
size_t gBytes = 0;
const uint8_t* gOld = nullptr;

int RecordingPixelHandler(int remaining, const BITMAPINFO* info, const uint8_t*, uint8_t* work) {
  gCalls.push_back(remaining);
  if (std::memcmp(work, gOld, info->bmiHeader.biSizeImage) != 0) gEveryCallFromOld = false;
  std::memset(work, 0x5A, info->bmiHeader.biSizeImage);  // leaves its mark for the next call
  return 0;
}

std::vector<int> gScreenProgress;
int gFirstCalls = 0, gCleanups = 0;
size_t gCountedInState = 0;
// What a screen handler keeps between its calls: handles and a count.
struct HandlerState {
  HRGN region;
  HBITMAP bitmap;
  size_t calls;
};
void CountCleanup(EffectStepContext* c) {
  ++gCleanups;
  gCountedInState = LoadEffectState<HandlerState>(*c).calls;
}
int RecordingScreenHandler(EffectStepContext* c) {
  gScreenProgress.push_back(c->progress);
  // The state area holds no valid record before the first store, so the first call builds one
  // instead of loading it.
  HandlerState state = c->firstCall ? HandlerState{nullptr, nullptr, 0} : LoadEffectState<HandlerState>(*c);
  ++state.calls;
  StoreEffectState(*c, state);
  if (c->firstCall) ++gFirstCalls;
  // The handler clears the flag itself, since RunTimed sets it only once at the start. Left set,
  // each call would start a new record and the count would stay at 1.
  c->firstCall = 0;
  c->cleanup = CountCleanup;
  return 0;
}

DWORD gFakeNow = 0;
// Every reading moves time on by 50 ms, whatever the machine's speed. With a duration of 1000 the
// first reading fixes the end, the following ones give 950, 900 and so on down to 50 per mille,
// and the next one ends the loop: 19 frames.
DWORD FakeClock() { return gFakeNow += 50; }

void Reset() {
  gCalls.clear();
  gScreenProgress.clear();
  gEveryCallFromOld = true;
  gFirstCalls = gCleanups = 0;
}

// Returns the thread set up but not started, so a test can still change its mode and waits. The
// pictures are filled after Setup, which creates them.
std::unique_ptr<effect::DrawThread> Prepared(Target& t, int width, int height) {
  auto thread = std::make_unique<effect::DrawThread>(t.window, nullptr);
  EXPECT_TRUE(thread->Setup("Phx_Effect_SlideDraw", RECT{0, 0, width, height}, t.dc, &t.lock));
  Fill(thread->OldPicture(), RECT{0, 0, width, height}, RGB(255, 0, 0));
  Fill(thread->NewPicture(), RECT{0, 0, width, height}, RGB(0, 0, 255));
  gOld = thread->OldPicture().bits;
  thread->SetHandlers(RecordingPixelHandler, RecordingScreenHandler);
  return thread;
}

// The order matters: the thread reads the pictures until it ends, so Release comes last. After a
// finished run the first two calls return at once.
void Finish(effect::DrawThread& thread) {
  thread.RequestStop();
  thread.WaitForEnd();
  thread.Release();
}

TEST(EffectThread, SteppedModeCallsThePixelHandlerFrom90To10EachTimeFromTheOldPicture) {
  Target t(64, 32);
  Reset();
  auto thread = Prepared(t, 64, 32);
  ASSERT_TRUE(thread->Start());
  const std::vector<LPARAM> done = t.Completions(5000);
  ASSERT_EQ(1u, done.size());
  EXPECT_EQ(reinterpret_cast<LPARAM>(thread.get()), done[0]) << "the completion names its thread";
  EXPECT_EQ((std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10}), gCalls);
  EXPECT_TRUE(gEveryCallFromOld);
  // Run draws and flushes the new picture before it posts, so the target can be read as soon as
  // the message is here.
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(t.dc, 10, 10)) << "the new picture ends it";
  Finish(*thread);

  // A step outside 1..99 is clamped: 0 would never end.
  Reset();
  thread = Prepared(t, 64, 32);
  thread->step = 0;
  ASSERT_TRUE(thread->Start());
  ASSERT_EQ(1u, t.Completions(10000).size());
  EXPECT_EQ(99u, gCalls.size());
  Finish(*thread);
}

TEST(EffectThread, TimedModeFollowsTheClockAndPicksTheHandlerByWidth) {
  Target t(640, 32);
  effect::SetClock(FakeClock);
  // Duration 0: the new picture and the completion, no handler at all.
  Reset();
  auto thread = Prepared(t, 64, 32);
  thread->stepped = false;
  thread->duration = 0;
  ASSERT_TRUE(thread->Start());
  ASSERT_EQ(1u, t.Completions(5000).size());
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(gScreenProgress.empty());
  EXPECT_EQ(RGB(0, 0, 255), GetPixel(t.dc, 10, 10));
  Finish(*thread);

  // Narrower than 320 pixels: the pixel handler, though the effect has a screen handler.
  Reset();
  thread = Prepared(t, 312, 32);
  thread->stepped = false;
  thread->duration = 1000;
  ASSERT_TRUE(thread->Start());
  ASSERT_EQ(1u, t.Completions(5000).size());
  EXPECT_FALSE(gCalls.empty());
  EXPECT_TRUE(gScreenProgress.empty());
  EXPECT_TRUE(gEveryCallFromOld);
  // The fake clock gives 95, 90 and so on down to 5; 0 and 100 must not reach a pixel handler.
  for (int r : gCalls) {
    EXPECT_GT(r, 0);
    EXPECT_LT(r, 100);
  }
  Finish(*thread);

  // 320 and wider: the screen handler, one first call, one clean-up.
  Reset();
  thread = Prepared(t, 320, 32);
  thread->stepped = false;
  thread->duration = 1000;
  ASSERT_TRUE(thread->Start());
  ASSERT_EQ(1u, t.Completions(5000).size());
  EXPECT_TRUE(gCalls.empty());
  ASSERT_FALSE(gScreenProgress.empty());
  EXPECT_EQ(1, gFirstCalls);
  EXPECT_EQ(1, gCleanups);
  EXPECT_EQ(gScreenProgress.size(), gCountedInState) << "the state area lasts the whole transition";
  for (size_t i = 1; i < gScreenProgress.size(); ++i) EXPECT_LT(gScreenProgress[i], gScreenProgress[i - 1]);
  Finish(*thread);

  // The player's build takes the screen handler at any width.
  Reset();
  thread = Prepared(t, 312, 32);
  thread->stepped = false;
  thread->duration = 1000;
  thread->screenAtAnyWidth = true;
  ASSERT_TRUE(thread->Start());
  ASSERT_EQ(1u, t.Completions(5000).size());
  EXPECT_TRUE(gCalls.empty());
  EXPECT_FALSE(gScreenProgress.empty());
  EXPECT_EQ(1, gCleanups);
  Finish(*thread);
  effect::SetClock(nullptr);
}

TEST(EffectThread, AStopEndsSilentlyAndStillCleansUp) {
  Target t(640, 32);
  // Stopped in the initial wait: nothing drawn, nothing posted.
  Reset();
  auto thread = Prepared(t, 64, 32);
  thread->initialWait = 10000;
  ASSERT_TRUE(thread->Start());
  Sleep(50);
  Finish(*thread);
  EXPECT_TRUE(t.Completions(100).empty());
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(t.dc, 10, 10));
  EXPECT_TRUE(gCalls.empty());

  // Stopped while the screen handler runs: its clean-up still comes, once.
  Reset();
  // The clock gains 1 ms a frame while each frame waits about 5 real ms, so the 100000 ms do not
  // run out before the stop.
  effect::SetClock([]() -> DWORD { return gFakeNow += 1; });
  thread = Prepared(t, 320, 32);
  thread->stepped = false;
  thread->duration = 100000;
  thread->frameWait = 5;
  ASSERT_TRUE(thread->Start());
  // Gives the first screen frame up to about a second to come; a stop before it would leave no
  // clean-up to count.
  for (int i = 0; i < 200 && gScreenProgress.empty(); ++i) Sleep(5);
  Finish(*thread);
  EXPECT_EQ(1, gFirstCalls);
  EXPECT_EQ(1, gCleanups);
  EXPECT_TRUE(t.Completions(100).empty());
  effect::SetClock(nullptr);
}

TEST(EffectThread, APaletteScreenHas127EffectsAndAnEightBitPicture) {
  ForcePaletteScreen(true);
  EXPECT_EQ(127, EffectCount());
  // 130 mod 127 = 3, so the number wraps to the same entry.
  EXPECT_EQ(PixelEffectHandler(3), PixelEffectHandler(130));
  EXPECT_EQ(ScreenEffectHandler(3), ScreenEffectHandler(130));
  HDC screen = GetDC(nullptr);
  BITMAPINFO* info = effect::MakeScreenBitmapInfo(screen, 100, 10);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(8, info->bmiHeader.biBitCount);
  EXPECT_EQ(1000u, info->bmiHeader.biSizeImage);
  delete[] reinterpret_cast<uint8_t*>(info);
  ForcePaletteScreen(false);
  EXPECT_EQ(132, EffectCount());
  // No DC is needed here, since only the 8-bit info reads a palette from it.
  info = effect::MakeScreenBitmapInfo(nullptr, 101, 10);
  EXPECT_EQ(24, info->bmiHeader.biBitCount);
  EXPECT_EQ(3040u, info->bmiHeader.biSizeImage);  // rows of 303 bytes padded to 304
  delete[] reinterpret_cast<uint8_t*>(info);
  std::string name;
  EXPECT_FALSE(LoadEffectName(name, -1));
  EXPECT_FALSE(LoadEffectName(name, 132));
}

// Each transition frame shows its remaining percentage in every byte.
int StampingHandler(int remaining, const BITMAPINFO* info, const uint8_t*, uint8_t* work) {
  // A remaining value of 1..99 fits in a byte, so the byte read back from the file is the
  // percentage itself.
  std::memset(work, remaining, info->bmiHeader.biSizeImage);
  return 0;
}

TEST(EffectThread, ARecordingHoldsTheOldTheTransitionAndTheNewPicture) {
  suitetest::TempFolder folder("record");
  const std::string path = folder.File("movie.avi");
  Target t(64, 48);
  {
    // The inner scope destroys thread, stream and file in that order before the file is opened
    // again for reading.
    avi::File file(path.c_str(), OF_CREATE | OF_WRITE);
    ASSERT_EQ(0, file.Error());
    avi::VideoWriteStream stream(file, false, 64, 48, 25, 1);
    ASSERT_FALSE(stream.Failed());
    effect::RecordThread thread(t.window, nullptr, nullptr, nullptr);
    ASSERT_TRUE(thread.Setup("Phx_Effect_SlideDraw", SIZE{64, 48}, &stream));
    std::memset(thread.OldPicture().bits, 0x11, thread.ImageBytes());
    std::memset(thread.NewPicture().bits, 0xEE, thread.ImageBytes());
    thread.SetHandlers(StampingHandler, nullptr);
    ASSERT_TRUE(thread.Start());
    MSG m{};
    const UINT done = RegisterWindowMessageA("Phx_Effect_SlideDraw");
    // 75 frames with a wait of 20 ms each take about 1.5 seconds or more, so the limit leaves wide
    // room.
    const DWORD end = GetTickCount() + 20000;
    bool posted = false;
    while (!posted && int32_t(end - GetTickCount()) > 0) {
      if (PeekMessageA(&m, t.window, done, done, PM_REMOVE)) posted = true;
      Sleep(5);
    }
    ASSERT_TRUE(posted);
    EXPECT_EQ(0u, m.wParam);
    EXPECT_EQ(75, stream.frames);
    // The message is posted before Run returns, so the thread is waited for before its object goes
    // out of scope.
    thread.WaitForEnd();
  }
  // Read back: 25 old, 25 transition (the first the old picture, frame i made at 100 - 4i),
  // 25 new.
  AVIFileInit();
  PAVISTREAM read = nullptr;
  ASSERT_EQ(0, AVIStreamOpenFromFileA(&read, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr));
  EXPECT_EQ(75, AVIStreamLength(read));
  std::vector<uint8_t> frame(64 * 48 * 3);
  for (int k = 0; k < 75; ++k) {
    LONG bytes = 0;
    ASSERT_EQ(0, AVIStreamRead(read, k, 1, frame.data(), LONG(frame.size()), &bytes, nullptr)) << k;
    // Frame 25 is the first of the transition and still the old picture, hence <=. Frame 26 gives
    // 100 - 4 = 96 and frame 49 gives 100 - 96 = 4.
    const int want = k <= 25 ? 0x11 : k < 50 ? 100 - 4 * (k - 25) : 0xEE;
    EXPECT_EQ(want, frame[100]) << "frame " << k;
  }
  AVIStreamRelease(read);
  AVIFileExit();
}

TEST(EffectThread, AStoppedRecordingEndsWithTheUserAbort) {
  suitetest::TempFolder folder("record");
  Target t(64, 48);
  avi::File file(folder.File("stopped.avi").c_str(), OF_CREATE | OF_WRITE);
  avi::VideoWriteStream stream(file, false, 64, 48, 25, 1);
  effect::RecordThread thread(t.window, nullptr, nullptr, nullptr);
  ASSERT_TRUE(thread.Setup("Phx_Effect_SlideDraw", SIZE{64, 48}, &stream));
  // At 20 ms a frame this would take some 200 seconds, so the stop falls within the old picture's
  // hold.
  thread.holdOld = 10000;
  ASSERT_TRUE(thread.Start());
  Sleep(100);
  thread.Stop();
  MSG m{};
  const UINT done = RegisterWindowMessageA("Phx_Effect_SlideDraw");
  // Stop returns only after the thread has ended, so the message is already in the queue and one
  // look is enough.
  ASSERT_TRUE(PeekMessageA(&m, t.window, done, done, PM_REMOVE));
  EXPECT_EQ(WPARAM(AVIERR_USERABORT), m.wParam);
  EXPECT_LT(stream.frames, 100);
}

}  // namespace
