// LZW encode and decode throughput over a scratch file, and writing and reading a
// 12-megapixel 24-bit picture (4000 x 3000) through the chunked image file.
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "rtxcom3/rtxcom3.h"

namespace {

// The library gets its memory through this pair, zeroed by calloc. Both sides must stay on the
// same C heap, because blocks the library hands back are released below with plain free.
void* HostAlloc(uint32_t size) { return calloc(1, size); }
void HostFree(void* p) { free(p); }

// Each benchmark may call this first; the flag makes later calls return at once, so the callbacks
// are registered a single time. The flag has no lock, so calls must come from one thread.
void Init() {
  static bool done = false;
  if (done) return;
  const INITDEF_FC callbacks = {HostAlloc, HostFree, nullptr, nullptr};
  InitComdll(&callbacks);
  done = true;
}

std::string Scratch(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + name;
}

// A photo-like 24-bit picture: smooth gradients with noise in the low bits.
void FillPhoto(unsigned char* p, uint32_t width, uint32_t height, int32_t rowBytes) {
  // The fixed seed gives the same picture on every call, which keeps runs comparable.
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = p + (size_t)y * rowBytes;
    for (uint32_t x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The top two bits of the 32-bit state give noise of 0 to 3.
      const int n = (int)(noise >> 30);
      // The mask wraps sums above 255: at x = 3999 of 4000 the gradient is 254, and noise of 3
      // makes 257, stored as 1.
      row[x * 3] = (unsigned char)((x * 255 / width + n) & 0xFF);
      row[x * 3 + 1] = (unsigned char)((y * 255 / height + n) & 0xFF);
      // This gradient starts again from 0 every 2048 steps of x + y, as 2048 / 8 = 256.
      row[x * 3 + 2] = (unsigned char)(((x + y) / 8 + n) & 0xFF);
    }
  }
}

std::vector<unsigned char> PhotoBytes(size_t n) {
  const uint32_t width = 1024;
  const int32_t rowBytes = width * 3;
  std::vector<unsigned char> v(n);
  // Only whole rows are filled: 4194304 / 3072 gives 1365 rows, and the last 1024 bytes keep the
  // vector's zeros.
  FillPhoto(v.data(), width, (uint32_t)(n / rowBytes), rowBytes);
  return v;
}

void Encode(const std::string& path, const std::vector<unsigned char>& in) {
  rFILE* f = ropen(path.c_str(), "w");
  _lzinit(f);
  for (unsigned char b : in) _lzputc(b, f);
  // The coder is finished while the file is still open, since it works on f.
  _lzdone(f);
  rclose(f);
}

void BM_LzwEncode(benchmark::State& state) {
  Init();
  const auto data = PhotoBytes(4 << 20);
  const std::string path = Scratch("rtxcom3_bench.lzw");
  for (auto _ : state) Encode(path, data);
  state.SetBytesProcessed((int64_t)state.iterations() * data.size());
  DeleteFileA(path.c_str());
}
BENCHMARK(BM_LzwEncode)->Unit(benchmark::kMillisecond);

void BM_LzwDecode(benchmark::State& state) {
  Init();
  const auto data = PhotoBytes(4 << 20);
  const std::string path = Scratch("rtxcom3_bench.lzw");
  // Encoding happens before the loop, so only decoding is timed.
  Encode(path, data);
  size_t got = 0;
  for (auto _ : state) {
    rFILE* f = ropen(path.c_str(), "r");
    _lzinit(f);
    // Reset for each pass, so the check after the loop sees the last pass alone.
    got = 0;
    while (_lzgetc(f) >= 0 && got <= data.size()) ++got;
    _lzdone(f);
    rclose(f);
  }
  // The loop's bound stops the count at size + 1, here 4194305, and only that count passes; a
  // stream that ends sooner leaves a smaller one.
  if (got != data.size() + 1) state.SkipWithError("decoded size differs");
  // Throughput counts unpacked bytes, not the size of the coded file.
  state.SetBytesProcessed((int64_t)state.iterations() * data.size());
  DeleteFileA(path.c_str());
}
BENCHMARK(BM_LzwDecode)->Unit(benchmark::kMillisecond);

// Owns the picture through a raw pointer, so it must not be copied: two destructors would free the
// same block.
struct Picture12MP {
  Colorpctldef* pic;
  Picture12MP() {
    Init();
    pic = AllocPicMem(nullptr, 4000, 3000, 24);
    FillPhoto(pic->pixels, pic->width, pic->height, pic->rowBytes);
  }
  ~Picture12MP() { free(pic); }
};

void BM_SaveImageFile12MP(benchmark::State& state) {
  Picture12MP p;
  const std::string path = Scratch("rtxcom3_bench.img");
  for (auto _ : state)
    if (!SaveImageFile(path.c_str(), "bench", p.pic, nullptr)) state.SkipWithError("save failed");
  state.SetBytesProcessed((int64_t)state.iterations() * p.pic->planeSize);
  DeleteFileA(path.c_str());
}
BENCHMARK(BM_SaveImageFile12MP)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadImageFile12MP(benchmark::State& state) {
  Picture12MP p;
  const std::string path = Scratch("rtxcom3_bench.img");
  SaveImageFile(path.c_str(), "bench", p.pic, nullptr);
  for (auto _ : state) {
    // Zeroed on each pass, so freeing pixels is harmless if a failed load leaves the pointer
    // unset.
    Colorpctldef back = {};
    if (!LoadImageFile(path.c_str(), nullptr, &back, nullptr)) state.SkipWithError("load failed");
    // The caller owns the loaded pixels; without this every pass would leak a whole picture.
    free(back.pixels);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * p.pic->planeSize);
  DeleteFileA(path.c_str());
}
BENCHMARK(BM_LoadImageFile12MP)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
