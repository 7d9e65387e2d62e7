/*
 * Gathers the shown albums of a group or the catalog into a sorted ring, then lays their photos
 * out in a grid of cells that can be scrolled, looped and picked from. ExhibitData takes one photo
 * after another from an ExhibitCursor, which moves round the ring with FindAlbumWithPhotos, and
 * that opens each album it tries through OpenItems. The cache in turn asks ExhibitData which
 * albums are on screen before it releases old ones, because cells hold plain pointers to loaded
 * entries. Albums are collected first and Resize then creates the grid; without a grid, layout and
 * scrolling do nothing.
 */
#include "phx/panels/ExhibitData.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxMessages.h"

namespace PhxExhibit {

// ---- collecting the albums ----

void CategoryArray::CollectGroup(PhxGroup* group, bool deep) {
  Clear();
  if (!group) return;
  auto addShown = [](PhxGroup*, PhxCategory* album, void* self) {
    if (album->IsShown()) static_cast<CategoryArray*>(self)->AddOnce(album);
    // True keeps the walk going, so every album is visited and nothing is really searched for.
    return true;
  };
  group->FindAlbumIf(addShown, this);
  if (deep) {
    auto eachGroup = [](PhxGroup* g, void* self) {
      g->FindAlbumIf(
          [](PhxGroup*, PhxCategory* album, void* s) {
            if (album->IsShown()) static_cast<CategoryArray*>(s)->AddOnce(album);
            return true;
          },
          self);
      return true;
    };
    group->FindGroupIf(eachGroup, true, this);
  }
  SortByName();
}

void CategoryArray::CollectCatalog(PhxData& catalog) {
  Clear();
  PhxGroup* root = catalog.Root();
  if (!root) return;
  auto addShownPhotoAlbum = [](PhxGroup*, PhxCategory* album, void* self) {
    if (album->IsShown() && album->Kind() != kReferenceAlbum) static_cast<CategoryArray*>(self)->AddOnce(album);
    return true;
  };
  root->FindAlbumIf(addShownPhotoAlbum, this);
  auto eachGroup = [](PhxGroup* g, void* self) {
    // Skips the albums of a group marked as album tree, while true still lets the walk go on to
    // the other groups.
    if (g->Record().flags & kGroupAlbumTree) return true;
    g->FindAlbumIf(
        [](PhxGroup*, PhxCategory* album, void* s) {
          if (album->IsShown() && album->Kind() != kReferenceAlbum) static_cast<CategoryArray*>(s)->AddOnce(album);
          return true;
        },
        self);
    return true;
  };
  root->FindGroupIf(eachGroup, true, this);
  SortByName();
}

void CategoryArray::SortByName() {
  struct Keyed {
    std::string key;
    PhxCategory* album;
  };
  // The keys are built once per album, since a comparison would otherwise rebuild both group paths
  // each time. The group path comes first in the key, so albums of one group stay together.
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) {
    PhxCategory* album = ptr_array<PhxCategory>::At(i);
    PhxGroup* group = album->GetGroup();
    keyed.push_back({(group ? group->GetPathText() : std::string()) + album->Name(), album});
  }
  // Stable, so albums whose keys differ in case alone keep the order in which they were collected.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return lstrcmpiA(a.key.c_str(), b.key.c_str()) < 0; });
  for (int i = 0; i < Count(); ++i) SetAt(i, keyed[static_cast<size_t>(i)].album);
}

// ---- the ring ----

PhxCategory* CategoryCircle::At(int i) const {
  const int n = Count();
  if (n == 0) return nullptr;
  i %= n;
  // The remainder keeps the sign of i in C++: with four albums, 4 gives 0, while -1 stays -1 and
  // needs the added 4 to become 3.
  if (i < 0) i += n;
  return ptr_array<PhxCategory>::At(i);
}

// An album outside the ring gives null, which ends a walk; in a ring of one, the album is its own
// neighbour.
PhxCategory* CategoryCircle::Next(PhxCategory* album) const {
  const int i = IndexOf(album);
  return i < 0 ? nullptr : At(i + 1);
}

PhxCategory* CategoryCircle::Prev(PhxCategory* album) const {
  const int i = IndexOf(album);
  return i < 0 ? nullptr : At(i - 1);
}

// ---- the cache ----

