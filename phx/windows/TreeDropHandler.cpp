/*
 * Turns OLE drag calls on an album tree into catalog moves or photo transfers. TreeDragActive()
 * picks the side in DragEnter, DragOver, DragLeave and Drop: a node drag works from draggedId_, a
 * photo drag from source_, the pane remembered at DragEnter. DragOver gets no data object, so it
 * relies on what DragEnter stored, while Drop computes the effect again before it acts.
 * NodeDropEffect decides and PerformNodeDrop carries out; PhotoEffect and PerformPhotoDrop do the
 * same for pictures. Both sides share the highlight and scrollTick_, which are cleared when the
 * drag ends.
 */
#include "phx/windows/TreeDropHandler.h"

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/PaneDropHandler.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxTreeWin.h"

namespace {

// A zero-based position for GetSubMenu, so a popup inserted before it in the menu resource shifts
// it.
constexpr int kMoveGroupPopup = 11;

// Without TPM_RETURNCMD the choice reaches the owner as a WM_COMMAND message, so whatever the
// command needs must be stored before this is called. Destroying the menu takes its popups with
// it.
void PlatformMovePopup(HWND owner) {
  HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3));
  if (!menu) return;
  if (HMENU sub = ::GetSubMenu(menu, kMoveGroupPopup)) {
    POINT p;
    ::GetCursorPos(&p);
    ::TrackPopupMenu(sub, TPM_RIGHTBUTTON, p.x, p.y, 0, owner, nullptr);
  }
  ::DestroyMenu(menu);
}
TreeDropHandler::MovePopup movePopup = &PlatformMovePopup;

// The sign is tested before the cast: -1, the value for no id, would otherwise turn into
// 0xFFFFFFFF.
bool IsAlbumIdValue(int32_t id) { return id >= 0 && static_cast<uint32_t>(id) <= kMaxAlbumId; }
bool IsUserGroupValue(int32_t id) { return id >= 0 && IsUserGroupId(static_cast<uint32_t>(id)); }

// Two groups belong to one tree when their album-tree flags agree.
bool SameTree(const PhxGroup* a, const PhxGroup* b) {
  // The exclusive or leaves the bits that differ, and the mask keeps just the tree flag of them.
  return ((a->Record().flags ^ b->Record().flags) & kGroupAlbumTree) == 0;
}

// Whether `inner` is `outer` or lies below it.
bool WithinGroup(const PhxGroup* inner, const PhxGroup* outer) {
  // The walk starts at `inner` itself, so a group counts as within itself, and ends at a group
  // without a parent.
  for (const PhxGroup* g = inner; g; g = g->ParentGroup())
    if (g == outer) return true;
  return false;
}

// An album goes only into groups of its own tree: reference albums into album-tree groups.
bool AlbumFitsGroup(const PhxCategory* album, const PhxGroup* group) {
  return ((group->Record().flags & kGroupAlbumTree) != 0) == (album->Kind() == kReferenceAlbum);
}

// The first live pane showing the album; null when it is open in none, which the transfer calls
// are handed as it is.
PhxPane* PaneShowing(PhxCategory* album) {
  for (PhxPane* p : PhxPane::LivePanes())
    if (p && p->Album() == album) return p;
  return nullptr;
}

FORMATETC IdFormat() {
  FORMATETC f{};
  f.cfFormat = CategoryGroupIdClipboardFormat();
  f.dwAspect = DVASPECT_CONTENT;
  f.lindex = -1;
  f.tymed = TYMED_HGLOBAL;
  return f;
}

// The id a data object carries, -1 without one.
int32_t ReadDraggedId(IDataObject* data) {
  // QueryGetData must answer exactly S_OK, since S_FALSE would slip through a FAILED test. The id
  // is read before the medium is released, because its memory may go with it.
  FORMATETC format = IdFormat();
  if (!data || data->QueryGetData(&format) != S_OK) return -1;
  STGMEDIUM medium{};
  if (FAILED(data->GetData(&format, &medium))) return -1;
  const int32_t id = medium.tymed == TYMED_HGLOBAL ? ReadItemIdBlock(medium.hGlobal) : -1;
  ::ReleaseStgMedium(&medium);
  return id;
}

}  // namespace

