/*
 * Carries out, reverses and finishes the catalog's edits on albums, groups and entries. A
 * constructor that finds nothing to do leaves the command unapplied, and KeepCommand then deletes
 * it instead of handing it to the catalog. Undo acts only on an applied command and Redo only on
 * an undone one. Renames and reorders exchange a kept value with the live one, moves switch
 * between two parents and order keys, and removals and copies toggle visibility until a destructor
 * deletes the hidden side.
 */
#include "phx/core/catalog/PhxCommand.h"

#include <cstring>
#include <exception>

#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"

namespace {

AlbumTreeView gNoTree;

// A null tree becomes the base view, whose methods do nothing, so the commands can call the view
// without testing for it.
AlbumTreeView& TreeOf(AlbumTreeView* tree) { return tree ? *tree : gNoTree; }

bool InSubtree(const PhxGroup* top, const PhxGroup* group) {
  for (; group; group = group->ParentGroup())
    if (group == top) return true;
  return false;
}

// Runs a step of a kept edit whose failure must not leave the command half done: the
// failure is told and the command keeps the state it has reached.
template <class F>
void Quietly(F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    ReportCatalogFailure(e);
  } catch (...) {
    // Quietly also runs in destructors, where an escaping exception would end the program, so
    // exceptions of other types are caught too.
    ReportCatalogFailure();
  }
}

}  // namespace

bool PhxCommand::Holds(const PhxCategory*) const { return false; }

bool KeepCommand(PhxData& catalog, PhxCommand* command) {
  if (!command) return false;
  if (!command->IsApplied()) {
    delete command;
    return false;
  }
  catalog.SetLastCommand(command);
  return true;
}

// ---- albums ------------------------------------------------------------------------------

CategoryRename::CategoryRename(AlbumTreeView* tree, PhxCategory* album, const char* name)
    : tree_(tree), album_(album) {
  if (!album || !name || std::strcmp(album->Name(), name) == 0) return;
  Apply(name);
  SetApplied();
}

// Swaps the album's name with kept_. Renaming "A" to "B" keeps "A"; Undo sets "A" and keeps "B";
// Redo swaps them again. kept_ is written only after SetName returns, so a throw there leaves it
// unchanged, and before the hook, which is given the old name.
void CategoryRename::Apply(const char* name) {
  char kept[256];
  std::memcpy(kept, album_->Name(), sizeof kept);
  album_->SetName(name);
  std::memcpy(kept_, kept, sizeof kept_);
  TreeOf(tree_).RenameAlbumNode(*album_);
  ViewHooks().AlbumRenamed(*album_, kept_);
}

void CategoryRename::Undo() {
  if (!IsApplied()) return;
  char name[256];
  std::memcpy(name, kept_, sizeof name);
  Apply(name);
  SetUndone();
}

void CategoryRename::Redo() {
  if (!IsRedoable()) return;
  char name[256];
  std::memcpy(name, kept_, sizeof name);
  Apply(name);
  SetApplied();
}

CategoryRemove::CategoryRemove(AlbumTreeView* tree, PhxCategory* album)
    : tree_(tree), catalog_(album ? album->Catalog() : nullptr), album_(album) {
  if (!album) return;
  album->Record().orderKey -= 1;
  Hide();
}

// The flag is set first, so if a tree call throws during Redo the command still counts as applied,
// which matches the hidden album.
void CategoryRemove::Hide() {
  AlbumTreeView& tree = TreeOf(tree_);
  SetApplied();
  album_->SetShownFlag(false);
  if (catalog_->ActiveAlbum() == album_) catalog_->SetActiveAlbum(nullptr);
  tree.SelectAlbum(nullptr);
  tree.CloseAlbumWindow(*album_);
  tree.UpdateAlbum(*album_);
}

void CategoryRemove::Undo() {
  if (!IsApplied()) return;
  SetUndone();
  album_->SetShownFlag(true);
  TreeOf(tree_).ShowAlbum(*album_);
  TreeOf(tree_).OpenActiveAlbumWindow();
}

void CategoryRemove::Redo() {
  if (!IsRedoable()) return;
  Hide();
}

// After Undo the album is in use again and nothing is deleted. The window goes first because its
// call still refers to the album; a failure there does not stop the removal.
CategoryRemove::~CategoryRemove() {
  if (!IsApplied()) return;
  Quietly([&] { TreeOf(tree_).DestroyAlbumWindow(*album_); });
  catalog_->RemoveAlbum(album_);
}

