// The raster engine on a 4000 x 3000 full-colour picture (36 MB a plane). Each operation is
// reported beside BM_Memcpy, a copy of the same 36 MB in the same process.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "albumpicture/Drawing.h"
#include "platform/Scoped.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/FillEngine.h"
#include "rtx/document/PictureDrawing.h"
#include "rtx/raster/Resample.h"
#include "rtx/raster/UndoTiles.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

struct Plane {
  Colorpctldef record{};
  std::vector<unsigned char> pixels, mask;
  Plane(int width, int height, bool withMask) {
    record.bits = 24;
    record.width = (uint32_t)width;
    record.height = (uint32_t)height;
    record.rowBytes = ((width * 24 + 31) / 32) * 4;
    record.planeSize = (uint32_t)record.rowBytes * height;
    record.dispKind = '7';
    pixels.resize(record.planeSize);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (unsigned char)((i * 2654435761u) >> 24);
    record.pixels = pixels.data();
    if (withMask) {
      record.flags = 0x1000 | 0x200;
      record.maskRowBytes = (width + 3) & ~3;
      mask.resize((size_t)record.maskRowBytes * height);
      for (size_t i = 0; i < mask.size(); ++i) mask[i] = (unsigned char)(i % 251);
      record.mask = mask.data();
    }
  }
};

// The picture every benchmark works on, made current.
struct Picture {
  vdatadef p{};
  Plane plane{kWidth, kHeight, false};
  std::vector<unsigned char> alpha;
  explicit Picture(bool layer) {
    p.bits = 24;
    p.width = kWidth;
    p.height = kHeight;
    p.rowBytes = (uint32_t)plane.record.rowBytes;
    p.pixelBytes = plane.record.planeSize;
    p.pixels = plane.pixels.data();
    p.background = 0xFFFFFF;
    const uint32_t fill = 0x3366CC;
    std::memcpy(p.drawColours + 8, &fill, 4);
    if (layer) {
      p.alphaRowBytes = kWidth;
      alpha.assign((size_t)kWidth * kHeight, 128);
      p.alpha = alpha.data();
    }
    SetCurrentPicture(&p);
    WriteModeKey.Set('7');
    EdgeSmoothing.Set(0x11);
  }
  ~Picture() { SetCurrentPicture(nullptr); }
};