void TreeDropHandler::SetMovePopup(MovePopup popup) { movePopup = popup ? popup : &PlatformMovePopup; }

std::unique_ptr<TreeDragDrop> MakeTreeDropHandler(PhxTree* tree) { return std::make_unique<TreeDropHandler>(tree); }

TreeDropHandler::TreeDropHandler(PhxTree* tree)
    : tree_(tree), inset_(DragScrollInset()), delay_(static_cast<DWORD>(DragScrollDelay())) {}

HRESULT TreeDropHandler::DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (TreeDragActive()) {
    *effect = DROPEFFECT_NONE;
    ResetNodes();
    draggedId_ = ReadDraggedId(data);
    if (HTREEITEM item = NodeAt(point)) {
      Highlight(item);
      *effect = NodeDropEffect(item, draggedId_);
    }
    return S_OK;
  }
  *effect = DROPEFFECT_MOVE;
  // Clears what an earlier photo drag left, so source_ stays null if this data object is not
  // taken.
  ResetPhotos();
  HRESULT result = S_OK;
  const bool taken = WithSelectedPictures(data, result, [&](const SelectedPicturesBlock& block) {
    source_ = block.pane;
    const char* hint = nullptr;
    *effect = PhotoEffect(keys, point, &hint);
    ShowHint(hint);
  });
  // A data object that is not taken is still answered with S_OK and no effect; a failure is
  // returned only when reading it reported one.
  if (!taken) *effect = DROPEFFECT_NONE;
  return taken || !FAILED(result) ? S_OK : result;
}

HRESULT TreeDropHandler::DragOver(DWORD keys, POINTL point, DWORD* effect) {
  if (TreeDragActive()) {
    *effect = DROPEFFECT_NONE;
    if (HTREEITEM item = NodeAt(point)) {
      Highlight(item);
      *effect = NodeDropEffect(item, draggedId_);
    }
  } else {
    const char* hint = nullptr;
    *effect = source_ ? PhotoEffect(keys, point, &hint) : DROPEFFECT_NONE;
    ShowHint(hint);
  }
  // Runs after the effect is set, because it gets the effect too and may change it while the tree
  // scrolls. scrollTick_ carries its timing from one call to the next.
  DragEdgeScroll(tree_->HWindow, point, inset_, delay_, scrollTick_, effect);
  return S_OK;
}

HRESULT TreeDropHandler::DragLeave() {
  if (TreeDragActive())
    ResetNodes();
  else
    ResetPhotos();
  return S_OK;
}

HRESULT TreeDropHandler::Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) {
  if (TreeDragActive()) {
    *effect = DROPEFFECT_NONE;
    HTREEITEM item = NodeAt(point);
    if (item) {
      Highlight(item);
      // The id is read again from the dropped object and the effect worked out anew;
      // PerformNodeDrop relies on both, as it checks neither tree nor nesting itself.
      draggedId_ = ReadDraggedId(data);
      *effect = NodeDropEffect(item, draggedId_);
      if (*effect != DROPEFFECT_NONE) PerformNodeDrop(item);
    }
    ResetNodes();
    return S_OK;
  }
  // source_ is set when DragEnter takes the pictures; without it there is nothing this drop could
  // belong to.
  if (!source_) {
    *effect = DROPEFFECT_NONE;
    return E_FAIL;
  }
  HRESULT result = S_OK;
  const bool dropped = WithOwnSelectedPictures(data, source_, result, [&](const SelectedPicturesBlock& block) {
    const char* hint = nullptr;
    *effect = PhotoEffect(keys, point, &hint);
    ShowHint(hint);
    PerformPhotoDrop(block, *effect, point);
  });
  // ResetPhotos has to wait until here, since PhotoEffect reads source_ during the drop.
  if (!dropped) *effect = DROPEFFECT_NONE;
  ResetPhotos();
  return dropped || !FAILED(result) ? S_OK : result;
}

void TreeDropHandler::DragNode(int32_t id, const char* guidance) { StartDragAlbum(tree_->Catalog(), id, guidance); }

