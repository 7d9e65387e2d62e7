// A group of 10 folder albums of 50 camera-sized photos each staged for a data CD-R: every
// album copied as a sub-folder of a new staging folder in the program's "TMP", as the album
// tree's CD-R command stages it before the writer runs. The photos come from
// PHX_BENCH_PHOTOS (bench/output/run-cdr-bench.sh makes them and times `cp -r` beside).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "bench/catalog/LargeCatalog.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/output/CdrStaging.h"

namespace {

using namespace catalogbench;

constexpr int kAlbums = 10, kPhotosPerAlbum = 50;

void BM_CdrStageGroupOf10Albums(benchmark::State& state) {
  char env[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) {
    state.SkipWithError("PHX_BENCH_PHOTOS names no folder of photos");
    return;
  }
  const std::string dir = MakeScratch("cdr");
  SetProgramFilePath((dir + "\\PHX.EXE").c_str());
  CatalogFolders folders = FoldersIn(dir);
  PhxData catalog(folders, &Formats());
  PhxGroup* group = catalog.GetOrAddGroup(catalog.Root(), "bench");
  for (int a = 0; a < kAlbums; ++a) {
    const std::string folder = dir + "\\album" + std::to_string(a);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (int p = 0; p < kPhotosPerAlbum; ++p) {
      char name[32];
      wsprintfA(name, "\\P%04d.JPG", (a * kPhotosPerAlbum + p) % 200);  // the 200 photos made
      CopyFileA((std::string(env) + name).c_str(), (folder + name).c_str(), FALSE);
    }
    PhxCategory* album = catalog.NewFolderAlbum(("album" + std::to_string(a)).c_str(), folder.c_str(), nullptr);
    album->SetGroupId(group->Id());
    album->SetChanged(true);
    album->SaveItems();
  }
  int staged = 0;
  for (auto _ : state) {
    const std::string staging = StageGroupForCD(*group);
    state.PauseTiming();
    staged = staging.empty() ? 0 : 1;
    RemoveTree(staging);
    state.ResumeTiming();
  }
  state.counters["albums"] = kAlbums;
  state.counters["photos"] = kAlbums * kPhotosPerAlbum;
  state.counters["staged"] = staged;
  SetProgramFilePath(nullptr);
  RemoveTree(dir);
}
BENCHMARK(BM_CdrStageGroupOf10Albums)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
