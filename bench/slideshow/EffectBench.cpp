// Every transition effect on two 1024 x 768 photo-like pictures at 24 bits: its pixel
// handler's time per frame at r = 75, 50 and 25 beside a memcpy of the same 2,359,296-byte
// frame, the whole pixel step (old bits to the work bits, the handler, the work picture to
// a window) and, for effects with a screen handler, the mean and the longest screen step
// of a run from m = 999 down to 1 on a 1024 x 768 window. Needs a display.
// Usage: effects_bench.exe [folder for old.bmp and new.bmp]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "slideengine/EffectThread.h"
#include "platform/Scoped.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// A row is 1024 * 3 = 3072 bytes, already a multiple of four, so DIB rows carry no padding and a
// picture can be copied as one block. A width such as 1022 would need its rows rounded up, here
// and in MakePicture.
constexpr size_t kBytes = size_t(kWidth) * kHeight * 3;

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// A photo-like picture: soft gradients, a few shapes and grain.
void MakePicture(uint8_t* bits, uint32_t seed, int tint) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int((seed >> 16) & 15) - 8;
      const int dx = x - kWidth / 3 - tint, dy = y - kHeight / 2;
      const bool disc = dx * dx + dy * dy < 150 * 150;
      // Grain runs from -8 to 7, and sums can leave the byte range: with tint 60, blue in the disc
      // reaches 200 + 7 + 60 = 267 and is held at 255 instead of wrapping to 11.
      auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
      uint8_t* p = bits + size_t(y) * kWidth * 3 + x * 3;
      p[0] = clamp((disc ? 200 : x * 200 / kWidth) + grain + tint);
      p[1] = clamp((disc ? 60 : y * 180 / kHeight) + grain);
      p[2] = clamp(((x / 128 + y / 96) % 2 ? 160 : 90) + grain - tint);
    }
}

// DIB memory already has the row and byte order of a BMP file, so the bits go out unchanged behind
// 14 + 40 = 54 bytes of headers.
void WriteBmp(const std::string& path, const BITMAPINFO* info, const uint8_t* bits) {
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
  file.bfSize = DWORD(file.bfOffBits + kBytes);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(&file, sizeof file, 1, f);
  std::fwrite(&info->bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
  std::fwrite(bits, 1, kBytes, f);
  std::fclose(f);
}

struct Picture {
  effect::Draw d;
  // The DIB section is selected into a memory DC, so the same pixels can be written through d.bits
  // and drawn by GDI through d.dc.
  explicit Picture(const BITMAPINFO* info) {
    void* p = nullptr;
    d.bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &p, nullptr, 0);
    d.bits = static_cast<uint8_t*>(p);
    d.dc = CreateCompatibleDC(nullptr);
    d.oldBitmap = SelectObject(d.dc, d.bitmap);
  }
};

// Sorts a copy, so the caller's list keeps its order. The list must not be empty; an even count
// yields the upper middle value, index 15 of 30.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biSizeImage = DWORD(kBytes);
  Picture oldPicture(&info), newPicture(&info), work(&info);
  MakePicture(oldPicture.d.bits, 7, 0);
  MakePicture(newPicture.d.bits, 11, 60);
  if (argc > 1) {
    WriteBmp(std::string(argv[1]) + "\\old.bmp", &info, oldPicture.d.bits);
    WriteBmp(std::string(argv[1]) + "\\new.bmp", &info, newPicture.d.bits);
  }
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                nullptr, nullptr, nullptr);
  ScopedGetDC dc(window);

  std::vector<uint8_t> copy(kBytes);
  std::vector<double> times;
  for (int i = 0; i < 30; ++i) {
    const double t = Now();
    std::memcpy(copy.data(), oldPicture.d.bits, kBytes);
    times.push_back(Now() - t);
  }
  const double memcpyMs = Median(times);
  times.clear();
  for (int i = 0; i < 20; ++i) {
    const double t = Now();
    BitBlt(dc.Get(), 0, 0, kWidth, kHeight, work.d.dc, 0, 0, SRCCOPY);
    // GDI may queue drawing calls; without the flush the timer could stop before the copy is done.
    GdiFlush();
    times.push_back(Now() - t);
  }
  const double blitMs = Median(times);
  std::printf("memcpy of %zu bytes: %.3f ms; work picture to the window: %.3f ms\n", kBytes, memcpyMs, blitMs);
  std::printf("%-6s %8s %8s %8s %8s %10s %11s %11s\n", "effect", "r75_ms", "r50_ms", "r25_ms", "x_memcpy", "step_ms",
              "screen_ms", "screen_max");
  for (int n = 0; n < 132; ++n) {
    // The result is called without a test, so PixelEffectHandler must return a handler for 0 to
    // 131.
    const PixelEffectProc pixel = PixelEffectHandler(unsigned(n));
    double perR[3];
    const int rs[3] = {75, 50, 25};
    for (int k = 0; k < 3; ++k) {
      times.clear();
      for (int i = 0; i < 7; ++i) {
        // The handler works on the work bits in place, so each run starts again from the old
        // picture. This copy stays outside the timer; memcpyMs stands for it in the step figure.
        std::memcpy(work.d.bits, oldPicture.d.bits, kBytes);
        const double t = Now();
        pixel(rs[k], &info, newPicture.d.bits, work.d.bits);
        times.push_back(Now() - t);
      }
      perR[k] = Median(times);
    }
    const double worst = std::max({perR[0], perR[1], perR[2]});
    // A sum of separate medians, using the slowest of the three r values, and not a timed whole
    // step.
    const double step = memcpyMs + worst + blitMs;
    char screenText[32] = "-", maxText[32] = "-";
    if (const ScreenEffectProc screen = ScreenEffectHandler(unsigned(n))) {
      // One context serves all steps of a run, so whatever a handler keeps in it lasts until
      // cleanup.
      EffectStepContext c{};
      c.dc = dc.Get();
      c.width = kWidth;
      c.height = kHeight;
      c.oldPicture = &oldPicture.d;
      c.newPicture = &newPicture.d;
      c.workPicture = &work.d;
      c.info = &info;
      c.firstCall = 1;
      BitBlt(dc.Get(), 0, 0, kWidth, kHeight, oldPicture.d.dc, 0, 0, SRCCOPY);
      double total = 0, longest = 0;
      int steps = 0;
      // Steps of 20 from 999 give 50 calls, the last at m = 19. The count is the divisor of the
      // mean.
      for (int m = 999; m >= 1; m -= 20, ++steps) {
        c.progress = m;
        const double t = Now();
        screen(&c);
        GdiFlush();
        const double d = Now() - t;
        total += d;
        longest = std::max(longest, d);
      }
      // Comes after the last step and outside the timing, while the DC and pictures still exist.
      if (c.cleanup) c.cleanup(&c);
      std::snprintf(screenText, sizeof screenText, "%.3f", total / steps);
      std::snprintf(maxText, sizeof maxText, "%.3f", longest);
    }
    std::printf("%-6d %8.3f %8.3f %8.3f %8.2f %10.3f %11s %11s\n", n, perR[0], perR[1], perR[2], worst / memcpyMs, step,
                screenText, maxText);
    // Flushed per effect so that finished rows can be read during a long run, even when output
    // goes to a file.
    std::fflush(stdout);
  }
  DestroyWindow(window);
  return 0;
}
