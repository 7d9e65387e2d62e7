// What every filter benchmark shares: a 4000 x 3000 full-colour plane of pseudo-random
// bytes (36 MB) with its backup and an 8-bit mask, BM_Memcpy (a copy of the same 36 MB in
// the same process, the yardstick of every figure), and a filter's Apply timed on the
// plane from its backup.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/raster/RowBands.h"

namespace filterbench {

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr int32_t kRowBytes = kWidth * 3;
constexpr size_t kPlane = (size_t)kRowBytes * kHeight;

struct Plane {
  std::vector<uint8_t> pixels, backup, mask;
  Colorpctldef picture{};
  PalletDef palette[256];
  Plane() {
    pixels.resize(kPlane);
    for (size_t i = 0; i < kPlane; ++i) pixels[i] = (uint8_t)((i * 2654435761u) >> 24);
    backup = pixels;
    mask.resize((size_t)kWidth * kHeight);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = (uint8_t)(i % 4000 < 2000 ? 255 : (i % 7) * 40);
    picture.bits = 24;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.rowBytes = kRowBytes;
    picture.planeSize = (uint32_t)kPlane;
    picture.pixels = pixels.data();
    for (int i = 0; i < 256; ++i) palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  }
  void WithMask() {
    picture.mask = mask.data();
    picture.maskRowBytes = kWidth;
    picture.flags |= 0x1000 | 0x200;
  }
};

inline Plane& ThePlane() {
  static Plane plane;
  return plane;
}

inline void BM_Memcpy(benchmark::State& state) {
  Plane& p = ThePlane();
  for (auto _ : state) {
    std::memcpy(p.pixels.data(), p.backup.data(), kPlane);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The threads a filter's rows are shared among, from the benchmark's argument (the first
// unless told): 1 the calling thread alone, 0 as many as the picture's size and the machine give.
struct BenchThreads {
  explicit BenchThreads(const benchmark::State& state, int argument = 0) {
    SetRowBandThreads((int32_t)state.range(argument));
  }
  ~BenchThreads() { SetRowBandThreads(0); }
};

// The filter made on the plane (white background), set up, then applied again and again.
template <class Filter, class Setup>
void Run(benchmark::State& state, Setup setup) {
  Plane& p = ThePlane();
  Filter filter(&p.picture, p.palette, p.backup.data());
  filter.fill = 0xFFFFFF;
  setup(filter);
  for (auto _ : state) {
    filter.Apply(nullptr);
    benchmark::ClobberMemory();
  }
}

}  // namespace filterbench
