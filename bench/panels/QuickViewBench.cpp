// Benchmarks of the album panels, run under Wine: the quick-view command of an album window
// on one marked 4000 x 3000 JPEG photo, up to the first paint of the full-screen viewer
// (the photo read and reduced for the screen, the frame placed, the picture drawn). Each
// round closes the viewer, so that the picture is read again. The photo is the file that
// PHX_BENCH_JPEG names (a Windows path).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/DisplayPicture.h"
#include "albumconverters/XTDList.h"
#include "phx/panels/PhxQView.h"
#include "phx/panels/PhxWind2.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return WithoutBackslash(GetFolderOf(path));
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void BM_QuickViewToFirstPaint(benchmark::State& state) {
  const char* source = std::getenv("PHX_BENCH_JPEG");
  if (!source) {
    state.SkipWithError("PHX_BENCH_JPEG names no photo");
    return;
  }
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  const std::string dir = std::string(base) + "phxbench_qview_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  CreateDirectoryA((dir + "\\photos").c_str(), nullptr);
  CopyFileA(source, (dir + "\\photos\\P0001.JPG").c_str(), FALSE);
  {
    TApplication app("bench");
    CacheDrawPicture::CacheList cache;
    SetDisplayCache(&cache);
    SetAlbumViewersMaker(MakeQViewManager);
    SetAlbumWindowMaker(MakePhxWind2);
    XTDListSetup setup;
    setup.programFolder = ProgramFolder();
    XTDList formats(setup);
    CatalogFolders folders;
    folders.indexFolder = dir + "\\DOC\\";
    folders.catalogPath = folders.indexFolder + "PHX.QAK";
    auto catalog = std::make_unique<PhxData>(folders, &formats);
    PhxCategory* album = catalog->NewFolderAlbum("写真", (dir + "\\photos").c_str(), nullptr);
    auto* space = new PhxSpace(catalog.get());
    auto* frame = new TFrameWindow(nullptr, "bench", space);
    frame->Create();
    auto* w = dynamic_cast<PhxWind2*>(space->ShowAlbum(album));
    PhxQViewManager* manager = QViewManagerOf(album);
    if (!w || !manager || w->Pane()->Count() != 1) {
      state.SkipWithError("the photo could not be registered");
    } else {
      w->Pane()->Entry(0)->SetMarked(true);
      w->Pane()->Reload();
      for (auto _ : state) {
        SendMessageA(w->HWindow, WM_COMMAND, 10042, 0);
        PhxQViewControl* v = manager->Viewers().empty() ? nullptr : manager->Viewers().back();
        while (v && !v->Frame()->IsFullScreen()) {
          Pump();
          if (!v->Frame()->IsFullScreen()) Sleep(0);
        }
        if (v) UpdateWindow(v->Child()->HWindow);
        state.PauseTiming();
        manager->CloseAll();
        Pump();
        state.ResumeTiming();
      }
    }
    delete frame;
    catalog.reset();
    SetAlbumWindowMaker(nullptr);
    SetAlbumViewersMaker(nullptr);
    SetDisplayCache(nullptr);
  }
  DeleteFolderTree(dir.c_str());
}
BENCHMARK(BM_QuickViewToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
