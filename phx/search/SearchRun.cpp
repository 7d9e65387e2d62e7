/*
 * Runs the find command and the find-next keys on one shared set of conditions. For photos, the
 * scope id is resolved to a group or an album, the albums in it are loaded and walked, and
 * matching entries are collected as pointers and then copied into the results album. The name
 * search walks the nodes of the two tree controls instead and selects the first match. Matching
 * needs PrepareAll first, and ReleaseAll follows whether or not that succeeded. Errors gather in
 * the conditions' log, which the find command shows and the find-next keys discard after a search.
 */
#include "phx/search/SearchRun.h"

#include <windows.h>
#include <commctrl.h>

#include <exception>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/FindConditions.h"
#include "phx/search/FindDialog.h"

namespace {


FindDialogRunner gDialog = RunFindDialog;

// A caught failure into the search's error log.
void LogRunFailure(FindConditions& conditions) { LogCurrentFailure(conditions.Log()); }

// The albums of one group in catalog order.
void SearchGroupAlbums(FindConditions& conditions, PhxGroup& group, FoundItems& found, EnsureItems& loaded) {
  struct Walk {
    FindConditions* conditions;
    FoundItems* found;
    EnsureItems* loaded;
  } walk{&conditions, &found, &loaded};
  group.FindAlbumIf(
      [](PhxGroup*, PhxCategory* album, void* context) {
        Walk& w = *static_cast<Walk*>(context);
        // Asked once per album, before it is loaded, so Escape pressed while the last album is
        // walked lets the run complete. The exception leaves through FindAlbumIf and is caught in
        // SearchGroup.
        if (CancelKeyPressed()) throw PhxCancel();
        // Must precede the walk: an album without a window may have no entries in memory until it
        // is added here.
        w.loaded->Add(album);
        SearchAlbumEntries(*w.conditions, *album, *w.found);
        return true;
      },
      &walk);
}

}  // namespace

// Group ids run from 0x100000 to 0x2FFFFF. The unsigned cast turns a negative id into a huge one,
// so -5 becomes 0xFFFFFFFB and fails the upper bound.
PhxGroup* ScopeGroup(PhxData& catalog, int32_t id) {
  const uint32_t u = static_cast<uint32_t>(id);
  if (u < 0x100000 || u > 0x2FFFFF) return nullptr;
  return catalog.FindGroup(u);
}

// Album ids lie below 0x100000, so no id can pass both this test and the one in ScopeGroup.
PhxCategory* ScopeAlbum(PhxData& catalog, int32_t id) {
  if (id < 0 || static_cast<uint32_t>(id) >= 0x100000) return nullptr;
  return catalog.FindAlbum(id);
}

// A failure ends only this album's walk: it is logged, and matches appended before it stay in
// found. Both callers ignore the result, so a group search goes on with its next album.
bool SearchAlbumEntries(FindConditions& conditions, PhxCategory& album, FoundItems& found) {
  AlbumSearchProgress progress(album);
  try {
    for (PhxItemInfo* e = album.Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
      progress.Step();
      if (conditions.MatchItem(*e)) AppendFound(found, e);
    }
  } catch (...) {
    LogRunFailure(conditions);
    return false;
  }
  return true;
}

bool SearchAlbum(FindConditions& conditions, PhxCategory& album, FoundItems& found, EnsureItems& loaded) {
  Progress progress(nullptr, 0);
  loaded.Add(&album);
  SearchAlbumEntries(conditions, album, found);
  return true;
}

