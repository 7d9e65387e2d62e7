// Benchmarks of the album windows, run under Wine:
//  - rebuilding the group-tree index file "PHXTREE.INI" for a catalog of 1,000 albums in 100
//    groups (ten groups under each of ten top-level groups, ten albums in each), as the
//    program writes it when the file is stale; the rebuilt file is kept as PHX_BENCH_TREE
//    names it (a Windows path), so that another writer can be timed making the same file;
//  - opening an album window on 10,000 entries (read from the album's index file) to its
//    first paint, and paging through all of it;
//  - writing a thumbnail sheet of 1,000 cells; the thumbnails are kept as BMP files in the
//    folder PHX_BENCH_THUMBS names, so that another program can make the same sheet.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "albumbase/PhxFileSystem.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/windows/GroupTreeIndex.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxWind.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/PhxErrorLog.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

constexpr int kTopGroups = 10, kGroupsEach = 10, kAlbumsEach = 10;

std::string MakeScratch() {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  std::string dir = std::string(base) + "phxbench_tree_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  CreateDirectoryA((dir + "\\photos").c_str(), nullptr);
  return dir;
}

struct TreeCatalog {
  std::string dir = MakeScratch();
  std::unique_ptr<PhxData> catalog;
  TreeCatalog() {
    CatalogFolders folders;
    folders.indexFolder = dir + "\\DOC\\";
    folders.catalogPath = folders.indexFolder + "PHX.QAK";
    catalog = std::make_unique<PhxData>(folders);
    int n = 0;
    for (int t = 0; t < kTopGroups; ++t) {
      for (int g = 0; g < kGroupsEach; ++g) {
        char path[128];
        std::snprintf(path, sizeof path, "旅行%02d\\撮影%02d", t, g);
        PhxGroup* group = catalog->GetOrAddGroupPath(path);
        for (int a = 0; a < kAlbumsEach; ++a, ++n) {
          char name[64], folder[MAX_PATH];
          std::snprintf(name, sizeof name, "写真%04d", n);
          std::snprintf(folder, sizeof folder, "%s\\photos\\%04d", dir.c_str(), n);
          CreateDirectoryA(folder, nullptr);  // a missing folder would be asked about
          catalog->NewAlbumAt(name, PathInfo(folder, true), group);
        }
      }
    }
  }
  ~TreeCatalog() {
    catalog.reset();
    DeleteFolderTree(dir.c_str());
  }
};

void BM_RebuildGroupTreeIndex1000Albums(benchmark::State& state) {
  TreeCatalog tree;
  const std::string path = tree.dir + "\\DOC\\PHXTREE.INI";
  SetGroupTreeIndexPath(path);
  PhxGroup* root = tree.catalog->FindGroup(0x100000);
  for (auto _ : state) {
    // A stale version makes the check rebuild the whole file.
    WritePrivateProfileStringA(kGroupListSection, "Version", "0", path.c_str());
    CheckGroupTreeIndex(root);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // flushed to disk
  }
  if (const char* keep = std::getenv("PHX_BENCH_TREE")) CopyFileA(path.c_str(), keep, FALSE);
  SetGroupTreeIndexPath("");
}
BENCHMARK(BM_RebuildGroupTreeIndex1000Albums)->Unit(benchmark::kMillisecond);

// One album's entry written again in the full file (what a rename or a found folder does),
// which still goes through the profile calls.
void BM_UpdateOneAlbumOf1000(benchmark::State& state) {
  TreeCatalog tree;
  const std::string path = tree.dir + "\\DOC\\PHXTREE.INI";
  SetGroupTreeIndexPath(path);
  CheckGroupTreeIndex(tree.catalog->FindGroup(0x100000));
  PhxCategory* album = tree.catalog->Albums().Last();
  for (auto _ : state) UpdateAlbumFolder(album);
  SetGroupTreeIndexPath("");
}
BENCHMARK(BM_UpdateOneAlbumOf1000)->Unit(benchmark::kMillisecond);

// A reference album of `copies` x 100 entries over 100 small photos of distinct colours,
// written to its index file; shown in an album window of a frame 768 pixels high.
struct LargeAlbum {
  catalogtest::CatalogPlace place{"bench"};
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  PhxCategory* album = nullptr;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;

