// Registering 10 folders of 50 camera-sized photos, under Wine:
//  - through the registration dialog: the search worker lists the folders, the insertion
//    worker hands each selected folder to the window thread, which makes the album under a
//    progress display (search and registration timed apart, as counters);
//  - directly, one folder album after the other, as the catalog benchmark registers them.
// The tree comes from PHX_BENCH_TREE (a Windows path holding the 10 folders); run-bench.sh
// makes it so that other tools can be timed on the same files.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/EntryWorkers.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/dialogs/DialogsHost.h"
#include "phx/dialogs/RegisterFolders.h"
#include "albumconverters/ExifInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/ThumbnailPixels.h"
#include "albumpicture/XTDImage.h"
#include "platform/Scoped.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return WithoutBackslash(GetFolderOf(path));
}

XTDList& Formats() {
  static XTDList* list = [] {
    XTDListSetup setup;
    setup.programFolder = ProgramFolder() + "\\";
    return new XTDList(setup);
  }();
  return *list;
}

std::string Tree() {
  char env[MAX_PATH] = {};
  return GetEnvironmentVariableA("PHX_BENCH_TREE", env, MAX_PATH) ? env : "";
}

// PHX_BENCH_THREADS limits the threads that make the entries (as many as the machine has
// processors, at most 8, without it); run-bench.sh sets it beside the cores it pins to.
void LimitThreadsFromEnvironment() {
  char env[16] = {};
  SetEntryWorkerLimit(GetEnvironmentVariableA("PHX_BENCH_THREADS", env, sizeof env) ? std::atoi(env) : 0);
}

// A scratch catalog folder, emptied for each run.
struct Scratch {
  std::string dir;
  Scratch() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    dir = std::string(temp) + "phx_registration_bench";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  }
  CatalogFolders Folders() const {
    CatalogFolders f;
    f.indexFolder = dir + "\\DOC\\";
    f.catalogPath = f.indexFolder + "PHX.QAK";
    f.keepFileAtExit = false;
    return f;
  }
};

std::vector<std::string> Subfolders(const std::string& tree) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA found;
  ScopedFindHandle h(FindFirstFileA((tree + "\\*").c_str(), &found));
  if (h.Get() == INVALID_HANDLE_VALUE) return out;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != '.')
      out.push_back(tree + "\\" + found.cFileName);
  } while (FindNextFileA(h.Get(), &found));
  return out;
}

