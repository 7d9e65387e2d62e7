// PhxTreeWin: the album tree pane beside the album windows, a control bar whose ten button
// gadgets stand in a row above each tree. It holds the two album trees
// (PhxTree): the folder tree under "ﾌｫﾙﾀﾞ" (folder and parts albums and their groups) and the
// album tree under "ｱﾙﾊﾞﾑ" (reference albums and their groups), stacked when the pane stands
// at the left or right and side by side at the top or bottom, with a 3-pixel bar between
// them that sets their shares. The pane owns the icon lists both trees draw from, answers
// the trees' notifications, carries the tree commands, and keeps the trees in step with the
// catalog's edit commands (as their AlbumTreeView).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "phx/controls/GroupTreeView.h"
#include "phx/core/catalog/PhxCommand.h"
#include "phx/windows/PhxTree.h"
#include "phx/windows/TreeCommandStates.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/classlib/TWindow.h"

class PhxCategory;
class PhxData;
class PhxGroup;
class PhxSpace;
class TImageList;

// Where the pane places its parts: each tree's area and window, its caption, and the share
// buttons' states.
struct TreePaneLayout {
  RECT tree[2];          // [0] folder tree, [1] album tree: window rectangles in the pane
  RECT caption[2];
  bool captionShown[2];
  int areaStart[2];      // where each tree's area begins along the split axis
  int areaSize[2];
  int shareState[2];     // states of the share buttons 10333 and 10338
};


// The pane's geometry for a position (0 left, 1 right, 2 top, 3 bottom), the lead tree's
// share p in percent, the client size, the lead tree (0 folder, 1 album) and whether each
// tree shows its list-mode caption.
TreePaneLayout ComputeTreeGeometry(int position, int p, int w, int h, int leadTree, const bool captionWanted[2]);

// The popup of menu 3 for a context menu: the tree (folder or album), its mode and listed
// group, and the item's menu kind; hasItem false for empty space. parts albums get popup 2
// without the icon command (removeIconCommand).
int TreePopupFor(bool folderTree, bool listMode, uint32_t listedGroup, bool hasItem, bool albumItem,
                 int albumKind, int menuKind, bool* removeIconCommand);

class PhxTreeWin : public TControlBar, public AlbumTreeView {
 public:
  static constexpr int kFolderTreeId = 100;
  static constexpr int kAlbumTreeId = 110;

  PhxTreeWin(TWindow* parent, PhxData* catalog, PhxSpace* space);
  ~PhxTreeWin() override;

  void SetupWindow() override;
  LRESULT EvNotify(UINT id, NMHDR& info) override;

  PhxTree* FolderTree() const { return folderTree_; }
  PhxTree* AlbumTree() const { return albumTree_; }
  PhxTree* TreeFor(bool album) const { return album ? albumTree_ : folderTree_; }
  HIMAGELIST ImageListFor(int size) const;
  bool LabelEditing() const { return labelEditing_ != 0; }

  // Rebuilds both trees from the catalog.
  void Fill();
  // Selects the album's node in its tree while one of the trees has the focus.
  void SelectAlbum(PhxCategory* album) override;

  // The trees' places, by the stored split value.
  void PlaceTrees();
  void PlaceTrees(int percent, int w, int h);
  void UpdateCaption(PhxTree* tree);
  std::string CaptionText(bool albumTree) const;
  // The window design's colours (and, unless coloursOnly, its button pictures).
  void ApplyDesign(bool coloursOnly);
  const TreePaneLayout& Geometry() const { return geometry_; }

  // Current item and focus.
  void TakeSelection(PhxTree* tree);
  PhxTree* TreeOfAlbum(PhxCategory* album);
  PhxTree* TreeOfGroup(PhxGroup* group);
  bool HasFocus() const;
  // Forgets which node stands for the album shown (no album window is left): nothing is
  // selected, so that a click on the album's node opens its window again.
  void ClearCurrentAlbum();
  PhxTree* FocusedTree() const;
  void SwitchTree();
  void FocusAlbumWindow();
  // Opens the album's name in its tree for editing, as after a folder was registered; false
  // when the album has no node to edit.
  bool EditAlbumName(PhxCategory* album);
  bool RevealAlbum(PhxCategory* album, bool quiet);
  bool RevealGroup(PhxGroup* group, bool quiet);

  // Node maintenance for the rest of the program.
  void AddAlbumNode(PhxCategory* album, unsigned flags);
  void RemoveAlbumNode(PhxCategory* album);
  void AddGroupNode(PhxGroup* group, unsigned flags);
  void RemoveGroupNode(PhxGroup* group);
  void RefreshAlbumState(PhxCategory* album);

  // Tree options (10028-10030, 10340-10351).
  void SetTreeLayout(int command);
  bool OptionState(int command) const;
  bool OptionEnabled(int command) const;
  // Whether a gadget command (10330-10339, 14006) is enabled.
  bool GadgetEnabled(int command) const;
  // What every enabler of the pane looks at (TreeCommandStates.h), and whether the command
  // is enabled by it. The folder of a selected folder album is looked at only for the
  // commands that open it.
  TreeCommandState CommandState(UINT id) const;
  bool Available(UINT id) const;
  int ViewButtonState(bool albumTree) const;

  // The button rows: five gadgets above each tree (register or new album, view mode, one
  // level up, options menu, share), placed above the trees' areas.
  void LayoutGadgets() override;
  // The view and share buttons' pictures follow the trees' modes and shares.
  void SyncGadgetStates();
  // The tip of a gadget command, none for other commands.
  const char* GadgetTip(int command) const;

  // The context menu's popup for the tree's item (what EvContextMenu shows).
  int PopupFor(PhxTree* tree, HTREEITEM item, bool* removeIconCommand) const;

