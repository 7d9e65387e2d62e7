// Read and write a 12-megapixel 24-bit BMP and a 2000 × 2000 256-colour GIF with the
// plug-ins' codecs. The files are left in the folder named by BENCH_PLUGIN_FOLDER (or the
// system's temporary folder) so that other tools can be timed on the same files
// (imagemagick.sh).
#include <windows.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "BmpReader.h"
#include "BmpWriter.h"
#include "GifReader.h"
#include "GifWriter.h"
#include "common/testing/XtdTesting.h"
#include "platform/Sjis.h"

namespace {

using xtdtest::OwnedImage;

// Times the BMP and GIF codecs by calling their read and write functions directly on generated
// pictures. Fixed random seeds give the same pixels in each run, and the pictures are made before
// the timed loops. The read benchmarks open the files that the write benchmarks leave behind, so a
// read run alone needs files from an earlier run in the same folder.
std::string Folder() {
  char buf[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("BENCH_PLUGIN_FOLDER", buf, sizeof buf);
  // An unset variable gives 0, and a value too long for buf gives the size it needs; both fall
  // back to the temporary folder.
  if (n == 0 || n >= sizeof buf) n = GetTempPathA(sizeof buf, buf);
  std::string folder(buf, n);
  // The second byte of a Shift-JIS character can equal a backslash, as in 表 (95 5C), so comparing
  // the last byte alone could leave the separator out.
  if (!folder.empty() && !sjis::EndsWith(folder.c_str(), '\\')) folder += '\\';
  return folder;
}

// A photograph-like picture: smooth gradients with a little noise.
std::unique_ptr<OwnedImage> Photo() {
  auto p = std::make_unique<OwnedImage>(4000, 3000, xtd::kFullColour, 24, 1 << 24);
  std::mt19937 random(1);
  for (int y = 0; y < 3000; ++y) {
    uint8_t* row = p->image.Row(y);
    for (int x = 0; x < 4000; ++x) {
      const int noise = (int)(random() % 9) - 4;
      // The noise runs from -4 to 4 and is shared by the three channels. Without the clamp, x = 0
      // with noise -4 would wrap to 252; the top needs no cut, as 3999 / 16 + 4 is 253.
      row[3 * x] = (uint8_t)std::clamp(x / 16 + noise, 0, 255);
      row[3 * x + 1] = (uint8_t)std::clamp(y / 12 + noise, 0, 255);
      row[3 * x + 2] = (uint8_t)std::clamp((x + y) / 28 + noise, 0, 255);
    }
  }
  return p;
}

// An indexed picture of 8 x 6 pixel blocks, each pixel raised by 0 to 2. Sums above 255 wrap in
// the cast: x = 0, y = 1999 gives 333, stored as 77 before noise.
std::unique_ptr<OwnedImage> Palette256() {
  auto p = std::make_unique<OwnedImage>(2000, 2000, xtd::kIndexed, 8, 256);
  for (int i = 0; i < 256; ++i) p->SetEntry(i, (uint8_t)i, (uint8_t)(i * 7), (uint8_t)(255 - i));
  std::mt19937 random(2);
  for (int y = 0; y < 2000; ++y) {
    uint8_t* row = p->image.Row(y);
    for (int x = 0; x < 2000; ++x) row[x] = (uint8_t)(((x / 8) ^ (y / 6)) + (random() % 3));
  }
  return p;
}

// Built on the first call and then kept, so writer and reader use the same path.
const std::string& BmpPath() {
  static const std::string path = Folder() + "bench_12mp.bmp";
  return path;
}
const std::string& GifPath() {
  static const std::string path = Folder() + "bench_2000.gif";
  return path;
}

void BM_WriteBmp24(benchmark::State& state) {
  auto p = Photo();
  for (auto _ : state) {
    xtd::XtdError error;
    if (!bmp::WriteBmp(BmpPath().c_str(), p->image, bmp::ChooseForWriteWithOptions(0x11), nullptr, error))
      state.SkipWithError("write failed");
  }
  // Counts pixel data, 36,000,000 bytes a round, not the size of the file.
  state.SetBytesProcessed(state.iterations() * 4000LL * 3000 * 3);
}

// One read into a fresh memory picture; `read` is (image, sink, options, error) → success.
template <typename Read>
void ReadOnce(benchmark::State& state, Read read) {
  xtd::XtdImage image;
  uint8_t palette[1024];
  // The image only borrows this stack buffer, so neither may be used after ReadOnce returns.
  image.palette = palette;
  xtdtest::MemorySink sink;
  xtd::XtdError error;
  uint32_t options;
  if (!read(image, sink, options, error)) state.SkipWithError("read failed");
}

void BM_ReadBmp24(benchmark::State& state) {
  for (auto _ : state) {
    ReadOnce(state, [](xtd::XtdImage& image, xtdtest::MemorySink& sink, uint32_t& options, xtd::XtdError& error) {
      return bmp::ReadBmp(BmpPath().c_str(), image, sink, &options, nullptr, error);
    });
  }
  state.SetBytesProcessed(state.iterations() * 4000LL * 3000 * 3);
}

void BM_WriteGif256(benchmark::State& state) {
  auto p = Palette256();
  for (auto _ : state) {
    bool whole;
    uint8_t index;
    xtd::XtdError error;
    gif::GifWriteChoice c;
    c.interlaced = false;
    if (!gif::WriteGif(GifPath().c_str(), p->image, c, nullptr, whole, index, error))
      state.SkipWithError("write failed");
  }
  // An item is one pixel, 4,000,000 a round.
  state.SetItemsProcessed(state.iterations() * 2000LL * 2000);
}

void BM_ReadGif256(benchmark::State& state) {
  for (auto _ : state) {
    ReadOnce(state, [](xtd::XtdImage& image, xtdtest::MemorySink& sink, uint32_t& options, xtd::XtdError& error) {
      return gif::ReadGif(GifPath().c_str(), image, sink, &options, nullptr, nullptr, error);
    });
  }
  state.SetItemsProcessed(state.iterations() * 2000LL * 2000);
}

// The median cut of a 12-megapixel photograph (full colour to 256 colours).
void BM_WriteBmp24To8(benchmark::State& state) {
  auto p = Photo();
  const std::string path = Folder() + "bench_12mp_8.bmp";
  for (auto _ : state) {
    xtd::XtdError error;
    if (!bmp::WriteBmp(path.c_str(), p->image, bmp::ChooseForWriteWithOptions(0x12), nullptr, error))
      state.SkipWithError("write failed");
  }
  // Deleted after the loop, so the rounds overwrite one file and the deletion is not timed.
  DeleteFileA(path.c_str());
}

}  // namespace

// Benchmarks run in the order registered here, so each write must stay ahead of its read.
BENCHMARK(BM_WriteBmp24)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadBmp24)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteGif256)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadGif256)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteBmp24To8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
