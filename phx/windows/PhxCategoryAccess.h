// Reaching the photo entries of an album safely, and the selection outputs walk.
//
// PhxCategoryAccess keeps one album's entries loaded and brought up to date with its folder
// or parts library while it lives. When an album window shows the album, its pane already
// holds the entries and is told of each change; otherwise the scope loads them itself and
// writes and frees them again when it ends.
//
// SelectedItems is a snapshot, by pane position, of a pane's marked entries, or of all of
// them when none is marked. It holds no entry pointers, so it stays valid while the pane's
// list is not rebuilt.
#pragma once
#include <cstdint>

class PhxCategory;
class PhxItemInfo;
class PhxPane;

class PhxCategoryAccess {
 public:
  // The pane is the one that shows the album, if any.
  explicit PhxCategoryAccess(PhxCategory* album);
  // The caller names the pane (none when it knows the album is not shown).
  PhxCategoryAccess(PhxCategory* album, PhxPane* pane);
  virtual ~PhxCategoryAccess();
  PhxCategoryAccess(const PhxCategoryAccess&) = delete;
  PhxCategoryAccess& operator=(const PhxCategoryAccess&) = delete;

  PhxCategory* Album() const { return album_; }
  PhxPane* Pane() const { return pane_; }

 private:
  void Begin();
  void End();

  PhxCategory* album_;
  PhxPane* pane_;
};

class SelectedItems {
 public:
  explicit SelectedItems(PhxPane* pane);
  ~SelectedItems();
  SelectedItems(const SelectedItems&) = delete;
  SelectedItems& operator=(const SelectedItems&) = delete;

  uint32_t Count() const { return count_; }
  // The entry at the pane position stored at i; none when i is not below the count.
  PhxItemInfo* At(unsigned i) const;

 private:
  int32_t* indexes_ = nullptr;
  PhxPane* pane_;
  uint32_t count_ = 0;
};

// What the catalog calls back while it brings a shown album up to date: the pane reloads
// its list for no entry, else repaints that entry's cell when it is in view.
void RedrawEntryCallback(void* window, PhxItemInfo* entry);
// Tells the user, in the status bar and by the wait cursor, that the album is being updated.
void RefreshStatusCallback();
