// The find command's photo search over the large catalog of the catalog benchmarks (1,000
// albums, 100,000 entries with memo and keywords), run under Wine: scope "すべての分類" with
// its sub-groups, conditions name OR memo OR keyword, every album's entries read from its
// index file for the run, and the results album pruned and filled.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "bench/catalog/LargeCatalog.h"
#include "phx/search/FindConditions.h"
#include "phx/search/SearchRun.h"

namespace {

using namespace catalogbench;

void BM_FindRunOver100000Entries(benchmark::State& state) {
  CatalogFolders folders = Large().folders;
  folders.keepFileAtExit = true;
  PhxData catalog(folders, &Formats());
  SearchSettings& s = GetSearchSettings();
  SetSearchSettingsDefaults(&s);
  s.scopeId = static_cast<int32_t>(kRootGroupId);
  s.allAlbums = 1;
  s.includeSubgroups = 1;
  FindConditions conditions;
  conditions.EnsureLog();
  conditions.Add(new FindNameCondition(kJoinNone, conditions.Log(), 0, "IMG_001"));
  conditions.Add(new FindMemoCondition(kJoinOr, conditions.Log(), 0, "山"));
  conditions.Add(new FindKeywordCondition(kJoinOr, conditions.Log(), 0, "冬"));
  int64_t copies = 0;
  for (auto _ : state) {
    if (!RunEntrySearch(catalog, conditions)) state.SkipWithError("no results");
    PhxCategory* results = FindResultsAlbum(catalog);
    results->LoadItems();
    copies = results->Items().Count();
    results->DeleteAllItems();
  }
  state.counters["entries/s"] = benchmark::Counter(kAlbums * kEntriesPerAlbum, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["copies"] = static_cast<double>(copies);
}
BENCHMARK(BM_FindRunOver100000Entries)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

