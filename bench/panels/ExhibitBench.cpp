// The auto-browse row step, run under Wine: a full-screen grid over 100 albums of 200
// photos each, moved one row at a time as the timer does it (the model's scroll, the window
// scroll and the painting of the uncovered row from the stored thumbnails, loading each
// album's index file as the grid reaches it). At the fastest speed a step comes every
// 120 ms, so one step must take less.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <memory>
#include <string>

#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/XTDList.h"
#include "phx/panels/ExhibitPane.h"
#include "platform/Scoped.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// Builds a scratch catalog whose entries all come from one generated picture, saves each album and
// drops its entries from memory, then scrolls an on-screen grid over them. Setup runs before the
// timed loop, so the mean covers the scroll steps alone; the slowest step is kept apart, as a mean
// would hide one slow album load. Windows, data, catalog and application live in an inner block
// that ends before the folder is deleted.
constexpr int kAlbums = 100;
constexpr int kPhotos = 200;

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return WithoutBackslash(GetFolderOf(path));
}

// A 24-bit BMP with gradients, so the thumbnails are real pictures.
void WritePicture(const std::string& path, int w, int h) {
  // BMP rows are padded to a multiple of four bytes: 641 pixels take 1923 bytes, rounded up to
  // 1924, while 640 take 1920 and need no padding.
  const int row = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(row * h);
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  std::string bits(static_cast<size_t>(row) * h, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A positive biHeight stores the rows bottom up, so y = 0 is the lowest row; the bytes are
      // blue, green, red. The gradients stay below 255: y = 479 of 480 gives 254.
      char* p = &bits[static_cast<size_t>(y) * row + 3 * x];
      p[0] = static_cast<char>((x ^ y) & 255);
      p[1] = static_cast<char>(y * 255 / h);
      p[2] = static_cast<char>(x * 255 / w);
    }
  ScopedHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD done = 0;
  WriteFile(f.Get(), &fh, sizeof fh, &done, nullptr);
  WriteFile(f.Get(), &ih, sizeof ih, &done, nullptr);
  WriteFile(f.Get(), bits.data(), static_cast<DWORD>(bits.size()), &done, nullptr);
}

void BM_AutoBrowseRowStep(benchmark::State& state) {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  const std::string dir = std::string(base) + "phxbench_exhibit_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  CreateDirectoryA((dir + "\\DOC").c_str(), nullptr);
  CatalogFolders folders;
  folders.indexFolder = dir + "\\DOC\\";
  folders.catalogPath = folders.indexFolder + "PHX.QAK";
  XTDListSetup setup;
  setup.programFolder = ProgramFolder();
  // The catalog gets a bare pointer to this list, so it is declared outside the block to outlive
  // the catalog.
  auto formats = std::make_unique<XTDList>(setup);
  const std::string picture = dir + "\\photo.bmp";
  WritePicture(picture, 640, 480);
  {
    TApplication app("試験");
    auto catalog = std::make_unique<PhxData>(folders, formats.get());
    PhxGroup* group = catalog->Root()->GetOrAddChild("Bench");
    PhxCategory* first = nullptr;
    for (int a = 0; a < kAlbums; ++a) {
      PhxCategory* album = catalog->NewReferenceAlbum();
      // Counting from 1000 gives every name four digits, Album1000 to Album1099, so text order
      // equals number order.
      album->SetName(("Album" + std::to_string(1000 + a)).c_str());
      album->SetGroupId(group->Id());
      PhxItemInfo* model = new PhxItemInfo(album, picture.c_str());
      album->Items().Append(model);
      for (int i = 1; i < kPhotos; ++i) album->Items().Append(new PhxItemInfo(album, *model));
      // Save before deleting: the grid can then get the entries back only from disk.
      album->SetChanged();
      album->SaveItems();
      album->DeleteAllItems();
      if (!first) first = album;
    }
    PhxExhibit::ExhibitData data;
    data.SetGroup(group);
    data.SetScrollState(1);  // the benchmark moves the grid itself
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    auto* client = new TWindow((TWindow*)nullptr, (const char*)nullptr);
    client->Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    auto* frame = new TFrameWindow(nullptr, "枠", client);
    frame->Attr.Style = WS_POPUP;
    frame->Attr.X = 0;
    frame->Attr.Y = 0;
    frame->Attr.W = w;
    frame->Attr.H = h;
    auto* pane = new PhxExhibit::ExhibitPane(client, &data, RECT{0, 0, w, h - 26});
    pane->SetPalette(catalog->ScreenPalette());
    frame->Create();
    ShowWindow(frame->HWindow, SW_SHOWNA);
    UpdateWindow(frame->HWindow);
    double worst = 0;
    for (auto _ : state) {
      LARGE_INTEGER f, t0, t1;
      QueryPerformanceFrequency(&f);
      QueryPerformanceCounter(&t0);
      // SendMessage returns once the pane has handled the scroll, and GdiFlush carries out drawing
      // calls still batched by GDI, so both count before t1.
      SendMessageA(pane->HWindow, WM_VSCROLL, SB_LINEDOWN, 0);
      GdiFlush();
      QueryPerformanceCounter(&t1);
      const double ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart);
      if (ms > worst) worst = ms;
    }
    state.counters["columns"] = pane->Geometry().columns;
    state.counters["rows"] = pane->Geometry().rows;
    state.counters["worst_ms"] = worst;
    state.counters["albums_cached"] = data.Cache().Count();
    // The pane holds a pointer to the local data, so the windows go first, but only after the
    // counters have read the pane's geometry.
    delete frame;
    (void)first;
  }
  DeleteFolderTree(dir.c_str());
}
// The fixed count makes each run take the same 2000 steps, which keeps worst_ms comparable.
BENCHMARK(BM_AutoBrowseRowStep)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace
