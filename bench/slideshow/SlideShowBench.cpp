// The slide show's two costs that the eye sees: a transition step (the old bits copied to
// the work picture and the work picture copied to the window, under Xvfb) beside a memcpy
// of the same 2,359,296 bytes, and the preparation of one slide for a 1024 x 768 screen
// from a 4000 x 3000 JPEG (read through the JPEG plug-in, reduced, made a screen bitmap).
// The photo is made once (TMP\bench-slide-12mp.jpg beside the program) by the plug-in.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/imaging/BenchPhotos.h"
#include "albumpicture/DisplayPicture.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "slideengine/EffectThread.h"
#include "slideengine/PhxSlideCompose.h"
#include "slideengine/PhxSlideDraw.h"
#include "platform/Scoped.h"

namespace {

using benchphotos::ProgramFolder;
XTDList& List() { return benchphotos::PluginList(); }

constexpr int kWidth = 1024, kHeight = 768;

const std::string& Photo() {
  static const std::string path = benchphotos::TestPhoto("bench-slide-12mp.jpg", 2024u);
  return path;
}

HWND Window() {
  static HWND w = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, nullptr, nullptr);
  return w;
}

int NoEffect(int, const BITMAPINFO*, const uint8_t*, uint8_t*) { return 0; }

// A stepped transition of 99 steps (step 1) with no effect work: each step is the copy of
// the old bits to the work bits and the block copy of the work picture to the window under
// the lock, with GdiFlush. The time per step is reported.
void BM_TransitionStep(benchmark::State& state) {
  HWND window = Window();
  ScopedGetDC dc(window);
  CRITICAL_SECTION lock;
  InitializeCriticalSection(&lock);
  for (auto _ : state) {
    effect::DrawThread thread(window, nullptr);
    thread.SetHandlers(NoEffect, nullptr);
    thread.step = 1;
    if (!thread.Setup(nullptr, RECT{0, 0, kWidth, kHeight}, dc.Get(), &lock)) {
      state.SkipWithError("no pictures");
      break;
    }
    std::memset(thread.OldPicture().bits, 0x40, thread.ImageBytes());
    std::memset(thread.NewPicture().bits, 0xC0, thread.ImageBytes());
    thread.Start();
    thread.WaitForEnd();
    thread.Release();
  }
  state.SetItemsProcessed(state.iterations() * 99);
  DeleteCriticalSection(&lock);
}
BENCHMARK(BM_TransitionStep)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_MemcpyOfAStep(benchmark::State& state) {
  const size_t bytes = size_t(kWidth) * kHeight * 3;
  std::vector<uint8_t> from(bytes, 0x40), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MemcpyOfAStep)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Reading the photo, reducing it to the screen and making its screen bitmap.
void BM_PrepareSlide(benchmark::State& state) {
  const std::string& path = Photo();
  SlideSettings settings;
  std::memset(&settings, 0, sizeof settings);
  PhxSlideSource source;
  source.settings = &settings;
  source.screenWidth = kWidth;
  source.screenHeight = kHeight;
  for (auto _ : state) {
    ImageRecord r;
    ClearImage(r);
    ReadImageFile(List(), path.c_str(), nullptr, r, 0, nullptr, nullptr);
    std::unique_ptr<PhxSlideDraw> slide(ComposeSlide(source, nullptr, r, nullptr, nullptr));
    benchmark::DoNotOptimize(slide.get());
    FreeImage(r);
  }
}
BENCHMARK(BM_PrepareSlide)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The read alone, to tell the decoding from the composition.
void BM_ReadPhotoOnly(benchmark::State& state) {
  const std::string& path = Photo();
  for (auto _ : state) {
    ImageRecord r;
    ClearImage(r);
    ReadImageFile(List(), path.c_str(), nullptr, r, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(r.pixels);
    FreeImage(r);
  }
}
BENCHMARK(BM_ReadPhotoOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The reduction of the decoded photo to the slide's size alone.
void BM_ReducePhotoOnly(benchmark::State& state) {
  ImageRecord r;
  ClearImage(r);
  ReadImageFile(List(), Photo().c_str(), nullptr, r, 0, nullptr, nullptr);
  for (auto _ : state) {
    ImageRecord reduced;
    ClearImage(reduced);
    ScaledImageInto(reduced, r, kWidth, r.height * kWidth / r.width);
    benchmark::DoNotOptimize(reduced.pixels);
    FreeImage(reduced);
  }
  FreeImage(r);
}
BENCHMARK(BM_ReducePhotoOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