void BM_Memcpy(benchmark::State& state) {
  std::vector<unsigned char> a((size_t)kWidth * 3 * kHeight, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->Iterations(10);

// A layer of the picture's size with its alpha, composed over the background.
void BM_CompositeLayerWithAlpha(benchmark::State& state) {
  Picture picture(false);
  Plane layer(kWidth, kHeight, true);
  for (auto _ : state) StampImage(&layer.record, 0, 0);
}
BENCHMARK(BM_CompositeLayerWithAlpha)->Unit(benchmark::kMillisecond)->Iterations(5);

// A masked image stamped in write mode '7' onto a layer (pixels and alpha).
void BM_StampMaskedOnLayer(benchmark::State& state) {
  Picture picture(true);
  Plane image(kWidth, kHeight, true);
  for (auto _ : state) StampImage(&image.record, 0, 0);
}
BENCHMARK(BM_StampMaskedOnLayer)->Unit(benchmark::kMillisecond)->Iterations(5);

void Fill(uint32_t mode, benchmark::State& state) {
  Picture picture(false);
  FillOpacity.Set(50);
  GradationDef ramp{};
  ramp.stopWord = 2;
  ramp.colours[1] = 0xFFFFFF;
  ramp.positions[1] = 100;
  for (auto _ : state) {
    FullCPCTL fill(mode, nullptr, EdRect{0, kWidth - 1, 0, kHeight - 1}, 0);
    fill.SetColourRamp(0, ramp);
    fill.SetGradationPoints(50, 50, 0);
    fill.FillGradation();
  }
}
void BM_FlatFillHalfOpacity(benchmark::State& state) { Fill(kFillColour, state); }
BENCHMARK(BM_FlatFillHalfOpacity)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_LinearGradation(benchmark::State& state) { Fill(kFillLinear, state); }
BENCHMARK(BM_LinearGradation)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole picture converted for the screen: at 100 % into a true-colour bitmap, and
// dithered into an 8-bit bitmap of the screen palette as on a palette screen.
void Display(benchmark::State& state, bool dithered) {
  Picture picture(false);
  ScopedGetDC screen(nullptr);
  ScopedCreateDC dc(CreateCompatibleDC(screen.Get()));
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = kWidth;
  info.header.biHeight = -kHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = dithered ? 8 : 24;
  if (dithered) {
    info.header.biClrUsed = 216;
    for (int i = 0; i < 216; ++i)
      info.colours[i] = RGBQUAD{BYTE(51 * (i % 6)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i / 36)), 0};
  }
  void* bits = nullptr;
  ScopedGdiObject<HBITMAP> dib(CreateDIBSection(screen.Get(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
  HGDIOBJ old = SelectObject(dc.Get(), dib.Get());
  const Colorpctldef record = picture.plane.record;
  const RECT all = {0, 0, kWidth, kHeight};
  // The platform's share alone: the same rows handed over in one call, already converted.
  std::vector<unsigned char> converted(dithered ? (size_t)kWidth * kHeight : 0, 129);
  // 1: the platform's transfer alone; 2: the conversion alone, the device clipped away.
  const bool transferOnly = state.range(0) == 1;
  if (state.range(0) == 2) IntersectClipRect(dc.Get(), 0, 0, 0, 0);
  auto source = info;
  for (auto _ : state) {
    if (transferOnly) {
      SetDIBitsToDevice(dc.Get(), 0, 0, kWidth, kHeight, 0, 0, 0, kHeight,
                        dithered ? converted.data() : record.pixels, reinterpret_cast<BITMAPINFO*>(&source),
                        DIB_RGB_COLORS);
    } else if (dithered) {
      PaintPictureRectDithered(dc.Get(), 0, 0, 16, &record, all);
    } else {
      PaintPictureRect(dc.Get(), 0, 0, 16, &record, all, 0, nullptr);
    }
  }
  SelectObject(dc.Get(), old);
}
void BM_DisplayAt100(benchmark::State& state) { Display(state, false); }
BENCHMARK(BM_DisplayAt100)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_DisplayDithered(benchmark::State& state) { Display(state, true); }
BENCHMARK(BM_DisplayDithered)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

// Saving the whole plane for undo, closing the step and undoing it.
void BM_SaveAndUndoWholePlane(benchmark::State& state) {
  Picture picture(false);
  UndoCount.Set(4);
  EnsureUndoBuffers(kWidth, kHeight, 24);
  // Two rounds first: until a step's plane comes back for reuse, each step maps a fresh
  // plane for the save buffer, which on this machine costs far more than the copies.
  for (int round = 0; round < 2; ++round) {
    BeginUndoStep(100);
    SaveAreaForUndo(0, nullptr);
    PushPixelUndoStep();
    Undo();
  }
  for (auto _ : state) {
    BeginUndoStep(100);
    SaveAreaForUndo(0, nullptr);
    PushPixelUndoStep();
    Undo();
  }
  FreeUndoBuffers();
}
BENCHMARK(BM_SaveAndUndoWholePlane)->Unit(benchmark::kMillisecond)->Iterations(5);

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return 1000.0 * (double)(to.QuadPart - from.QuadPart) / (double)f.QuadPart;
}

void Resample(benchmark::State& state, const char* name, int sw, int sh, int dw, int dh, int32_t flags) {
  Plane source(sw, sh, false), destination(dw, dh, false);
  // One call first: the smoothed reduction keeps its work planes between calls, and the
  // first call maps them fresh, which on this machine costs far more than the work on them
  // (reported apart as the first call).
  const LARGE_INTEGER start = Now();
  ResampleImage(&source.record, &destination.record, flags, 0, nullptr);
  std::fprintf(stderr, "first call %s: %.1f ms\n", name, Milliseconds(start, Now()));
  for (auto _ : state) ResampleImage(&source.record, &destination.record, flags, 0, nullptr);
}
void BM_ResampleDownBilinear(benchmark::State& state) {
  Resample(state, "BM_ResampleDownBilinear", kWidth, kHeight, 1000, 750, kSampleBilinear);
}
BENCHMARK(BM_ResampleDownBilinear)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ResampleDownBicubic(benchmark::State& state) {
  Resample(state, "BM_ResampleDownBicubic", kWidth, kHeight, 1000, 750, kSampleBicubic);
}
BENCHMARK(BM_ResampleDownBicubic)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ResampleDownSmoothed(benchmark::State& state) {
  Resample(state, "BM_ResampleDownSmoothed", kWidth, kHeight, 1000, 750, kSampleBicubic | kResampleSmooth);
}
BENCHMARK(BM_ResampleDownSmoothed)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ResampleUpBicubic(benchmark::State& state) {
  Resample(state, "BM_ResampleUpBicubic", 1000, 750, kWidth, kHeight, kSampleBicubic);
}
BENCHMARK(BM_ResampleUpBicubic)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
