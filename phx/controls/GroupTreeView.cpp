/*
 * Builds a tree of catalog groups with their albums as leaves and answers selection questions from
 * the catalog id stored in each node. SetupWindow runs Fill, which makes the top node and goes
 * down the groups through AddGroupNode; each level gets its sub-groups, then its albums, then one
 * sort by MyComparator. Before the window exists, SetRootText and SelectGroup only store their
 * values for Fill; afterwards they act on the control. Nodes hold ids and no pointers, so the
 * comparator and the GetSelected methods look objects up in the catalog again, which must
 * therefore outlive the view.
 */
#include "phx/controls/GroupTreeView.h"

#include <cstring>

#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "platform/classlib/TCommCtrl.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Scoped.h"

namespace {

constexpr int kSmallIcons = 301;
constexpr int kLargeIcons = 302;

// Borrowed, never destroyed here. A view reads it once, in Fill, so a later change reaches only
// views set up afterwards; null sends them to OwnIcons.
HIMAGELIST gPaneIcons = nullptr;

// The list the views use while no tree pane lends its own (tests, dialogs before the main
// window): made once and kept for the run.
HIMAGELIST OwnIcons() {
  static std::unique_ptr<TImageList> own = MakeTreeIconList(1);
  return own ? static_cast<HIMAGELIST>(*own) : nullptr;
}

// Images of the fixed groups: image and selected image.
struct FixedGroupImages {
  uint32_t id;
  int image, selected;
};
constexpr FixedGroupImages kFixedGroupImages[] = {
    {kRootGroupId, 0, 0},      {kFolderGroupId, 1, 2},      {kPartsGroupId, 9, 10},
    {kPartsGroupId + 1, 13, 14}, {kSilhouetteGroupId, 19, 20}, {kAlbumTreeRootId, 5, 6},
};

// A missing name on either side compares equal, so an id the catalog no longer knows is never
// dereferenced.
int CompareNames(const char* a, const char* b) { return a && b ? lstrcmpA(a, b) : 0; }

}  // namespace

