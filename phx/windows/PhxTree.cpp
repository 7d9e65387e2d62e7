/*
 * Shows a catalog's groups and albums in a tree view control, either as a full hierarchy or as a
 * flat list of one group's contents. A node stores only the id of its record, and the id's range
 * tells a group from an album, so text, icon, overlay and sort position are worked out from the
 * catalog. Fill empties the control and inserts, sorts and renumbers the nodes anew; the
 * single-node methods make smaller changes in place. Much depends on rootItem_, a real node in
 * hierarchy mode and TVI_ROOT in list mode. User actions end in calls to the pane, which shows the
 * chosen album.
 */
#include "phx/windows/PhxTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "phx/core/base/PathInfo.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxText.h"
#include "albumbase/PhxWindowServices.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/controls/PhxDesign.h"
#include "phx/search/SearchRun.h"
#include "phx/windows/GroupTreeIndex.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/TreePaneSettings.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"

namespace {

// Groups and albums share one number space: ids from kRootGroupId to kLastUserGroupId are groups,
// smaller non-negative ones are albums. The sign is tested before the cast because NodeId answers
// -1 for no node, and -1 as unsigned is 4294967295.
bool IsGroupId(int32_t id) { return id >= 0 && static_cast<uint32_t>(id) >= kRootGroupId && static_cast<uint32_t>(id) <= kLastUserGroupId; }
bool IsAlbumId(int32_t id) { return id >= 0 && static_cast<uint32_t>(id) < kRootGroupId; }

TreeDragDropMaker gTreeDragDropMaker = nullptr;
// One flag for all trees of the process, so a drag begun in one tree also blocks a new drag in
// another.
uint8_t gTreeDragActive = 0;

// True when the remembered album should open: either a setup switch is given, in any letter case,
// or no argument besides switches is.
bool DefaultStartAlbumTest() {
  CmdArgs args;
  for (int i = 1; i < args.argc; ++i) {
    const char* a = args.argv[i];
    if (a && (a[0] == '/' || a[0] == '-') && lstrcmpiA(a + 1, "setup") == 0) return true;
  }
  // The 1 stands for the program name. With one file name and no switch, 2 - 0 - 1 = 1, so the
  // answer is false; with no arguments, 1 - 0 - 1 = 0 gives true.
  return args.argc - CountSwitches(args) - 1 <= 0;
}

StartAlbumTest gStartAlbumTest = DefaultStartAlbumTest;

// The control passes the lParam of the two items, which are record ids, and the lParam of the sort
// request, which SortChildren sets to the tree.
int CALLBACK SortByNameProc(LPARAM a, LPARAM b, LPARAM tree) {
  return reinterpret_cast<const PhxTree*>(tree)->CompareByName(static_cast<int32_t>(a), static_cast<int32_t>(b));
}
int CALLBACK SortByOrderProc(LPARAM a, LPARAM b, LPARAM tree) {
  return reinterpret_cast<const PhxTree*>(tree)->CompareByOrder(static_cast<int32_t>(a), static_cast<int32_t>(b));
}

// Images of the built-in icons by icon kind (0-4): closed or normal, open or selected.
constexpr int kGroupImages[5][2] = {{1, 2}, {5, 6}, {9, 10}, {13, 14}, {17, 18}};
// The row comes from NodeIconKind, the column from the node's state: an album of kind 1 shows
// image 7, or 8 while selected.
constexpr int kAlbumImages[5][2] = {{3, 4}, {7, 8}, {11, 12}, {15, 16}, {19, 20}};

}  // namespace

// Null brings back the default, so gStartAlbumTest can be called without a test for null.
void SetStartAlbumTest(StartAlbumTest test) { gStartAlbumTest = test ? test : DefaultStartAlbumTest; }
void SetTreeDragDropMaker(TreeDragDropMaker maker) { gTreeDragDropMaker = maker; }
bool TreeDragActive() { return gTreeDragActive != 0; }

DEFINE_RESPONSE_TABLE1(PhxTree, TTreeWindow)
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
  EV_MESSAGE(WM_CHAR, EvCharMsg),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvDblClkMsg),
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
  EV_MESSAGE(WM_NCPAINT, EvNcPaintMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
END_RESPONSE_TABLE;

PhxTree::PhxTree(PhxTreeWin* pane, int id, PhxData* catalog, int32_t viewKind)
    : TTreeWindow(pane, id, 0, 0, 10, 10), pane_(pane), viewKind_(viewKind), catalog_(catalog) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TVS_EDITLABELS |
               TVS_SHOWSELALWAYS | TVS_FULLROWSELECT;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  // The maker has to be set before the tree is built. Without one dragDrop_ stays null, the window
  // is not registered for drops and no drag starts from it.
  if (gTreeDragDropMaker) dragDrop_ = gTreeDragDropMaker(this);
  // The tree keeps the reference from this new until its destructor. The external lock below keeps
  // COM's connection to the target alive and must be matched by one unlock.
  dropTarget_ = new ROleDropTarget(static_cast<ROleDropSink*>(this));
  ::CoLockObjectExternal(dropTarget_, TRUE, FALSE);
}

PhxTree::~PhxTree() {
  // The target is reference counted and may outlive the tree if someone else still holds it, so it
  // is detached first, then unlocked, then released.
  dropTarget_->DetachPane();
  ::CoLockObjectExternal(dropTarget_, FALSE, TRUE);
  dropTarget_->Release();
}

uint32_t PhxTree::RootGroupId() const { return viewKind_ == kAlbumView ? kAlbumTreeRootId : kRootGroupId; }

// The stored settings must be in place before Fill, which reads the view mode and the sort order.
// Image list and first fill follow, and only then is the start album dealt with in list mode.
void PhxTree::SetupWindow() {
  TTreeWindow::SetupWindow();
  if (dragDrop_) ::RegisterDragDrop(HWindow, dropTarget_);
  SetTimer(kFocusTimer, 100);
  const TreePaneSettings& s = GetTreePaneSettings();
  const int i = SettingsIndex();
  // The setting and the member have opposite senses: a nonzero catalogOrder means sorting by
  // stored order, thus sortByName_ 0.
  sortByName_ = s.catalogOrder[i] ? 0 : 1;
  // Any stored value other than kList is taken as kHierarchy. This has to precede SetIconSize,
  // which picks its default and its settings slot by viewMode_.
  viewMode_ = s.viewMode[i] == kList ? kList : kHierarchy;
  SetIconSize(viewMode_ == kList ? s.listIconSize[i] : s.treeIconSize[i]);
  Fill(RootGroupId());
  if (viewMode_ == kList) {
    // A list holds the nodes of one group only, so the start album may have no node. The records
    // are searched instead, and the pane is asked to reveal the album found.
    NoteStartAlbumsIn(catalog_->FindGroup(RootGroupId()));
    if (currentItemId_ != -1)
      if (PhxCategory* album = catalog_->FindAlbum(currentItemId_)) pane_->RevealAlbum(album, false);
  }
  // From here on Fill leaves the start album alone; otherwise each refill would select it again or
  // clear its monitoring flag.
  firstFillDone_ = 1;
}