CategoryMove::CategoryMove(AlbumTreeView* tree, PhxCategory* album, PhxGroup* group, int32_t undoKey)
    : tree_(tree), album_(album), newGroup_(group), undoKey_(undoKey) {
  if (!album) return;
  oldGroup_ = album->GetGroup();
  if (!oldGroup_ || !newGroup_) return;
  redoKey_ = album->Record().orderKey - 1;
  // Within one group the greater key is raised by 2, or undoKey_ when they are equal. Order key 7
  // with undoKey 3 gives redoKey_ 6, raised to 8; order key 3 with undoKey 6 gives redoKey_ 2, and
  // undoKey_ becomes 8.
  if (oldGroup_ == newGroup_) {
    if (redoKey_ > undoKey_) redoKey_ += 2;
    else undoKey_ += 2;
  }
  // This first move uses the order key the record already has; only Undo and Redo write one of the
  // kept keys, and they do so before moving.
  MoveTo(newGroup_);
  SetApplied();
}

// The index entry is taken out while the album still has its old group and is put back after the
// new group id is set.
void CategoryMove::MoveTo(PhxGroup* group) {
  AlbumTreeView& tree = TreeOf(tree_);
  tree.RemoveAlbumFromIndex(*album_);
  tree.MoveAlbumNode(*album_, *group);
  album_->SetGroupId(group->Id());
  tree.AddAlbumToIndex(*album_);
}

void CategoryMove::Undo() {
  if (!IsApplied()) return;
  SetUndone();
  album_->Record().orderKey = undoKey_;
  MoveTo(oldGroup_);
}

void CategoryMove::Redo() {
  if (!IsRedoable()) return;
  SetApplied();
  album_->Record().orderKey = redoKey_;
  MoveTo(newGroup_);
}

// ---- groups ------------------------------------------------------------------------------

GroupRename::GroupRename(AlbumTreeView* tree, PhxGroup* group, const char* name) : tree_(tree), group_(group) {
  if (!group || !name || !IsUserGroupId(group->Id()) || std::strcmp(group->Name(), name) == 0) return;
  // A refused name leaves the kept command alone.
  group->CheckName(name);
  // Dropping the kept command finishes it, so a pending removal or reorder is completed before the
  // new name is set.
  group->Catalog()->SetLastCommand(nullptr);
  Apply(name);
  SetApplied();
}

// The group leaves the index under its old name and comes back under the new one, also
// when the new name is refused.
void GroupRename::Apply(const char* name) {
  AlbumTreeView& tree = TreeOf(tree_);
  tree.RemoveGroupFromIndex(*group_);
  char old[256];
  std::memcpy(old, group_->Name(), sizeof old);
  try {
    group_->Rename(name);
  } catch (...) {
    tree.AddGroupToIndex(*group_);
    throw;
  }
  std::memcpy(kept_, old, sizeof kept_);
  tree.RenameGroupNode(*group_);
  tree.AddGroupToIndex(*group_);
}

// The kept name is copied first because Apply writes the replaced one into kept_. The rethrow
// tells Undo and Redo to leave the flags alone, so the same step can be tried again.
void GroupRename::Exchange() {
  char name[256];
  std::memcpy(name, kept_, sizeof name);
  try {
    Apply(name);
  } catch (const std::exception& e) {
    std::memcpy(kept_, name, sizeof kept_);
    ReportCatalogFailure(e);
    throw;
  }
}

void GroupRename::Undo() {
  if (!IsApplied()) return;
  try {
    Exchange();
  } catch (...) {
    return;
  }
  SetUndone();
}

void GroupRename::Redo() {
  if (!IsRedoable()) return;
  try {
    Exchange();
  } catch (...) {
    return;
  }
  SetApplied();
}

GroupRemove::GroupRemove(AlbumTreeView* tree, PhxGroup* group) : tree_(tree), group_(group) {
  if (!group || !IsUserGroupId(group->Id())) return;
  group->Record().orderKey -= 1;
  Hide();
}

// Albums in nested groups are covered too, through InSubtree. Each close is guarded by itself, so
// one failing window does not keep the others open.
void GroupRemove::CloseWindows() {
  AlbumTreeView& tree = TreeOf(tree_);
  PhxData* catalog = group_->Catalog();
  for (PhxCategory* a = catalog->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
    if (!InSubtree(group_, a->GetGroup())) continue;
    if (catalog->ActiveAlbum() == a) catalog->SetActiveAlbum(nullptr);
    Quietly([&] { tree.CloseAlbumWindow(*a); });
  }
}