// ---- photos ------------------------------------------------------------------------------

void TreeDropHandler::ResetPhotos() {
  if (!source_) return;
  source_ = nullptr;
  hint_ = nullptr;
  scrollTick_ = 0;
  Highlight(nullptr);
  ShowFrameStatusText(nullptr);
}

void TreeDropHandler::ShowHint(const char* text) {
  // Compares addresses, not characters, so the repeated DragOver calls leave the status bar alone
  // while the hint stays the same.
  if (text == hint_) return;
  hint_ = text;
  ShowFrameStatusText(text);
}

PhxCategory* TreeDropHandler::AlbumAt(POINTL point) const {
  HTREEITEM item = NodeAt(point);
  return item ? tree_->NodeAlbum(item) : nullptr;
}

DWORD TreeDropHandler::PhotoEffect(DWORD keys, POINTL point, const char** hint) {
  *hint = nullptr;
  HTREEITEM item = NodeAt(point);
  PhxCategory* target = item ? tree_->NodeAlbum(item) : nullptr;
  if (target) Highlight(item);
  PhxCategory* from = source_ ? source_->Album() : nullptr;
  if (!target || !from || target == from) return DROPEFFECT_NONE;
  bool markedFile = false;
  // One marked picture that is not a part is enough, so the loop stops at the first.
  for (int i = 0; i < source_->Count() && !markedFile; ++i) {
    PhxItemInfo* e = source_->Entry(i);
    markedFile = e && e->IsMarked() && !e->IsPart();
  }
  const DropSides sides{target->Kind(), target->Capabilities(), from->Kind(), from->Capabilities(), markedFile,
                        AlbumsOnSameVolume(*target, *from)};
  return DropEffectFor(sides, keys, hint);
}

void TreeDropHandler::PerformPhotoDrop(const SelectedPicturesBlock& block, DWORD effect, POINTL point) {
  PhxCategory* target = AlbumAt(point);
  if (effect == DROPEFFECT_NONE || !target) return;
  try {
    // With no effect already turned away, anything but exactly DROPEFFECT_COPY is carried out as a
    // move.
    const bool copy = effect == DROPEFFECT_COPY;
    switch (target->Kind()) {
      case kFolderAlbum: (copy ? CopyToFolderAlbum : MoveToFolderAlbum)(block, target, PaneShowing(target)); break;
      case kReferenceAlbum:
        (copy ? CopyToReferenceAlbum : MoveToReferenceAlbum)(block, target, PaneShowing(target));
        break;
      case kPartsAlbum: (copy ? CopyToPartsAlbum : MoveToPartsAlbum)(block, target, PaneShowing(target)); break;
      default: break;
    }
    // Brings a focus beyond the end back to the last picture: with 5 pictures and focus index 5 it
    // becomes 4. An empty pane is left alone.
    if (PhxPane* shown = PaneShowing(target))
      if (shown->Count() > 0 && shown->FocusIndex() >= shown->Count()) shown->SetCurrent(shown->Count() - 1);
    ViewHooks().RefreshFrame();
  } catch (...) {
    // Exceptions end here, so Drop still gets to ResetPhotos and none passes into OLE.
    ShowCaughtException();
  }
}

// ---- nodes -------------------------------------------------------------------------------

void TreeDropHandler::ResetNodes() {
  scrollTick_ = 0;
  Highlight(nullptr);
}

HTREEITEM TreeDropHandler::NodeAt(POINTL point) const {
  if (!tree_->HWindow) return nullptr;
  TVHITTESTINFO hit{};
  // OLE gives screen coordinates, the tree's hit test wants client ones.
  hit.pt = POINT{point.x, point.y};
  ::ScreenToClient(tree_->HWindow, &hit.pt);
  return TreeView_HitTest(tree_->HWindow, &hit);
}

void TreeDropHandler::Highlight(HTREEITEM item) const {
  if (tree_->HWindow) TreeView_SelectDropTarget(tree_->HWindow, item);
}

