// GroupTreeView: the tree control of the pickers that choose a place in the catalog, a group
// or (when asked) an album. The catalog's groups form the tree and the albums of each group
// its leaves, in the icons of the album tree pane. Every node carries the catalog id of what
// it stands for as its item data, so every question to the view is asked and answered in
// ids. The tree is filled once, when its window is set up, from the catalog as it is then;
// callers that want fresh content make a new view.
//
// Ids: albums below 0x100000, groups 0x100000-0x2FFFFF, and 0x1FFFFF for the "ﾌｫﾙﾀﾞ" node of
// the two-tree layout (no catalog object; it counts as a group node).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>

#include "platform/classlib/TTreeWindow.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class TImageList;

constexpr int32_t kAllFoldersNodeId = 0x1FFFFF;

// Which albums become leaves.
enum GroupTreeKinds : uint32_t {
  kTreeFolderAlbums = 0x1,
  kTreeReferenceAlbums = 0x2,  // also admits the groups of the reference-album branch
  kTreePartsAlbums = 0x4,
};

// The tree styles of the view; dialog templates holding one carry the same.
constexpr DWORD kGroupTreeStyles = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP |
                                   TVS_SHOWSELALWAYS | TVS_TRACKSELECT | TVS_SINGLEEXPAND | TVS_FULLROWSELECT;

// The album trees' icons: 47 pictures from bitmap 301 (size 1, 20 x 16) or 302 (size 2, 30 x 24),
// light grey transparent, pictures 23, 24, 35 and 36 as overlays 1 to 4.
std::unique_ptr<TImageList> MakeTreeIconList(int size);
// The small icon list of the album tree pane, which the views borrow; the pane sets it while
// it lives. Without a pane the views share a list of their own.
void SetGroupTreePaneIcons(HIMAGELIST list);

inline bool IsGroupNodeId(int32_t id) { return id >= 0x100000 && id <= 0x2FFFFF; }

class GroupTreeView : public TTreeWindow {
 public:
  // The view for a tree-view item of a dialog template.
  GroupTreeView(TWindow* parent, int id, PhxData* catalog, uint32_t kinds, bool showEmpty, bool twoTree,
                TModule* module = nullptr);
  // A new child control at a position; the group drop-down passes style 0x56001637.
  GroupTreeView(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, PhxData* catalog,
                uint32_t kinds, bool showEmpty, bool twoTree, TModule* module = nullptr);

  void SetupWindow() override;

  // Sets the first root node's text, or keeps it (at most 255 bytes) until set-up.
  void SetRootText(const char* text);
  // Selects, shows and expands the node of the id; an id not in the tree clears the
  // selection. Before set-up the id is kept for it.
  void SelectGroup(int32_t id);
  // The two-tree layout's "ﾌｫﾙﾀﾞ" node, as SelectGroup does; nothing otherwise.
  void SelectAll();
  // The selected node's id, -1 when nothing is selected.
  int32_t SelectedId() const;
  PhxGroup* GetSelectedGroup() const;
  PhxCategory* GetSelectedAlbum() const;
  bool IsAllSelected() const { return SelectedId() == kAllFoldersNodeId; }
  // The node whose item data is the id, depth first from the first root node.
  HTREEITEM FindNode(int32_t id) const;
  // Deletes every album node, keeping the groups.
  void RemoveAlbumNodes();
  // A message posted to the parent (the drop-down) on Enter (1), Esc (2) and when the focus
  // leaves for another window (0); 0 posts nothing.
  void SetCloseMessage(UINT message) { closeMessage_ = message; }
  // The node id's images, as the view gives them.
  int32_t NodeId(HTREEITEM item) const;

  // The sort order: groups before albums; fixed groups by id before user groups; user
  // groups and albums by name in the user's collation.
  class MyComparator : public TTwComparator {
   public:
    explicit MyComparator(PhxData* catalog) : catalog_(catalog) {}
    int Compare(LPARAM item1, LPARAM item2, LPARAM extra) const override;

   private:
    PhxData* catalog_;
  };

 protected:
  void EvKeyDown(UINT key, UINT repeat, UINT flags);
  void EvKillFocus(HWND getting);

 private:
  void Fill();
  HTREEITEM Insert(HTREEITEM parent, const char* text, int32_t id);
  void InitGroupNode(HTREEITEM item, const PhxGroup& group);
  void InitAlbumNode(HTREEITEM item, const PhxCategory& album);
  void SetImages(HTREEITEM item, int image, int selected);
  void AddGroupNode(PhxGroup* group, HTREEITEM parent);
  void AddAlbumNodes(PhxGroup* group, HTREEITEM parent);
  void AddAlbumNode(PhxCategory* album, HTREEITEM parent);
  void SortChildNodes(HTREEITEM item);
  void Reveal(HTREEITEM item);
  HTREEITEM Find(HTREEITEM from, int32_t id) const;
  void RemoveAlbumsBelow(HTREEITEM item);

  PhxData* catalog_;
  int32_t selection_;
  uint32_t kinds_;
  uint8_t showEmpty_;
  uint8_t twoTree_;
  char rootText_[256] = {};
  UINT closeMessage_ = 0;

  DECLARE_RESPONSE_TABLE(GroupTreeView);
};

// The selected node's id of a view, -1 when nothing is selected.
inline int32_t SelectedGroupOfTree(const GroupTreeView& view) { return view.SelectedId(); }
