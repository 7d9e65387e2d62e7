/*
 * Runs the similar-picture search from dialog to filled results album. The dialog leaves its
 * choices in the preference blocks; the run reads them back, walks the chosen album or group and
 * scores its photos against the reference into one bounded list. Only then is the results album
 * pruned to that list and topped up with copies, and the list entries are redirected to them so
 * that the view can sort by list place. The cancel key must be watched before scoring starts, and
 * the watch ends on success and failure alike.
 */
#include "phx/search/SimilarSearch.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/FeatureDialog.h"
#include "phx/search/SearchStrings.h"
#include "platform/classlib/TXOwl.h"

namespace {

SimilarResultsView gQuietView;
// Never null: setting a null view puts the quiet one back, so callers need no check.
SimilarResultsView* gView = &gQuietView;

constexpr size_t kRangeAt = 258;

[[noreturn]] void ThrowCancelled() { throw TXOwl(LoadMessageText(kStrSimilarCancelled)); }

PhxItemInfo* NextEntry(obj_list_item* e) { return static_cast<PhxItemInfo*>(e->Next()); }

void SearchOneAlbum(PhxFeature& reference, PhxCategory* album, ScoreList& list, PhxErrorLog& log,
                    EnsureItems& scope) {
  scope.Add(album);
  PhxFeature::SearchAlbum(reference, *album, list, log);
}

// Carries the run's objects through the void* of the group callbacks; it lives on the caller's
// stack for the length of the walk.
struct GroupWalk {
  PhxFeature* reference;
  ScoreList* list;
  PhxErrorLog* log;
  EnsureItems* scope;
  bool skipAlbumTree;
};

bool SearchAlbumOfGroup(PhxGroup*, PhxCategory* album, void* context) {
  GroupWalk& w = *static_cast<GroupWalk*>(context);
  SearchOneAlbum(*w.reference, album, *w.list, *w.log, *w.scope);
  return true;
}

bool SearchGroupAlbums(PhxGroup* group, void* context) {
  GroupWalk& w = *static_cast<GroupWalk*>(context);
  if (w.skipAlbumTree && (group->Record().flags & kGroupAlbumTree)) return true;
  group->FindAlbumIf(SearchAlbumOfGroup, context);
  return true;
}

}  // namespace

SimilarRange ReadSimilarRange(const void* searchBlock) {
  const uint8_t* b = static_cast<const uint8_t*>(searchBlock) + kRangeAt;
  SimilarRange r;
  r.includeSubgroups = b[0];
  // The id starts at byte 259, which is unaligned for an int32_t, so it is copied bytewise.
  std::memcpy(&r.scopeId, b + 1, 4);
  r.allAlbums = b[5];
  return r;
}

void WriteSimilarRange(void* searchBlock, const SimilarRange& range) {
  uint8_t* b = static_cast<uint8_t*>(searchBlock) + kRangeAt;
  b[0] = range.includeSubgroups;
  std::memcpy(b + 1, &range.scopeId, 4);
  b[5] = range.allAlbums;
}

bool IsGroupId(int32_t id) { return id >= 0x100000 && id <= 0x2FFFFF; }

void SetSimilarResultsView(SimilarResultsView* view) { gView = view ? view : &gQuietView; }

int32_t PhxFeatureSorter::Compare(PhxItemInfo* a, PhxItemInfo* b) {
  const int32_t ia = list_.IndexOfPhoto(a), ib = list_.IndexOfPhoto(b);
  if (ia == ib) return 0;
  // A missing photo has index -1, which would sort first as a plain number. With a at -1 and b at
  // 2 this gives 1, so a goes last; two missing photos already compared equal.
  if (ia == -1 || (ib != -1 && ia >= ib)) return 1;
  return -1;
}

void PhxFeature::SearchAlbum(PhxFeature& reference, PhxCategory& album, ScoreList& list, PhxErrorLog& log) {
  const FeatureWeights weights = WeightsForPreset();
  AlbumSearchProgress progress(album);
  for (PhxItemInfo* photo = album.Items().First(); photo; photo = NextEntry(photo)) {
    // Stays outside the try: the cancel is itself a TXOwl, and the handler below would log it as a
    // failed photo and go on.
    if (CancelKeyPressed()) ThrowCancelled();
    try {
      // The reference is already in the list, so its own file, met here or in another album, must
      // not take a second place.
      if (!photo->IsSameFile(*reference.Photo(), false)) {
        PhxFeature feature(photo);
        const double score = reference.Score(feature, weights);
        list.Insert({photo, &album, score});
      }
    } catch (const TXOwl& e) {
      log.AddWithText(photo->Record().name, e.why().c_str());
    } catch (const std::exception&) {
      log.AddWithText(photo->Record().name, LoadMessageText(kStrSimilarUnknown).c_str());
    }
    progress.Step();  // a photo listed as failed is walked all the same
  }
}

