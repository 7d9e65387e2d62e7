// PhxCommand: the catalog's last undoable edit. Constructing a command performs the edit;
// the command remembers enough to undo and redo it, any number of times. Removals only
// hide what they remove (albums, groups, entries) and reorders reach the album's stored
// order only when the command is dropped: the destructor finishes the edit. The catalog
// keeps one command (PhxData::SetLastCommand); a command that changed nothing is deleted
// by its maker at once.
//
// The album tree and the album windows belong to the window layer: the commands reach them
// through AlbumTreeView and EntryPane, whose default answers do nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "phx/core/base/ptr_array.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class PhxItemInfo;
class AlbumErrorList;

// The album tree pane.
class AlbumTreeView {
 public:
  virtual ~AlbumTreeView() = default;
  virtual void RenameAlbumNode(PhxCategory& /*album*/) {}
  virtual void SelectAlbum(PhxCategory* /*album*/) {}
  virtual void UpdateAlbum(PhxCategory& /*album*/) {}
  // The album's node among its siblings again, after its text changed.
  virtual void SortAlbumNode(PhxCategory& /*album*/) {}
  // Whether the tree that holds the album names its albums by their folders.
  virtual bool ShowsAlbumPaths(const PhxCategory& /*album*/) const { return false; }
  virtual void ShowAlbum(PhxCategory& /*album*/) {}
  virtual void MoveAlbumNode(PhxCategory& /*album*/, PhxGroup& /*group*/) {}
  virtual void RenameGroupNode(PhxGroup& /*group*/) {}
  virtual void UpdateGroup(PhxGroup& /*group*/) {}
  virtual void ShowGroup(PhxGroup& /*group*/) {}
  virtual void MoveGroupNode(PhxGroup& /*group*/, PhxGroup& /*parent*/) {}
  // Takes the album's window away (hidden in the main window's layout, or closed).
  virtual void CloseAlbumWindow(PhxCategory& /*album*/) {}
  // Destroys the album's window for good (a removal being finished).
  virtual void DestroyAlbumWindow(PhxCategory& /*album*/) {}
  // Opens the active album's window (main window command 10061).
  virtual void OpenActiveAlbumWindow() {}
  // The group-tree index file's entries of an album or a group.
  virtual void RemoveAlbumFromIndex(PhxCategory& /*album*/) {}
  virtual void AddAlbumToIndex(PhxCategory& /*album*/) {}
  virtual void RemoveGroupFromIndex(PhxGroup& /*group*/) {}
  virtual void AddGroupToIndex(PhxGroup& /*group*/) {}
};

// An album window's pane: the shown entries of its album in pane order, the marked ones
// being the selection.
class EntryPane {
 public:
  virtual ~EntryPane() = default;
  virtual PhxCategory* Album() const = 0;
  // The album window the pane belongs to (the identity commands name).
  virtual const void* Window() const { return this; }
  virtual int Count() const = 0;
  virtual PhxItemInfo* At(int index) const = 0;
  virtual void SetAt(int index, PhxItemInfo* entry) = 0;
  // Shows the album's shown entries again, keeping the pane order of those it had.
  virtual void Reload() = 0;
  virtual void Focus() {}
};

class PhxCommand {
 public:
  virtual ~PhxCommand() = default;
  virtual void Undo() = 0;
  virtual void Redo() = 0;

  bool IsUndoable() const { return undoable_ != 0; }
  bool IsRedoable() const { return redoable_ != 0; }
  bool IsApplied() const { return undoable_ && !redoable_; }
  const void* FirstWindow() const { return first_; }
  const void* SecondWindow() const { return second_; }
  // Whether the command holds entries of the album, which the album may then not free
  // behind its back. A removal holds none: the closing of the windows it takes away itself
  // never drops it.
  virtual bool Holds(const PhxCategory* album) const;

 protected:
  PhxCommand(const void* first = nullptr, const void* second = nullptr) : first_(first), second_(second) {}
  void SetApplied() { undoable_ = 1, redoable_ = 0; }
  void SetUndone() { undoable_ = 0, redoable_ = 1; }

 private:
  uint8_t undoable_ = 0;
  uint8_t redoable_ = 0;
  const void* first_;
  const void* second_;
};

using EntryArray = ptr_array<PhxItemInfo>;

class CategoryRename : public PhxCommand {
 public:
  CategoryRename(AlbumTreeView* tree, PhxCategory* album, const char* name);
  void Undo() override;
  void Redo() override;

 private:
  void Apply(const char* name);
  AlbumTreeView* tree_;
  PhxCategory* album_;
  char kept_[256] = {};
};

