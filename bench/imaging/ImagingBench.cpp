// Reading a 12-megapixel photo: the full picture through the JPEG plug-in, its preview
// fitted into a 144-pixel box, and the album's own decoder of embedded streams.
// The photo is made once (TMP\bench-12mp.jpg in the program folder) by the plug-in itself.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "phx/imaging/ImageFileOps.h"
#include "phx/imaging/JpegDecoder.h"
#include "phx/imaging/XTDList.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));  // an ASCII build folder
}

XTDList& List() {
  static XTDList list([] {
    XTDListSetup s;
    s.programFolder = ProgramFolder();
    return s;
  }());
  return list;
}

// 4000 x 3000, smooth gradients with a fine texture, as a photo compresses.
const std::string& Photo() {
  static const std::string path = [] {
    const std::string p = ProgramFolder() + "\\TMP\\bench-12mp.jpg";
    if (GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES) return p;
    ImageRecord r;
    ClearImage(r);
    r.width = 4000;
    r.height = 3000;
    r.bits = 24;
    AllocImage(r);
    uint32_t seed = 12345;
    for (int y = 0; y < r.height; ++y) {
      uint8_t* row = r.pixels + size_t(y) * r.rowBytes;
      for (int x = 0; x < r.width; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) & 31) - 16;
        auto clamp = [](int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
        row[x * 3] = clamp(x * 255 / 4000 + noise);
        row[x * 3 + 1] = clamp(y * 255 / 3000 + noise);
        row[x * 3 + 2] = clamp(128 + ((x / 50 + y / 50) % 2) * 60 + noise);
      }
    }
    uint32_t quality = 90;
    WriteImageFileEx(List(), p.c_str(), nullptr, r, &quality, 0, nullptr, nullptr);
    FreeImage(r);
    return p;
  }();
  return path;
}

void BM_PluginDecodeFullSize(benchmark::State& state) {
  const std::string& path = Photo();
  for (auto _ : state) {
    ImageRecord r;
    ReadImageFile(List(), path.c_str(), nullptr, r, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(r.pixels);
    FreeImage(r);
  }
}
BENCHMARK(BM_PluginDecodeFullSize)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