bool SearchGroup(FindConditions& conditions, PhxGroup& group, FoundItems& found, EnsureItems& loaded) {
  StartCancelKeyWatch(VK_ESCAPE);
  try {
    Progress progress(nullptr, 0);
    const SearchSettings& s = GetSearchSettings();
    // The root chosen without allAlbums descends even when includeSubgroups is off. With allAlbums
    // set, the root descends only if includeSubgroups is on.
    const bool deep = s.includeSubgroups != 0 || (s.allAlbums == 0 && group.Id() == kRootGroupId);
    SearchGroupAlbums(conditions, group, found, loaded);
    if (deep) {
      struct Walk {
        FindConditions* conditions;
        FoundItems* found;
        EnsureItems* loaded;
        bool allAlbums;
      } walk{&conditions, &found, &loaded, s.allAlbums != 0};
      group.FindGroupIf(
          [](PhxGroup* g, void* context) {
            Walk& w = *static_cast<Walk*>(context);
            // With allAlbums set, groups flagged as album tree are passed over; otherwise their
            // albums are searched like the rest.
            if (!(w.allAlbums && (g->Record().flags & kGroupAlbumTree)))
              SearchGroupAlbums(*w.conditions, *g, *w.found, *w.loaded);
            return true;
          },
          true, &walk);
    }
  } catch (const PhxCancel&) {
    // The key watch has to end on each way out: here, on other exceptions and after a full walk.
    StopCancelKeyWatch();
    // Errors logged before the cancel are dropped, so the closing ShowAndClearLog in
    // RunEntrySearch does not list them.
    conditions.ClearLog();
    ShowMessage("検索を中止しました。");
    return false;
  } catch (...) {
    StopCancelKeyWatch();
    throw;
  }
  StopCancelKeyWatch();
  return true;
}

void ShowResults(FindConditions& conditions, PhxCategory& results) {
  SearchView& view = GetSearchView();
  if (view.HasAlbumWindow(results)) view.RefreshAlbumPane(results);
  if (results.Items().Count() == 0) {
    conditions.ShowAndClearLog();
    ShowMessage("該当する画像は見つかりませんでした。");
  }
}

bool RunEntrySearch(PhxData& catalog, FindConditions& conditions) {
  bool filled = false;
  try {
    // Holds bare pointers to entries the albums own. It outlives the EnsureItems below, whose end
    // drops the entries of albums without a window, so the pointers must not be read after that
    // block.
    FoundItems found(0, 1024);
    const int32_t id = GetSearchSettings().scopeId;
    PhxGroup* group = ScopeGroup(catalog, id);
    PhxCategory* album = group ? nullptr : ScopeAlbum(catalog, id);
    SearchView& view = GetSearchView();
    // Taken before GetResultsAlbum, which selects the results album in the tree; a cancelled
    // search returns to this one.
    PhxCategory* previous = view.CurrentAlbum();
    if (group || album) {
      if (PhxCategory* results = GetResultsAlbum(catalog)) {
        EnsureItems loaded(catalog);
        if (conditions.PrepareAll()) {
          try {
            const bool ok = group ? SearchGroup(conditions, *group, found, loaded)
                                  : SearchAlbum(conditions, *album, found, loaded);
            if (ok) {
              // The results album's own entries must be in memory before pruning. If it was also
              // the scope, it is already loaded and is not read again.
              loaded.Add(results);
              // Pruning first keeps entries of the results album that were themselves found;
              // filling then adds the other matches without copying those files again.
              PruneResultsAlbum(*results, found);
              if (FillResultsAlbum(*results, found)) {
                ShowResults(conditions, *results);
                filled = true;
              } else {
                // A failed fill leaves no partial result: the album is emptied and marked changed,
                // so that the empty state is what gets written when loaded ends.
                results->DeleteAllItems();
                results->SetChanged(true);
                if (view.HasAlbumWindow(*results)) view.ReloadAlbumPane(*results);
              }
            }
            if (!filled) {
              view.SelectAlbumInTree(previous);
              view.OpenActiveAlbum();
            }
          } catch (...) {
            conditions.ReleaseAll();
            throw;
          }
        }
        conditions.ReleaseAll();
      }
    }
  } catch (...) {
    LogRunFailure(conditions);
  }
  conditions.ShowAndClearLog();
  return filled;
}

