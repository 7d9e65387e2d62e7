// The search-results album and the loading of album entries for a search.
//
// The photo search and the similar-picture search collect what they find into one reference
// album named "検索結果". It is an ordinary reference album of the catalog, found again by
// its name at every run; only a reference album carries that role, so that a folder or
// parts album that happens to bear the name is never emptied or filled.
//
// EnsureItems reads the entries of the albums a search walks while no window holds them and
// drops them again when the search ends, after writing whatever the search changed.
//
// The album windows and the tree pane belong to the window layer: the search reaches them
// through SearchView, whose default answers do nothing (no windows, no tree pane).
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "phx/core/base/ptr_array.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class PhxItemInfo;

// What the album windows and the tree pane do for the search.
class SearchView {
 public:
  virtual ~SearchView() = default;
  // Whether an album window shows the album (its entries are then held by its pane).
  virtual bool HasAlbumWindow(PhxCategory& /*album*/) { return false; }
  // The album's pane drops its selection and shows the album's entries again, painted at once.
  virtual void ReloadAlbumPane(PhxCategory& /*album*/) {}
  // The album's pane redraws all its cells.
  virtual void RefreshAlbumPane(PhxCategory& /*album*/) {}
  // Selects the album's node in the tree pane (none: nothing).
  virtual void SelectAlbumInTree(PhxCategory* /*album*/) {}
  // Main-window command 10061: the active album's window opens or comes to the front.
  virtual void OpenActiveAlbum() {}
  // A new album: the album tree takes the keyboard focus and selects its node.
  virtual void ShowNewAlbum(PhxCategory& /*album*/) {}
  // An album about to be taken out of the catalog: its node goes and its window is closed.
  virtual void ForgetAlbum(PhxCategory& /*album*/) {}
  // Lets waiting window messages through.
  virtual void PumpMessages() {}
  // The album shown in the active album pane, else in the first album window; none.
  virtual PhxCategory* CurrentAlbum() { return nullptr; }
  // The tree pane's tree controls: the one with the keyboard focus, the album tree and
  // the folder tree (none without a tree pane).
  virtual HWND FocusedTree() { return nullptr; }
  virtual HWND AlbumTree() { return nullptr; }
  virtual HWND FolderTree() { return nullptr; }
  // The gauge of one album's walk moved to `position` of `total`.
  virtual void AlbumGaugeStepped(PhxCategory& /*album*/, int /*position*/, int /*total*/) {}
  // Selects the group's node in its tree and gives that tree the focus.
  virtual void SelectGroupInTree(PhxGroup& /*group*/) {}
};
// Puts the window layer's answers in place (none: the quiet ones). Must outlive its use.
void SetSearchView(SearchView* view);
SearchView& GetSearchView();

// "検索結果".
const char* SearchResultsAlbumName();
// A reference album whose name is exactly the results album's name.
bool IsSearchResultsAlbum(const PhxCategory* album);
// The photo a similar search started from, as the results album keeps it: its found mark
// set, in the results album.
bool IsInSearchResults(const PhxItemInfo& entry);

// A list of found entries; it does not own them.
using FoundItems = ptr_array<PhxItemInfo>;
// Appends without the array's duplicate scan (a walk finds each entry once).
void AppendFound(FoundItems& found, PhxItemInfo* entry);

// Orders entries; the base orders them by identity (their addresses as unsigned numbers).
class PhxItemInfoSorter {
 public:
  explicit PhxItemInfoSorter(FoundItems& items) : items_(items) {}
  virtual ~PhxItemInfoSorter() = default;
  virtual int32_t Compare(PhxItemInfo* a, PhxItemInfo* b);
  // Sorts the array in place, ascending by Compare (not stable).
  void Sort();

 protected:
  FoundItems& items_;
};
// The index of the entry in an array sorted by identity, or -1.
int32_t FindInSortedItems(const FoundItems& items, const PhxItemInfo* entry);

// The first album of the catalog's list that IsSearchResultsAlbum takes, or none.
PhxCategory* FindResultsAlbum(PhxData& catalog);
// Makes the results album in the album tree's root group (none when it cannot be made;
// a failure on the way takes the half-made album out again and passes on).
PhxCategory* CreateResultsAlbum(PhxData& catalog);
void RemoveResultsAlbum(PhxData& catalog, PhxCategory* album);
// Finds or makes the results album and brings it to the front; none when it cannot be made.
PhxCategory* GetResultsAlbum(PhxData& catalog);
// Deletes the results album's entries that are not in the found list (which it sorts by
// identity).
void PruneResultsAlbum(PhxCategory& results, FoundItems& found);
// Copies the found entries whose files the results album does not hold yet; false when a
// copy failed.
bool FillResultsAlbum(PhxCategory& results, FoundItems& found);

// Entries of the albums a search walks, read for the length of one search.
class EnsureItems {
 public:
  explicit EnsureItems(PhxData& catalog);
  ~EnsureItems();
  EnsureItems(const EnsureItems&) = delete;
  EnsureItems& operator=(const EnsureItems&) = delete;

  // Reads the album's entries when no window shows it and this scope has not read them yet.
  void Add(PhxCategory* album);
  bool Holds(const PhxCategory* album) const;

 private:
  std::vector<PhxCategory*> loaded_;
};

// The status-bar line and gauge while one album is walked.
class AlbumSearchProgress {
 public:
  explicit AlbumSearchProgress(PhxCategory& album);
  void Step();

 private:
  PhxCategory& album_;
  int32_t total_ = 0;
  int32_t counter_ = 0;
};
