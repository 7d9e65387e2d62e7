// Photo printing, run under Wine: 24 camera-sized JPEG photos on the built-in L-size photo
// paper (four a sheet, six sheets) to a PostScript printer whose port is a file, from the
// print button to the end of the document. The document and page calls (the driver's
// spooling) are timed apart from the rest (reading, scaling and drawing the photos). One
// repaint of the dialog's preview of a sheet is timed on its own.
// The photos come from the folder named by PHX_BENCH_PHOTOS (a Windows path; the first 24
// files "P0000.JPG" ...); without it they are made here through the JPEG plug-in.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/catalog/LargeCatalog.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/printing/PrnPhotoPrintout.h"
#include "platform/Scoped.h"
#include "platform/classlib/TPrinter.h"
#include "platform/testing/TestPrinter.h"

namespace {

using namespace catalogbench;
using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 24;
double gDriverMs = 0;

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The printer DC with its document and page calls timed.
class TimedDC : public TPrintDC {
 public:
  TimedDC(const PrnDevInfo& d) : TPrintDC(d.Driver(), d.Device(), d.Port(), d.Mode()) {}
  int StartDoc(const char* name, const char* output) override { return Timed([&] { return TPrintDC::StartDoc(name, output); }); }
  int StartPage() override { return Timed([&] { return TPrintDC::StartPage(); }); }
  int EndPage() override { return Timed([&] { return TPrintDC::EndPage(); }); }
  int EndDoc() override { return Timed([&] { return TPrintDC::EndDoc(); }); }

 private:
  template <class F>
  int Timed(F call) {
    const auto t = Clock::now();
    const int r = call();
    gDriverMs += Since(t);
    return r;
  }
};

// The photo printout as the print button leaves it: settings taken, no dialog.
class BenchPrintout : public PrnPhotoPrintout {
 public:
  using PrnPhotoPrintout::PrnPhotoPrintout;
  bool RunSetupDialog(TWindow*, PrnDevInfo&) override { return true; }
  TPrintDC* CreatePrintDC(PrnDevInfo& d) override { return new TimedDC(d); }
};

struct MadePhotos {
  std::string dir;
  MadePhotos() : dir(MakeScratch("printphotos")) {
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

// An album of the first 24 photos of the folder.
struct BenchAlbum {
  std::string dir = MakeScratch("printing");
  std::string photos;
  std::unique_ptr<PhxData> catalog;
  std::vector<PhxItemInfo*> items;
  BenchAlbum() {
    char env[MAX_PATH] = {};
    std::string source;
    static std::unique_ptr<MadePhotos> made;
    if (GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) {
      source = env;
    } else {
      made = std::make_unique<MadePhotos>();
      source = made->dir;
    }
    photos = dir + "\\photos";
    CreateDirectoryA(photos.c_str(), nullptr);
    for (int i = 0; i < kPhotos; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "\\P%04d.JPG", i);
      CopyFileA((source + name).c_str(), (photos + name).c_str(), FALSE);
    }
    CatalogFolders folders = FoldersIn(dir);
    catalog = std::make_unique<PhxData>(folders, &Formats());
    AlbumErrorList errors;
    PhxCategory* album = catalog->NewFolderAlbum("photos", photos.c_str(), &errors);
    for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) items.push_back(e);
  }
  ~BenchAlbum() {
    catalog.reset();
    RemoveTree(dir);
  }
};

void BM_PrintSixSheetsOfLSizePhotos(benchmark::State& state) {
  BenchAlbum album;
  const std::string output = testprinter::TempPath("printing_bench.ps");
  testprinter::FilePrinter printer("PhxBenchPS", output);
  if (!printer.Ok() || album.items.size() != kPhotos) {
    state.SkipWithError("no printer or no photos");
    return;
  }
  double driver = 0, total = 0;
  int pages = 0;
  for (auto _ : state) {
    ::DeleteFileA(output.c_str());
    BenchPrintout printout("photos", album.items);
    PrnDevInfo device;
    gDriverMs = 0;
    const auto t = Clock::now();
    printout.Print(nullptr, device);
    total += Since(t);
    driver += gDriverMs;
    pages = testprinter::CountOf(printer.Job(), "%%Page:");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["pages"] = pages;
  state.counters["driver_ms"] = driver / n;
  state.counters["outside_ms"] = (total - driver) / n;
  state.counters["job_MB"] = static_cast<double>(printer.Job().size()) / 1e6;
}
BENCHMARK(BM_PrintSixSheetsOfLSizePhotos)->Unit(benchmark::kMillisecond)->Iterations(2);

// One repaint of the preview of the first sheet, as the dialog shows it (thumbnails).
void BM_PreviewRepaintOfASheet(benchmark::State& state) {
  BenchAlbum album;
  BenchPrintout printout("photos", album.items);
  printout.SetTurnedMode(true);
  ScopedGetDC screen(nullptr);
  for (auto _ : state) {
    PrnPreviewMemDC mem(screen.Get(), 420, 297);
    ::PatBlt(mem, 0, 0, 420, 297, WHITENESS);
    printout.DrawPage(mem, 1);
    printout.FreePhotoPicture();
  }
}
BENCHMARK(BM_PreviewRepaintOfASheet)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