  // A frame wider than the screen is a plain pop-up, which the system does not narrow.
  LargeAlbum(int copies, int width = 1024) {
    const std::string folder = place.Folder("photos");
    for (int i = 0; i < 100; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\IMG_%04d.bmp", i);
      catalogtest::WriteBmp24(folder + name, 160, 120, [i](int x, int y) {
        return uint32_t((i * 37 + x) & 255) << 16 | uint32_t((i * 11 + y) & 255) << 8 | uint32_t(i * 2);
      });
    }
    PhxCategory* photos = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    album = catalog.NewReferenceAlbum();
    for (int c = 0; c < copies; ++c)
      for (PhxItemInfo* e = photos->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
        new PhxItemInfo(album, *e);
    album->SetChanged();
    album->SaveItems();
    album->DeleteAllItems();
    space = new PhxSpace(&catalog);
    frame = new TFrameWindow(nullptr, "bench", space);
    frame->Attr.W = width;
    frame->Attr.H = 768;
    if (width > 1024) frame->Attr.Style = WS_POPUP | WS_CLIPCHILDREN;
    frame->Create();
    frame->Show(SW_SHOW);
  }
  ~LargeAlbum() {
    frame->Destroy();
    delete frame;
  }
  // Opens the album's window (its entries read from the index file) and paints it.
  PhxPane* Open() {
    PhxWind* w = space->ShowAlbum(album);
    PhxPane* pane = w ? w->Pane() : nullptr;
    if (pane) UpdateWindow(pane->HWindow);
    return pane;
  }
  void Close() {
    space->CloseAlbum();
    album->DeleteAllItems();
  }
};

void BM_OpenAlbumWindowOf10000ToFirstPaint(benchmark::State& state) {
  LargeAlbum large(100);
  for (auto _ : state) {
    PhxPane* pane = large.Open();
    if (!pane || pane->Count() != 10000) {
      state.SkipWithError("the album window did not show 10,000 entries");
      break;
    }
    state.PauseTiming();
    large.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAlbumWindowOf10000ToFirstPaint)->Unit(benchmark::kMillisecond);

// Pages down through the whole album, each page painted.
void BM_PageThrough10000(benchmark::State& state) {
  LargeAlbum large(100);
  PhxPane* pane = large.Open();
  int pages = 0;
  for (auto _ : state) {
    SendMessageA(pane->HWindow, WM_VSCROLL, SB_TOP, 0);
    UpdateWindow(pane->HWindow);
    for (int last = -1;;) {
      SendMessageA(pane->HWindow, WM_VSCROLL, SB_PAGEDOWN, 0);
      UpdateWindow(pane->HWindow);
      ++pages;
      const int position = GetScrollPos(pane->HWindow, SB_VERT);
      if (position == last) break;
      last = position;
    }
  }
  state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PageThrough10000)->Unit(benchmark::kMillisecond);

// A sheet of 1,000 cells; the thumbnails go out as files for the same sheet made elsewhere.
void BM_ThumbnailSheetOf1000(benchmark::State& state) {
  // Wide enough for a sheet of 1,000 cells within the 9,999 pixels a sheet may have.
  LargeAlbum large(10, 1700);
  PhxPane* pane = large.Open();
  const std::string sheet = large.place.File("sheet.bmp");
  for (auto _ : state) {
    if (!pane->SaveThumbnailSheet(sheet.c_str())) state.SkipWithError("no sheet written");
  }
  state.counters["columns"] = pane->Layout().columns;
  state.counters["cell_width"] = pane->Layout().cellWidth;
  state.counters["cell_height"] = pane->Layout().cellHeight;
  if (const char* out = std::getenv("PHX_BENCH_THUMBS")) {
    int i = 0;
    for (PhxItemInfo* e = large.album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()), ++i) {
      e->EnsureThumbnail();
      char name[32];
      std::snprintf(name, sizeof name, "\\t%04d.bmp", i);
      WriteImageFile(*large.formats, (std::string(out) + name).c_str(), nullptr, e->Thumbnail(), 0, nullptr,
                     nullptr);
    }
    CopyFileA(sheet.c_str(), (std::string(out) + "\\sheet.bmp").c_str(), FALSE);
  }
}
BENCHMARK(BM_ThumbnailSheetOf1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Two folder albums, each in an album pane: 200 camera photos in the first (the folder
// PHX_BENCH_PHOTOS names, made by bench/make-photos.sh), the second empty. The split bar's
// copy and move, as the user starts them with every photo marked; no question comes up.
struct TwoFolderAlbums {
  catalogtest::CatalogPlace place{"benchxfer"};
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string first = place.Folder("一"), second = place.Folder("二");
  PhxCategory* a = nullptr;
  PhxCategory* b = nullptr;
  std::unique_ptr<PhxPane> paneA, paneB;
  PhxAppLink link;
  bool ok = false;

  TwoFolderAlbums() {
    const char* photos = std::getenv("PHX_BENCH_PHOTOS");
    if (!photos) return;
    for (int i = 0; i < 200; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\P%04d.JPG", i);
      if (!CopyFileA((std::string(photos) + name).c_str(), (first + name).c_str(), FALSE)) return;
    }
    link.title = "bench";
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction([](HWND, const char*, const char*, UINT) { return IDYES; });
    SetTransferErrorSink([](PhxErrorLog&) {});
    a = catalog.NewFolderAlbum("一", first.c_str(), nullptr);
    b = catalog.NewFolderAlbum("二", second.c_str(), nullptr);
    paneA = std::make_unique<PhxPane>(nullptr, &catalog, a);
    paneB = std::make_unique<PhxPane>(nullptr, &catalog, b);
    ok = a && b && a->Items().Count() == 200;
  }
  ~TwoFolderAlbums() {
    SetTransferErrorSink(nullptr);
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  static void MarkAll(PhxPane& pane) {
    for (int i = 0; i < pane.Count(); ++i) pane.Entry(i)->SetMarked(true);
    pane.RefillFromAlbum();
  }
  // The second album emptied again: its files and entries.
  void EmptySecond() {
    for (int i = 0; i < 200; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\P%04d.JPG", i);
      DeleteFileA((second + name).c_str());
    }
    b->Rescan(nullptr, nullptr, nullptr);
    paneB->RefillFromAlbum();
  }
  // False, with the benchmark skipped, when the photos are not there.
  bool Ready(benchmark::State& state) const {
    if (!ok) state.SkipWithError("PHX_BENCH_PHOTOS names no folder of 200 photos");
    return ok;
  }
};

void BM_CopyTwoHundredPhotosToAnotherFolderAlbum(benchmark::State& state) {
  TwoFolderAlbums albums;
  if (!albums.Ready(state)) return;
  for (auto _ : state) {
    TwoFolderAlbums::MarkAll(*albums.paneA);
    CopyPhotosToPane(albums.paneA.get(), albums.paneB.get());
    state.PauseTiming();
    if (albums.b->Items().Count() != 200) state.SkipWithError("not every photo was copied");
    albums.EmptySecond();
    state.ResumeTiming();
  }
  state.counters["photos"] = 200;
}
BENCHMARK(BM_CopyTwoHundredPhotosToAnotherFolderAlbum)->Unit(benchmark::kMillisecond)->Iterations(2);

// There and back: two moves of 200 photos.
void BM_MoveTwoHundredPhotosThereAndBack(benchmark::State& state) {
  TwoFolderAlbums albums;
  if (!albums.Ready(state)) return;
  for (auto _ : state) {
    TwoFolderAlbums::MarkAll(*albums.paneA);
    MovePhotosToPane(albums.paneA.get(), albums.paneB.get());
    TwoFolderAlbums::MarkAll(*albums.paneB);
    MovePhotosToPane(albums.paneB.get(), albums.paneA.get());
    if (albums.a->Items().Count() != 200 || albums.b->Items().Count() != 0) state.SkipWithError("a move fell short");
  }
  state.counters["photos"] = 200;
}
BENCHMARK(BM_MoveTwoHundredPhotosThereAndBack)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