// Any size other than 1 gives the large pictures. If the bitmap can't be loaded, the list is still
// returned, but empty.
std::unique_ptr<TImageList> MakeTreeIconList(int size) {
  const int bitmap = size == 1 ? kSmallIcons : kLargeIcons;
  const int cx = size == 1 ? 20 : 30, cy = size == 1 ? 16 : 24;
  ScopedGdiObject<HBITMAP> strip(static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  auto list = std::make_unique<TImageList>(TSize(cx, cy), ILC_COLOR24 | ILC_MASK, 47, 1);
  if (strip) {
    ImageList_AddMasked(*list, strip.Get(), RGB(192, 192, 192));
    // ImageList_AddMasked has copied the pixels, so the bitmap can go before the list does.
    strip.Reset();
  }
  ImageList_SetBkColor(*list, CLR_NONE);
  const int overlays[4] = {23, 24, 35, 36};
  // Overlay numbers start at 1, hence i + 1: picture 23 becomes overlay 1 and picture 36 overlay
  // 4. InitAlbumNode relies on this order.
  for (int i = 0; i < 4; ++i) ImageList_SetOverlayImage(*list, overlays[i], i + 1);
  return list;
}

void SetGroupTreePaneIcons(HIMAGELIST list) { gPaneIcons = list; }

// ---- sort order -----------------------------------------------------------------------

int GroupTreeView::MyComparator::Compare(LPARAM item1, LPARAM item2, LPARAM) const {
  const int32_t a = static_cast<int32_t>(item1), b = static_cast<int32_t>(item2);
  if (a == b) return 0;
  const bool ga = IsGroupNodeId(a), gb = IsGroupNodeId(b);
  if (ga != gb) return ga ? -1 : 1;
  if (ga) {
    // The "ﾌｫﾙﾀﾞ" node, 0x1FFFFF, also falls on the fixed side, so it sorts by its number and
    // needs no catalog group.
    const bool fa = a < static_cast<int32_t>(kFirstUserGroupId), fb = b < static_cast<int32_t>(kFirstUserGroupId);
    if (fa != fb) return fa ? -1 : 1;
    if (fa) return a < b ? -1 : 1;
    const PhxGroup* x = catalog_ ? catalog_->FindGroup(static_cast<uint32_t>(a)) : nullptr;
    const PhxGroup* y = catalog_ ? catalog_->FindGroup(static_cast<uint32_t>(b)) : nullptr;
    return CompareNames(x ? x->Name() : nullptr, y ? y->Name() : nullptr);
  }
  const PhxCategory* x = catalog_ ? catalog_->FindAlbum(a) : nullptr;
  const PhxCategory* y = catalog_ ? catalog_->FindAlbum(b) : nullptr;
  return CompareNames(x ? x->Name() : nullptr, y ? y->Name() : nullptr);
}

// ---- the view -------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(GroupTreeView, TTreeWindow)
  EV_WM_KEYDOWN,
  EV_WM_KILLFOCUS,
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this class has to construct it itself. The tree styles are added
// to those already in Attr, whereas the other constructor replaces the style with the caller's
// value.
GroupTreeView::GroupTreeView(TWindow* parent, int id, PhxData* catalog, uint32_t kinds, bool showEmpty, bool twoTree,
                             TModule* module)
    : TWindow(parent, nullptr, module),
      TTreeWindow(parent, id, module),
      catalog_(catalog),
      selection_(-1),
      kinds_(kinds),
      showEmpty_(showEmpty ? 1 : 0),
      twoTree_(twoTree ? 1 : 0) {
  EnsureCommonControls(ICC_TREEVIEW_CLASSES);
  Attr.Style |= kGroupTreeStyles;
}

GroupTreeView::GroupTreeView(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, PhxData* catalog,
                             uint32_t kinds, bool showEmpty, bool twoTree, TModule* module)
    : TWindow(parent, nullptr, module),
      TTreeWindow(parent, id, x, y, w, h, module),
      catalog_(catalog),
      selection_(-1),
      kinds_(kinds),
      showEmpty_(showEmpty ? 1 : 0),
      twoTree_(twoTree ? 1 : 0) {
  Attr.Style = style;
}

void GroupTreeView::SetupWindow() {
  TTreeWindow::SetupWindow();
  try {
    Fill();
  } catch (...) {
    // The tree stays as far as it was filled; the host window goes.
    ShowCaughtException(HWindow);
    // Posted, not sent, so the parent handles the close only after this set-up call has returned.
    if (Parent && Parent->GetHandle()) ::PostMessageA(Parent->GetHandle(), WM_CLOSE, 0, 0);
  }
}

void GroupTreeView::Fill() {
  SetImageList(gPaneIcons ? gPaneIcons : OwnIcons(), TVSIL_NORMAL);
  PhxGroup* root = catalog_ ? catalog_->Root() : nullptr;
  if (!root) return;
  HTREEITEM top = Insert(TVI_ROOT, rootText_, static_cast<int32_t>(root->Id()));
  InitGroupNode(top, *root);
  // Without reference albums this replaces whatever InitGroupNode chose for the top node, even an
  // icon number of the root group's own.
  if (!(kinds_ & kTreeReferenceAlbums)) SetImages(top, 25, 26);
  if (!twoTree_) {
    for (int i = 0; i < root->ChildCount(); ++i) AddGroupNode(root->ChildGroup(i), top);
    if (kinds_) AddAlbumNodes(root, top);
    SortChildNodes(top);
  } else {
    HTREEITEM folders = Insert(top, "ﾌｫﾙﾀﾞ", kAllFoldersNodeId);
    SetImages(folders, 25, 26);
    for (int i = 0; i < root->ChildCount(); ++i) AddGroupNode(root->ChildGroup(i), folders);
    // With reference albums asked for, the loop above also puts the album root under this node. It
    // gets its own branch below, so the copy is removed; otherwise FindNode would meet the copy
    // first. The break is needed because c is no longer a valid handle after the deletion.
    for (HTREEITEM c = TreeView_GetChild(HWindow, folders); c; c = TreeView_GetNextSibling(HWindow, c))
      if (NodeId(c) == static_cast<int32_t>(kAlbumTreeRootId)) {
        TreeView_DeleteItem(HWindow, c);
        break;
      }
    PhxGroup* albumRoot = catalog_->FindGroup(kAlbumTreeRootId);
    HTREEITEM albums = Insert(top, "ｱﾙﾊﾞﾑ", static_cast<int32_t>(kAlbumTreeRootId));
    if (albumRoot) {
      InitGroupNode(albums, *albumRoot);
      for (int i = 0; i < albumRoot->ChildCount(); ++i) AddGroupNode(albumRoot->ChildGroup(i), albums);
    } else {
      SetImages(albums, 5, 6);
    }
    if (kinds_) {
      // Albums lying directly in the root group go under the "ﾌｫﾙﾀﾞ" node here, not under the top
      // node as in the one-tree layout.
      AddAlbumNodes(root, folders);
      if (albumRoot) AddAlbumNodes(albumRoot, albums);
    }
    // The handles are cleared along with the nodes, so the sorts below skip a deleted branch. The
    // top node's own children are not sorted: insertion order keeps "ﾌｫﾙﾀﾞ" before "ｱﾙﾊﾞﾑ".
    if (!showEmpty_) {
      if (!TreeView_GetChild(HWindow, folders)) {
        TreeView_DeleteItem(HWindow, folders);
        folders = nullptr;
      }
      if (!TreeView_GetChild(HWindow, albums)) {
        TreeView_DeleteItem(HWindow, albums);
        albums = nullptr;
      }
    }
    if (albums) SortChildNodes(albums);
    if (folders) SortChildNodes(folders);
  }
  // This comes last, since the id kept by SelectGroup can be found only once its node exists. With
  // the initial -1 nothing is selected here.
  if (HTREEITEM chosen = FindNode(selection_)) Reveal(chosen);
}

// Appends the node as last child; the order comes from the later SortChildNodes. The control
// copies the text, so the caller's buffer need not live on. A refused insertion throws, which ends
// Fill and is caught in SetupWindow.
HTREEITEM GroupTreeView::Insert(HTREEITEM parent, const char* text, int32_t id) {
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_PARAM;
  is.item.pszText = const_cast<char*>(text);
  is.item.lParam = id;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
  if (!item) throw TXCommCtrl();
  return item;
}

void GroupTreeView::SetImages(HTREEITEM item, int image, int selected) {
  TVITEMA it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  it.hItem = item;
  it.iImage = image;
  it.iSelectedImage = selected;
  SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&it));
}

