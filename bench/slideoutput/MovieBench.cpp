// Records ten 640 x 480 slides as the movie output does at an interval of 2 seconds with
// effects: per slide a recording thread writes 10 transition frames (a wipe, from the second
// slide on) and the hold frames, 200 raw frames in all, into one AVI file. Prints frames a
// second. The recording thread waits 20 ms before each frame (at most 50 frames a second)
// so that a stop is seen at once; the figure includes that wait, as a user's movie does.
// Usage: slideoutput_bench.exe OUTPUT.avi
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "slidefiles/AviWriter.h"
#include "slideengine/EffectThread.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSlides = 10, kPerSlide = 20, kTransition = 10;

LRESULT CALLBACK Quiet(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void Paint(effect::Draw& d, int k) {
  const int row = (kWidth * 3 + 3) & ~3;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = d.bits + size_t(y) * row + x * 3;
      p[0] = uint8_t(x + 25 * k), p[1] = uint8_t(y + 40 * k), p[2] = uint8_t((x ^ y) + 60 * k);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "movie_bench.avi";
  WNDCLASSA wc{};
  wc.lpfnWndProc = Quiet;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "MovieBenchTarget";
  RegisterClassA(&wc);
  HWND target = CreateWindowA("MovieBenchTarget", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  const UINT done = RegisterWindowMessageA("PhxMonitorEffectSlide");
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  LONG frames = 0;
  {
    avi::File file(path, OF_CREATE | OF_WRITE);
    avi::VideoWriteStream stream(file, true, kWidth, kHeight, 10, 1);
    if (stream.Failed()) {
      std::fprintf(stderr, "the movie cannot be made: %08lx\n", (unsigned long)stream.error);
      return 1;
    }
    std::vector<uint8_t> previous;
    for (int k = 0; k < kSlides; ++k) {
      effect::RecordThread thread(target, nullptr, nullptr, nullptr);
      if (!thread.Setup("PhxMonitorEffectSlide", SIZE{kWidth, kHeight}, &stream)) return 1;
      if (!previous.empty()) std::memcpy(thread.OldPicture().bits, previous.data(), previous.size());
      Paint(thread.NewPicture(), k);
      thread.SetEffect(0);
      thread.holdOld = 0;
      thread.transition = k ? kTransition : 0;
      // As the recording does: hold frames while another slide follows, the whole time of a
      // slide after the last transition.
      thread.holdNew = k == kSlides - 1 ? kPerSlide : kPerSlide - kTransition;
      thread.Start();
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0)) {
        if (m.message == done) break;
        DispatchMessageA(&m);
      }
      thread.WaitForEnd();
      previous.assign(thread.NewPicture().bits, thread.NewPicture().bits + thread.ImageBytes());
    }
    frames = stream.frames;
  }
  QueryPerformanceCounter(&end);
  const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  std::printf("%-28s %8ld frames %8.2f s %8.1f frames/s\n", "record 640x480 (PHX)", (long)frames, seconds,
              frames / seconds);
  DestroyWindow(target);
  return 0;
}