void GroupRemove::Hide() {
  SetApplied();
  group_->SetEnabled(false);
  CloseWindows();
  TreeOf(tree_).UpdateGroup(*group_);
}

void GroupRemove::Undo() {
  if (!IsApplied()) return;
  SetUndone();
  group_->SetEnabled(true);
  TreeOf(tree_).ShowGroup(*group_);
}

void GroupRemove::Redo() {
  if (!IsRedoable()) return;
  Hide();
}

// The windows are closed before RemoveGroup because finding the albums concerned needs group_ and
// the parent chain.
GroupRemove::~GroupRemove() {
  if (!IsApplied()) return;
  CloseWindows();
  group_->Catalog()->RemoveGroup(group_);
}

GroupMove::GroupMove(AlbumTreeView* tree, PhxGroup* group, PhxGroup* parent, int32_t undoKey)
    : tree_(tree), group_(group), newParent_(parent), undoKey_(undoKey) {
  if (!group) return;
  oldParent_ = group->ParentGroup();
  if (!oldParent_ || !newParent_) return;
  // The keys follow the same rule as in CategoryMove. A refused move throws out of the
  // constructor, so no command comes into being.
  redoKey_ = group->Record().orderKey - 1;
  if (oldParent_ == newParent_) {
    if (redoKey_ > undoKey_) redoKey_ += 2;
    else undoKey_ += 2;
  }
  MoveTo(newParent_);
  SetApplied();
}

// A refused move is found before the tree node moves, so the tree never shows it.
void GroupMove::MoveTo(PhxGroup* parent) {
  group_->CheckMoveTo(parent);
  AlbumTreeView& tree = TreeOf(tree_);
  tree.RemoveGroupFromIndex(*group_);
  try {
    tree.MoveGroupNode(*group_, *parent);
    group_->MoveTo(parent);
  } catch (...) {
    tree.AddGroupToIndex(*group_);
    throw;
  }
  tree.AddGroupToIndex(*group_);
}

void GroupMove::Undo() {
  if (!IsApplied()) return;
  group_->Record().orderKey = undoKey_;
  MoveTo(oldParent_);
  // Set only after the move, so a refused one leaves the command applied.
  SetUndone();
}

void GroupMove::Redo() {
  if (!IsRedoable()) return;
  group_->Record().orderKey = redoKey_;
  MoveTo(newParent_);
  SetApplied();
}

// ---- entries -----------------------------------------------------------------------------

ItemInfoMovePos::ItemInfoMovePos(EntryPane* pane) : PhxCommand(pane ? pane->Window() : nullptr), pane_(pane) {}

ItemInfoMovePos::ItemInfoMovePos(EntryPane* pane, int position) : ItemInfoMovePos(pane) {
  if (!pane) return;
  const int count = pane->Count();
  // Both parts keep their inner order. With A, B, C, D, where B and D are marked, and position 1,
  // rest is A, C and the result A, B, D, C. A negative position counts as 0; one past the unmarked
  // entries appends.
  std::vector<PhxItemInfo*> rest, marked;
  for (int i = 0; i < count; ++i) {
    PhxItemInfo* e = pane->At(i);
    (e->IsMarked() ? marked : rest).push_back(e);
  }
  if (marked.empty()) return;
  if (position < 0) position = 0;
  if (position < static_cast<int>(rest.size()))
    rest.insert(rest.begin() + position, marked.begin(), marked.end());
  else
    rest.insert(rest.end(), marked.begin(), marked.end());
  order_.SetCount(count);
  for (int i = 0; i < count; ++i) order_.SetAt(i, rest[static_cast<size_t>(i)]);
  // Exchange leaves the former order in order_ for Undo. If nothing moved, the command stays
  // unapplied.
  if (Exchange()) Applied();
}

void ItemInfoMovePos::Applied() {
  SetApplied();
  result_.clear();
  for (int i = 0; i < pane_->Count(); ++i) result_.push_back(pane_->At(i));
}