void SearchSimilarRange(PhxFeature& reference, PhxData& catalog, const SimilarRange& range, ScoreList& list,
                        PhxErrorLog& log, EnsureItems& scope) {
  if (IsGroupId(range.scopeId)) {
    if (PhxGroup* group = catalog.FindGroup((uint32_t)range.scopeId)) {
      GroupWalk walk{&reference, &list, &log, &scope, range.allAlbums == 1};
      group->FindAlbumIf(SearchAlbumOfGroup, &walk);
      // The root id has two meanings. With allAlbums 1 and includeSubgroups 0 only its own albums
      // are searched; with allAlbums 0 the sub-groups follow too, album tree included.
      if (range.includeSubgroups == 1 || (range.allAlbums == 0 && group == catalog.Root()))
        group->FindGroupIf(SearchGroupAlbums, true, &walk);
      return;
    }
  }
  // Also reached by a group id that finds no group. If no album matches either, nothing is scored
  // and the list keeps just the reference.
  if (PhxCategory* album = catalog.FindAlbum(range.scopeId)) SearchOneAlbum(reference, album, list, log, scope);
}

namespace {

// Steps 4 to 6 of the run once the range is scored: prune and fill the results album.
void FillFromList(PhxCategory& results, ScoreList& list, PhxErrorLog& log) {
  SearchView& view = GetSearchView();
  for (PhxItemInfo* e = results.Items().First(); e;) {
    // Read before the entry may be deleted.
    PhxItemInfo* next = NextEntry(e);
    if (list.IndexOfPhoto(e) < 0)
      results.DeleteItem(e);
    else
      e->SetFoundFlag(false);
    e = next;
  }
  view.ReloadAlbumPane(results);
  // Runs over the capacity, not the filled places: with 21 places and 5 photos the last 16 have a
  // null photo and only move the gauge.
  const int32_t n = list.Capacity();
  for (int32_t i = 0; i < n; ++i) {
    ScoreEntry& entry = list.At(i);
    char text[600];
    std::snprintf(text, sizeof text, " 集計中(ESCｷｰで中止)：%s ", entry.photo ? entry.photo->Record().name : " ");
    Progress::SetMessage(text, 0);
    if (CancelKeyPressed()) ThrowCancelled();
    if (entry.photo) {
      try {
        // A photo of the results album itself is its own entry there.
        PhxItemInfo* held =
            entry.photo->Album() == &results ? entry.photo : results.FindSameItem(*entry.photo, false);
        if (held != entry.photo) {
          // An entry already in the results album is reused, which keeps its memo; a copy is made
          // only when the file is not there yet.
          PhxItemInfo* replacement = held ? held : results.CopyItemFrom(*entry.photo);
          entry.photo = replacement;
          entry.album = &results;
        }
        if (i == 0 && entry.photo) entry.photo->SetFoundFlag(true);
      } catch (const TXOwl& e) {
        log.AddWithText(entry.photo->Record().name, e.why().c_str());
      } catch (const PhxException& e) {
        log.AddWithText(entry.photo->Record().name, e.Text().c_str());
      } catch (const std::exception&) {
        log.AddWithText(entry.photo->Record().name, "登録できませんでした。");
      }
    }
    Progress::Step(i + 1, n);
  }
}

}  // namespace

void SearchFromPhoto(PhxItemInfo* photo, PhxCategory* album) {
  PhxData& catalog = *album->Catalog();
  // Path and part index are taken before the scope touches the album; afterwards the entry is
  // looked up afresh and the passed pointer is not used again.
  const std::string path = photo->GetFullPath();
  const bool isPart = photo->IsPart();
  const int partIndex = isPart ? photo->GetPartIndex() : 0;
  PhxCategory* results = GetResultsAlbum(catalog);
  if (!results) return;
  Progress progress("", 0);
  EnsureItems scope(catalog);
  scope.Add(album);
  PhxItemInfo* again = isPart ? album->FindItem(path.c_str(), partIndex) : album->FindItemByPath(path.c_str());
  if (!again) return;
  const SimilarSearchSettings& settings = GetPreferenceBlocks().similarSearch;
  const int32_t count =
      settings.count < kSimilarCountMin ? kSimilarCountMin : (settings.count > kSimilarCountMax ? kSimilarCountMax : settings.count);
  // One place more than the count, for the reference: a count of 2 gives the reference and two
  // photos.
  ScoreList list(count + 1);
  list.Insert({again, album, 0.0});
  PhxFeature reference(again);

  PhxErrorLog log;
  log.SetTitle("以下の画像が検索できませんでした。", 1);
  StartCancelKeyWatch(VK_ESCAPE);
  try {
    SearchSimilarRange(reference, catalog, ReadSimilarRange(GetPreferenceBlocks().search), list, log, scope);
    // Comes after the scoring, so a cancel until then leaves the results album unpruned.
    scope.Add(results);
    FillFromList(*results, list, log);
    if (GetSearchView().HasAlbumWindow(*results)) gView->ShowInScoreOrder(*results, list);
  } catch (...) {
    StopCancelKeyWatch();
    GetSearchView().RefreshAlbumPane(*results);
    throw;  // the log shows what it collected as it ends
  }
  StopCancelKeyWatch();
}

bool RunSimilarSearch(PhxCategory* album, PhxItemInfo* photo) {
  if (!album || !photo) return false;
  bool ok = false;
  try {
    if (PhxData* catalog = album->Catalog()) catalog->SetLastCommand(nullptr);
    PhxMonitoringLock lock;
    FeatureDialog dialog(nullptr, *album->Catalog(), album);
    ok = dialog.Execute() == IDOK;
    // The result is set before the search runs, so a search that fails or is cancelled still
    // returns true.
    if (ok) SearchFromPhoto(photo, album);
  } catch (...) {
    ShowCaughtException();
  }
  return ok;
}