DWORD TreeDropHandler::NodeDropEffect(HTREEITEM target, int32_t dragged) const {
  const int32_t a = tree_->NodeId(target);
  if (a < 0 || dragged < 0 || a == dragged) return DROPEFFECT_NONE;
  PhxData* catalog = tree_->Catalog();
  const bool catalogOrder = !tree_->SortByName();
  if (IsUserGroupValue(dragged)) {
    PhxGroup* g = catalog->FindGroup(static_cast<uint32_t>(dragged));
    if (!g) return DROPEFFECT_NONE;
    // In catalog order an album node stands for a place in its group, so the group p holding that
    // album is what gets checked. In name order such a target is refused.
    if (catalogOrder) {
      if (PhxCategory* album = tree_->NodeAlbum(target)) {
        PhxGroup* p = album->GetGroup();
        if (p && p != g) {
          if (IsUserGroupId(p->Id())) {
            // A group moved below itself would close a loop in the parent chain.
            if (WithinGroup(p, g)) return DROPEFFECT_NONE;
            if (SameTree(p, g)) return DROPEFFECT_MOVE;
          } else {
            const uint32_t ownRoot = (g->Record().flags & kGroupAlbumTree) ? kAlbumTreeRootId : kRootGroupId;
            if (p->Id() == ownRoot) return DROPEFFECT_MOVE;
          }
        }
      } else if (tree_->IsFixedGroupNode(target)) {
        PhxGroup* fixed = tree_->NodeGroup(target);
        if (fixed && SameTree(fixed, g)) return DROPEFFECT_MOVE;
      }
    }
    if (tree_->IsUserGroupNode(target) || target == tree_->RootItem()) {
      PhxGroup* t = tree_->NodeGroup(target);
      // Dropping on the present parent changes nothing and is refused.
      if (t && g->ParentGroup() && t != g->ParentGroup()) {
        if (WithinGroup(t, g)) return DROPEFFECT_NONE;
        return SameTree(t, g) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
      }
    }
    return DROPEFFECT_NONE;
  }
  if (!IsAlbumIdValue(dragged)) return DROPEFFECT_NONE;
  PhxCategory* album = catalog->FindAlbum(dragged);
  if (!album) return DROPEFFECT_NONE;
  if (tree_->IsGroupNode(target)) {
    PhxGroup* t = tree_->NodeGroup(target);
    if (!t || t == album->GetGroup()) return DROPEFFECT_NONE;
    return AlbumFitsGroup(album, t) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
  }
  // The album's own group is allowed here, unlike on a group node, because the drop changes its
  // position within the group.
  if (catalogOrder) {
    PhxCategory* other = tree_->NodeAlbum(target);
    PhxGroup* t = other ? other->GetGroup() : nullptr;
    if (t && AlbumFitsGroup(album, t)) return DROPEFFECT_MOVE;
  }
  return DROPEFFECT_NONE;
}

void TreeDropHandler::PerformNodeDrop(HTREEITEM target) {
  PhxData* catalog = tree_->Catalog();
  PhxGroup* group = target == tree_->RootItem() ? catalog->FindGroup(tree_->RootGroupId()) : tree_->NodeGroup(target);
  int32_t order = 0;
  if (!tree_->SortByName()) {
    if (PhxCategory* album = tree_->NodeAlbum(target)) {
      group = album->GetGroup();
      // One past the target's key puts the node behind it: a target with key 4 gives 5. Otherwise
      // order stays 0.
      order = album->Record().orderKey + 1;
    } else if (group && tree_->IsUserGroupNode(target) && group->ParentGroup() && IsUserGroupValue(draggedId_)) {
      // Into the group or after it: the popup's command finishes the move.
      tree_->Pane()->SetDraggedNodeMove(draggedId_, static_cast<int32_t>(group->Id()));
      // The two ids are stored before the popup opens, so its command finds them. Nothing has
      // moved yet when this returns, although the effect is already a move.
      try {
        movePopup(GetMainWindowHandle());
      } catch (...) {
        ShowCaughtException();
      }
      return;
    }
  }
  if (!group) return;
  tree_->Pane()->MoveNodeTo(draggedId_, group, order);
}