// The group's own icon number wins and serves both states, so 40 gives 40/40; next come the fixed
// groups' pairs, then 21/22 for the rest.
void GroupTreeView::InitGroupNode(HTREEITEM item, const PhxGroup& group) {
  if (group.Record().iconNumber != 0) {
    SetImages(item, group.Record().iconNumber, group.Record().iconNumber);
    return;
  }
  for (const FixedGroupImages& f : kFixedGroupImages)
    if (f.id == group.Id()) {
      SetImages(item, f.image, f.selected);
      return;
    }
  SetImages(item, 21, 22);
}

// Album pictures come in pairs, the selected one right after the normal one: icon number 30 gives
// 30/31, and a parts album with subKind 1 gives 15/16.
void GroupTreeView::InitAlbumNode(HTREEITEM item, const PhxCategory& album) {
  int image;
  if (album.Record().iconNumber != 0) {
    image = album.Record().iconNumber;
  } else if (album.Kind() == kFolderAlbum) {
    image = 3;
  } else if (album.Kind() == kReferenceAlbum) {
    image = 7;
  } else {
    const uint16_t sub = album.Record().subKind;
    image = sub == 0 ? 11 : sub == 1 ? 15 : 19;
  }
  SetImages(item, image, image + 1);
  int overlay = 0;
  // The index flag takes precedence over the drive, so such an album shows overlay 4 even on a CD.
  // Reference albums get no drive overlay, and neither do albums on fixed disks.
  if (album.Record().flags & kAlbumIndexInFolder) {
    overlay = 4;
  } else if (album.Kind() != kReferenceAlbum) {
    switch (album.Location().DriveType()) {
      case DRIVE_CDROM: overlay = 1; break;
      case DRIVE_REMOTE: case PathInfo::kNoDriveLetter: overlay = 2; break;
      case DRIVE_REMOVABLE: case DRIVE_RAMDISK: overlay = 3; break;
      default: break;
    }
  }
  if (overlay) TreeView_SetItemState(HWindow, item, INDEXTOOVERLAYMASK(overlay), TVIS_OVERLAYMASK);
}

