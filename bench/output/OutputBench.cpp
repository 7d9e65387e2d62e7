// The HTML album over 200 camera-sized photos: every page, picture (JPEG, 640 x 480 limit)
// and thumbnail of the shipped template written as the export writes them, without the
// dialogs. The photos come from PHX_BENCH_PHOTOS (bench/output/run-bench.sh makes them).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bench/catalog/LargeCatalog.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/output/ConvertHtml.h"
#include "phx/output/HtmlList.h"
#include "phx/output/HtmlPaneSource.h"

namespace {

using namespace catalogbench;

constexpr uint32_t kJpegQuality = 85;

std::vector<std::string> TemplateFiles(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsSampleFileName(found.cFileName))
      files.push_back(folder + "\\" + found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return files;
}

void BM_HtmlExportOf200Photos(benchmark::State& state) {
  char env[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) {
    state.SkipWithError("PHX_BENCH_PHOTOS names no folder of photos");
    return;
  }
  const std::string dir = MakeScratch("html");
  CatalogFolders folders = FoldersIn(dir);
  PhxData catalog(folders, &Formats());
  PhxCategory* album = catalog.NewFolderAlbum("photos", env, nullptr);
  std::vector<PhxItemInfo*> entries;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
    e->EnsureThumbnail();
    entries.push_back(e);
  }
  const std::vector<std::string> files = TemplateFiles(ProgramFolder() + "\\template\\standard");
  const std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  int written = 0;
  for (auto _ : state) {
    HtmlPaneSource source(entries, Formats(), kHtmlJpeg, true, true, 640, 480);
    source.PresetSlot(kSlotJpeg, kJpegQuality);
    HtmlList list(out.c_str(), true);
    for (const std::string& f : files) ConvertHtml(source, f, out, kHtmlJpeg, "bench", list).Expand();
    list.Close();
    state.PauseTiming();
    std::vector<std::string> listed;
    ListedExportFiles(out.c_str(), listed);
    written = int(listed.size());
    DeleteEarlierExport(out.c_str());
    state.ResumeTiming();
  }
  state.counters["photos"] = double(entries.size());
  state.counters["files"] = written;
  RemoveTree(dir);
}
BENCHMARK(BM_HtmlExportOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