class CategoryRemove : public PhxCommand {
 public:
  CategoryRemove(AlbumTreeView* tree, PhxCategory* album);
  ~CategoryRemove() override;
  void Undo() override;
  void Redo() override;

 private:
  void Hide();
  AlbumTreeView* tree_;
  PhxData* catalog_;
  PhxCategory* album_;
};

class CategoryMove : public PhxCommand {
 public:
  CategoryMove(AlbumTreeView* tree, PhxCategory* album, PhxGroup* group, int32_t undoKey);
  void Undo() override;
  void Redo() override;

 private:
  void MoveTo(PhxGroup* group);
  AlbumTreeView* tree_;
  PhxCategory* album_;
  PhxGroup* oldGroup_ = nullptr;
  PhxGroup* newGroup_ = nullptr;
  int32_t undoKey_ = 0;
  int32_t redoKey_ = 0;
};

class GroupRename : public PhxCommand {
 public:
  GroupRename(AlbumTreeView* tree, PhxGroup* group, const char* name);
  void Undo() override;
  void Redo() override;

 private:
  void Apply(const char* name);
  void Exchange();
  AlbumTreeView* tree_;
  PhxGroup* group_;
  char kept_[256] = {};
};

class GroupRemove : public PhxCommand {
 public:
  GroupRemove(AlbumTreeView* tree, PhxGroup* group);
  ~GroupRemove() override;
  void Undo() override;
  void Redo() override;

 private:
  void Hide();
  void CloseWindows();
  AlbumTreeView* tree_;
  PhxGroup* group_;
};

class GroupMove : public PhxCommand {
 public:
  GroupMove(AlbumTreeView* tree, PhxGroup* group, PhxGroup* parent, int32_t undoKey);
  void Undo() override;
  void Redo() override;

 private:
  void MoveTo(PhxGroup* parent);
  AlbumTreeView* tree_;
  PhxGroup* group_;
  PhxGroup* oldParent_ = nullptr;
  PhxGroup* newParent_ = nullptr;
  int32_t undoKey_ = 0;
  int32_t redoKey_ = 0;
};

// Puts the marked entries of the pane at a position among the unmarked ones.
class ItemInfoMovePos : public PhxCommand {
 public:
  ItemInfoMovePos(EntryPane* pane, int position);
  ~ItemInfoMovePos() override;
  void Undo() override;
  void Redo() override;
  bool Holds(const PhxCategory* album) const override;

 protected:
  explicit ItemInfoMovePos(EntryPane* pane);
  // Exchanges the pane's order with the array; true when they differed.
  bool Exchange();
  // Applied: remembers the order the command gave the pane.
  void Applied();
  EntryPane* pane_;
  EntryArray order_;
  std::vector<PhxItemInfo*> result_;
};

class ItemInfoSort : public ItemInfoMovePos {
 public:
  using Comparator = int (*)(const PhxItemInfo* a, const PhxItemInfo* b);
  ItemInfoSort(EntryPane* pane, Comparator compare);
};

class ItemInfoRemove : public PhxCommand {
 public:
  explicit ItemInfoRemove(EntryPane* pane);
  ~ItemInfoRemove() override;
  void Undo() override;
  void Redo() override;
  bool Holds(const PhxCategory* album) const override;

 private:
  void SetShown(bool on);
  EntryPane* pane_;
  EntryArray entries_;
};

// Copies (or moves) the marked entries of a pane into the album of a target pane, a
// reference album. Failures of single entries go into an error list shown at the end.
class ItemInfoCopy : public PhxCommand {
 public:
  ItemInfoCopy(EntryPane* source, EntryPane* target, AlbumErrorList* errors = nullptr);
  ~ItemInfoCopy() override;
  void Undo() override;
  void Redo() override;
  bool Holds(const PhxCategory* album) const override;

 protected:
  ItemInfoCopy(EntryPane* source, EntryPane* target, AlbumErrorList* errors, bool move);
  void Run(AlbumErrorList* errors);
  // Shows one side and hides the other in one step that cannot fail part-way.
  void Show(bool sources, bool copies);
  EntryPane* source_;
  EntryPane* target_;
  EntryArray sources_;
  EntryArray copies_;
  int32_t count_ = 0;
  bool move_;
};

class ItemInfoMove : public ItemInfoCopy {
 public:
  ItemInfoMove(EntryPane* source, EntryPane* target, AlbumErrorList* errors = nullptr);
  ~ItemInfoMove() override;
};

// Keeps a command made by an edit: an applied one becomes the catalog's last command,
// any other is deleted. Returns whether it was kept.
bool KeepCommand(PhxData& catalog, PhxCommand* command);