bool OpenItems::Release(PhxCategory* album) {
  return album->ReleaseItems();  // a failure is reported and keeps the edits loaded
}

void OpenItems::Open(PhxCategory* album) {
  if (!album) return;
  const int at = albums_.IndexOf(album);
  // The list runs from least to most recently used, so an album already held just moves to the end
  // and is not loaded again.
  if (at >= 0) {
    albums_.RemoveAt(at);
    albums_.Add(album);
    return;
  }
  if (owner_->HasWindow(album)) return;
  album->LoadItems();
  albums_.Add(album);
  // Albums before the last four are up for release. Counting down keeps the lower indexes valid
  // while albums are taken out and put back at the end. With a b c d held and e opened, i is 0: a
  // is released, or, if it is on screen, has a window or fails to release, it returns as the
  // newest, giving b c d e a. The cache can therefore hold more than four.
  for (int i = albums_.Count() - 5; i >= 0; --i) {
    PhxCategory* old = albums_.At(i);
    albums_.RemoveAt(i);
    if (owner_->IsAlbumOnScreen(old) || owner_->HasWindow(old) || !Release(old)) albums_.Add(old);
  }
}

OpenItems::~OpenItems() {
  for (int i = 0; i < albums_.Count(); ++i) {
    PhxCategory* album = albums_.At(i);
    // A cached album may have got a window since it was opened; its entries are then left to that
    // window.
    if (!owner_->HasWindow(album)) Release(album);
  }
}

// ---- the cursor ----

PhxCategory* FindAlbumWithPhotos(const CategoryCircle& ring, OpenItems& cache, PhxCategory* from, bool backward) {
  PhxCategory* album = from;
  while (album) {
    cache.Open(album);
    if (album->Items().Count() != 0) return album;
    album = backward ? ring.Prev(album) : ring.Next(album);
    // Back at the start after a full turn, so no album in the ring has photos; without this test
    // the walk would never end.
    if (album == from) break;
  }
  return nullptr;
}

PhxItemInfo* AlbumEntryAt(PhxCategory* album, int n) {
  if (!album || n < 0) return nullptr;
  obj_list_item* node = album->Items().First();
  for (; node && n > 0; --n) node = node->Next();
  return static_cast<PhxItemInfo*>(node);
}

bool CheckGroupHasPhotos(PhxGroup* group, bool skipReferences, HWND owner) {
  int count = group ? group->CountAlbums(true) : 0;
  PhxData* catalog = group ? group->Catalog() : nullptr;
  // The root's count includes the album tree, whose albums must not count when references are
  // skipped.
  if (skipReferences && catalog && group == catalog->Root() && catalog->AlbumTreeRoot())
    count -= catalog->AlbumTreeRoot()->CountAlbums(true);
  // A null group has a count of 0 and leaves here, so group can be used freely below.
  if (count <= 0) {
    ShowMessageRes(kMsgGroupHasNoAlbum, owner);
    return false;
  }
  // The walk stops at the first album for which the test answers false.
  auto withoutPhotos = [](PhxGroup*, PhxCategory* album, void* skip) {
    if (!album->IsShown() || (*static_cast<bool*>(skip) && album->Kind() == kReferenceAlbum)) return true;
    if (album->Items().Count() != 0) return false;
    // An album with unsaved changes (its window emptied it) is not reloaded over them.
    if (album->IsChanged()) return true;
    album->LoadItems();
    const bool empty = album->Items().Count() == 0;
    // This point is reached with an album whose list was empty and unchanged, so dropping the
    // entries restores the state found and loses no edits.
    album->DeleteAllItems();
    return empty;
  };
  if (!group->FindAlbumIfDeep(withoutPhotos, true, &skipReferences)) {
    ShowMessageRes(kMsgGroupHasNoPhoto, owner);
    return false;
  }
  return true;
}

// Starts at photo n of the album, or of the next one with photos if it has none. The index wraps
// within that album: 4 in an album of three photos becomes 1. FindAlbumWithPhotos guarantees a
// count above zero, which the remainder needs.
void ExhibitCursor::Start(PhxCategory* album, int n) {
  album_ = FindAlbumWithPhotos(ring_, cache_, album, false);
  node_ = nullptr;
  index_ = 0;
  if (!album_) return;
  const int count = album_->Items().Count();
  if (n < 0) n = 0;
  n %= count;
  index_ = n;
  node_ = album_->Items().First();
  for (int i = 0; i < n && node_; ++i) node_ = node_->Next();
}

