// Benchmarks of the album catalog, run under Wine:
//  - opening a catalog of 1,000 albums whose index files hold 100,000 entries: the catalog
//    file alone, and the catalog with every album's entries read (records, memos, keywords,
//    Exif texts; thumbnails stay in the files until drawn), as a search does; beside them a
//    plain read of the same files, the anchor of their ratio;
//  - registering a folder of 200 camera-sized JPEG photos as a folder album: one entry per
//    photo with its picture information, Exif text and thumbnail, and the album's index file.
// The photos come from the folder named by PHX_BENCH_PHOTOS (a Windows path), so that other
// tools can be timed on the same files; without it they are made here through the JPEG
// plug-in (one 4000 x 3000 photo, copied 200 times).
#include <benchmark/benchmark.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/catalog/LargeCatalog.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"

namespace {

using namespace catalogbench;

constexpr int kPhotos = 200;

// The catalog file and every album's index file of a catalog.
std::vector<std::string> FilesOf(const CatalogFolders& folders) {
  std::vector<std::string> paths{folders.catalogPath};
  PhxData catalog(folders, &Formats());
  for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
    paths.push_back(a->GetItemFilePath());
  return paths;
}

void BM_OpenCatalogOf1000Albums(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  for (auto _ : state) {
    PhxData catalog(folders, &Formats());
    if (catalog.Albums().Count() != kAlbums) state.SkipWithError("albums missing");
  }
}
BENCHMARK(BM_OpenCatalogOf1000Albums)->Unit(benchmark::kMillisecond);

int ReadAllEntries(const CatalogFolders& folders) {
  PhxData catalog(folders, &Formats());
  int entries = 0;
  for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
    a->LoadItems();
    entries += a->Items().Count();
    a->DeleteAllItems();
  }
  return entries;
}

// The two reads below each start with one untimed pass: the large catalog's 2 GB were just
// written, and whichever read came first would otherwise pay for the system writing them
// out, not for reading them.
void BM_OpenCatalogAndReadAll100000Entries(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  ReadAllEntries(folders);
  for (auto _ : state) {
    if (ReadAllEntries(folders) != kAlbums * kEntriesPerAlbum) state.SkipWithError("entries missing");
  }
}
BENCHMARK(BM_OpenCatalogAndReadAll100000Entries)->Unit(benchmark::kMillisecond);

// The anchor of the two above: the same files (the catalog file and every index file) read
// whole with the platform's plain calls, one read per file, nothing parsed.
void BM_PlainReadOfTheSameFiles(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  const std::vector<std::string> paths = FilesOf(folders);
  std::vector<char> buffer;
  auto readAll = [&] {
    int64_t bytes = 0;
    for (const std::string& path : paths) {
      HANDLE file =
          CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) return int64_t{-1};
      const DWORD size = GetFileSize(file, nullptr);
      if (buffer.size() < size) buffer.resize(size);
      DWORD got = 0;
      ReadFile(file, buffer.data(), size, &got, nullptr);
      CloseHandle(file);
      bytes += got;
    }
    return bytes;
  };
  int64_t bytes = readAll();
  for (auto _ : state) {
    bytes = readAll();
    if (bytes < 0) state.SkipWithError("file missing");
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Unit(benchmark::kMillisecond);

// The memory the process holds in use (its working set: under Wine the private-bytes
// figure stays 0).
int64_t MemoryInUse() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<int64_t>(counters.WorkingSetSize);
}

// What the read leaves in memory: the catalog open with every album's entries loaded (as a
// search over all of them holds them), the memory it took beside the size of the files read.
void BM_MemoryAfterReadingAll100000Entries(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  int64_t fileBytes = 0;
  for (const std::string& path : FilesOf(folders)) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
      fileBytes += static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  }
  int64_t used = 0;
  for (auto _ : state) {
    const int64_t before = MemoryInUse();
    PhxData catalog(folders, &Formats());
    int entries = 0;
    for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
      a->LoadItems();
      entries += a->Items().Count();
    }
    used = MemoryInUse() - before;
    if (entries != kAlbums * kEntriesPerAlbum) state.SkipWithError("entries missing");
  }
  state.counters["memory_MB"] = static_cast<double>(used) / 1e6;
  state.counters["files_MB"] = static_cast<double>(fileBytes) / 1e6;
}
BENCHMARK(BM_MemoryAfterReadingAll100000Entries)->Unit(benchmark::kMillisecond)->Iterations(1);

// Photos made here are removed when the program ends.
struct MadePhotos {
  std::string dir;
  MadePhotos() : dir(MakeScratch("photos")) {
    ImageRecord pic;
    MakePicture(pic, 4000, 3000);
    const std::string first = dir + "\\P0000.JPG";
    WriteImageFile(Formats(), first.c_str(), nullptr, pic, 0, nullptr, nullptr);
    FreeImage(pic);
    for (int i = 1; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\P%04d.JPG", i);
      CopyFileA(first.c_str(), (dir + name).c_str(), FALSE);
    }
  }
  ~MadePhotos() { RemoveTree(dir); }
};

std::string PhotoFolder() {
  char env[MAX_PATH] = {};
  if (GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) return env;
  static MadePhotos made;
  return made.dir;
}

void BM_RegisterFolderOf200Photos(benchmark::State& state) {
  const std::string photos = PhotoFolder();
  const std::string dir = MakeScratch("register");
  CatalogFolders folders = FoldersIn(dir);
  folders.keepFileAtExit = true;
  int64_t entries = 0;
  for (auto _ : state) {
    PhxData catalog(folders, &Formats());
    AlbumErrorList errors;
    PhxCategory* album = catalog.NewFolderAlbum("photos", photos.c_str(), &errors);
    entries = album->Items().Count();
    state.PauseTiming();
    catalog.RemoveAlbum(album);
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(entries);
  RemoveTree(dir);
}
BENCHMARK(BM_RegisterFolderOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
