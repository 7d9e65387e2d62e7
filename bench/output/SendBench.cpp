// Sending 100 camera-sized photos as large pictures (reduced to 640 x 480 and written as
// JPEG files in the staging folder), as the send dialog's fourth method prepares them. The
// photos come from PHX_BENCH_PHOTOS (bench/output/run-send-bench.sh makes them).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/catalog/LargeCatalog.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/output/SendFiles.h"

namespace {

using namespace catalogbench;

constexpr int kPhotos = 100;

void BM_SendLargePicturesOf100Photos(benchmark::State& state) {
  char env[MAX_PATH] = {};
  if (!GetEnvironmentVariableA("PHX_BENCH_PHOTOS", env, MAX_PATH)) {
    state.SkipWithError("PHX_BENCH_PHOTOS names no folder of photos");
    return;
  }
  const std::string dir = MakeScratch("send");
  // The first 100 photos in an album of their own.
  const std::string photos = dir + "\\photos";
  CreateDirectoryA(photos.c_str(), nullptr);
  for (int i = 0; i < kPhotos; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "\\P%04d.JPG", i);
    CopyFileA((std::string(env) + name).c_str(), (photos + name).c_str(), FALSE);
  }
  CatalogFolders folders = FoldersIn(dir);
  PhxData catalog(folders, &Formats());
  PhxCategory* album = catalog.NewFolderAlbum("photos", photos.c_str(), nullptr);
  std::vector<PhxItemInfo*> entries;
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) entries.push_back(e);
  SendFolder::SetBaseForTesting(dir);
  size_t made = 0;
  for (auto _ : state) {
    auto send = CreateSendFiles(kSendLargePictures, 640, 480);
    for (PhxItemInfo* e : entries) send->AddItem(e);
    made = send->Files().size();
    state.PauseTiming();
    send->DeleteTemporaries();
    state.ResumeTiming();
  }
  state.counters["photos"] = double(entries.size());
  state.counters["pictures"] = double(made);
  SendFolder::SetBaseForTesting("");
  RemoveTree(dir);
}
BENCHMARK(BM_SendLargePicturesOf100Photos)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