ExhibitCell ExhibitCursor::Get() const {
  if (!album_) return ExhibitCell{};
  return ExhibitCell{album_, static_cast<PhxItemInfo*>(node_), index_};
}

void ExhibitCursor::Next() {
  if (!album_) return;
  node_ = node_ ? node_->Next() : nullptr;
  ++index_;
  // Past the last photo the walk goes on in the next album with photos, which may be this same
  // album again when no other has any.
  if (index_ >= album_->Items().Count() || !node_) {
    album_ = FindAlbumWithPhotos(ring_, cache_, ring_.Next(album_), false);
    index_ = 0;
    node_ = album_ ? album_->Items().First() : nullptr;
  }
}

void ExhibitCursor::Previous() {
  if (!album_) return;
  if (index_ <= 0 || !node_) {
    album_ = FindAlbumWithPhotos(ring_, cache_, ring_.Prev(album_), true);
    // The cursor is now invalid; the lines below need an album.
    if (!album_) return;
    index_ = album_->Items().Count() - 1;
    node_ = album_->Items().Last();
  } else {
    node_ = node_->Previous();
    --index_;
  }
}

// ---- the model ----

ExhibitData::ExhibitData() : cache_(new OpenItems(this)) {}

ExhibitData::~ExhibitData() {
  // The cache asks whether albums are on screen while it releases them: it goes first.
  delete cache_;
  cache_ = nullptr;
  delete[] cells_;
}

void ExhibitData::SetGroup(PhxGroup* group) {
  wholeCatalog_ = 0;
  CollectGroup(group, true);
  Relayout();
  group_ = group;
}

void ExhibitData::SetWholeCatalog(PhxData& catalog) {
  wholeCatalog_ = 1;
  CollectCatalog(catalog);
  group_ = catalog.Root();
  Relayout();
}

void ExhibitData::ClearCells() {
  for (int i = 0; i < cellCount_; ++i) cells_[i] = ExhibitCell{};
}

// Fills the grid with consecutive photos and makes the first one's album the start album, whose
// photo 0 is the end stop when the loop is off.
void ExhibitData::LayoutFrom(PhxCategory* album, int index) {
  if (!cells_) return;
  ClearCells();
  ExhibitCursor cursor(*this, *cache_);
  cursor.Start(album, index);
  if (!cursor.IsValid()) {
    startAlbum_ = nullptr;
    allShown_ = 1;
    return;
  }
  allShown_ = 0;
  cells_[0] = cursor.Get();
  startAlbum_ = cells_[0].album;
  for (int i = 1; i < cellCount_; ++i) {
    cursor.Next();
    cells_[i] = cursor.Get();
    // The walk has come round to the first photo, so the whole ring fits. Three photos in six
    // cells give a0 a1 b0, then a0 again, which is blanked. Six photos in six cells never reach
    // this test, so an exact fill does not count as all shown.
    if (cells_[i] == cells_[0]) {
      allShown_ = 1;
      cells_[i] = ExhibitCell{};
      return;
    }
  }
}

void ExhibitData::Relayout() {
  if (!cells_) return;
  if (Count() == 0) {
    current_ = ExhibitCell{};
    ClearCells();
    return;
  }
  if (IndexOf(current_.album) < 0) {
    current_ = ExhibitCell{};
    LayoutFrom(At(0), 0);
  } else {
    // Rounds the index down to a row start so that the picked photo lands in the first row: with 2
    // columns, index 3 gives 2 * (3 / 2) = 2.
    LayoutFrom(current_.album, columns_ > 0 ? columns_ * (current_.index / columns_) : 0);
  }
}

bool ExhibitData::Resize(int columns, int rows, PhxCategory* album, int index) {
  if (!album) {
    album = At(0);
    index = 0;
  }
  // The pointer and the count are reset together before the early returns, so a failed resize
  // leaves a model without cells that the other methods accept.
  delete[] cells_;
  cells_ = nullptr;
  cellCount_ = 0;
  if (columns <= 0 || rows <= 0) return false;
  columns_ = columns;
  cells_ = new (std::nothrow) ExhibitCell[static_cast<size_t>(columns) * static_cast<size_t>(rows)];
  if (!cells_) return false;
  cellCount_ = columns * rows;
  // The new cells stay blank when the album is not in the ring, which includes an empty ring.
  if (IndexOf(album) < 0) return false;
  LayoutFrom(album, index);
  return true;
}

