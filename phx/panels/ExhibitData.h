// The auto-browse model: the ring of albums whose photos scroll by, the grid of cells on
// the screen, the current (picked) cell and the view settings; the cursor that walks the
// ring photo by photo; and the cache that keeps the entries of the albums in use loaded.
// The view's windows only read and change this model. Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "albumbase/PhxStrings.h"
#include "phx/core/base/ptr_array.h"
#include "phx/core/base/obj_list.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class PhxItemInfo;

namespace PhxExhibit {

// Albums (not owned).
class CategoryArray : public ptr_array<PhxCategory> {
 public:
  CategoryArray() : ptr_array<PhxCategory>(0, 1024) {}
  // Refill with the shown albums of the group (and of its descendants when deep), or of
  // the whole catalog's first tree without reference albums; sorted by group path and
  // name, case-insensitively.
  void CollectGroup(PhxGroup* group, bool deep);
  void CollectCatalog(PhxData& catalog);
  void Clear() { SetCount(0); }

 private:
  void AddOnce(PhxCategory* album) {
    if (album && IndexOf(album) < 0) Add(album);
  }
  void SortByName();
};

// The same array read as a ring.
class CategoryCircle : public CategoryArray {
 public:
  int IndexOf(const PhxCategory* album) const { return album ? ptr_array_base::IndexOf(album) : -1; }
  PhxCategory* At(int i) const;
  PhxCategory* Next(PhxCategory* album) const;
  PhxCategory* Prev(PhxCategory* album) const;
};

struct ExhibitCell {
  PhxCategory* album = nullptr;
  PhxItemInfo* entry = nullptr;
  int32_t index = -1;
  bool IsEmpty() const { return album == nullptr; }
  // The entry pointer is not compared.
  bool operator==(const ExhibitCell& o) const { return album == o.album && index == o.index; }
  bool operator!=(const ExhibitCell& o) const { return !(*this == o); }
};

class ExhibitData;

// Keeps the entries of the most recently used albums (and of those on the screen) loaded.
// Albums shown by an album window are left alone: the window keeps them loaded.
class OpenItems {
 public:
  explicit OpenItems(ExhibitData* owner) : owner_(owner) {}
  ~OpenItems();
  OpenItems(const OpenItems&) = delete;
  OpenItems& operator=(const OpenItems&) = delete;

  void Open(PhxCategory* album);
  bool Holds(const PhxCategory* album) const { return album && albums_.IndexOf(album) >= 0; }
  int Count() const { return albums_.Count(); }
  PhxCategory* At(int i) const { return albums_.At(i); }

 private:
  // Ends the album's use by the view: a changed album (thumbnails remade while painting)
  // writes its index file first, so nothing is lost when the entries go.
  static bool Release(PhxCategory* album);

  ptr_array<PhxCategory> albums_{0, 1024};
  ExhibitData* owner_;
};

// Whether an album window shows the album; set by the program (none: no album has one).
using AlbumWindowQuery = bool (*)(PhxCategory* album, void* context);

// A walking position over the ring's photos.
class ExhibitCursor {
 public:
  ExhibitCursor(const CategoryCircle& ring, OpenItems& cache) : ring_(ring), cache_(cache) {}
  void Start(PhxCategory* album, int n);
  bool IsValid() const { return album_ != nullptr; }
  ExhibitCell Get() const;
  void Next();
  void Previous();

 private:
  const CategoryCircle& ring_;
  OpenItems& cache_;
  PhxCategory* album_ = nullptr;
  obj_list_item* node_ = nullptr;
  int index_ = 0;
};

// The first album from `from` on (backward when set) that has photos, opening each
// through the cache; null when none of the ring has any.
PhxCategory* FindAlbumWithPhotos(const CategoryCircle& ring, OpenItems& cache, PhxCategory* from, bool backward);
// Before the view opens and after another group is chosen: whether the group (the whole
// catalog for its root, without reference albums when skipReferences) holds a shown album
// with photos; message 11543 (no album) or 11544 (no photo) to the owner when not.
bool CheckGroupHasPhotos(PhxGroup* group, bool skipReferences, HWND owner);
constexpr unsigned kTextPickAPhoto = 11541;
constexpr unsigned kTextEnterJumps = 11542;

// The album's entry n steps from its first; null when the list ends first.
PhxItemInfo* AlbumEntryAt(PhxCategory* album, int n);

class ExhibitData : public CategoryCircle {
 public:
  ExhibitData();
  ~ExhibitData();
  ExhibitData(const ExhibitData&) = delete;
  ExhibitData& operator=(const ExhibitData&) = delete;