  // The album of the first (place 0) or second album window, other than the one leaving,
  // and how the active album's window opens; both the main window's by default.
  std::function<PhxCategory*(int place)> windowAlbum;
  std::function<void()> openActiveAlbum;
  PhxCategory* WindowAlbum(int place, PhxCategory* leaving) const;
  void OpenActiveAlbum();
  HCURSOR DragCursor() const { return dragCursor_; }

  // AlbumTreeView: what the catalog's edit commands tell the pane.
  void RenameAlbumNode(PhxCategory& album) override;
  void MoveAlbumNode(PhxCategory& album, PhxGroup& group) override;
  void RenameGroupNode(PhxGroup& group) override;
  void MoveGroupNode(PhxGroup& group, PhxGroup& parent) override;
  void OpenActiveAlbumWindow() override { OpenActiveAlbum(); }
  void UpdateAlbum(PhxCategory& album) override;
  void SortAlbumNode(PhxCategory& album) override;
  bool ShowsAlbumPaths(const PhxCategory& album) const override;
  void ShowAlbum(PhxCategory& album) override;
  void UpdateGroup(PhxGroup& group) override;
  void ShowGroup(PhxGroup& group) override;
  void CloseAlbumWindow(PhxCategory& album) override;
  void DestroyAlbumWindow(PhxCategory& album) override { CloseAlbumWindow(album); }

  // Moves through the catalog's undoable move commands; `undoKey` is the order the album
  // or group had before (its previous order key minus one). True when the move was made;
  // a refused move is told to the user (a same-named group in the target: 12828).
  bool MoveAlbum(PhxCategory* album, PhxGroup* group, int32_t undoKey);
  bool MoveGroup(PhxGroup* group, PhxGroup* parent, int32_t undoKey);
  void SelectAlbumInTree(PhxCategory* album);
  // A user group dropped on a user group waits for the popup's answer: the dragged id
  // and the target group's id.
  int32_t MovingId() const { return movingId_; }
  int32_t MoveTargetId() const { return moveTargetId_; }
  void SetDraggedNodeMove(int32_t moving, int32_t target) {
    movingId_ = moving;
    moveTargetId_ = target;
  }
  // The popup's commands: 10349 into the group, 10350 after it, 10351 nothing.
  void MoveDraggedNode(int command);
  // Moves an album or user group (by id) into the group at the order value; other ids
  // move nothing.
  void MoveNodeTo(int32_t id, PhxGroup* target, int32_t order);

  // Label editing through the undoable rename commands (an empty name asks again).
  void RenameAlbum(PhxCategory* album, const char* text);
  void RenameGroup(PhxGroup* group, const char* text);
  // Removal through the undoable remove commands, after asking.
  void RemoveAlbum(PhxCategory* album);
  void RemoveGroup(PhxGroup* group);
  // The album information dialog comes with the album windows' dialogs: until it is
  // connected, 14002 stays disabled.
  std::function<void(PhxCategory*)> showCategoryInfo;
  bool CategoryInfoAvailable() const { return static_cast<bool>(showCategoryInfo); }
  // Writing the selected album or group to a data CD-R comes with the output commands:
  // until it is connected, 14010 stays disabled.
  std::function<void(PhxGroup*, PhxCategory*)> writeToCd;
  void CmWriteToCd();
  // Moving the selected album or group to another folder comes with the output commands
  // too: until it is connected, 14008 stays disabled.
  std::function<void(PhxGroup*, PhxCategory*)> moveLocation;
  void CmMoveLocation();

  // Commands, and the one enabler of them all.
  void CeCommand(TCommandEnabler& ce);
  void CmGadget(WPARAM id);
  void CmOption(WPARAM id);
  void CmRenameAlbum();
  void CmRenameGroup();
  void CmRemove();
  void CmOpenFolder();
  void CmExploreFolder();
  void CmAlbumInfo();
  void ShowOptionsMenu(bool folderTree);
  void SetOptionStates(HMENU menu) const;

  LRESULT EvSizeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvContextMenuMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonDownMsg(WPARAM wp, LPARAM lp);
  LRESULT EvMouseMoveMsg(WPARAM wp, LPARAM lp);
  LRESULT EvLButtonUpMsg(WPARAM wp, LPARAM lp);
  LRESULT EvCancelModeMsg(WPARAM wp, LPARAM lp);
  LRESULT EvSetFocusMsg(WPARAM wp, LPARAM lp);
  LRESULT EvPaintMsg(WPARAM wp, LPARAM lp);

 private:
  void GadgetCommand(int command);
  void MakeGadgets();
  void DeleteGadgets();
  void ChangeIcon(PhxTree* tree);
  void OpenFolder(bool explore);
  void InvertDragRect();
  int HitZone(int x, int y, RECT& strip) const;
  void EndDrag(bool apply, POINT screen);
  void SetMainMenuText(UINT id, const std::string& text);

  PhxData* catalog_;
  PhxSpace* space_;
  PhxTree* folderTree_;
  PhxTree* albumTree_;
  uint8_t barDragging_ = 0;
  uint8_t labelEditing_ = 0;
  POINT dragPoint_{};
  RECT dragRect_{};
  TWindow* captions_[2] = {};
  int32_t splitDragKind_ = 0;
  std::unique_ptr<TImageList> small_;
  std::unique_ptr<TImageList> large_;
  TreePaneLayout geometry_{};
  HCURSOR dragCursor_ = nullptr;
  int32_t movingId_ = 0;
  int32_t moveTargetId_ = 0;

  DECLARE_RESPONSE_TABLE(PhxTreeWin);
};

// The maker the main frame calls for its tree pane.
TWindow* MakeAlbumTreePane(TWindow* frame, PhxData* catalog);
