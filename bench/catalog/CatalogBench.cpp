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

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/base/PhxFileSystem.h"
#include "phx/core/base/PhxPath.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/ImageFileOps.h"
#include "phx/imaging/ImageRecord.h"
#include "phx/imaging/XTDList.h"

namespace {

constexpr int kAlbums = 1000;
constexpr int kEntriesPerAlbum = 100;
constexpr int kPhotos = 200;

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return WithoutBackslash(GetFolderOf(path));
}

std::string MakeScratch(const char* tag) {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + "phxbench_" + tag + "_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  return dir;
}

void RemoveTree(const std::string& dir) { DeleteFolderTree(dir.c_str()); }

CatalogFolders FoldersIn(const std::string& dir) {
  CatalogFolders f;
  f.indexFolder = dir + "\\DOC\\";
  f.catalogPath = f.indexFolder + "PHX.QAK";
  return f;
}

XTDList& Formats() {
  static std::unique_ptr<XTDList> list = [] {
    XTDListSetup setup;
    setup.programFolder = ProgramFolder();
    return std::make_unique<XTDList>(setup);
  }();
  return *list;
}

// A picture of w x h, 24 bits, with smooth gradients and some texture.
void MakePicture(ImageRecord& pic, int w, int h) {
  uint32_t noise = 12345;
  catalogtest::MakePicture24(pic, w, h, [&](int x, int y) {
    noise = noise * 1103515245u + 12345u;
    const uint32_t n = (noise >> 16) & 15;
    const uint32_t red = ((x + y) / 16 * 37 + n) & 255;
    const uint32_t green = (y * 255 / h + n) & 255;
    const uint32_t blue = x * 255 / w;
    return red << 16 | green << 8 | blue;
  });
}

// 1,000 albums of 100 entries each: one album registered from 100 small pictures, its index
// file copied for the 999 others (all at the same folder).
struct LargeCatalog {
  std::string dir;
  CatalogFolders folders;
  LargeCatalog() : dir(MakeScratch("catalog")), folders(FoldersIn(dir)) {
    const std::string photos = dir + "\\photos";
    CreateDirectoryA(photos.c_str(), nullptr);
    ImageRecord pic;
    MakePicture(pic, 320, 240);
    for (int i = 0; i < kEntriesPerAlbum; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "\\IMG_%04d.BMP", i);
      WriteImageFile(Formats(), (photos + name).c_str(), nullptr, pic, 0, nullptr, nullptr);
    }
    FreeImage(pic);
    PhxData catalog(folders, &Formats());
    PhxCategory* first = catalog.NewFolderAlbum("写真", photos.c_str(), nullptr);
    for (PhxItemInfo* item = first->Items().First(); item; item = static_cast<PhxItemInfo*>(item->Next())) {
      item->SetMemo("海辺で撮った写真");
      item->AddKeyword("夏");
      item->AddKeyword("旅行");
    }
    first->SaveItems();
    const std::string source = first->GetItemFilePath();
    PhxGroup* group = catalog.GetOrAddGroupPath("家族\\旅行");
    first->SetGroupId(group->Id());
    for (int i = 1; i < kAlbums; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "写真%d", i);
      PhxCategory* album = catalog.NewAlbumFromRecord(*first, name, photos.c_str());
      CopyFileA(source.c_str(), album->GetItemFilePath().c_str(), FALSE);
    }
  }
  ~LargeCatalog() { RemoveTree(dir); }
};

LargeCatalog& Large() {
  static LargeCatalog large;
  return large;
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

void BM_OpenCatalogAndReadAll100000Entries(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  for (auto _ : state) {
    PhxData catalog(folders, &Formats());
    int entries = 0;
    for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
      a->LoadItems();
      entries += a->Items().Count();
      a->DeleteAllItems();
    }
    if (entries != kAlbums * kEntriesPerAlbum) state.SkipWithError("entries missing");
  }
}
BENCHMARK(BM_OpenCatalogAndReadAll100000Entries)->Unit(benchmark::kMillisecond);

// The anchor of the two above: the same files (the catalog file and every index file) read
// whole with the platform's plain calls, one read per file, nothing parsed.
void BM_PlainReadOfTheSameFiles(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  std::vector<std::string> paths{folders.catalogPath};
  {
    PhxData catalog(folders, &Formats());
    for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      paths.push_back(a->GetItemFilePath());
  }
  std::vector<char> buffer;
  int64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& path : paths) {
      HANDLE file =
          CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        state.SkipWithError("file missing");
        break;
      }
      const DWORD size = GetFileSize(file, nullptr);
      if (buffer.size() < size) buffer.resize(size);
      DWORD got = 0;
      ReadFile(file, buffer.data(), size, &got, nullptr);
      CloseHandle(file);
      bytes += got;
    }
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_PlainReadOfTheSameFiles)->Unit(benchmark::kMillisecond);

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