  void SetGroup(PhxGroup* group);
  void SetWholeCatalog(PhxData& catalog);

  bool Resize(int columns, int rows, PhxCategory* album, int index);
  void Relayout();
  void LayoutFrom(PhxCategory* album, int index);

  bool CanScrollBack() const;
  int ScrollBack(int n);
  bool CanScrollForward() const;
  int ScrollForward(int n);
  void SetLoop(bool on, bool* changed = nullptr);

  bool SelectCell(int i);
  bool IsCurrentCell(int i) const;
  int CurrentCellIndex() const;
  PhxItemInfo* CellEntry(int i) const { return Valid(i) ? cells_[i].entry : nullptr; }
  PhxCategory* CellAlbum(int i) const { return Valid(i) ? cells_[i].album : nullptr; }
  int CellIndex(int i) const { return Valid(i) ? cells_[i].index : -1; }
  const ExhibitCell* FindCell(PhxCategory* album, int index, int from) const;
  bool IsAlbumOnScreen(const PhxCategory* album) const;

  // An album window shows the album (such albums the cache leaves alone).
  bool HasWindow(PhxCategory* album) const { return windowQuery_ && windowQuery_(album, windowContext_); }
  void SetWindowQuery(AlbumWindowQuery query, void* context) {
    windowQuery_ = query;
    windowContext_ = context;
  }

  int CellCount() const { return cellCount_; }
  int Columns() const { return columns_; }
  const ExhibitCell& CurrentCell() const { return current_; }
  OpenItems& Cache() { return *cache_; }
  PhxGroup* Group() const { return group_; }
  bool Loop() const { return loop_ != 0; }
  PhxCategory* StartAlbum() const { return startAlbum_; }
  bool AllShown() const { return allShown_ != 0; }
  bool WholeCatalog() const { return wholeCatalog_ != 0; }
  int Speed() const { return speed_; }
  void SetSpeed(int speed) { speed_ = speed; }
  int ScrollState() const { return scrollState_; }
  void SetScrollState(int state) { scrollState_ = state; }
  bool Names() const { return names_ != 0; }
  void SetNamesFlag(bool on) { names_ = on ? 1 : 0; }

 private:
  bool Valid(int i) const { return cells_ && i >= 0 && i < cellCount_; }
  void ClearCells();
  bool IsStartPhoto(const ExhibitCell& cell) const {
    return !cell.IsEmpty() && cell.album == startAlbum_ && cell.index == 0;
  }
  void ShiftTowardsStart(const ExhibitCell& last);
  void ShiftTowardsEnd(const ExhibitCell& first);
  int ShiftWithEmpty(int m);
  int ForwardFilling(int n);
  void Rotate(int n, bool towardsEnd);

  ExhibitCell* cells_ = nullptr;
  int32_t cellCount_ = 0;
  int32_t columns_ = 0;
  ExhibitCell current_;
  OpenItems* cache_;
  PhxGroup* group_ = nullptr;
  uint8_t loop_ = 1;
  PhxCategory* startAlbum_ = nullptr;
  uint8_t allShown_ = 0;
  uint8_t wholeCatalog_ = 0;
  int32_t speed_ = 5;
  int32_t scrollState_ = 2;
  uint8_t names_ = 1;
  AlbumWindowQuery windowQuery_ = nullptr;
  void* windowContext_ = nullptr;
};

// The settings the view remembers for the program run (stored in no file). Every view
// starts scrolling down; speed, loop and names come back when a view ended with IDOK.
struct ExhibitSettings {
  int32_t speed = 5;
  int32_t scrollState = 2;
  uint8_t loop = 1;
  uint8_t names = 1;
  void ApplyTo(ExhibitData& model) const;
  void TakeFrom(const ExhibitData& model);
};
ExhibitSettings& RememberedSettings();

// The control bar's title: the group path, the album's name and "\" and the photo's name;
// empty without an album, an index or a group.
std::string ExhibitTitleText(PhxCategory* album, int index);
// The guidance strip's text: 11542 once a photo is chosen, else 11541.
unsigned GuidanceTextId(const ExhibitData& model);

}  // namespace PhxExhibit
