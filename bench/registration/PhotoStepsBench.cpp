// Where a registered photo's time goes when several threads register at once, each step
// alone on 1, 2, 4 and 8 threads in one process (the real time of one photo on each
// thread: the same time on every line when the threads do not hold each other up):
//  - the eighth-size decode of the photo's coded data from memory (its header read by the
//    library from memory, the data copied into a buffer of the thread's, decoded, its rows
//    made), with a new decoder for each photo as the plug-in makes one and with one kept
//    by the thread;
//  - the file read alone: opened, its size asked and read whole in one call into a buffer
//    of the thread's, as the plug-in reads the photo after its first 64 KB;
//  - a buffer of the preview's size allocated, written page by page and freed;
//  - the thumbnail through the plug-in (read and fitted) and the whole entry of the photo,
//    as the registration's workers make it (no catalog, no window).
// The photos are the tree's (PHX_BENCH_TREE, as run-bench.sh makes it), each thread going
// through them from a place of its own.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/imaging/BenchPhotos.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "albumpicture/ImageRecord.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "platform/Scoped.h"
#include "plugins/jpegxtd/JpegEighth.h"
#include "plugins/jpegxtd/testing/LibraryJpeg.h"

namespace {

XTDList& Formats() { return benchphotos::PluginList(); }

struct Photo {
  std::string folder, name, path;
  FoundFile found;
};

// The tree's photos, folder by folder.
const std::vector<Photo>& Photos() {
  static const std::vector<Photo> photos = [] {
    std::vector<Photo> out;
    char env[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("PHX_BENCH_TREE", env, MAX_PATH)) return out;
    const std::string tree = env;
    WIN32_FIND_DATAA folder;
    ScopedFindHandle folders(FindFirstFileA((tree + "\\*").c_str(), &folder));
    if (folders.Get() == INVALID_HANDLE_VALUE) return out;
    do {
      if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || folder.cFileName[0] == '.') continue;
      const std::string dir = tree + "\\" + folder.cFileName;
      WIN32_FIND_DATAA file;
      ScopedFindHandle files(FindFirstFileA((dir + "\\*.JPG").c_str(), &file));
      if (files.Get() == INVALID_HANDLE_VALUE) continue;
      do {
        Photo p;
        p.folder = dir;
        p.name = file.cFileName;
        p.path = dir + "\\" + file.cFileName;
        p.found = FoundFileOf(file.cFileName, file.ftLastWriteTime, file.nFileSizeLow);
        out.push_back(p);
      } while (FindNextFileA(files.Get(), &file));
    } while (FindNextFileA(folders.Get(), &folder));
    return out;
  }();
  return photos;
}

// The first photo's bytes, read once.
const std::vector<unsigned char>& FirstPhotoBytes() {
  static const std::vector<unsigned char> bytes =
      Photos().empty() ? std::vector<unsigned char>() : benchphotos::FileBytes(Photos()[0].path);
  return bytes;
}

// Each thread's photos start at a place of their own in the tree's list.
const Photo& PhotoOf(const benchmark::State& state, size_t n) {
  const std::vector<Photo>& photos = Photos();
  return photos[(size_t(state.thread_index()) * photos.size() / size_t(state.threads()) + n) % photos.size()];
}

bool Ready(benchmark::State& state) {
  if (Photos().empty() || FirstPhotoBytes().empty()) {
    state.SkipWithError("PHX_BENCH_TREE holds no photos");
    return false;
  }
  return true;
}

void Finish(benchmark::State& state) {
  state.counters["photos_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The eighth-size decode from memory; `keep` keeps one decoder (and its planes) a thread.
void EighthDecode(benchmark::State& state, bool keep) {
  if (!Ready(state)) return;
  const std::vector<unsigned char>& bytes = FirstPhotoBytes();
  std::vector<uint8_t> coded(bytes.size());
  std::vector<uint8_t> rows;
  EighthPicture kept;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    libraryjpeg::ReadHeader(cinfo, err, bytes);
    EighthFrame frame;
    EighthHuffman huffman[6];
    if (!EighthFrameOf(cinfo, frame, huffman)) {
      jpeg_destroy_decompress(&cinfo);
      state.SkipWithError("the photo is not one the decoder takes");
      break;
    }
    const size_t size = cinfo.src->bytes_in_buffer;
    std::memcpy(coded.data(), cinfo.src->next_input_byte, size);
    jpeg_destroy_decompress(&cinfo);
    std::unique_ptr<EighthPicture> fresh;
    EighthPicture* picture = &kept;
    if (!keep) {
      fresh = std::make_unique<EighthPicture>();
      picture = fresh.get();
    }
    if (!picture->Decode(frame, coded.data(), size)) {
      state.SkipWithError("the decoder did not take the photo");
      break;
    }
    const size_t rowBytes = size_t(picture->Width()) * 3;
    rows.resize(rowBytes * picture->Height());
    for (uint32_t y = 0; y < picture->Height(); ++y) picture->Row(y, rows.data() + y * rowBytes);
    benchmark::DoNotOptimize(rows.data());
  }
  Finish(state);
}

void BM_EighthDecodeFromMemory(benchmark::State& state) { EighthDecode(state, false); }
void BM_EighthDecodeFromMemoryKept(benchmark::State& state) { EighthDecode(state, true); }

void BM_FileReadWhole(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<uint8_t> buffer(FirstPhotoBytes().size() + 65536);
  size_t n = 0;
  for (auto _ : state) {
    const Photo& p = PhotoOf(state, n++);
    ScopedHandle file(CreateFileA(p.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
      state.SkipWithError("a photo could not be opened");
      break;
    }
    const DWORD size = GetFileSize(file.Get(), nullptr);
    DWORD got = 0;
    if (size > buffer.size() || !ReadFile(file.Get(), buffer.data(), size, &got, nullptr) || got != size) {
      state.SkipWithError("a photo could not be read");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  Finish(state);
}

// A fresh block of the preview's size (500 x 375 blue-green-red) for each photo.
void BM_PreviewSizedBuffer(benchmark::State& state) {
  const size_t bytes = 500 * 3 * 375;
  for (auto _ : state) {
    uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; i += 4096) block[i] = 1;
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  Finish(state);
}

void BM_PluginThumbnail(benchmark::State& state) {
  if (!Ready(state)) return;
  XTDList& formats = Formats();
  size_t n = 0;
  for (auto _ : state) {
    ImageRecord thumbnail;
    ClearImage(thumbnail);
    ReadImageFitted(formats, PhotoOf(state, n++).path.c_str(), thumbnail, 96, 96);
    if (!thumbnail.pixels) {
      state.SkipWithError("no thumbnail");
      break;
    }
    FreeImage(thumbnail);
  }
  Finish(state);
}

void BM_EntryOfPhoto(benchmark::State& state) {
  if (!Ready(state)) return;
  EntryMaking making;
  making.formats = &Formats();
  size_t n = 0;
  for (auto _ : state) {
    const Photo& p = PhotoOf(state, n++);
    making.folder = p.folder;
    PhxItemInfo entry(making, p.found);
    benchmark::DoNotOptimize(&entry);
  }
  Finish(state);
}

#define STEP_BENCH(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Threads(1)->Threads(2)->Threads(4)->Threads(8)
STEP_BENCH(BM_EighthDecodeFromMemory);
STEP_BENCH(BM_EighthDecodeFromMemoryKept);
STEP_BENCH(BM_FileReadWhole);
STEP_BENCH(BM_PreviewSizedBuffer);
STEP_BENCH(BM_PluginThumbnail);
STEP_BENCH(BM_EntryOfPhoto);

}  // namespace