namespace {

// The callback returns true to go on and false to stop, so FindAlbumIf yields an album only if a
// shown one exists. The view's kinds play no part: with kinds 0, a group whose shown albums get no
// leaves still counts as filled.
bool HoldsShownAlbum(PhxGroup* group) {
  struct Any {
    static bool Stop(PhxGroup*, PhxCategory* album, void*) { return !album->IsShown(); }
  };
  if (group->FindAlbumIf(Any::Stop, nullptr)) return true;
  for (int i = 0; i < group->ChildCount(); ++i)
    if (HoldsShownAlbum(group->ChildGroup(i))) return true;
  return false;
}

}  // namespace

void GroupTreeView::AddGroupNode(PhxGroup* group, HTREEITEM parent) {
  // Returning here drops the whole subtree, because sub-groups and albums are added only further
  // down in this call.
  if (!group->IsEnabledChain()) return;
  if ((group->Record().flags & kGroupAlbumTree) && !(kinds_ & kTreeReferenceAlbums)) return;
  if (!showEmpty_ && !HoldsShownAlbum(group)) return;
  HTREEITEM item = Insert(parent, group->Name(), static_cast<int32_t>(group->Id()));
  InitGroupNode(item, *group);
  for (int i = 0; i < group->ChildCount(); ++i) AddGroupNode(group->ChildGroup(i), item);
  if (kinds_) AddAlbumNodes(group, item);
  // Sorts once, after both sub-groups and albums are in; the comparator puts the groups first.
  SortChildNodes(item);
}

void GroupTreeView::AddAlbumNodes(PhxGroup* group, HTREEITEM parent) {
  struct Each {
    GroupTreeView* view;
    HTREEITEM parent;
    // A static function can't reach the view, so the context carries it along with the parent
    // node. Returning true keeps the walk going through all the group's albums.
    static bool Add(PhxGroup*, PhxCategory* album, void* context) {
      Each& e = *static_cast<Each*>(context);
      e.view->AddAlbumNode(album, e.parent);
      return true;
    }
  } each{this, parent};
  group->FindAlbumIf(Each::Add, &each);
}

void GroupTreeView::AddAlbumNode(PhxCategory* album, HTREEITEM parent) {
  if (!album->IsShown()) return;
  // Every kind other than reference and parts counts as a folder album.
  const uint32_t bit = album->Kind() == kReferenceAlbum ? kTreeReferenceAlbums
                       : album->Kind() == kPartsAlbum   ? kTreePartsAlbums
                                                        : kTreeFolderAlbums;
  if (!(kinds_ & bit)) return;
  InitAlbumNode(Insert(parent, album->Name(), album->Id()), *album);
}

void GroupTreeView::SortChildNodes(HTREEITEM item) { NodeOf(item).SortChildren(MyComparator(catalog_)); }

// ---- questions and selection ----------------------------------------------------------

int32_t GroupTreeView::NodeId(HTREEITEM item) const {
  if (!item || !HWindow) return -1;
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it))) return -1;
  return static_cast<int32_t>(it.lParam);
}

void GroupTreeView::SetRootText(const char* text) {
  if (HWindow) {
    if (HTREEITEM root = TreeView_GetRoot(HWindow)) NodeOf(root).SetText(text ? text : "");
    return;
  }
  // Clearing the buffer and copying at most 255 bytes guarantees the terminating zero: a text of
  // 300 characters 'x' keeps 255.
  std::memset(rootText_, 0, sizeof rootText_);
  if (text) std::strncpy(rootText_, text, sizeof rootText_ - 1);
}

void GroupTreeView::Reveal(HTREEITEM item) {
  TreeView_EnsureVisible(HWindow, item);
  TreeView_SelectItem(HWindow, item);
  TreeView_Expand(HWindow, item, TVE_EXPAND);
}