void PhxTree::CleanupWindow() {
  // Revoking needs the window handle, so it comes before the base class cleans up, under the same
  // condition as the registration in SetupWindow.
  if (dragDrop_) ::RevokeDragDrop(HWindow);
  KillTimer(kFocusTimer);
  TTreeWindow::CleanupWindow();
}

// ---- drag and drop --------------------------------------------------------------------------

HRESULT PhxTree::DragEnter(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) {
  // With no drag handler the answer is still S_OK, but with DROPEFFECT_NONE, which tells the
  // source that nothing can be dropped here.
  if (dragDrop_) return dragDrop_->DragEnter(data, keys, POINTL{x, y}, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT PhxTree::DragOver(DWORD keys, int x, int y, DWORD* effect) {
  if (dragDrop_) return dragDrop_->DragOver(keys, POINTL{x, y}, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT PhxTree::DragLeave() { return dragDrop_ ? dragDrop_->DragLeave() : S_OK; }

HRESULT PhxTree::Drop(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) {
  if (dragDrop_) return dragDrop_->Drop(data, keys, POINTL{x, y}, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

// Runs a whole drag of one node: the guidance text names the album or group, cut to 50, and
// DragNode gets the id rather than the item handle. Nodes that are neither album nor group are not
// dragged.
void PhxTree::BeginDragNode(HTREEITEM item) {
  if (gTreeDragActive || !dragDrop_ || !item) return;
  const int32_t id = NodeId(item);
  char guidance[128];
  if (PhxCategory* album = NodeAlbum(item)) {
    wsprintfA(guidance, "分類 '%s' を移動します。", TruncateWithEllipsis(NodeText(album).c_str(), 50).c_str());
  } else if (PhxGroup* group = NodeGroup(item)) {
    // A fixed group keeps its place while the siblings go by name.
    if (IsFixedGroupNode(item) && sortByName_) return;
    wsprintfA(guidance, "グループ '%s' を移動します。", TruncateWithEllipsis(group->Name(), 50).c_str());
  } else {
    return;
  }
  const uint8_t was = gTreeDragActive;
  gTreeDragActive = 1;
  try {
    dragDrop_->DragNode(id, guidance);
  } catch (...) {
    // Without this reset an exception from DragNode would leave the flag at 1, and no tree could
    // start a drag again.
    gTreeDragActive = was;
    throw;
  }
  gTreeDragActive = was;
}

// ---- queries ------------------------------------------------------------------------------

int32_t PhxTree::NodeId(HTREEITEM item) const {
  if (!item || !HWindow) return -1;
  // The top node is answered without asking the control. TVI_ROOT is excluded because in list mode
  // rootItem_ holds that constant, which is not an item.
  if (item == rootItem_ && rootItem_ != TVI_ROOT) return static_cast<int32_t>(RootGroupId());
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  if (!TreeView_GetItem(HWindow, &it)) return -1;
  return static_cast<int32_t>(it.lParam);
}

PhxCategory* PhxTree::NodeAlbum(HTREEITEM item) const {
  const int32_t id = NodeId(item);
  return IsAlbumId(id) ? catalog_->FindAlbum(id) : nullptr;
}

PhxGroup* PhxTree::NodeGroup(HTREEITEM item) const {
  const int32_t id = NodeId(item);
  return IsGroupId(id) ? catalog_->FindGroup(static_cast<uint32_t>(id)) : nullptr;
}

bool PhxTree::IsAlbumNode(HTREEITEM item) const { return IsAlbumId(NodeId(item)); }
bool PhxTree::IsGroupNode(HTREEITEM item) const { return IsGroupId(NodeId(item)); }
// Fixed groups are those from kRootGroupId up to, but not including, kFirstUserGroupId. The -1 for
// no node lies below the range and gives false.
bool PhxTree::IsFixedGroupNode(HTREEITEM item) const {
  const int32_t id = NodeId(item);
  return id >= static_cast<int32_t>(kRootGroupId) && id < static_cast<int32_t>(kFirstUserGroupId);
}
bool PhxTree::IsUserGroupNode(HTREEITEM item) const { return IsUserGroupId(static_cast<uint32_t>(NodeId(item))); }

// Unlike NodeIconKind, this gives the three parts groups one common value and the root its own,
// -2. User groups and missing nodes both yield -1.
int PhxTree::NodeMenuKind(HTREEITEM item) const {
  const int32_t id = NodeId(item);
  if (IsGroupId(id)) {
    switch (static_cast<uint32_t>(id)) {
      case kRootGroupId: return -2;
      case kFolderGroupId: return 0;
      case kPartsGroupId: case kPartsGroupId + 1: case kPartsGroupId + 2: return 2;
      case kAlbumTreeRootId: return 1;
      default: return -1;
    }
  }
  PhxCategory* album = NodeAlbum(item);
  return album ? album->Kind() : -1;
}

int PhxTree::NodeIconKind(HTREEITEM item) const {
  const int32_t id = NodeId(item);
  if (IsGroupId(id)) {
    switch (static_cast<uint32_t>(id)) {
      case kFolderGroupId: return 0;
      case kPartsGroupId: return 2;
      case kPartsGroupId + 1: return 3;
      case kPartsGroupId + 2: return 4;
      case kAlbumTreeRootId: return 1;
      default: return -1;
    }
  }
  PhxCategory* album = NodeAlbum(item);
  if (!album) return -1;
  // Parts albums take the same icon kind as the parts group of their subKind: 1 gives 3, just as
  // kPartsGroupId + 1 does.
  if (album->Kind() == kPartsAlbum) return 2 + album->Record().subKind;
  return album->Kind();
}

// Groups change their picture when expanded, albums when selected. An iconNumber other than 0 in
// the record wins over the built-in icons, and its second picture must directly follow the first
// in the image list. An expanded group of icon kind 0 gets 2; a group without a kind gets 21, or
// 22 when expanded.
int PhxTree::NodeImage(HTREEITEM item, UINT state) const {
  const int32_t id = NodeId(item);
  const int expanded = (state & TVIS_EXPANDED) ? 1 : 0;
  const int selected = (state & TVIS_SELECTED) ? 1 : 0;
  if (IsGroupId(id)) {
    PhxGroup* group = catalog_->FindGroup(static_cast<uint32_t>(id));
    if (group && group->Record().iconNumber != 0) return group->Record().iconNumber + expanded;
    const int kind = NodeIconKind(item);
    if (kind >= 0 && kind < 5) return kGroupImages[kind][expanded];
    return 21 + expanded;
  }
  if (PhxCategory* album = NodeAlbum(item)) {
    if (album->Record().iconNumber != 0) return album->Record().iconNumber + selected;
    const int kind = NodeIconKind(item);
    if (kind >= 0 && kind < 5) return kAlbumImages[kind][selected];
  }
  return 26;
}

// Gives the overlay number for SetAlbumOverlay, 0 meaning none. The order of tests matters: an
// index in the album's folder hides the drive marks, and reference albums leave before their drive
// is asked for.
int PhxTree::NodeOverlay(HTREEITEM item) const {
  PhxCategory* album = NodeAlbum(item);
  if (!album) return 0;
  if (album->Record().flags & kAlbumIndexInFolder) return 4;
  if (album->Kind() == kReferenceAlbum) return 0;
  switch (album->Location().DriveType()) {
    case DRIVE_CDROM: return 1;
    case DRIVE_REMOTE: case PathInfo::kNoDriveLetter: return 2;
    case DRIVE_REMOVABLE: case DRIVE_RAMDISK: return 3;
    default: return 0;
  }
}

// Searches the direct children only, comparing ids one by one. TVI_ROOT is not an item that can be
// asked for a child, so the search then begins at the first top-level item. A null item gives
// null, which lets callers pass on a failed lookup unchecked.
HTREEITEM PhxTree::FindChildNode(HTREEITEM item, int32_t id) const {
  if (!item || !HWindow) return nullptr;
  HTREEITEM c = item == TVI_ROOT ? TreeView_GetRoot(HWindow) : TreeView_GetChild(HWindow, item);
  for (; c; c = TreeView_GetNextSibling(HWindow, c)) {
    TVITEMA it{};
    it.mask = TVIF_PARAM | TVIF_HANDLE;
    it.hItem = c;
    if (TreeView_GetItem(HWindow, &it) && static_cast<int32_t>(it.lParam) == id) return c;
  }
  return nullptr;
}

// Finds the node under which the contents of a group stand, by going down the group's id path from
// rootItem_ one level at a time. One missing level ends the walk with null, which is common in
// list mode, where just one level has nodes.
HTREEITEM PhxTree::ParentFor(PhxGroup* group) const {
  if (!group) return nullptr;
  if (group->Id() == kRootGroupId || group->Id() == kAlbumTreeRootId) return rootItem_;
  std::vector<uint32_t> path = group->GetIdPath();
  size_t first = 1;
  // rootItem_ already stands for the album tree's root in the album view, so that id is skipped as
  // well. A path of root, album tree root, G starts at index 2 and looks for G directly below
  // rootItem_.
  if (first < path.size() && path[first] == kAlbumTreeRootId) ++first;
  HTREEITEM item = rootItem_;
  for (size_t i = first; i < path.size() && item; ++i) item = FindChildNode(item, static_cast<int32_t>(path[i]));
  return item;
}

HTREEITEM PhxTree::AlbumParentNode(PhxCategory* album) const {
  return album ? ParentFor(catalog_->FindGroup(album->GetGroupId())) : nullptr;
}

HTREEITEM PhxTree::GroupParentNode(PhxGroup* group) const {
  return group ? ParentFor(group->ParentGroup()) : nullptr;
}

HTREEITEM PhxTree::FindAlbumNode(PhxCategory* album) const {
  if (!album) return nullptr;
  if (viewMode_ == kHierarchy) return FindChildNode(AlbumParentNode(album), album->Id());
  // A list has nodes only for the contents of currentGroupId_, so an album of another group has
  // none.
  if (album->GetGroupId() != currentGroupId_) return nullptr;
  return FindChildNode(TVI_ROOT, album->Id());
}

HTREEITEM PhxTree::FindGroupNode(PhxGroup* group) const {
  if (!group) return nullptr;
  const bool root = group->Id() == kRootGroupId || group->Id() == kAlbumTreeRootId;
  if (viewMode_ == kHierarchy) return root ? rootItem_ : FindChildNode(GroupParentNode(group), static_cast<int32_t>(group->Id()));
  // In list mode the group's own parent must be the one listed. The roots are never items of a
  // list, and neither is a group without a parent.
  if (root || !group->ParentGroup() || group->ParentGroup()->Id() != currentGroupId_) return nullptr;
  return FindChildNode(TVI_ROOT, static_cast<int32_t>(group->Id()));
}

HTREEITEM PhxTree::FindNodeById(int32_t id) const {
  if (IsAlbumId(id))
    if (PhxCategory* album = catalog_->FindAlbum(id)) return FindAlbumNode(album);
  if (IsGroupId(id)) return FindGroupNode(catalog_->FindGroup(static_cast<uint32_t>(id)));
  return nullptr;
}

// Gives the folder path as shown and as compared in sorting. A parts album takes it from its
// library, and a failed lookup leaves the path empty.
std::string PhxTree::AlbumLocation(PhxCategory* album) const {
  std::string path;
  if (album->Kind() == kPartsAlbum) {
    if (!album->GetLibraryPath(path)) path.clear();
  } else {
    path = album->Location().Path();
  }
  char buf[MAX_PATH + 1] = {};
  // The copy is cut to fit: at most MAX_PATH bytes and the terminating zero, which leaves a
  // bounded buffer for NormalizeFolderPath to change in place.
  lstrcpynA(buf, path.c_str(), sizeof buf);
  NormalizeFolderPath(buf);
  return buf;
}

std::string PhxTree::NodeText(PhxCategory* album) const {
  if (!album) return std::string();
  if (!showPaths_) return album->Name();
  std::string text = AlbumLocation(album);
  const PathInfo& where = album->Location();
  // Only local media carry a volume label: a share's medium name is its connection.
  if (album->Kind() != kReferenceAlbum && where.DriveType() != PathInfo::kNoDriveLetter &&
      where.DriveType() != DRIVE_REMOTE && !where.MediumName().empty())
    text = "（" + where.MediumName() + "）" + text;
  // The limit of 255 plus a terminating zero matches the 256-byte buffer with which MoveNodeTree
  // reads item texts.
  return TruncateWithEllipsis(text.c_str(), 255);
}

// An id of 0 means nothing is remembered. That case and a remembered group that can no longer be
// found both end at the root group of this view.
PhxGroup* PhxTree::RememberedGroup() const {
  const uint32_t id = viewKind_ == kAlbumView ? catalog_->Info().albumTreeGroup : catalog_->Info().folderTreeGroup;
  if (id)
    if (PhxGroup* group = catalog_->FindGroup(id)) return group;
  return catalog_->FindGroup(RootGroupId());
}

// ---- filling ------------------------------------------------------------------------------

HTREEITEM PhxTree::InsertItem(HTREEITEM parent, const char* text, int32_t id, int image) {
  TVINSERTSTRUCTA ins{};
  ins.hParent = parent;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  ins.item.pszText = const_cast<char*>(text);
  ins.item.lParam = id;
  ins.item.iImage = image;
  ins.item.iSelectedImage = image;
  HTREEITEM item = TreeView_InsertItem(HWindow, &ins);
  if (!item) throw TXCommCtrl();
  return item;
}

void PhxTree::InsertGroupItems(PhxGroup* group, HTREEITEM parent) {
  if (!group) return;
  for (tree_node* c = group->FirstChild(); c; c = c->NextSibling()) InsertGroupItem(static_cast<PhxGroup*>(c), parent);
  // The albums are gathered before the first is inserted, because InsertAlbumItem can change the
  // active album through NoteStartAlbum; the walk over the catalog's list is finished by then.
  std::vector<PhxCategory*> albums;
  for (PhxCategory* a = catalog_->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->GetGroupId() == group->Id()) albums.push_back(a);
  for (PhxCategory* a : albums) InsertAlbumItem(a, parent);
}

// Recurses through InsertGroupItems in hierarchy mode, so one call brings in the whole branch. In
// list mode the group stays a single item without children.
void PhxTree::InsertGroupItem(PhxGroup* group, HTREEITEM parent) {
  if (!group->IsEnabledChain()) return;
  // The folder view leaves out the album tree, both its root and groups flagged as part of it.
  if (viewKind_ == kFolderView && (group->Id() == kAlbumTreeRootId || (group->Record().flags & kGroupAlbumTree))) return;
  HTREEITEM item = InsertItem(parent, group->Name(), static_cast<int32_t>(group->Id()));
  if (viewMode_ != kHierarchy) return;
  InsertGroupItems(group, item);
  SortChildren(item);
  RenumberChildren(item);
  // Expanding comes last because the control does not expand an item that has no children yet.
  if (group->IsExpanded()) TreeView_Expand(HWindow, item, TVE_EXPAND);
}

void PhxTree::InsertAlbumItem(PhxCategory* album, HTREEITEM parent) {
  if (!album->IsShown()) return;
  // The two views divide the albums between them: the album view takes reference albums, the
  // folder view takes the rest.
  if (viewKind_ == kFolderView && album->Kind() == kReferenceAlbum) return;
  if (viewKind_ == kAlbumView && album->Kind() != kReferenceAlbum) return;
  HTREEITEM item = InsertItem(parent, NodeText(album).c_str(), album->Id());
  // List mode is left out here because SetupWindow searches all groups there, not just the one
  // listed.
  if (!firstFillDone_ && viewMode_ == kHierarchy) NoteStartAlbum(album, item);
  SetAlbumOverlay(item);
}

// The album that was active at the last exit opens again unless the program was started
// with something else to show.
void PhxTree::NoteStartAlbum(PhxCategory* album, HTREEITEM item) {
  if (!(album->Record().flags & kAlbumMonitoring)) return;
  if (gStartAlbumTest()) {
    // Without a node only the id is kept, and SetupWindow uses it to reveal the album. If several
    // albums carry the flag, the last one visited sets currentItemId_.
    if (item) {
      catalog_->SetActiveAlbum(album);
      TreeView_SelectItem(HWindow, item);
    }
    currentItemId_ = album->Id();
  } else {
    // Takes the flag off the album when the program was started to show something else.
    album->SetMonitoring(false);
  }
}

// Walks the records with the same filters as InsertGroupItem and InsertAlbumItem, but needs no
// nodes. A change to what a view shows has to be made in both places.
void PhxTree::NoteStartAlbumsIn(PhxGroup* group) {
  if (!group || !group->IsEnabledChain()) return;
  for (tree_node* c = group->FirstChild(); c; c = c->NextSibling()) {
    PhxGroup* g = static_cast<PhxGroup*>(c);
    if (viewKind_ == kFolderView && (g->Id() == kAlbumTreeRootId || (g->Record().flags & kGroupAlbumTree))) continue;
    NoteStartAlbumsIn(g);
  }
  for (PhxCategory* a = catalog_->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
    if (a->GetGroupId() != group->Id() || !a->IsShown()) continue;
    // Skips an album when exactly one side is true: a reference album in the folder view, or any
    // other kind in the album view.
    if ((viewKind_ == kAlbumView) != (a->Kind() == kReferenceAlbum)) continue;
    NoteStartAlbum(a, nullptr);
  }
}

// Rebuilds the whole tree. In list mode groupId chooses what is listed; in hierarchy mode it is
// just noted in currentGroupId_, and the full tree is built. All earlier item handles are invalid
// afterwards.
void PhxTree::Fill(uint32_t groupId) {
  // A name being edited is taken while its node is still there: the control names the
  // edited node when the edit ends, and once the tree is emptied that handle may already
  // belong to a new node.
  TreeView_EndEditLabelNow(HWindow, FALSE);
  currentGroupId_ = groupId;
  rebuilding_ = 1;
  // InsertItem can throw, so the flag is cleared by a destructor and not by a line at the end.
  struct Clear {
    uint8_t& flag;
    ~Clear() { flag = 0; }
  } clear{rebuilding_};
  TreeView_DeleteAllItems(HWindow);
  if (viewMode_ == kHierarchy) {
    // The old root handle died with the deleted items. It must not stay in rootItem_ while the new
    // root is inserted, since NodeId compares handles with it.
    rootItem_ = TVI_ROOT;
    const bool albums = viewKind_ == kAlbumView;
    HTREEITEM root = InsertItem(TVI_ROOT, albums ? "ｱﾙﾊﾞﾑ" : "ﾌｫﾙﾀﾞ", static_cast<int32_t>(RootGroupId()), albums ? 6 : 26);
    rootItem_ = root;
    InsertGroupItems(catalog_->FindGroup(RootGroupId()), root);
    // Sorting must precede renumbering, which writes down the order the control then shows.
    SortChildren(root);
    RenumberChildren(root);
    TreeView_Expand(HWindow, root, TVE_EXPAND);
  } else {
    rootItem_ = TVI_ROOT;
    PhxGroup* group = catalog_->FindGroup(groupId);
    InsertGroupItems(group, TVI_ROOT);
    SortChildren(TVI_ROOT);
    RenumberChildren(TVI_ROOT);
    pane_->UpdateCaption(this);
    RememberGroup(group);
  }
}

// Hierarchy mode has nothing to enter and reports success. In list mode false means the id is no
// group of the catalog, and the list stays as it was.
bool PhxTree::EnterGroup(int32_t id) {
  if (viewMode_ == kHierarchy) return true;
  if (!IsGroupId(id) || !catalog_->FindGroup(static_cast<uint32_t>(id))) return false;
  Fill(static_cast<uint32_t>(id));
  return true;
}

void PhxTree::LeaveGroup() {
  if (currentGroupId_ == RootGroupId()) return;
  PhxGroup* group = catalog_->FindGroup(currentGroupId_);
  if (!group || !group->ParentGroup()) return;
  // The id is copied because Fill overwrites currentGroupId_. It then serves to select the group
  // just left in its parent's list.
  const uint32_t left = currentGroupId_;
  currentItemId_ = static_cast<int32_t>(left);
  Fill(group->ParentGroup()->Id());
  if (HTREEITEM item = FindChildNode(TVI_ROOT, static_cast<int32_t>(left))) TreeView_SelectItem(HWindow, item);
}

// Restores the selection after a refill by id, as the old handles are gone. If the node is
// missing, hierarchy mode falls back to the top node; a list keeps whatever selection it has.
void PhxTree::SelectAgain() {
  if (currentItemId_ == -1) return;
  HTREEITEM item = nullptr;
  if (viewMode_ == kHierarchy) {
    item = FindNodeById(currentItemId_);
    if (!item) item = rootItem_;
  } else {
    item = FindChildNode(TVI_ROOT, currentItemId_);
  }
  if (item && item != TVI_ROOT) TreeView_SelectItem(HWindow, item);
}

void PhxTree::SetViewMode(int16_t mode) {
  TreePaneSettings& s = GetTreePaneSettings();
  const int i = SettingsIndex();
  // Read before the mode changes and Fill deletes the nodes. The list then opens at the group that
  // holds the selected node; a top-level node has no parent, so NodeId gives -1 and the root group
  // is used.
  const int32_t parentId = NodeId(TreeView_GetParent(HWindow, Selected()));
  viewMode_ = mode;
  s.viewMode[i] = mode;
  SetIconSize(mode == kList ? s.listIconSize[i] : s.treeIconSize[i]);
  if (mode == kList) currentGroupId_ = parentId < 1 ? RootGroupId() : static_cast<uint32_t>(parentId);
  Fill(currentGroupId_);
  SelectAgain();
}

void PhxTree::ToggleSortByName() {
  sortByName_ = sortByName_ ? 0 : 1;
  GetTreePaneSettings().catalogOrder[SettingsIndex()] = sortByName_ ? 0 : 1;
  Fill(currentGroupId_);
  SelectAgain();
}

// Changes the texts in place, so selection and expanded branches survive, which a refill would not
// ensure. Groups without a node pass a null item down and end the recursion there.
void PhxTree::RefreshGroupTexts(PhxGroup* group, HTREEITEM item) {
  if (!group || !item) return;
  for (PhxCategory* a = catalog_->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
    if (a->GetGroupId() != group->Id() || !a->IsShown()) continue;
    if (HTREEITEM node = FindChildNode(item, a->Id())) TTreeNode(HWindow, node).SetText(NodeText(a).c_str());
  }
  if (viewMode_ != kHierarchy) return;
  for (tree_node* c = group->FirstChild(); c; c = c->NextSibling()) {
    PhxGroup* g = static_cast<PhxGroup*>(c);
    if (g->IsEnabledChain()) RefreshGroupTexts(g, FindChildNode(item, static_cast<int32_t>(g->Id())));
  }
}

void PhxTree::SetShowPaths(bool on) {
  // Both sides are compared as truth values; an unchanged setting costs no walk through the tree.
  if ((showPaths_ != 0) == on) return;
  showPaths_ = on ? 1 : 0;
  if (viewMode_ == kHierarchy)
    RefreshGroupTexts(catalog_->FindGroup(RootGroupId()), rootItem_);
  else
    RefreshGroupTexts(catalog_->FindGroup(currentGroupId_), TVI_ROOT);
  Invalidate(true);
  if (viewKind_ == kFolderView) GetTreePaneSettings().showPaths = on ? 1 : 0;
}

void PhxTree::SetIconSize(int16_t size) {
  // A size of 0 means not set and becomes 2 for the list or 1 for the hierarchy. The resulting
  // size is written back to the slot of the present mode, so the 0 does not stay in the settings.
  if (size == 0) size = viewMode_ == kList ? 2 : 1;
  if (HWindow) TreeView_SetImageList(HWindow, pane_->ImageListFor(size), TVSIL_NORMAL);
  iconSize_ = size;
  TreePaneSettings& s = GetTreePaneSettings();
  (viewMode_ == kList ? s.listIconSize : s.treeIconSize)[SettingsIndex()] = size;
}

void PhxTree::SetAlbumOverlay(HTREEITEM item) {
  if (!item || !HWindow) return;
  TreeView_SetItemState(HWindow, item, INDEXTOOVERLAYMASK(NodeOverlay(item)), TVIS_OVERLAYMASK);
}

// Sorts one level only, the direct children of item. Branches further down keep their order, so
// InsertGroupItem sorts each group as it fills it.
void PhxTree::SortChildren(HTREEITEM item) {
  if (!item || !HWindow) return;
  TVSORTCB sort{};
  sort.hParent = item;
  sort.lpfnCompare = sortByName_ ? SortByNameProc : SortByOrderProc;
  sort.lParam = reinterpret_cast<LPARAM>(this);
  TreeView_SortChildrenCB(HWindow, &sort, FALSE);
}

// Writes the shown order into the records: 2, 4, 6 and so on, so the third child gets 6 and a key
// of 5 would sort just before it. Call it after SortChildren. While sorting by name it does
// nothing, which keeps the stored order for the switch back.
void PhxTree::RenumberChildren(HTREEITEM item) {
  if (sortByName_ || !item || !HWindow) return;
  uint32_t order = 2;
  HTREEITEM c = item == TVI_ROOT ? TreeView_GetRoot(HWindow) : TreeView_GetChild(HWindow, item);
  for (; c; c = TreeView_GetNextSibling(HWindow, c)) {
    if (PhxCategory* album = NodeAlbum(c))
      album->Record().orderKey = static_cast<int32_t>(order);
    else if (PhxGroup* group = NodeGroup(c))
      group->Record().orderKey = static_cast<int32_t>(order);
    // Stops at 0xFFFFFFFE instead of wrapping to 0, a value CompareByOrder treats as having no
    // place.
    if (order < 0xFFFFFFFEu) order += 2;
  }
}

// Notes the group per view, for RememberedGroup. Null stores 0 in either view. A group of the
// other tree is ignored, so each view keeps the last group that belongs to it.
void PhxTree::RememberGroup(PhxGroup* group) {
  const uint32_t id = group ? group->Id() : 0;
  const bool albumTreeGroup = group && (group->Record().flags & kGroupAlbumTree);
  if (viewKind_ == kFolderView) {
    if (!albumTreeGroup) catalog_->Info().folderTreeGroup = id;
  } else if (!group || albumTreeGroup) {
    catalog_->Info().albumTreeGroup = id;
  }
}

// Groups come before albums, and fixed groups before user groups. Fixed groups follow their ids,
// not their names; only user groups and albums are compared by text. Ids whose record is not found
// count as equal.
int PhxTree::CompareByName(int32_t a, int32_t b) const {
  if (a == b) return 0;
  const bool ga = IsGroupId(a), gb = IsGroupId(b);
  if (ga != gb) return ga ? -1 : 1;
  if (ga) {
    const bool fa = static_cast<uint32_t>(a) < kFirstUserGroupId, fb = static_cast<uint32_t>(b) < kFirstUserGroupId;
    if (fa != fb) return fa ? -1 : 1;
    if (fa) return a < b ? -1 : 1;
    PhxGroup* x = catalog_->FindGroup(static_cast<uint32_t>(a));
    PhxGroup* y = catalog_->FindGroup(static_cast<uint32_t>(b));
    return x && y ? lstrcmpA(x->Name(), y->Name()) : 0;
  }
  PhxCategory* x = catalog_->FindAlbum(a);
  PhxCategory* y = catalog_->FindAlbum(b);
  if (!x || !y) return 0;
  // Compares the bare location, not the node's text, so a volume label in front of the path does
  // not affect the order.
  if (showPaths_) return lstrcmpA(AlbumLocation(x).c_str(), AlbumLocation(y).c_str());
  return lstrcmpA(x->Name(), y->Name());
}

// Groups and albums mix freely here, by orderKey alone. A key of 0 goes last: 0, 4, 2 becomes 2,
// 4, 0. Keys are compared unsigned, so values above 0x7FFFFFFF still follow the smaller ones.
int PhxTree::CompareByOrder(int32_t a, int32_t b) const {
  if (a == b) return 0;
  auto order = [this](int32_t id, bool& found) -> uint32_t {
    found = false;
    if (IsGroupId(id)) {
      if (PhxGroup* g = catalog_->FindGroup(static_cast<uint32_t>(id))) { found = true; return static_cast<uint32_t>(g->Record().orderKey); }
    } else if (PhxCategory* al = catalog_->FindAlbum(id)) {
      found = true;
      return static_cast<uint32_t>(al->Record().orderKey);
    }
    return 0;
  };
  bool fa, fb;
  const uint32_t x = order(a, fa), y = order(b, fb);
  if (!fa || !fb || x == y) return 0;
  if (x == 0) return 1;
  if (y == 0) return -1;
  return x < y ? -1 : 1;
}

// ---- single nodes -------------------------------------------------------------------------

void PhxTree::AddAlbumNode(PhxCategory* album, unsigned flags) {
  if (!album || !HWindow) return;
  HTREEITEM parent = AlbumParentNode(album);
  // In list mode the group listed usually has no node of its own, so the new item goes to the top
  // level.
  if (!parent) parent = rootItem_;
  HTREEITEM item = InsertItem(parent, NodeText(album).c_str(), album->Id());
  SetAlbumOverlay(item);
  SortChildren(parent);
  RenumberChildren(parent);
  // With kInsertOnly the active album and the selection stay untouched. Otherwise the album
  // becomes active before its node is selected, and the parent is opened so that the node can be
  // seen.
  if (!(flags & kInsertOnly)) {
    catalog_->SetActiveAlbum(album);
    if (parent != TVI_ROOT) TreeView_Expand(HWindow, parent, TVE_EXPAND);
    TreeView_SelectItem(HWindow, item);
  }
  UpdateAlbumFolder(album);
}

// Takes the node out and chooses a successor for the active album: first the pane's window album
// 0, then 1, then the album now selected, else none. Nothing happens if the album has no node.
void PhxTree::RemoveAlbumNode(PhxCategory* album) {
  if (!album || !HWindow) return;
  HTREEITEM parent = AlbumParentNode(album);
  if (!parent && viewMode_ == kList) parent = rootItem_;
  HTREEITEM item = FindChildNode(parent, album->Id());
  if (!parent || !item) return;
  RemoveAlbumFolder(album);
  rebuilding_ = 1;
  // The parent is collapsed before it loses its only child, while the control can still change its
  // expanded state.
  if (!TreeView_GetNextSibling(HWindow, item) && !TreeView_GetPrevSibling(HWindow, item) && parent != TVI_ROOT)
    TreeView_Expand(HWindow, parent, TVE_COLLAPSE);
  TreeView_DeleteItem(HWindow, item);
  // The album shown beside it, or the one now selected, becomes the active album.
  PhxCategory* next = pane_->WindowAlbum(0, album);
  if (!next) next = pane_->WindowAlbum(1, album);
  if (!next) {
    PhxCategory* selected = NodeAlbum(Selected());
    if (selected != album) next = selected;
  }
  if (next) {
    catalog_->SetActiveAlbum(next);
    pane_->OpenActiveAlbum();
  } else {
    catalog_->SetActiveAlbum(nullptr);
  }
  rebuilding_ = 0;
}

void PhxTree::SelectAlbumNode(PhxCategory* album) {
  // The catalog is told first, even without a window. A null album thus clears the active album
  // and leaves the tree's selection alone.
  catalog_->SetActiveAlbum(album);
  if (!HWindow || !album) return;
  HTREEITEM parent = AlbumParentNode(album);
  if (!parent) return;
  if (parent != TVI_ROOT) TreeView_Expand(HWindow, parent, TVE_EXPAND);
  if (HTREEITEM item = FindChildNode(parent, album->Id())) TreeView_SelectItem(HWindow, item);
}

void PhxTree::SetAlbumNodeText(PhxCategory* album, const char* text) {
  if (!HWindow) return;
  HTREEITEM item = FindAlbumNode(album);
  if (!item && viewMode_ == kList) item = Selected();
  if (!item) return;
  TTreeNode(HWindow, item).SetText(text);
  // A new text can change the node's place among its siblings when sorting by name.
  if (HTREEITEM parent = TreeView_GetParent(HWindow, item)) SortChildren(parent);
}

void PhxTree::SetGroupNodeText(PhxGroup* group, const char* text) {
  if (!HWindow) return;
  HTREEITEM item = FindGroupNode(group);
  if (!item && viewMode_ == kList) item = Selected();
  if (!item) return;
  TTreeNode(HWindow, item).SetText(text);
  if (HTREEITEM parent = TreeView_GetParent(HWindow, item)) SortChildren(parent);
}

// In list mode the target group is listed with the node among its children, whether or not
// the group has an item in the list shown: an undone move goes back to the listed group
// itself or to one further up, and the list must not go on showing the node where it left.
void PhxTree::MoveAlbumNode(PhxCategory* album, PhxGroup* group) {
  if (!album || !group || !HWindow) return;
  HTREEITEM list = TVI_ROOT;
  if (viewMode_ == kHierarchy) {
    HTREEITEM target = FindGroupNode(group);
    if (!target) return;
    // The old node is looked up through the album's group id, so in hierarchy mode this must run
    // while the record still names the old group.
    MoveNodeTree(FindChildNode(AlbumParentNode(album), album->Id()), target);
    list = target;
  } else {
    Fill(group->Id());
    // If the record does not yet name the new group, Fill has not listed the album, and it is
    // inserted by hand. Otherwise a second insert would show it twice.
    if (!FindChildNode(TVI_ROOT, album->Id())) {
      HTREEITEM item = InsertItem(TVI_ROOT, NodeText(album).c_str(), album->Id());
      TreeView_SelectItem(HWindow, item);
      SetAlbumOverlay(item);
    } else {
      TreeView_SelectItem(HWindow, FindChildNode(TVI_ROOT, album->Id()));
    }
  }
  SortChildren(list);
  RenumberChildren(list);
}

void PhxTree::AddGroupNode(PhxGroup* group, unsigned flags) {
  if (!group || !HWindow) return;
  HTREEITEM parent = GroupParentNode(group);
  if (!parent && viewMode_ == kList) parent = rootItem_;
  // In hierarchy mode the parent's node must already exist, so parents have to be added before
  // their children.
  if (!parent) throw TXCommCtrl();
  HTREEITEM item = InsertItem(parent, group->Name(), static_cast<int32_t>(group->Id()));
  InsertGroupItems(group, item);
  SortChildren(parent);
  RenumberChildren(parent);
  if (!(flags & kInsertOnly)) {
    if (parent != TVI_ROOT) TreeView_Expand(HWindow, parent, TVE_EXPAND);
    TreeView_SelectItem(HWindow, item);
    if (group->IsExpanded() && viewMode_ == kHierarchy) TreeView_Expand(HWindow, item, TVE_EXPAND);
  }
}

void PhxTree::RemoveGroupNode(PhxGroup* group) {
  if (!group || !HWindow) return;
  HTREEITEM parent = GroupParentNode(group);
  if (!parent && viewMode_ == kList) parent = rootItem_;
  HTREEITEM item = FindChildNode(parent, static_cast<int32_t>(group->Id()));
  if (!parent || !item) return;
  if (!TreeView_GetNextSibling(HWindow, item) && !TreeView_GetPrevSibling(HWindow, item) && parent != TVI_ROOT)
    TreeView_Expand(HWindow, parent, TVE_COLLAPSE);
  TreeView_DeleteItem(HWindow, item);
  // The control has chosen another selection by now. A group there becomes the remembered one; an
  // album or nothing stores 0, which RememberedGroup reads as the root.
  RememberGroup(NodeGroup(Selected()));
}

// As for albums.
void PhxTree::MoveGroupNode(PhxGroup* group, PhxGroup* parent) {
  if (!group || !parent || !HWindow) return;
  HTREEITEM list = TVI_ROOT;
  if (viewMode_ == kHierarchy) {
    HTREEITEM target = FindGroupNode(parent);
    if (!target) return;
    // As with albums, the group must still hang under its old parent here, or its node is not
    // found.
    MoveNodeTree(FindChildNode(GroupParentNode(group), static_cast<int32_t>(group->Id())), target);
    list = target;
  } else {
    Fill(parent->Id());
    HTREEITEM item = FindChildNode(TVI_ROOT, static_cast<int32_t>(group->Id()));
    if (!item) item = InsertItem(TVI_ROOT, group->Name(), static_cast<int32_t>(group->Id()));
    TreeView_SelectItem(HWindow, item);
  }
  SortChildren(list);
  RenumberChildren(list);
}

// The control cannot give an item a new parent, so the branch is copied and the original deleted.
// Old handles, those of all descendants included, are invalid afterwards. Null means nothing was
// moved, because the item was missing or already stood under newParent.
HTREEITEM PhxTree::MoveNodeTree(HTREEITEM item, HTREEITEM newParent) {
  if (!item || !HWindow || TreeView_GetParent(HWindow, item) == newParent) return nullptr;
  // Texts longer than the buffer are cut by the control on a byte; item texts never pass
  // 255 bytes, so the buffer holds them whole.
  char text[256] = {};
  TVINSERTSTRUCTA ins{};
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_STATE | TVIF_HANDLE | TVIF_SELECTEDIMAGE;
  ins.item.hItem = item;
  ins.item.stateMask = TVIS_OVERLAYMASK | TVIS_EXPANDED;
  ins.item.pszText = text;
  ins.item.cchTextMax = sizeof text;
  if (!TreeView_GetItem(HWindow, &ins.item)) throw TXCommCtrl();
  // The same structure that read the item now inserts the copy; the handle belongs to the original
  // and is taken out. The id in lParam goes along, so lookups find the copy. Each child moved
  // below is deleted from the original, which is what ends that loop.
  ins.item.mask &= ~TVIF_HANDLE;
  ins.item.hItem = nullptr;
  ins.hParent = newParent;
  ins.hInsertAfter = TVI_LAST;
  HTREEITEM copy = TreeView_InsertItem(HWindow, &ins);
  if (!copy) throw TXCommCtrl();
  while (HTREEITEM child = TreeView_GetChild(HWindow, item)) MoveNodeTree(child, copy);
  // The control sets the expanded state only for items that have children when it is
  // given; set it again now that the children stand under the copy.
  if (ins.item.state & TVIS_EXPANDED) TreeView_Expand(HWindow, copy, TVE_EXPAND);
  // The selection is moved before the delete; otherwise the control would pick a neighbouring item
  // itself.
  const bool caret = Selected() == item;
  if (caret) TreeView_SelectItem(HWindow, copy);
  TreeView_DeleteItem(HWindow, item);
  return copy;
}

// ---- messages -----------------------------------------------------------------------------

LRESULT PhxTree::EvSetFocusMsg(WPARAM, LPARAM) {
  const LRESULT r = DefaultProcessing();
  if (HTREEITEM caret = TreeView_GetSelection(HWindow)) TreeView_SelectItem(HWindow, caret);
  return r;
}

void PhxTree::EditLabel(HTREEITEM item) {
  if (!HWindow || !item) return;
  // The control sends its begin-edit notice from within the call below, so the flag marks an edit
  // asked for by the program as opposed to one started by a click.
  editAsked_ = 1;
  TreeView_EditLabel(HWindow, item);
  editAsked_ = 0;
}

// A click on the album already selected shows it again: the selection does not change, so
// the control tells nothing, while another album (the search results) may be in front.
LRESULT PhxTree::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  TVHITTESTINFO hit{};
  // The coordinates are signed: with the mouse captured they can be negative, and a plain LOWORD
  // would turn -1 into 65535.
  hit.pt = POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  TreeView_HitTest(HWindow, &hit);
  const HTREEITEM item = (hit.flags & TVHT_ONITEM) ? hit.hItem : nullptr;
  const HTREEITEM before = Selected();
  // Must be worked out before the default processing, which moves both the selection and the
  // focus. Only a click on the node already selected, in a tree that already had the focus,
  // counts.
  clickMayEdit_ = item && item == before && ::GetFocus() == HWindow;
  const LRESULT r = DefaultProcessing();
  // Window and selection are tested again because handlers run during the default processing may
  // have changed either.
  if (HWindow && item && item == before && Selected() == item && IsAlbumNode(item)) pane_->TakeSelection(this);
  return r;
}

LRESULT PhxTree::EvKeyDownMsg(WPARAM wp, LPARAM) {
  // The control handles the key first, so Selected() below already reflects any move it made.
  const LRESULT r = DefaultProcessing();
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (wp) {
    case VK_TAB:
      if (ctrl) {
        const int32_t split = GetTreePaneSettings().split;
        if (split != 1 && split != 101) pane_->SwitchTree();
      } else {
        pane_->FocusAlbumWindow();
      }
      break;
    case VK_F3:
      // The next (Shift: previous) album or group whose name the last find's conditions match.
      if (catalog_) FindNextAlbum(*catalog_, GetKeyState(VK_SHIFT) >= 0);
      break;
    case VK_F2: {
      HTREEITEM caret = Selected();
      if (IsGroupNode(caret))
        SendMainCommand(CM_TREE_RENAME_GROUP);
      else if (IsAlbumNode(caret))
        SendMainCommand(CM_TREE_RENAME_ALBUM);
      break;
    }
    case VK_RETURN:
      // Enter opens a group in list mode only; in hierarchy mode it adds nothing to the control's
      // own handling of a group.
      if (viewMode_ == kList && IsGroupNode(Selected()))
        Fill(static_cast<uint32_t>(NodeId(Selected())));
      else if (IsAlbumNode(Selected()))
        pane_->TakeSelection(this);
      break;
    default:
      break;
  }
  return r;
}

LRESULT PhxTree::EvCharMsg(WPARAM wp, LPARAM) {
  // Tab was dealt with on key down; its character is kept from the control, which would take it as
  // type-ahead input.
  if (wp == '\t') return 0;
  return DefaultProcessing();
}

LRESULT PhxTree::EvDblClkMsg(WPARAM, LPARAM) {
  if (IsAlbumNode(Selected())) {
    const LRESULT r = DefaultProcessing();
    if (HWindow && IsAlbumNode(Selected())) pane_->TakeSelection(this);
    return r;
  }
  if (viewMode_ == kHierarchy) return DefaultProcessing();
  // The control does not get this double click: Fill deletes the very item that was clicked.
  if (IsGroupNode(Selected())) Fill(static_cast<uint32_t>(NodeId(Selected())));
  return 0;
}

// Watches the focus by polling, ten times a second, and redraws the frame only when the state has
// changed. Other timer ids go on to the default processing, since the control has timers of its
// own.
LRESULT PhxTree::EvTimerMsg(WPARAM wp, LPARAM) {
  if (wp != kFocusTimer) return DefaultProcessing();
  // Not while an operation holds the program's input and lets the messages through (an HTML
  // album being written, a search filling its results): showing the selection could close
  // the very window the operation works in. The first tick after it sees the focus as it is.
  if (PhxInputLock::IsLocked()) return 0;
  // Stopped during the work and started again at the end, so that messages handled inside
  // TakeSelection cannot bring a second tick into this method.
  KillTimer(kFocusTimer);
  const HWND focus = ::GetFocus();
  // A child with the focus, such as the edit box of a label, counts as the tree having it.
  const uint8_t has = (focus == HWindow || (focus && ::IsChild(HWindow, focus))) ? 1 : 0;
  if (has != focusShown_) {
    focusShown_ = has;
    // Nothing has been chosen yet, so gaining the focus shows the present selection. The call
    // below, with SWP_FRAMECHANGED, then makes the border repaint through EvNcPaintMsg.
    if (has && currentItemId_ == -1) pane_->TakeSelection(this);
    ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  SetTimer(kFocusTimer, 100);
  return 0;
}

LRESULT PhxTree::EvNcPaintMsg(WPARAM, LPARAM) {
  const LRESULT r = DefaultProcessing();
  if (!focusShown_) return r;
  RECT wr;
  ::GetWindowRect(HWindow, &wr);
  // The window DC has its origin at the window's corner, not the screen's, so only width and
  // height are needed.
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  ScopedGetWindowDC dc(HWindow);
  ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 2, FocusFrameColor()));
  // Declared after the pen and so destroyed before it; a pen still selected into a DC must not be
  // deleted.
  ScopedSelectObject selected(dc.Get(), pen.Get());
  // The line runs one pixel inside the edge to keep the 2-pixel pen within the window: at 200 by
  // 300 the corners are (1,1) and (199,299). Polyline does not close a figure, hence the fifth
  // point.
  const POINT line[5] = {{1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}, {1, 1}};
  Polyline(dc.Get(), line, 5);
  return r;
}

LRESULT PhxTree::EvSetCursorMsg(WPARAM, LPARAM) {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  TVHITTESTINFO hit{};
  hit.pt = p;
  HTREEITEM item = TreeView_HitTest(HWindow, &hit);
  HCURSOR cursor = nullptr;
  // The drag cursor appears over nodes other than the fixed groups; empty space, fixed groups and
  // a null DragCursor get the arrow.
  if (item && !IsFixedGroupNode(item)) cursor = pane_->DragCursor();
  ::SetCursor(cursor ? cursor : ::LoadCursorA(nullptr, IDC_ARROW));
  // TRUE ends the handling of the message, so the cursor set here is not replaced.
  return TRUE;
}

LRESULT PhxTree::EvMouseMoveMsg(WPARAM, LPARAM) {
  const LRESULT r = DefaultProcessing();
  // Sent after the control's own mouse handling, so that EvSetCursorMsg has the last word on the
  // cursor.
  SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return r;
}