bool ExhibitData::CanScrollBack() const {
  if (loop_) return true;
  if (allShown_) return false;
  return !(cells_ && IsStartPhoto(cells_[0]));
}

bool ExhibitData::CanScrollForward() const {
  if (loop_) return true;
  if (allShown_) return false;
  // Scrolling ends once the first cell of the last row is empty; in a grid of 3 by 2 that is cell
  // 3.
  return cells_ && cellCount_ >= columns_ && !cells_[cellCount_ - columns_].IsEmpty();
}

void ExhibitData::Rotate(int n, bool towardsEnd) {
  if (cellCount_ == 0) return;
  n %= cellCount_;
  // Towards the end, the last n cells come round to the front: a1 - a0 rotated by 2 becomes - a0
  // a1.
  if (towardsEnd)
    std::rotate(cells_, cells_ + (cellCount_ - n), cells_ + cellCount_);
  else
    std::rotate(cells_, cells_ + n, cells_ + cellCount_);
}

void ExhibitData::ShiftTowardsStart(const ExhibitCell& last) {
  std::move(cells_ + 1, cells_ + cellCount_, cells_);
  cells_[cellCount_ - 1] = last;
}

void ExhibitData::ShiftTowardsEnd(const ExhibitCell& first) {
  // The ranges overlap, so this copy has to run from the back; the shift towards the start runs
  // from the front for the same reason.
  std::move_backward(cells_, cells_ + cellCount_ - 1, cells_ + cellCount_);
  cells_[0] = first;
}

// Shifts in up to m empty cells and returns how many were needed before the last row began with a
// gap, so the caller learns the true scroll distance.
int ExhibitData::ShiftWithEmpty(int m) {
  int moved = 0;
  while (moved < m) {
    ShiftTowardsStart(ExhibitCell{});
    ++moved;
    if (cellCount_ >= columns_ && cells_[cellCount_ - columns_].IsEmpty()) break;
  }
  return moved;
}

int ExhibitData::ScrollBack(int n) {
  if (!cells_ || n <= 0 || n > cellCount_ || !CanScrollBack()) return 0;
  if (allShown_) {
    Rotate(n, true);
    return n;
  }
  ExhibitCursor cursor(*this, *cache_);
  cursor.Start(cells_[0].album, cells_[0].index);
  if (!cursor.IsValid()) return 0;
  cursor.Previous();
  int moved = 0;
  while (moved < n) {
    ShiftTowardsEnd(cursor.Get());
    ++moved;
    cursor.Previous();
    // Tested after the shift, so the start photo itself still comes into cell 0. With b as start
    // album, b1 c0 scrolled back by 2 stops after one step at b0 b1.
    if (!loop_ && IsStartPhoto(cells_[0])) break;
  }
  return moved;
}

int ExhibitData::ForwardFilling(int n) {
  const ExhibitCell& last = cells_[cellCount_ - 1];
  // An empty last cell means the sequence has already run out, so more gaps follow.
  if (last.IsEmpty()) return ShiftWithEmpty(n);
  ExhibitCursor cursor(*this, *cache_);
  cursor.Start(last.album, last.index);
  if (!cursor.IsValid()) return 0;
  cursor.Next();
  for (int moved = 0; moved < n; ++moved) {
    // A copy, because the shift below overwrites the cells.
    const ExhibitCell photo = cursor.Get();
    // Without the loop the sequence ends before the start photo comes round again; the rest of the
    // distance is filled with gaps.
    if (!loop_ && IsStartPhoto(photo)) return moved + ShiftWithEmpty(n - moved);
    ShiftTowardsStart(photo);
    cursor.Next();
  }
  return n;
}

int ExhibitData::ScrollForward(int n) {
  if (!cells_ || n <= 0 || n > cellCount_ || !CanScrollForward()) return 0;
  if (allShown_) {
    Rotate(n, false);
    return n;
  }
  return ForwardFilling(n);
}