void BM_DirectRegistration(benchmark::State& state) {
  const std::string tree = Tree();
  if (tree.empty()) return state.SkipWithError("PHX_BENCH_TREE is not set");
  LimitThreadsFromEnvironment();
  Scratch scratch;
  int64_t photos = 0;
  for (auto _ : state) {
    PhxData catalog(scratch.Folders(), &Formats());
    photos = 0;
    for (const std::string& folder : Subfolders(tree)) {
      PhxCategory* album = catalog.NewFolderAlbum(GetLastComponent(folder.c_str()).c_str(), folder.c_str(), nullptr);
      photos += album ? album->Items().Count() : 0;
      state.PauseTiming();
      if (album) catalog.RemoveAlbum(album);
      state.ResumeTiming();
    }
  }
  state.counters["photos"] = static_cast<double>(photos);
  state.counters["photos_per_s"] = benchmark::Counter(static_cast<double>(photos), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DirectRegistration)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DialogRegistration(benchmark::State& state) {
  const std::string tree = Tree();
  if (tree.empty()) return state.SkipWithError("PHX_BENCH_TREE is not set");
  ctltest::App();
  LimitThreadsFromEnvironment();
  SetDialogFormats(&Formats());
  Scratch scratch;
  double searchMs = 0, registerMs = 0;
  int64_t photos = 0;
  for (auto _ : state) {
    PhxData catalog(scratch.Folders(), &Formats());
    std::vector<PhxCategory*> made;
    RegistrationHost host;
    host.formats = &Formats();
    host.isShownAlbum = [&](const char* path) {
      PhxCategory* a = catalog.FindAlbumByPath(path);
      return a && a->IsShown();
    };
    host.registerPath = [&](const char* path) {
      made.push_back(catalog.NewFolderAlbum(GetLastComponent(path).c_str(), path, nullptr));
    };
    FDialog dialog(host);
    // Without a display the dialog cannot be made: the benchmark says so and the program
    // goes on to its other benchmarks.
    try {
      dialog.Create();
    } catch (const std::exception& e) {
      state.SkipWithError((std::string("the registration dialog could not be made: ") + e.what()).c_str());
      break;
    }
    const auto t0 = Clock::now();
    SetDlgItemTextA(dialog.GetHandle(), IDC_RF_PATH, tree.c_str());
    SendMessageA(dialog.GetHandle(), WM_COMMAND, IDC_RF_SEARCH, 0);
    ctltest::PumpUntil([&] { return !dialog.Searching(); }, 600000);
    const auto t1 = Clock::now();
    LVITEMA all{};
    all.stateMask = all.state = LVIS_SELECTED;
    dialog.List().SendMessage(LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&all);
    SendMessageA(dialog.GetHandle(), WM_COMMAND, IDC_RF_REGISTER, 0);
    ctltest::PumpUntil([&] { return !dialog.Registering(); }, 600000);
    const auto t2 = Clock::now();
    searchMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    registerMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.PauseTiming();
    photos = 0;
    for (PhxCategory* a : made) {
      photos += a ? a->Items().Count() : 0;
      if (a) catalog.RemoveAlbum(a);
    }
    dialog.Destroy(IDCANCEL);
    ctltest::Pump();
    state.ResumeTiming();
  }
  state.counters["photos"] = static_cast<double>(photos);
  state.counters["search_ms"] = searchMs / state.iterations();
  state.counters["register_ms"] = registerMs / state.iterations();
  state.counters["photos_per_s"] = benchmark::Counter(static_cast<double>(photos), benchmark::Counter::kIsIterationInvariantRate);
  SetDialogFormats(nullptr);
}
BENCHMARK(BM_DialogRegistration)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Where the time of one photo goes, on one thread: each call that making an entry makes,
// timed apart over the first folder's photos (milliseconds a photo, as counters); the
// thumbnail's preview is timed once more without its fitting.
void BM_StepsOfOnePhoto(benchmark::State& state) {
  const std::string tree = Tree();
  if (tree.empty()) return state.SkipWithError("PHX_BENCH_TREE is not set");
  const std::vector<std::string> folders = Subfolders(tree);
  if (folders.empty()) return state.SkipWithError("no folders");
  std::vector<std::string> paths;
  WIN32_FIND_DATAA found;
  ScopedFindHandle h(FindFirstFileA((folders[0] + "\\*.JPG").c_str(), &found));
  if (h.Get() != INVALID_HANDLE_VALUE) {
    do paths.push_back(folders[0] + "\\" + found.cFileName);
    while (FindNextFileA(h.Get(), &found));
  }
  XTDList& formats = Formats();
  enum { kInfo, kTypeFlags, kExif, kTitle, kDecode, kPreview, kColours, kSteps };
  static const char* const kNames[kSteps] = {"info_ms", "type_ms", "exif_ms", "title_ms", "decode_ms", "preview_ms", "colours_ms"};
  double ms[kSteps] = {};
  int64_t photos = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      auto t = Clock::now();
      auto lap = [&](int step) {
        const auto now = Clock::now();
        ms[step] += std::chrono::duration<double, std::milli>(now - t).count();
        t = now;
      };
      XTNDPicture info{};
      formats.ReadInfo(path.c_str(), &info);
      lap(kInfo);
      benchmark::DoNotOptimize(formats.FileTypeFlags(path.c_str()));
      lap(kTypeFlags);
      ExifInfo exif;
      formats.ReadExifInfo(path.c_str(), exif);
      lap(kExif);
      char title[256] = {};
      formats.ReadInfoRaw(path.c_str(), title);
      lap(kTitle);
      {
        // The plug-in's preview alone (the photo decoded at a reduced size), not yet fitted.
        XTDImage preview;
        preview.Picture().width = preview.Picture().height = 96;
        formats.ReadPreview(path.c_str(), preview);
      }
      lap(kDecode);
      ScopedImage thumbnail;
      ReadImageFitted(formats, path.c_str(), *thumbnail, 96, 96);
      lap(kPreview);
      ReduceThumbnailColours(*thumbnail, false);
      lap(kColours);
      ++photos;
    }
  }
  for (int i = 0; i < kSteps; ++i) state.counters[kNames[i]] = photos ? ms[i] / static_cast<double>(photos) : 0;
  state.counters["photos"] = static_cast<double>(photos);
}
BENCHMARK(BM_StepsOfOnePhoto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
