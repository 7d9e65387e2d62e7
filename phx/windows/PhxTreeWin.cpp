#include "phx/windows/PhxTreeWin.h"

#include <algorithm>
#include <string>
#include <vector>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TTreeWindow.h"

namespace {

constexpr uint32_t kAlbumRootId = 0x100005;
constexpr uint32_t kFirstGroupId = 0x100000;

}  // namespace

DEFINE_RESPONSE_TABLE1(PhxTreeWin, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
END_RESPONSE_TABLE;

PhxTreeWin::PhxTreeWin(TWindow* parent, PhxData* catalog, PhxSpace* space)
    : TWindow(parent, nullptr), catalog_(catalog), space_(space) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.W = 200;
  Attr.H = 200;
  const DWORD treeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                          TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  folderTree_ = new TTreeWindow(this, kFolderTreeId, 0, 0, 10, 10);
  folderTree_->Attr.Style = treeStyle;
  albumTree_ = new TTreeWindow(this, kAlbumTreeId, 0, 0, 10, 10);
  albumTree_->Attr.Style = treeStyle;
}

void PhxTreeWin::SetupWindow() {
  TWindow::SetupWindow();
  Fill();
  const TRect r = GetClientRect();
  Layout(r.Width(), r.Height());
}

// Groups first (in their catalog order), then the group's albums by name.
void PhxTreeWin::FillGroup(const TTreeNode& node, PhxGroup* group, bool skipAlbumRoot) {
  for (tree_node* c = group->FirstChild(); c; c = c->NextSibling()) {
    PhxGroup* child = static_cast<PhxGroup*>(c);
    if (skipAlbumRoot && child->Id() == kAlbumRootId) continue;
    TTreeNode n = node.AddChild(child->Name(), static_cast<LPARAM>(child->Id()));
    FillGroup(n, child, false);
    if (child->IsExpanded()) n.ExpandItem();
  }
  std::vector<PhxCategory*> albums;
  for (PhxCategory* a = catalog_->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
    if (a->GetGroupId() == group->Id() && a->IsShown()) albums.push_back(a);
  std::stable_sort(albums.begin(), albums.end(),
                   [](PhxCategory* x, PhxCategory* y) { return lstrcmpA(x->Name(), y->Name()) < 0; });
  for (PhxCategory* a : albums) node.AddChild(a->Name(), static_cast<LPARAM>(a->Id()));
}

void PhxTreeWin::Fill() {
  if (!folderTree_->HWindow || !albumTree_->HWindow) return;
  folderTree_->DeleteAllItems();
  albumTree_->DeleteAllItems();
  if (PhxGroup* root = catalog_->Root()) {
    TTreeNode top = folderTree_->GetRoot().AddChild(root->Name(), static_cast<LPARAM>(root->Id()));
    FillGroup(top, root, true);
    top.ExpandItem();  // the roots never collapse
  }
  if (PhxGroup* albums = catalog_->AlbumTreeRoot()) {
    TTreeNode top = albumTree_->GetRoot().AddChild(albums->Name(), static_cast<LPARAM>(albums->Id()));
    FillGroup(top, albums, false);
    top.ExpandItem();
  }
}

void PhxTreeWin::Layout(int w, int h) {
  const int half = h / 2;
  if (folderTree_->HWindow) folderTree_->MoveWindow(0, 0, w, half, true);
  if (albumTree_->HWindow) albumTree_->MoveWindow(0, half, w, h - half, true);
}

LRESULT PhxTreeWin::EvSizeMsg(WPARAM, LPARAM lp) {
  Layout(LOWORD(lp), HIWORD(lp));
  return 0;
}

LRESULT PhxTreeWin::EvNotify(UINT id, NMHDR& info) {
  if ((id == kFolderTreeId || id == kAlbumTreeId) && info.code == TVN_SELCHANGEDA) {
    const NMTREEVIEWA& tv = reinterpret_cast<const NMTREEVIEWA&>(info);
    const int32_t nodeId = static_cast<int32_t>(tv.itemNew.lParam);
    if (tv.itemNew.hItem && nodeId >= 0 && static_cast<uint32_t>(nodeId) < kFirstGroupId && space_) {
      if (PhxCategory* album = catalog_->FindAlbum(nodeId)) space_->ShowAlbum(album);
    }
    return 0;
  }
  if ((id == kFolderTreeId || id == kAlbumTreeId) &&
      (info.code == TVN_ITEMEXPANDINGA || info.code == TVN_ITEMEXPANDINGW || info.code == TVN_ITEMEXPANDEDA ||
       info.code == TVN_ITEMEXPANDEDW)) {
    // The root of each tree stays open: a collapse is refused, and one the control made
    // without asking is undone.
    const NMTREEVIEWA& tv = reinterpret_cast<const NMTREEVIEWA&>(info);
    const bool root = tv.itemNew.hItem && !TreeView_GetParent(info.hwndFrom, tv.itemNew.hItem);
    if (!root || !(tv.action & TVE_COLLAPSE)) return FALSE;
    if (info.code == TVN_ITEMEXPANDINGA || info.code == TVN_ITEMEXPANDINGW) return TRUE;
    TreeView_Expand(info.hwndFrom, tv.itemNew.hItem, TVE_EXPAND);
    return 0;
  }
  return TWindow::EvNotify(id, info);
}

bool PhxTreeWin::SelectIn(TTreeWindow* tree, HTREEITEM item, int32_t id) {
  for (; item; item = TreeView_GetNextSibling(tree->HWindow, item)) {
    TVITEMA it{};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    TreeView_GetItem(tree->HWindow, &it);
    if (static_cast<int32_t>(it.lParam) == id) {
      TreeView_SelectItem(tree->HWindow, item);
      return true;
    }
    if (SelectIn(tree, TreeView_GetChild(tree->HWindow, item), id)) return true;
  }
  return false;
}

bool PhxTreeWin::SelectAlbum(PhxCategory* album) {
  if (!album) return false;
  return SelectIn(folderTree_, TreeView_GetRoot(folderTree_->HWindow), album->Id()) ||
         SelectIn(albumTree_, TreeView_GetRoot(albumTree_->HWindow), album->Id());
}

TWindow* MakeAlbumTreePane(TWindow* frame, PhxData* catalog) {
  TFrameWindow* f = dynamic_cast<TFrameWindow*>(frame);
  PhxSpace* space = f ? dynamic_cast<PhxSpace*>(f->GetClientWindow()) : nullptr;
  return new PhxTreeWin(frame, catalog, space);
}