// Swaps slot by slot, so a second call restores the first state. Only slots that both sides have
// are touched, which keeps the indexes in range if the pane's count has changed.
bool ItemInfoMovePos::Exchange() {
  bool differed = false;
  const int count = order_.Count() < pane_->Count() ? order_.Count() : pane_->Count();
  for (int i = 0; i < count; ++i) {
    PhxItemInfo* shown = pane_->At(i);
    PhxItemInfo* kept = order_.At(i);
    if (shown != kept) differed = true;
    pane_->SetAt(i, kept);
    order_.SetAt(i, shown);
  }
  return differed;
}

void ItemInfoMovePos::Undo() {
  if (!IsApplied()) return;
  SetUndone();
  pane_->Focus();
  Exchange();
}

void ItemInfoMovePos::Redo() {
  if (!IsRedoable()) return;
  SetApplied();
  pane_->Focus();
  Exchange();
}

bool ItemInfoMovePos::Holds(const PhxCategory* album) const { return pane_ && pane_->Album() == album; }

// The order reaches the album's stored order only now: the order this command made, not
// whatever the pane shows by now. A newer reorder is already in the pane when this one is
// dropped for it; storing the pane would store the newer one, which is kept only when it
// is dropped in its turn, and never when it was undone.
ItemInfoMovePos::~ItemInfoMovePos() {
  if (!IsApplied() || !pane_) return;
  pane_->Album()->ApplyOrder(result_.data(), static_cast<int>(result_.size()));
}

// Shell sort with gaps halved from half the count; a pair is exchanged only while the
// comparison is positive, so equal entries keep their order.
ItemInfoSort::ItemInfoSort(EntryPane* pane, Comparator compare) : ItemInfoMovePos(pane) {
  if (!pane || !compare) return;
  const int count = pane->Count();
  order_.SetCount(count);
  for (int i = 0; i < count; ++i) order_.SetAt(i, pane->At(i));
  // Direction 1 reverses the comparison. With 5 entries the gaps are 2 and 1; with fewer than 2
  // there is no pass.
  const int sign = pane->Album()->SortDirection() == 1 ? -1 : 1;
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0; j -= gap) {
        PhxItemInfo* a = order_.At(j);
        PhxItemInfo* b = order_.At(j + gap);
        // The entries further down this chain are already in order for the gap, so the first pair
        // that fits ends the step.
        if (sign * compare(a, b) <= 0) break;
        order_.SetAt(j, b);
        order_.SetAt(j + gap, a);
      }
  if (Exchange()) Applied();
}

ItemInfoRemove::ItemInfoRemove(EntryPane* pane) : PhxCommand(pane ? pane->Window() : nullptr), pane_(pane) {
  if (!pane) return;
  for (int i = 0; i < pane->Count(); ++i)
    if (pane->At(i)->IsMarked()) entries_.Add(pane->At(i));
  if (entries_.Count() == 0) return;
  SetApplied();
  // The entries are hidden before the reload because Reload takes only the album's shown entries.
  SetShown(false);
  Quietly([&] { pane->Reload(); });
}

void ItemInfoRemove::SetShown(bool on) {
  for (int i = 0; i < entries_.Count(); ++i) entries_.At(i)->SetShown(on);
}

void ItemInfoRemove::Undo() {
  if (!IsApplied()) return;
  SetUndone();
  SetShown(true);
  Quietly([&] {
    pane_->Focus();
    pane_->Reload();
  });
}

void ItemInfoRemove::Redo() {
  if (!IsRedoable()) return;
  SetApplied();
  SetShown(false);
  Quietly([&] {
    pane_->Focus();
    pane_->Reload();
  });
}

bool ItemInfoRemove::Holds(const PhxCategory* album) const { return pane_ && pane_->Album() == album; }

// After Undo the entries are in use again, so only an applied removal deletes them.
ItemInfoRemove::~ItemInfoRemove() {
  if (!IsApplied()) return;
  PhxCategory* album = pane_->Album();
  for (int i = 0; i < entries_.Count(); ++i) album->DeleteItem(entries_.At(i));
  Quietly([&] { pane_->Reload(); });
}

ItemInfoCopy::ItemInfoCopy(EntryPane* source, EntryPane* target, AlbumErrorList* errors)
    : ItemInfoCopy(source, target, errors, false) {}

// A copy names the target window alone, a move names both, source first. Without a caller's list a
// local one collects the failures and is reported here; a list passed in is not.
ItemInfoCopy::ItemInfoCopy(EntryPane* source, EntryPane* target, AlbumErrorList* errors, bool move)
    : PhxCommand(move ? (source ? source->Window() : nullptr) : (target ? target->Window() : nullptr),
                 move && target ? target->Window() : nullptr),
      source_(source),
      target_(target),
      move_(move) {
  if (!source || !target) return;
  AlbumErrorList own;
  Run(errors ? errors : &own);
  if (!errors) own.Report();
}

