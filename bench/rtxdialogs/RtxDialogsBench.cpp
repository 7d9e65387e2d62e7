// Tilt detection on a 4000 x 3000 photo and the 23 x 23 mean of the transparency blur on a
// 4000 x 3000 mask, read from the binary PPM and PGM files named by RTXBENCH_PHOTO and
// RTXBENCH_MASK (the files run-bench.sh hands ImageMagick too).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtx/raster/Horizon.h"
#include "rtx/raster/Transparency.h"

namespace {

// A binary PNM file (P5 grey or P6 colour) as rows padded to 4 bytes; colour turned to
// blue, green, red.
struct Pnm {
  int width = 0, height = 0, channels = 0, rowBytes = 0;
  std::vector<uint8_t> rows;
};

Pnm ReadPnm(const char* path) {
  Pnm p;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) throw std::runtime_error(std::string("cannot open ") + (path ? path : "(unset)"));
  char kind[3] = {};
  int maxValue = 0;
  if (std::fscanf(f, "%2s %d %d %d", kind, &p.width, &p.height, &maxValue) != 4) throw std::runtime_error("bad head");
  std::fgetc(f);
  p.channels = kind[1] == '6' ? 3 : 1;
  p.rowBytes = (p.width * p.channels + 3) & ~3;
  p.rows.assign(size_t(p.rowBytes) * p.height, 0);
  for (int y = 0; y < p.height; ++y) {
    uint8_t* row = p.rows.data() + size_t(y) * p.rowBytes;
    if (std::fread(row, 1, size_t(p.width) * p.channels, f) != size_t(p.width) * p.channels)
      throw std::runtime_error("short file");
    if (p.channels == 3)
      for (int x = 0; x < p.width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
  }
  std::fclose(f);
  return p;
}

void BM_TiltDetection(benchmark::State& state) {
  Pnm photo = ReadPnm(std::getenv("RTXBENCH_PHOTO"));
  Colorpctldef d{};
  d.bits = 24;
  d.width = uint32_t(photo.width);
  d.height = uint32_t(photo.height);
  d.rowBytes = photo.rowBytes;
  d.pixels = photo.rows.data();
  int32_t angle = 0;
  for (auto _ : state) angle = DetectHorizonAngle(d, nullptr);
  state.counters["angle_hundredths"] = angle;
}
BENCHMARK(BM_TiltDetection)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BlurMean23(benchmark::State& state) {
  Pnm mask = ReadPnm(std::getenv("RTXBENCH_MASK"));
  std::vector<uint8_t> out(mask.rows.size());
  TransparencySettings s{kTransBlur, 0, 5, 0, 1, 1, 70, 0};
  for (auto _ : state)
    RunTransparencyMethod(s, mask.rows.data(), out.data(), mask.width, mask.height, mask.rowBytes, 255, 0, false);
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_BlurMean23)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
