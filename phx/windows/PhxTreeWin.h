// PhxTreeWin: the album tree pane beside the album windows. It holds the two album trees:
// the folder tree under "ﾌｫﾙﾀﾞ" (folder and parts albums and their groups) above the album
// tree under "ｱﾙﾊﾞﾑ" (reference albums and their groups). Every node carries its catalog
// id (albums below 0x100000, groups above); selecting an album opens its window in the
// main window's client layout.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "platform/classlib/TWindow.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class PhxSpace;
class TTreeWindow;
class TTreeNode;

class PhxTreeWin : public TWindow {
 public:
  static constexpr int kFolderTreeId = 101;
  static constexpr int kAlbumTreeId = 102;

  PhxTreeWin(TWindow* parent, PhxData* catalog, PhxSpace* space);

  void SetupWindow() override;
  LRESULT EvNotify(UINT id, NMHDR& info) override;
  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);

  TTreeWindow* FolderTree() const { return folderTree_; }
  TTreeWindow* AlbumTree() const { return albumTree_; }
  // Rebuilds both trees from the catalog.
  void Fill();
  // Selects the album's node (in whichever tree holds it); false when it has none.
  bool SelectAlbum(PhxCategory* album);

 private:
  void FillGroup(const TTreeNode& node, PhxGroup* group, bool skipAlbumRoot);
  void Layout(int w, int h);
  bool SelectIn(TTreeWindow* tree, HTREEITEM item, int32_t id);

  PhxData* catalog_;
  PhxSpace* space_;
  TTreeWindow* folderTree_;
  TTreeWindow* albumTree_;

  DECLARE_RESPONSE_TABLE(PhxTreeWin);
};

// The maker the main frame calls for its tree pane.
TWindow* MakeAlbumTreePane(TWindow* frame, PhxData* catalog);
