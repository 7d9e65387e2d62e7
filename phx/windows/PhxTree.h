// PhxTree: one of the two trees of the album tree pane. The folder tree shows the root group
// "ﾌｫﾙﾀﾞ" with the folder and parts albums and their groups, the album tree the group
// "ｱﾙﾊﾞﾑ" with the reference albums. Every item carries the catalog id of what it shows
// (albums below 0x100000, groups 0x100000-0x2FFFFF) and asks its owner for its image.
//
// In hierarchy mode the tree's root group is one root item with its whole subtree; in list
// mode only the children of the listed group stand at the top level, and the user walks in
// and out of groups. Siblings go by name or by the user's order (catalog order, in which the
// tree numbers them 2, 4, 6, ...). Single nodes are added, removed, renamed and moved as the
// catalog changes, without filling the tree again.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/ROleDropTarget.h"
#include "platform/classlib/TTreeWindow.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class PhxTree;
class PhxTreeWin;

// What a tree does with drags: the drops of marked photos and of album and group nodes,
// and the drag of its own nodes. The program plugs in the photo transfers; a tree without
// one takes no drop and starts no drag.
class TreeDragDrop {
 public:
  virtual ~TreeDragDrop() = default;
  virtual HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) = 0;
  // Runs the drag of the item's album or group (returns when it ends).
  virtual void DragNode(int32_t id, const char* guidance) = 0;
};
using TreeDragDropMaker = std::unique_ptr<TreeDragDrop> (*)(PhxTree* tree);
void SetTreeDragDropMaker(TreeDragDropMaker maker);

// Set while a node drag started by a tree runs: every tree then takes drops as node drops.
bool TreeDragActive();

class PhxTree : public TTreeWindow, public ROleDropSink {
 public:
  enum : int32_t { kFolderView = 1, kAlbumView = 2 };
  enum : int16_t { kHierarchy = 1, kList = 2 };
  static constexpr int kFocusTimer = 101;

  PhxTree(PhxTreeWin* pane, int id, PhxData* catalog, int32_t viewKind);
  ~PhxTree() override;

  void SetupWindow() override;
  void CleanupWindow() override;

  // ---- drag and drop ----
  PhxTreeWin* Pane() const { return pane_; }
  PhxData* Catalog() const { return catalog_; }
  IDropTarget* DropTarget() const { return dropTarget_; }
  TreeDragDrop* DragDrop() const { return dragDrop_.get(); }
  HRESULT DragEnter(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) override;
  HRESULT DragOver(DWORD keys, int x, int y, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD keys, int x, int y, DWORD* effect) override;
  // Starts the drag of an album or group node (the tree's begin-drag notification).
  void BeginDragNode(HTREEITEM item);

  // ---- queries ----
  int16_t ViewMode() const { return viewMode_; }
  uint32_t CurrentGroupId() const { return currentGroupId_; }
  HTREEITEM RootItem() const { return rootItem_; }
  bool Rebuilding() const { return rebuilding_ != 0; }
  int32_t CurrentItemId() const { return currentItemId_; }
  void SetCurrentItemId(int32_t id) { currentItemId_ = id; }
  bool ShowPaths() const { return showPaths_ != 0; }
  bool ShowCaption() const { return showCaption_ != 0; }
  void SetShowCaption(bool on) { showCaption_ = on ? 1 : 0; }
  int16_t IconSize() const { return iconSize_; }
  bool SortByName() const { return sortByName_ != 0; }
  uint32_t RootGroupId() const;

  int32_t NodeId(HTREEITEM item) const;
  PhxCategory* NodeAlbum(HTREEITEM item) const;
  PhxGroup* NodeGroup(HTREEITEM item) const;
  bool IsAlbumNode(HTREEITEM item) const;
  bool IsGroupNode(HTREEITEM item) const;
  bool IsFixedGroupNode(HTREEITEM item) const;
  bool IsUserGroupNode(HTREEITEM item) const;
  int NodeMenuKind(HTREEITEM item) const;
  int NodeIconKind(HTREEITEM item) const;
  int NodeImage(HTREEITEM item, UINT state) const;
  int NodeOverlay(HTREEITEM item) const;
  HTREEITEM FindAlbumNode(PhxCategory* album) const;
  HTREEITEM FindGroupNode(PhxGroup* group) const;
  HTREEITEM FindNodeById(int32_t id) const;
  HTREEITEM FindChildNode(HTREEITEM item, int32_t id) const;
  HTREEITEM AlbumParentNode(PhxCategory* album) const;
  HTREEITEM GroupParentNode(PhxGroup* group) const;
  std::string NodeText(PhxCategory* album) const;
  PhxGroup* RememberedGroup() const;
  HTREEITEM Selected() const { return TreeView_GetSelection(HWindow); }