void GroupTreeView::SelectGroup(int32_t id) {
  if (!HWindow) {
    selection_ = id;
    return;
  }
  if (HTREEITEM item = FindNode(id)) {
    Reveal(item);
    return;
  }
  HTREEITEM before = TreeView_GetSelection(HWindow);
  TreeView_SelectItem(HWindow, nullptr);
  // Scrolls back to the node that was selected, so clearing the selection does not lose the user's
  // place.
  if (before) TreeView_EnsureVisible(HWindow, before);
}

void GroupTreeView::SelectAll() {
  if (twoTree_) SelectGroup(kAllFoldersNodeId);
}

int32_t GroupTreeView::SelectedId() const {
  HTREEITEM item = HWindow ? TreeView_GetSelection(HWindow) : nullptr;
  return item ? NodeId(item) : -1;
}

PhxGroup* GroupTreeView::GetSelectedGroup() const {
  const int32_t id = SelectedId();
  // The "ﾌｫﾙﾀﾞ" node passes IsGroupNodeId but has no catalog group, so it is excluded by name.
  if (!IsGroupNodeId(id) || id == kAllFoldersNodeId || !catalog_) return nullptr;
  return catalog_->FindGroup(static_cast<uint32_t>(id));
}

PhxCategory* GroupTreeView::GetSelectedAlbum() const {
  const int32_t id = SelectedId();
  // Rejects both -1 for no selection and the ids of groups, which start at 0x100000.
  if (id < 0 || id >= 0x100000 || !catalog_) return nullptr;
  return catalog_->FindAlbum(id);
}

HTREEITEM GroupTreeView::Find(HTREEITEM from, int32_t id) const {
  for (HTREEITEM c = from; c; c = TreeView_GetNextSibling(HWindow, c)) {
    if (NodeId(c) == id) return c;
    if (HTREEITEM found = Find(TreeView_GetChild(HWindow, c), id)) return found;
  }
  return nullptr;
}

HTREEITEM GroupTreeView::FindNode(int32_t id) const { return HWindow ? Find(TreeView_GetRoot(HWindow), id) : nullptr; }

void GroupTreeView::RemoveAlbumsBelow(HTREEITEM item) {
  HTREEITEM c = TreeView_GetChild(HWindow, item);
  while (c) {
    // Read before the deletion, as a deleted item can no longer name its sibling.
    HTREEITEM next = TreeView_GetNextSibling(HWindow, c);
    // Group nodes are entered and kept, including "ﾌｫﾙﾀﾞ", whose id lies in the group range.
    if (IsGroupNodeId(NodeId(c)))
      RemoveAlbumsBelow(c);
    else
      TreeView_DeleteItem(HWindow, c);
    c = next;
  }
}

void GroupTreeView::RemoveAlbumNodes() {
  if (HTREEITEM root = HWindow ? TreeView_GetRoot(HWindow) : nullptr) RemoveAlbumsBelow(root);
}

// ---- keys and focus inside a drop-down ------------------------------------------------

void GroupTreeView::EvKeyDown(UINT key, UINT, UINT) {
  // The message is posted so that this key is fully processed before the parent reacts. Default
  // handling follows in every case, Enter and Esc included.
  if (closeMessage_ && Parent && Parent->GetHandle()) {
    if (key == VK_ESCAPE) ::PostMessageA(Parent->GetHandle(), closeMessage_, 2, 0);
    if (key == VK_RETURN) ::PostMessageA(Parent->GetHandle(), closeMessage_, 1, 0);
  }
  DefaultProcessing();
}

void GroupTreeView::EvKillFocus(HWND getting) {
  if (!closeMessage_) {
    DefaultProcessing();
    return;
  }
  HWND parent = Parent ? Parent->GetHandle() : nullptr;
  // Focus moving to the parent itself posts nothing; a null window, when no window gets the focus,
  // does post. Hiding the parent after Enter or Esc can move the focus too, so the parent must
  // cope with a further 0 after a 1 or 2.
  if (parent && getting != parent) ::PostMessageA(parent, closeMessage_, 0, 0);
}