void ExhibitData::SetLoop(bool on, bool* changed) {
  bool didChange = false;
  if ((loop_ != 0) != on) {
    // Set before the cells change, because ForwardFilling below reads it to choose between
    // wrapping round and adding gaps.
    loop_ = on ? 1 : 0;
    if (cells_) {
      if (on && !allShown_) {
        int firstEmpty = -1;
        for (int i = 0; i < cellCount_; ++i)
          if (cells_[i].IsEmpty()) {
            firstEmpty = i;
            break;
          }
        // The gaps follow the end of the sequence, so they are filled from its beginning: b0 b1 b2
        // - - - becomes b0 b1 b2 a0 a1 a2.
        if (firstEmpty >= 0) {
          ExhibitCursor cursor(*this, *cache_);
          cursor.Start(startAlbum_, 0);
          for (int i = firstEmpty; i < cellCount_ && cursor.IsValid(); ++i) {
            cells_[i] = cursor.Get();
            cursor.Next();
          }
          didChange = true;
        }
      } else if (!on && allShown_) {
        // Rotation may have moved photos and gaps out of order, so the grid is laid out afresh.
        if (startAlbum_) {
          LayoutFrom(startAlbum_, 0);
          didChange = true;
        }
      } else if (!on) {
        // With the loop off nothing may stand before the start photo, so the grid moves on by that
        // photo's position: b1 b2 a0 moves by 2 to a0 a1 a2.
        const ExhibitCell* start = FindCell(startAlbum_, 0, 0);
        if (start && start != cells_) {
          ForwardFilling(static_cast<int>(start - cells_));
          didChange = true;
        }
      }
    }
  }
  if (changed) *changed = didChange;
}

bool ExhibitData::SelectCell(int i) {
  if (!Valid(i) || cells_[i].IsEmpty()) return false;
  current_ = cells_[i];
  return true;
}

// The test for an empty cell is needed because a blank cell equals a current_ that has no photo.
bool ExhibitData::IsCurrentCell(int i) const { return Valid(i) && !cells_[i].IsEmpty() && cells_[i] == current_; }

int ExhibitData::CurrentCellIndex() const {
  if (!current_.album || !cells_) return -1;
  for (int i = 0; i < cellCount_; ++i)
    if (cells_[i] == current_) return i;
  return -1;
}

// The result points into the grid and is invalid after the next Resize; a shift puts another photo
// behind it.
const ExhibitCell* ExhibitData::FindCell(PhxCategory* album, int index, int from) const {
  if (!cells_) return nullptr;
  for (int i = std::max(from, 0); i < cellCount_; ++i)
    if (cells_[i].album == album && cells_[i].index == index) return &cells_[i];
  return nullptr;
}

bool ExhibitData::IsAlbumOnScreen(const PhxCategory* album) const {
  if (!album) return false;
  // The picked photo may have scrolled out of the grid, but current_ still holds its entry
  // pointer, so the cache must keep the album.
  if (current_.album == album) return true;
  if (!cells_) return false;
  for (int i = 0; i < cellCount_; ++i)
    if (cells_[i].album == album) return true;
  return false;
}

// ---- remembered settings and texts ----

void ExhibitSettings::ApplyTo(ExhibitData& model) const {
  model.SetSpeed(speed);
  model.SetScrollState(scrollState);
  model.SetLoop(loop != 0);
  model.SetNamesFlag(names != 0);
}

// The scroll state is not taken over, so a model that ended with 1 still hands the stored 2 to the
// next view.
void ExhibitSettings::TakeFrom(const ExhibitData& model) {
  speed = model.Speed();
  loop = model.Loop() ? 1 : 0;
  names = model.Names() ? 1 : 0;
}

ExhibitSettings& RememberedSettings() {
  static ExhibitSettings settings;
  return settings;
}

std::string ExhibitTitleText(PhxCategory* album, int index) {
  if (!album || index == -1) return std::string();
  PhxGroup* group = album->GetGroup();
  if (!group) return std::string();
  std::string text = group->GetPathText() + album->Name();
  // The name needs the album's entries loaded; an index past the end leaves the text at the album,
  // as in 2001\Trip instead of 2001\Trip\P001.JPG.
  if (PhxItemInfo* entry = AlbumEntryAt(album, index)) text += std::string("\\") + entry->Record().name;
  return text;
}

unsigned GuidanceTextId(const ExhibitData& model) {
  return model.CurrentCell().album ? kTextEnterJumps : kTextPickAPhoto;
}

}  // namespace PhxExhibit
