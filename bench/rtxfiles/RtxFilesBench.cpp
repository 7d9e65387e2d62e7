// The layered file at photo size: writing and reading a 4000 x 3000 full-colour picture
// with three layers and two stored masks, and reading only its preview, which must not
// grow with the file. `rtxfiles_bench --ppm=PATH` writes the picture's pixels as a PPM for
// the comparison with another program.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "rtx/files/QrpFile.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;

// GetTempPathA ends the folder with a backslash, so the name is joined without one. The three
// benchmarks pass the same name and overwrite one file.
std::string Scratch(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

// Photo-like rows: smooth gradients with noise in the low bits.
QrpPlane Photo(int32_t width, int32_t height, uint32_t bits, uint32_t seed) {
  QrpPlane p;
  p.rowBytes = QrpRowBytes(width, bits);
  p.bytes.resize(size_t(p.rowBytes) * height);
  // An 8-bit plane has one channel and gets only the left-to-right ramp; 24 bits adds the ramp
  // down the rows and the diagonal one.
  const int channels = bits / 8;
  uint32_t noise = seed;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = &p.bytes[size_t(y) * p.rowBytes];
    for (int32_t x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top two bits give noise of 0 to 3, shared by the channels of a pixel. The cast to a
      // byte wraps, so the diagonal ramp repeats every 2048 steps of x + y (2048 / 8 = 256).
      const int n = int(noise >> 30);
      for (int c = 0; c < channels; ++c)
        row[x * channels + c] = uint8_t((c == 0 ? x * 255 / width : c == 1 ? y * 255 / height : (x + y) / 8) + n);
    }
  }
  return p;
}

// Built on the first call and then shared. The benchmarks call it ahead of their timed loops,
// which keeps the cost of making the pixels out of the figures.
const QrpContent& Picture() {
  static QrpContent c = [] {
    QrpContent c;
    QrpPicture& p = c.picture;
    p.width = kWidth;
    p.height = kHeight;
    p.xDpi = p.yDpi = 300;
    p.bits = 24;
    p.pixels = Photo(kWidth, kHeight, 24, 1);
    p.hasMask = true;
    p.maskBits = 8;
    p.mask = Photo(kWidth, kHeight, 8, 2);
    QrpMask a, b;
    a.name = "ﾏｽｸ1";
    a.bits = b.bits = 8;
    a.plane = Photo(kWidth, kHeight, 8, 3);
    b.name = "ﾏｽｸ2";
    c.masks = {a, b};
    c.currentMask = 1;
    QrpLayer back, one, two;
    back.flags = 3;
    back.name = "背景";
    back.width = kWidth;
    back.height = kHeight;
    // The background repeats the composite's pixels; the composite is not blended from the layers.
    back.pixels = p.pixels;
    one.flags = two.flags = 2;
    one.width = two.width = 2000;
    one.height = two.height = 1500;
    // Both smaller layers stay inside the picture: 500 + 2000 is within 4000 and 1200 + 1500
    // within 3000.
    one.x = 500;
    two.y = 1200;
    one.pixels = Photo(2000, 1500, 24, 4);
    one.alpha = Photo(2000, 1500, 8, 5);
    two.pixels = Photo(2000, 1500, 24, 6);
    two.alpha = Photo(2000, 1500, 8, 7);
    c.layers = {back, one, two};
    return c;
  }();
  return c;
}

void BM_SaveLayered(benchmark::State& state) {
  const QrpContent& c = Picture();
  const std::string path = Scratch("rtxfiles_bench.qrp");
  for (auto _ : state)
    if (WriteQrpFile(path.c_str(), c, nullptr) != kQrpOk) state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveLayered)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadLayered(benchmark::State& state) {
  const std::string path = Scratch("rtxfiles_bench.qrp");
  // Writes its own input, so it also works when a filter runs it alone.
  if (WriteQrpFile(path.c_str(), Picture(), nullptr) != kQrpOk) state.SkipWithError("write failed");
  for (auto _ : state) {
    QrpContent in;
    if (ReadQrpFile(path.c_str(), in, nullptr) != kQrpOk || in.layers.size() != 3) state.SkipWithError("read failed");
  }
}
BENCHMARK(BM_ReadLayered)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<uint8_t> gPreview;
// Installed as preview.allocate. Width, height and depth must be set in p before the call, as the
// buffer size comes from them. gPreview keeps ownership of the pixels, and the next call
// overwrites them.
XTNDPicture* XTND_CALL AllocatePreview(XTNDPicture* p) {
  p->rowBytes = QrpRowBytes(int32_t(p->width), p->bitsPerPixel);
  gPreview.assign(size_t(p->rowBytes) * p->height, 0);
  p->pixels = gPreview.data();
  return p;
}

void BM_ReadPreview(benchmark::State& state) {
  const std::string path = Scratch("rtxfiles_bench.qrp");
  if (WriteQrpFile(path.c_str(), Picture(), nullptr) != kQrpOk) state.SkipWithError("write failed");
  for (auto _ : state) {
    // Cleared each pass, so the width check cannot succeed on a value left from the pass before.
    XTNDPicture preview = {};
    uint32_t palette[256];
    preview.palette = palette;
    preview.allocate = &AllocatePreview;
    char title[64];
    if (ReadQrpInfo(path.c_str(), title, nullptr, &preview) != kQrpOk || preview.width != 96)
      state.SkipWithError("preview failed");
  }
}
BENCHMARK(BM_ReadPreview)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  // The option is handled ahead of the benchmark library and ends the program, so no benchmark
  // runs. The path follows the six characters of the prefix.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--ppm=", 6) == 0) {
      // The composite and the two layers, as three PPMs: the same pixels the file holds.
      const QrpContent& c = Picture();
      FILE* f = std::fopen(argv[i] + 6, "wb");
      if (!f) return 1;
      std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
      std::vector<uint8_t> row(size_t(kWidth) * 3);
      for (int32_t y = 0; y < kHeight; ++y) {
        const uint8_t* in = &c.picture.pixels.bytes[size_t(y) * c.picture.pixels.rowBytes];
        for (int32_t x = 0; x < kWidth; ++x) {
          // P6 wants red first, and red is the third byte here, so the outer bytes change places.
          row[x * 3] = in[x * 3 + 2];
          row[x * 3 + 1] = in[x * 3 + 1];
          row[x * 3 + 2] = in[x * 3];
        }
        std::fwrite(row.data(), 1, row.size(), f);
      }
      // fclose writes out what is still buffered, so its result decides the exit code.
      return std::fclose(f) == 0 ? 0 : 1;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