void ItemInfoCopy::Run(AlbumErrorList* errors) {
  errors->SetTitle(move_ ? "以下の%sが移動できませんでした。" : "以下の%sがｺﾋﾟｰできませんでした。", -1);
  PhxCategory* into = target_->Album();
  PhxCategory* from = source_->Album();
  // An exception from here up to the copying loop leaves the constructor before anything is
  // copied. Inside the loop a failure costs only its own entry.
  into->CheckEntriesReachable(false);
  std::vector<PhxItemInfo*> selected;
  for (int i = 0; i < source_->Count(); ++i)
    if (source_->At(i)->IsMarked()) selected.push_back(source_->At(i));
  // Entries of a reference album are checked one by one; for other kinds the album is checked
  // once.
  if (from->Kind() == kReferenceAlbum) {
    for (PhxItemInfo* e : selected) e->CheckReachable(false);
  } else {
    from->CheckReachable(false);
  }
  for (PhxItemInfo* e : selected) {
    try {
      // Only a shown twin counts as already registered; a hidden one, such as an entry whose
      // removal can still be undone, does not block the copy.
      PhxItemInfo* twin = into->FindSameItem(*e, true);
      if (twin && twin->IsShown())
        ThrowMessage((e->Record().flags & kItemPart) ? kMsgPartRegistered : kMsgFileRegistered);
      PhxItemInfo* copy = into->CopyItemFrom(*e);
      copies_.Add(copy);
      if (move_) {
        sources_.Add(e);
        // The source is hidden only after its copy exists, so a failed copy leaves the entry
        // visible in its album.
        e->SetShown(false);
      }
      ++count_;
    } catch (const std::exception& failure) {
      errors->AddException(e->Record().name, failure);
    } catch (...) {
      errors->AddInternalError(e->Record().name);
    }
  }
  if (count_ == 0) return;
  SetApplied();
  Quietly([&] {
    target_->Focus();
    target_->Reload();
    if (move_) source_->Reload();
  });
}

// Both sides change in one step before any window is touched, so that a window failing
// to reload leaves no picture shown in both albums nor in neither.
void ItemInfoCopy::Show(bool sources, bool copies) {
  // For a plain copy sources_ is empty and this loop does nothing, so Undo and Redo pass the same
  // arguments for copies and moves.
  for (int i = 0; i < sources_.Count(); ++i) sources_.At(i)->SetShown(sources);
  for (int i = 0; i < copies_.Count(); ++i) copies_.At(i)->SetShown(copies);
}

void ItemInfoCopy::Undo() {
  if (!IsApplied()) return;
  SetUndone();
  Show(true, false);
  Quietly([&] {
    if (move_) {
      source_->Focus();
      source_->Reload();
    } else {
      target_->Focus();
    }
    target_->Reload();
  });
}

void ItemInfoCopy::Redo() {
  if (!IsRedoable()) return;
  SetApplied();
  Show(false, true);
  Quietly([&] {
    target_->Focus();
    if (move_) source_->Reload();
    target_->Reload();
  });
}

bool ItemInfoCopy::Holds(const PhxCategory* album) const {
  // A plain copy keeps no source entries, so the source album counts only for a move.
  return (target_ && target_->Album() == album) || (move_ && source_ && source_->Album() == album);
}

// Deletes whichever side is hidden: an applied move its sources, an undone copy or move its
// copies. An applied plain copy hides nothing and deletes nothing.
ItemInfoCopy::~ItemInfoCopy() {
  if (IsApplied() && move_) {
    PhxCategory* album = source_->Album();
    for (int i = 0; i < sources_.Count(); ++i) album->DeleteItem(sources_.At(i));
    Quietly([&] { source_->Reload(); });
  } else if (IsRedoable()) {
    PhxCategory* album = target_->Album();
    for (int i = 0; i < copies_.Count(); ++i) album->DeleteItem(copies_.At(i));
    Quietly([&] { target_->Reload(); });
  }
}

ItemInfoMove::ItemInfoMove(EntryPane* source, EntryPane* target, AlbumErrorList* errors)
    : ItemInfoCopy(source, target, errors, true) {}

ItemInfoMove::~ItemInfoMove() = default;