// The result tells only that the dialog ended with OK, not that anything matched.
bool RunSearch(PhxData& catalog) {
  FindConditions& conditions = GetFindConditions();
  const uint32_t id = GetCurrentNodeId();
  if (!conditions.EnsureLog()) return false;
  conditions.ClearLog();
  bool ok = false;
  bool treeSearch = false;
  {
    PhxMonitoringLock lock;
    if (gDialog && gDialog(catalog, conditions, id)) {
      ok = true;
      if (GetSearchSettings().albumNameSearch == 1)
        treeSearch = true;
      else
        RunEntrySearch(catalog, conditions);
    }
  }
  // Runs after the block above so that the PhxMonitoringLock is already gone.
  if (treeSearch) {
    // When PrepareAll fails, the "not found" message is skipped and only the error log is shown.
    if (conditions.PrepareAll() && !TreeSearch(catalog, conditions, true)) {
      conditions.ShowAndClearLog();
      ShowMessage("該当する分類は見つかりませんでした。");
    }
    conditions.ReleaseAll();
    conditions.ShowAndClearLog();
  }
  return ok;
}

// ---- find next in a pane ----------------------------------------------------------------

int32_t FindNextInView(int32_t focus, int32_t count, const std::function<PhxItemInfo*(int32_t)>& entryAt,
                       bool forward) {
  FindConditions& conditions = GetFindConditions();
  if (count <= 0 || !conditions.EnsureLog()) return -1;
  int32_t result = -1;
  if (conditions.PrepareAll()) {
    if (focus >= 0 && focus < count) {
      const int32_t step = forward ? 1 : -1;
      // Adding count keeps the dividend from going negative: with 3 entries and focus 0, a
      // backward step gives (0 - 1 + 3) % 3 = 2. The loop stops on returning to focus, so a single
      // entry is never tested.
      for (int32_t i = (focus + step + count) % count; i != focus; i = (i + step + count) % count) {
        PhxItemInfo* e = entryAt(i);
        // entryAt may give null for a gap in the pane; such positions are skipped.
        if (e && conditions.MatchItem(*e)) {
          result = i;
          break;
        }
      }
    }
    conditions.ClearLog();
  }
  conditions.ReleaseAll();
  return result;
}

// ---- album-name search over the tree pane ---------------------------------------------

namespace {

HTREEITEM Child(HWND tree, HTREEITEM item) { return TreeView_GetChild(tree, item); }
HTREEITEM Sibling(HWND tree, HTREEITEM item) { return TreeView_GetNextSibling(tree, item); }
HTREEITEM PrevSibling(HWND tree, HTREEITEM item) { return TreeView_GetPrevSibling(tree, item); }
HTREEITEM Parent(HWND tree, HTREEITEM item) { return TreeView_GetParent(tree, item); }

bool ItemData(HWND tree, HTREEITEM item, uint32_t* id) {
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!TreeView_GetItem(tree, &it)) return false;
  *id = static_cast<uint32_t>(it.lParam);
  return true;
}

bool IsSearchableNode(PhxData& catalog, HWND tree, HTREEITEM item) {
  uint32_t id = 0;
  if (!ItemData(tree, item, &id)) return false;
  // An album id passes without a catalog lookup, so TreeSearchFrom still checks FindAlbum for
  // null.
  if (id <= kMaxAlbumId) return true;
  return id != kRootGroupId && catalog.FindGroup(id) != nullptr;
}

// The first child, or else the next sibling of the item or of its nearest ancestor that has one;
// null after the tree's last node.
HTREEITEM PreOrderNext(HWND tree, HTREEITEM item) {
  if (HTREEITEM c = Child(tree, item)) return c;
  for (HTREEITEM n = item; n; n = Parent(tree, n))
    if (HTREEITEM s = Sibling(tree, n)) return s;
  return nullptr;
}

