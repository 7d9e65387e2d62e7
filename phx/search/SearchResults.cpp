#include "phx/search/SearchResults.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "phx/controls/Progress.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"

namespace {

SearchView gQuietView;
SearchView* gView = &gQuietView;

const char kResultsName[] = "検索結果";

uintptr_t Key(const PhxItemInfo* e) { return reinterpret_cast<uintptr_t>(e); }

PhxItemInfo* NextEntry(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

}  // namespace

void SetSearchView(SearchView* view) { gView = view ? view : &gQuietView; }
SearchView& GetSearchView() { return *gView; }

const char* SearchResultsAlbumName() { return kResultsName; }

bool IsSearchResultsAlbum(const PhxCategory* album) {
  return album && album->Kind() == kReferenceAlbum && std::strcmp(album->Name(), kResultsName) == 0;
}

bool IsInSearchResults(const PhxItemInfo& entry) {
  return (entry.Record().flags & kItemFound) && IsSearchResultsAlbum(entry.Album());
}

void AppendFound(FoundItems& found, PhxItemInfo* entry) {
  const int n = found.Count();
  found.SetCount(n + 1);
  found.SetAt(n, entry);
}

// ---- identity order ----------------------------------------------------------------------

int32_t PhxItemInfoSorter::Compare(PhxItemInfo* a, PhxItemInfo* b) {
  const uintptr_t x = Key(a), y = Key(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Quicksort with an explicit stack of ranges: median of three as pivot, the larger part
// pushed and the smaller sorted next, so the stack stays near log2(n) deep.
void PhxItemInfoSorter::Sort() {
  const int n = items_.Count();
  if (n < 2) return;
  auto at = [this](int i) { return items_.At(i); };
  auto swap = [this](int i, int j) {
    PhxItemInfo* t = items_.At(i);
    items_.SetAt(i, items_.At(j));
    items_.SetAt(j, t);
  };
  std::vector<std::pair<int, int>> stack;
  stack.emplace_back(0, n - 1);
  while (!stack.empty()) {
    int lo = stack.back().first, hi = stack.back().second;
    stack.pop_back();
    while (hi > lo) {
      if (hi - lo == 1) {
        if (Compare(at(lo), at(hi)) > 0) swap(lo, hi);
        break;
      }
      const int mid = lo + (hi - lo) / 2;
      if (Compare(at(mid), at(lo)) < 0) swap(mid, lo);
      if (Compare(at(hi), at(lo)) < 0) swap(hi, lo);
      if (Compare(at(hi), at(mid)) < 0) swap(hi, mid);
      if (hi - lo == 2) break;
      // The median goes to the second place; the first and last bound the scans.
      swap(mid, lo + 1);
      PhxItemInfo* pivot = at(lo + 1);
      int i = lo + 1, j = hi;
      for (;;) {
        do ++i; while (Compare(at(i), pivot) < 0);
        do --j; while (Compare(at(j), pivot) > 0);
        if (i >= j) break;
        swap(i, j);
      }
      swap(lo + 1, j);
      // [lo, j-1] and [j+1, hi]: push the larger, go on with the smaller.
      if (j - lo > hi - j) {
        stack.emplace_back(lo, j - 1);
        lo = j + 1;
      } else {
        stack.emplace_back(j + 1, hi);
        hi = j - 1;
      }
    }
  }
}

int32_t FindInSortedItems(const FoundItems& items, const PhxItemInfo* entry) {
  int lo = 0, hi = items.Count() - 1;
  const uintptr_t key = Key(entry);
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const uintptr_t k = Key(items.At(mid));
    if (k == key) return mid;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// ---- the results album -------------------------------------------------------------------

PhxCategory* FindResultsAlbum(PhxData& catalog) {
  for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (IsSearchResultsAlbum(a)) return a;
  return nullptr;
}

PhxCategory* CreateResultsAlbum(PhxData& catalog) {
  // New reference albums go to the album tree's root group when it is there.
  PhxGroup* root = catalog.FindGroup(kAlbumTreeRootId);
  catalog.Info().albumTreeGroup = root && (root->Record().flags & kGroupAlbumTree) ? kAlbumTreeRootId : 0;
  PhxCategory* album = nullptr;
  try {
    album = catalog.NewReferenceAlbum();
    album->SetName(kResultsName);
    gView->ShowNewAlbum(*album);
    gView->OpenActiveAlbum();
    return album;
  } catch (...) {
    if (album) RemoveResultsAlbum(catalog, album);
    throw;
  }
}

void RemoveResultsAlbum(PhxData& catalog, PhxCategory* album) {
  if (!album) return;
  gView->ForgetAlbum(*album);
  catalog.RemoveAlbum(album);
}

PhxCategory* GetResultsAlbum(PhxData& catalog) {
  PhxCategory* results = FindResultsAlbum(catalog);
  if (!results) results = CreateResultsAlbum(catalog);
  if (!results) return nullptr;
  gView->SelectAlbumInTree(results);
  gView->OpenActiveAlbum();
  if (gView->HasAlbumWindow(*results)) gView->ReloadAlbumPane(*results);
  gView->PumpMessages();
  return results;
}

void PruneResultsAlbum(PhxCategory& results, FoundItems& found) {
  PhxItemInfoSorter(found).Sort();
  std::vector<PhxItemInfo*> gone;
  for (PhxItemInfo* e = results.Items().First(); e; e = NextEntry(e))
    if (FindInSortedItems(found, e) < 0) gone.push_back(e);
  for (PhxItemInfo* e : gone) results.DeleteItem(e);
}

bool FillResultsAlbum(PhxCategory& results, FoundItems& found) {
  const int total = found.Count();
  Progress progress(" 検索結果を集計中... ", total);
  for (int i = 0; i < total; ++i) {
    PhxItemInfo* entry = found.At(i);
    Progress::SetMessage((std::string(" 集計中：") + entry->Record().name + " ").c_str(), 0);
    // An entry of the results album itself (kept by the pruning) is already there.
    if (entry->Album() != &results && !results.FindSameItem(*entry, false)) {
      try {
        results.CopyItemFrom(*entry);
      } catch (...) {
        return false;
      }
    }
    Progress::Step(i + 1, total);
  }
  return true;
}

// ---- loading entries for a search ------------------------------------------------------

EnsureItems::EnsureItems(PhxData& catalog) { loaded_.reserve(static_cast<size_t>(catalog.Albums().Count()) + 1); }

EnsureItems::~EnsureItems() {
  for (PhxCategory* album : loaded_) {
    if (gView->HasAlbumWindow(*album)) continue;
    // What the search changed (a pruned results album, remade thumbnails) is written
    // first; when it cannot be, the entries stay in memory to be written later.
    album->ReleaseItems();
  }
}

bool EnsureItems::Holds(const PhxCategory* album) const {
  for (const PhxCategory* a : loaded_)
    if (a == album) return true;
  return false;
}

void EnsureItems::Add(PhxCategory* album) {
  if (!album || gView->HasAlbumWindow(*album) || Holds(album)) return;
  loaded_.push_back(album);
  // Entries kept in memory because they could not be written are newer than the file.
  if (album->IsChanged()) return;
  album->LoadItems();
}

// ---- progress of one album ---------------------------------------------------------------

AlbumSearchProgress::AlbumSearchProgress(PhxCategory& album) : album_(album), total_(album.Items().Count()) {
  char text[600];
  std::snprintf(text, sizeof text, " 検索中(ESCｷｰで中止)：%s ", album.Name());
  Progress::SetMessage(text, 0);
  Progress::SetRange(0, total_);
}

void AlbumSearchProgress::Step() {
  Progress::SetPos(++counter_);
  GetSearchView().AlbumGaugeStepped(album_, counter_, total_);
}