  // ---- changes ----
  void Fill(uint32_t groupId);
  bool EnterGroup(int32_t id);
  void LeaveGroup();
  void SetViewMode(int16_t mode);
  void ToggleSortByName();
  void SetShowPaths(bool on);
  void SetIconSize(int16_t size);
  void SetAlbumOverlay(HTREEITEM item);
  void SortChildren(HTREEITEM item);
  void RenumberChildren(HTREEITEM item);
  void RememberGroup(PhxGroup* group);

  // ---- single nodes ----
  void AddAlbumNode(PhxCategory* album, unsigned flags);
  void RemoveAlbumNode(PhxCategory* album);
  void SelectAlbumNode(PhxCategory* album);
  void SetAlbumNodeText(PhxCategory* album, const char* text);
  void MoveAlbumNode(PhxCategory* album, PhxGroup* group);
  void AddGroupNode(PhxGroup* group, unsigned flags);
  void RemoveGroupNode(PhxGroup* group);
  void SetGroupNodeText(PhxGroup* group, const char* text);
  void MoveGroupNode(PhxGroup* group, PhxGroup* parent);
  HTREEITEM MoveNodeTree(HTREEITEM item, HTREEITEM newParent);

  // Sorting (the tree's sort callback).
  int CompareByName(int32_t a, int32_t b) const;
  int CompareByOrder(int32_t a, int32_t b) const;

  // Flags of the add operations: only insert (no activation, expansion or selection).
  static constexpr unsigned kInsertOnly = 0x02;

  // A label edit the program asks for (F2, the rename command, a new album or group).
  void EditLabel(HTREEITEM item);
  // Whether the label edit the control is beginning may go on: one the program asked for,
  // or the control's own after a second click on the item that was already selected in
  // the focused tree. The first click on an album only shows it.
  bool MayBeginLabelEdit() const { return editAsked_ || clickMayEdit_; }

  // Messages.
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvKeyDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvCharMsg(WPARAM wp, LPARAM lp);
  LRESULT EvDblClkMsg(WPARAM wp, LPARAM lp);
  LRESULT EvTimerMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvNcPaintMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetCursorMsg(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);

 private:
  int SettingsIndex() const { return viewKind_ == kAlbumView ? 1 : 0; }
  HTREEITEM InsertItem(HTREEITEM parent, const char* text, int32_t id, int image = I_IMAGECALLBACK);
  void InsertGroupItems(PhxGroup* group, HTREEITEM parent);
  void InsertGroupItem(PhxGroup* group, HTREEITEM parent);
  void InsertAlbumItem(PhxCategory* album, HTREEITEM parent);
  void NoteStartAlbum(PhxCategory* album, HTREEITEM item);
  void NoteStartAlbumsIn(PhxGroup* group);
  void SelectAgain();
  void RefreshGroupTexts(PhxGroup* group, HTREEITEM item);
  HTREEITEM ParentFor(PhxGroup* group) const;
  std::string AlbumLocation(PhxCategory* album) const;

  PhxTreeWin* pane_;
  ROleDropTarget* dropTarget_ = nullptr;
  std::unique_ptr<TreeDragDrop> dragDrop_;
  int32_t viewKind_;
  int16_t viewMode_ = kHierarchy;
  uint32_t currentGroupId_ = 0;
  PhxData* catalog_;
  HTREEITEM rootItem_ = TVI_ROOT;
  uint8_t rebuilding_ = 0;
  int32_t currentItemId_ = -1;
  uint8_t showPaths_ = 0;
  uint8_t firstFillDone_ = 0;
  uint8_t focusShown_ = 0;
  uint8_t showCaption_ = 0;
  int16_t iconSize_ = 1;
  uint8_t sortByName_ = 1;
  uint8_t editAsked_ = 0;
  uint8_t clickMayEdit_ = 0;

  DECLARE_RESPONSE_TABLE(PhxTree);
};

// Whether the program started to show its last album: a "setup" run or one without
// arguments besides switches. A path argument leaves the last album closed.
using StartAlbumTest = bool (*)();
void SetStartAlbumTest(StartAlbumTest test);
