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
#include "phx/output/ConvertRun.h"
#include "platform/Scoped.h"

namespace {

using namespace catalogbench;

constexpr uint32_t kJpegQuality = 85;

// Gives full paths, in the order the directory search returns them, leaving out subfolders and the
// names IsSampleFileName picks out. A folder that cannot be searched gives an empty list, and the
// export loop then converts nothing.
std::vector<std::string> TemplateFiles(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA((folder + "\\*.*").c_str(), &found));
  if (find.Get() == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsSampleFileName(found.cFileName))
      files.push_back(folder + "\\" + found.cFileName);
  } while (FindNextFileA(find.Get(), &found));
  return files;
}

// The catalog, the album and the template list are set up before the loop, so the timed part is
// the export alone. The album points straight at the folder of photos, which are not copied first.
void BM_HtmlExportOf200Photos(benchmark::State& state) {
  char env[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) {
    // SkipWithError only marks the run, so the return is needed; it comes before the scratch
    // folder is made and leaves nothing to remove.
    state.SkipWithError("PHX_BENCH_PHOTOS names no folder of photos");
    return;
  }
  const std::string dir = MakeScratch("html");
  CatalogFolders folders = FoldersIn(dir);
  PhxData catalog(folders, &Formats());
  PhxCategory* album = catalog.NewFolderAlbum("photos", env, nullptr);
  std::vector<PhxItemInfo*> entries;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
    // Called ahead of the timed loop, so its work does not count towards the export.
    e->EnsureThumbnail();
    entries.push_back(e);
  }
  const std::vector<std::string> files = TemplateFiles(ProgramFolder() + "\\template\\standard");
  const std::string out = dir + "\\out";
  CreateDirectoryA(out.c_str(), nullptr);
  int written = 0;
  for (auto _ : state) {
    // Source and list are built anew on each pass, so their construction is part of the measured
    // time.
    HtmlPaneSource source(entries, Formats(), kHtmlJpeg, true, true, 640, 480);
    source.PresetSlot(kSlotJpeg, kJpegQuality);
    HtmlList list(out.c_str(), true);
    for (const std::string& f : files) ConvertHtml(source, f, out, kHtmlJpeg, "bench", list).Expand();
    list.Close();
    // Counting and deleting the output stay off the clock. The list is closed before it is read
    // back here, and the deletion clears the listed files before another pass.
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
// The time reported is for the whole album; divide it by the photos counter for a figure per
// photo.
BENCHMARK(BM_HtmlExportOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(1);

// The conversion's work per photo without its half-second ticks: each photo read, held to
// 640 x 480 and written as JPEG into another folder, with the rows a result list would get.
class QuietView : public ConversionView {
 public:
  void AddRow(const std::string&, const std::string&) override { ++rows; }
  // Keeps just the latest text, which the benchmark compares once the loop is over.
  void SetLastResult(const std::string& result) override { last = result; }
  bool ConfirmDeletion() override { return false; }
  // Answers yes without a dialog and leaves the string argument untouched.
  bool AskOverwrite(PhxItemInfo&, const std::string&, std::string&) override { return true; }
  HWND Owner() override { return nullptr; }
  int rows = 0;
  std::string last;
};

void BM_ConversionOf200Photos(benchmark::State& state) {
  char env[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) {
    state.SkipWithError("PHX_BENCH_PHOTOS names no folder of photos");
    return;
  }
  const std::string dir = MakeScratch("convert");
  CatalogFolders folders = FoldersIn(dir);
  PhxData catalog(folders, &Formats());
  PhxCategory* album = catalog.NewFolderAlbum("photos", env, nullptr);
  std::vector<PhxItemInfo*> entries;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) entries.push_back(e);
  ConversionSettings settings;
  settings.outputFolder = dir + "\\out\\";
  CreateDirectoryA(settings.outputFolder.c_str(), nullptr);
  settings.targetExtension = ".jpg";
  settings.sizeLimit = true;
  settings.maxWidth = 640;
  settings.maxHeight = 480;
  // Lives outside the loop, so rows adds up over passes: with more than one iteration the counter
  // would exceed a single pass's rows, and later passes would meet the files already written to
  // the output folder.
  QuietView view;
  for (auto _ : state) {
    ConversionRun run(Formats(), settings, view);
    run.PresetWriteOption(kJpegQuality);
    for (PhxItemInfo* e : entries) run.Convert(*e);
  }
  state.counters["photos"] = double(entries.size());
  state.counters["rows"] = view.rows;
  // Looks at the last text set, so it speaks for the end of the run and not for each photo.
  if (view.last != ConversionResultText(kConvertDone)) state.SkipWithError(("last row: " + view.last).c_str());
  RemoveTree(dir);
}
BENCHMARK(BM_ConversionOf200Photos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