HTREEITEM LastDescendant(HWND tree, HTREEITEM item) {
  for (;;) {
    HTREEITEM c = Child(tree, item);
    if (!c) return item;
    while (HTREEITEM s = Sibling(tree, c)) c = s;
    item = c;
  }
}

// The exact reverse of PreOrderNext: the deepest last node under the previous sibling, or else the
// parent.
HTREEITEM PreOrderPrev(HWND tree, HTREEITEM item) {
  if (HTREEITEM p = PrevSibling(tree, item)) return LastDescendant(tree, p);
  return Parent(tree, item);
}

HTREEITEM Step(PhxData& catalog, HWND tree, HTREEITEM item, bool forward) {
  do item = forward ? PreOrderNext(tree, item) : PreOrderPrev(tree, item);
  while (item && !IsSearchableNode(catalog, tree, item));
  return item;
}

// The first searchable node of a whole tree in the walk's direction.
HTREEITEM TreeStart(PhxData& catalog, HWND tree, bool forward) {
  HTREEITEM first = TreeView_GetRoot(tree);
  if (!first) return nullptr;
  HTREEITEM item = first;
  if (!forward) {
    while (HTREEITEM s = Sibling(tree, item)) item = s;
    item = LastDescendant(tree, item);
  }
  return IsSearchableNode(catalog, tree, item) ? item : Step(catalog, tree, item, forward);
}

// Tests the given item itself first, so a caller wanting to go past a node must step beforehand. A
// null item gives false.
bool TreeSearchFrom(PhxData& catalog, FindConditions& conditions, HWND tree, HTREEITEM item, bool forward) {
  SearchView& view = GetSearchView();
  for (; item; item = Step(catalog, tree, item, forward)) {
    uint32_t id = 0;
    if (!IsSearchableNode(catalog, tree, item) || !ItemData(tree, item, &id)) continue;
    if (id <= kMaxAlbumId) {
      PhxCategory* album = catalog.FindAlbum(static_cast<int32_t>(id));
      if (album && conditions.MatchAlbum(*album)) {
        view.SelectAlbumInTree(album);
        view.OpenActiveAlbum();
        return true;
      }
    } else if (PhxGroup* group = catalog.FindGroup(id)) {
      if (conditions.MatchGroup(*group)) {
        view.SelectGroupInTree(*group);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Makes up to three passes: from beyond the selection to the end of the tree, through the whole
// other tree, then through the first tree from its start. The last pass reaches the selected node
// again, so it can be the answer when nothing else matches. The caller must have prepared the
// conditions.
bool TreeSearch(PhxData& catalog, FindConditions& conditions, bool forward) {
  SearchView& view = GetSearchView();
  HWND albumTree = view.AlbumTree(), folderTree = view.FolderTree();
  if (!albumTree && !folderTree) return false;
  HWND tree = view.FocusedTree();
  if (!tree) {
    PhxCategory* current = view.CurrentAlbum();
    // May still be null if that tree does not exist; other is then the existing tree, and only the
    // second pass runs.
    tree = current && current->Kind() == kReferenceAlbum ? albumTree : folderTree;
  }
  HWND other = tree == albumTree ? folderTree : albumTree;
  if (tree) {
    if (HTREEITEM selected = TreeView_GetSelection(tree))
      if (TreeSearchFrom(catalog, conditions, tree, Step(catalog, tree, selected, forward), forward)) return true;
  }
  if (other && TreeSearchFrom(catalog, conditions, other, TreeStart(catalog, other, forward), forward)) return true;
  return tree && TreeSearchFrom(catalog, conditions, tree, TreeStart(catalog, tree, forward), forward);
}

// Finding nothing is silent here, unlike in RunSearch.
void FindNextAlbum(PhxData& catalog, bool forward) {
  FindConditions& conditions = GetFindConditions();
  if (!conditions.EnsureLog()) return;
  if (conditions.PrepareAll()) {
    TreeSearch(catalog, conditions, forward);
    conditions.ClearLog();
  }
  conditions.ReleaseAll();
}
