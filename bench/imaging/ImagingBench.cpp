// Reading a 12-megapixel photo: the full picture through the JPEG plug-in, its preview
// fitted into a 144-pixel box, the album's own decoder of embedded streams, and the same
// photo as a PNG file through the PNG plug-in; beside them the JPEG library the plug-in is
// built on, decoding the photo from memory, and the plug-in's reading of the file. The photos are made once (TMP\bench-12mp.jpg
// and TMP\bench-12mp.png in the program folder) by the plug-ins themselves.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/imaging/BenchPhotos.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "albumpicture/JpegDecoder.h"
#include "plugins/jpegxtd/testing/LibraryJpeg.h"
#include "albumpicture/YccToBgr.h"

namespace {

using benchphotos::ProgramFolder;
XTDList& List() { return benchphotos::PluginList(); }

const std::string& Photo() {
  static const std::string path = benchphotos::TestPhoto("bench-12mp.jpg", 12345u);
  return path;
}

// The whole picture through the program folder's plug-in for its name.
void DecodeFullSize(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    ImageRecord r;
    ReadImageFile(List(), path.c_str(), nullptr, r, 0, nullptr, nullptr);
    if (!r.pixels) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r.pixels);
    FreeImage(r);
  }
}

// Labelled with the threads the plug-in's last decode used ("threads=N"), as it tells.
void BM_PluginDecodeFullSize(benchmark::State& state) {
  DecodeFullSize(state, Photo());
  using Threads = int32_t (*)();
  HMODULE plugin = GetModuleHandleA("JPEGXTD.XTD");
  const Threads threads = plugin ? reinterpret_cast<Threads>(GetProcAddress(plugin, "JpegDecodeThreads")) : nullptr;
  if (threads) state.SetLabel("threads=" + std::to_string(threads()));
}
BENCHMARK(BM_PluginDecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

const std::string& PngPhoto() {
  static const std::string path = benchphotos::TestPhoto("bench-12mp.png", 12345u);
  return path;
}

void BM_PngPluginDecodeFullSize(benchmark::State& state) { DecodeFullSize(state, PngPhoto()); }
BENCHMARK(BM_PngPluginDecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PluginPreviewInto144Box(benchmark::State& state) {
  const std::string& path = Photo();
  for (auto _ : state) {
    ImageRecord r;
    ReadImageFitted(List(), path.c_str(), r, 144, 144);
    benchmark::DoNotOptimize(r.pixels);
    FreeImage(r);
  }
}
BENCHMARK(BM_PluginPreviewInto144Box)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AlbumDecoderFullSize(benchmark::State& state) {
  const std::string& path = Photo();
  for (auto _ : state) {
    ImageRecord r;
    if (LoadJpegAt(path.c_str(), r, 0) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(r.pixels);
    FreeImage(r);
  }
}
BENCHMARK(BM_AlbumDecoderFullSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The album decoder's share of that beyond the library's: its colour rule on the planes of
// a 4000 x 3000 picture (the planes of one row reused, the picture written whole).
void BM_AlbumColourRuleFullSize(benchmark::State& state) {
  const uint32_t width = 4000, height = 3000;
  std::string y(width, '\0'), cb(width, '\0'), cr(width, '\0');
  for (uint32_t x = 0; x < width; ++x) {
    y[x] = char(x * 255 / width);
    cb[x] = char(x * 7);
    cr[x] = char(255 - x * 3);
  }
  std::string picture(size_t(width) * 3 * height, '\0');
  for (auto _ : state) {
    for (uint32_t row = 0; row < height; ++row)
      YccRowToBgr(reinterpret_cast<const uint8_t*>(y.data()),
                  reinterpret_cast<const uint8_t*>(cb.data()),
                  reinterpret_cast<const uint8_t*>(cr.data()),
                  reinterpret_cast<uint8_t*>(&picture[size_t(row) * width * 3]), width);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_AlbumColourRuleFullSize)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

namespace {

// What the plane of a full-size picture costs before any decoding: the host's allocation
// of 4000 x 3000 x 3 bytes and a write to every page. The plane given back is kept for the
// next one, so only the first of a run faults its pages in (on some hosts that alone takes
// several times as long as decoding the photo).
void BM_PictureBufferOfAPhoto(benchmark::State& state) {
  for (auto _ : state) {
    ImageRecord r;
    ClearImage(r);
    r.width = 4000;
    r.height = 3000;
    r.bits = 24;
    AllocImage(r);
    for (int32_t i = 0; i < r.pixelBytes; i += 4096) r.pixels[i] = 1;
    benchmark::DoNotOptimize(r.pixels);
    FreeImage(r);
  }
}
BENCHMARK(BM_PictureBufferOfAPhoto)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

namespace {

// The photo's bytes, read once.
const std::vector<unsigned char>& PhotoBytes() {
  static const std::vector<unsigned char> bytes = benchphotos::FileBytes(Photo());
  return bytes;
}

// The library the plug-in is built on, alone on this host, as tjbench runs it natively:
// the photo decoded from memory (read once, outside the timing) into the blue-green-red
// rows of a picture allocated once. The plug-in's time beyond this is its own and the
// host's.
void BM_LibraryDecodeInMemory(benchmark::State& state) {
  const std::vector<unsigned char>& bytes = PhotoBytes();
  if (bytes.empty()) {
    state.SkipWithError("no photo");
    return;
  }
  // Kept from run to run, as the host keeps the plug-in's picture plane: only the first
  // decode of the program faults its pages in.
  static std::vector<unsigned char> picture;
  int width = 0, height = 0;
  for (auto _ : state) {
    libraryjpeg::DecodeBgr(bytes, 1, picture, width, height);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_LibraryDecodeInMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What reading the photo's bytes costs the plug-in beyond that: the file opened, its first
// 64 KB read and then the rest in one read into a buffer kept from the last time.
void BM_PhotoFileRead(benchmark::State& state) {
  std::vector<uint8_t> buffer(PhotoBytes().size() + 65536);
  for (auto _ : state) {
    FILE* f = std::fopen(Photo().c_str(), "rb");
    if (!f) {
      state.SkipWithError("no photo");
      return;
    }
    size_t total = std::fread(buffer.data(), 1, 65536, f);
    total += std::fread(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PhotoFileRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
