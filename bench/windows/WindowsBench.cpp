// Benchmarks of the album windows, run under Wine: rebuilding the group-tree index file
// "PHXTREE.INI" for a catalog of 1,000 albums in 100 groups (ten groups under each of ten
// top-level groups, ten albums in each), as the program writes it when the file is stale.
// The rebuilt file is kept as PHX_BENCH_TREE names it (a Windows path), so that another
// writer can be timed making the same file.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "phx/core/base/PhxFileSystem.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/windows/GroupTreeIndex.h"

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

}  // namespace
