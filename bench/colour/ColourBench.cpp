// The colour-depth conversions on a 4000 x 3000 full-colour photo (36 MB a plane): 256
// optimal colours with diffusion, the web palette with diffusion, black and white by
// diffusion and by the adaptive method, and grey, each beside BM_Memcpy, a copy of the same
// plane. The photo is the binary PPM named by COLOUR_BENCH_PPM (run-bench.sh makes it and
// hands ImageMagick the same file); without it a smooth gradient with noise stands in.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rtx/raster/ConvertCPCL.h"

namespace {

constexpr uint32_t kWidth = 4000, kHeight = 3000;
constexpr size_t kPlane = size_t(kWidth) * 3 * kHeight;

struct Photo {
  std::vector<uint8_t> pixels, copy, out8, out1;
  Colorpctldef picture{}, target8{}, target1{};
  PalletDef palette[256];
  Photo() {
    pixels.resize(kPlane);
    copy.resize(kPlane);
    if (!ReadPpm(std::getenv("COLOUR_BENCH_PPM"))) {
      uint32_t seed = 1;
      for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
          seed = seed * 1664525u + 1013904223u;
          const int noise = int(seed >> 27) - 16;
          uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 3];
          p[0] = uint8_t(std::min(255, std::max(0, int(128 - y * 128 / kHeight) + noise)));
          p[1] = uint8_t(std::min(255, std::max(0, int(y * 165 / kHeight) + noise)));
          p[2] = uint8_t(std::min(255, std::max(0, int(x * 255 / kWidth) + noise)));
        }
    }
    picture.bits = 24, picture.width = kWidth, picture.height = kHeight;
    picture.rowBytes = int32_t(kWidth * 3), picture.planeSize = uint32_t(kPlane), picture.pixels = pixels.data();
    out8.resize(size_t(kWidth) * kHeight);
    target8.bits = 8, target8.width = kWidth, target8.height = kHeight, target8.rowBytes = int32_t(kWidth);
    target8.pixels = out8.data();
    const int32_t monoRow = int32_t((kWidth + 31) / 32 * 4);
    out1.resize(size_t(monoRow) * kHeight);
    target1.bits = 1, target1.width = kWidth, target1.height = kHeight, target1.rowBytes = monoRow;
    target1.pixels = out1.data();
  }
  // P6, 4000 x 3000, maxval 255; rows red, green, blue into blue, green, red.
  bool ReadPpm(const char* path) {
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned w = 0, h = 0, max = 0;
    const bool head = std::fscanf(f, "P6 %u %u %u", &w, &h, &max) == 3 && w == kWidth && h == kHeight && max == 255;
    std::fgetc(f);
    const bool read = head && std::fread(pixels.data(), 1, kPlane, f) == kPlane;
    std::fclose(f);
    if (!read) return false;
    for (size_t i = 0; i < kPlane; i += 3) std::swap(pixels[i], pixels[i + 2]);
    return true;
  }
};

Photo& ThePhoto() {
  static Photo photo;
  return photo;
}

void BM_Memcpy(benchmark::State& state) {
  Photo& p = ThePhoto();
  for (auto _ : state) {
    std::memcpy(p.copy.data(), p.pixels.data(), kPlane);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

template <class Mode>
void Convert(benchmark::State& state, Mode mode) {
  Photo& p = ThePhoto();
  for (auto _ : state) {
    ConvertCPCL engine(p.picture, 256, p.palette);
    if (!mode(engine, p)) state.SkipWithError("the conversion failed");
    benchmark::ClobberMemory();
  }
}

void BM_Optimal256Diffusion(benchmark::State& s) {
  Convert(s, [](ConvertCPCL& e, Photo& p) { return e.ToOptimalPalette(p.target8, true); });
}
void BM_WebDiffusion(benchmark::State& s) {
  Convert(s, [](ConvertCPCL& e, Photo& p) {
    FillWebPalette(p.palette);
    return e.ToWebPaletteErrorDiffusion(p.target8);
  });
}
void BM_MonoDiffusion(benchmark::State& s) {
  Convert(s, [](ConvertCPCL& e, Photo& p) { return e.ToMonoErrorDiffusion(p.target1); });
}
void BM_MonoAdaptive(benchmark::State& s) {
  Convert(s, [](ConvertCPCL& e, Photo& p) { return e.ToMonoAdaptive(p.target1); });
}
void BM_Grey(benchmark::State& s) {
  Convert(s, [](ConvertCPCL& e, Photo& p) { return e.ToGrey(p.target8); });
}
BENCHMARK(BM_Optimal256Diffusion)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WebDiffusion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonoDiffusion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MonoAdaptive)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Grey)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
