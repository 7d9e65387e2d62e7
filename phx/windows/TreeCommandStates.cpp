#include "phx/windows/TreeCommandStates.h"

#include "albumbase/PhxStrings.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/CatalogRecords.h"

namespace {

// The tree a command of a pair acts on: 0 the folder tree's, 1 the album tree's.
int TreeOf(UINT id) {
  switch (id) {
    case CM_TREE_VIEW_ALBUM: case CM_TREE_ALBUM_NO_BUTTON: case CM_TREE_UP_ALBUM: case CM_TREE_SHARE_ALBUM:
    case CM_TREE_OPTIONS_ALBUM: case CM_TREE_CAPTION_ALBUM: case CM_TREE_LARGE_ALBUM: case CM_TREE_SMALL_ALBUM:
    case CM_TREE_SORT_ALBUM:
      return 1;
    default:
      return 0;
  }
}

bool IsTreeOption(UINT id) {
  switch (id) {
    case CM_TREE_FOLDERS_ONLY: case CM_TREE_EVEN: case CM_TREE_ALBUMS_ONLY: case CM_TREE_PATHS:
    case CM_TREE_CAPTION_FOLDER: case CM_TREE_LARGE_FOLDER: case CM_TREE_SMALL_FOLDER: case CM_TREE_SORT_FOLDER:
    case CM_TREE_CAPTION_ALBUM: case CM_TREE_LARGE_ALBUM: case CM_TREE_SMALL_ALBUM: case CM_TREE_SORT_ALBUM:
    case CM_TREE_MOVE_INTO: case CM_TREE_MOVE_AFTER: case CM_TREE_MOVE_CANCEL:
      return true;
    default:
      return false;
  }
}

// The gadgets: one level up stops at the root; the selection's own icon is not chosen for a
// fixed group or a parts album (their pictures are the kind's own).
bool GadgetEnabled(const TreeCommandState& s, UINT id) {
  if (id == CM_TREE_UP_FOLDER || id == CM_TREE_UP_ALBUM) return !s.atTop[TreeOf(id)];
  if (id == CM_TREE_CHANGE_ICON)
    return s.focusedTree < 0 || !(s.fixedGroupSelected || s.selectedAlbumKind == kPartsAlbum);
  return true;
}

// The options: the caption is for list mode; the move menu's commands while a dragged group
// waits for its answer.
bool OptionEnabled(const TreeCommandState& s, UINT id) {
  if (id == CM_TREE_CAPTION_FOLDER || id == CM_TREE_CAPTION_ALBUM) return s.listMode[TreeOf(id)];
  if (id == CM_TREE_MOVE_INTO || id == CM_TREE_MOVE_AFTER || id == CM_TREE_MOVE_CANCEL) return s.movingGroup;
  return true;
}

bool OptionTicked(const TreeCommandState& s, UINT id) {
  const int t = TreeOf(id);
  switch (id) {
    case CM_TREE_PATHS: return s.showPaths;
    case CM_TREE_CAPTION_FOLDER: case CM_TREE_CAPTION_ALBUM: return s.listMode[t] && s.showCaption[t];
    case CM_TREE_LARGE_FOLDER: case CM_TREE_LARGE_ALBUM: return s.iconSize[t] == 2;
    case CM_TREE_SMALL_FOLDER: case CM_TREE_SMALL_ALBUM: return s.iconSize[t] == 1;
    case CM_TREE_SORT_FOLDER: case CM_TREE_SORT_ALBUM: return s.sortByName[t];
    default: return false;
  }
}

}  // namespace

bool IsTreeGadgetCommand(UINT id) {
  return (id >= CM_TREE_VIEW_FOLDER && id <= CM_TREE_OPTIONS_ALBUM) || id == CM_TREE_CHANGE_ICON;
}

TreeCommandAvailability GetTreeCommandAvailability(const TreeCommandState& s, UINT id) {
  TreeCommandAvailability a;
  if (IsTreeGadgetCommand(id)) {
    a.handled = true;
    a.enabled = !s.labelEditing && GadgetEnabled(s, id);
    a.check = 0;  // a gadget is never shown ticked
    return a;
  }
  if (IsTreeOption(id)) {
    a.handled = true;
    a.enabled = OptionEnabled(s, id);
    a.check = OptionTicked(s, id) ? 1 : 0;
    return a;
  }
  const bool focused = s.focusedTree >= 0;
  const bool inFolderTree = s.focusedTree == 0;
  switch (id) {
    case CM_TREE_RENAME_ALBUM:
    case CM_TREE_ALBUM_INFO:
    case CM_TREE_OPEN_FOLDER:
    case CM_TREE_EXPLORE_FOLDER:
      a.handled = true;
      if (s.labelEditing) break;
      if (id == CM_TREE_OPEN_FOLDER || id == CM_TREE_EXPLORE_FOLDER)
        // Only a folder album whose folder is there opens; with nothing selected they stay on.
        a.enabled = !s.selected || (s.selectedAlbumKind == kFolderAlbum && s.folderReachable);
      else if (id == CM_TREE_ALBUM_INFO)
        a.enabled = !(focused && s.groupSelected) && s.infoConnected;
      else
        // Folder albums named by their paths keep their names; a fixed group has none to change.
        a.enabled = !(inFolderTree && s.showPaths && s.albumSelected) && !(focused && s.fixedGroupSelected);
      break;
    // A command on the selection with no tree focused is not the pane's to answer.
    case CM_TREE_RENAME_GROUP:
      a.handled = focused;
      a.enabled = focused && !s.labelEditing && s.userGroupSelected;
      break;
    case CM_DELETE_ENTRIES:
      a.handled = focused;
      a.enabled = focused && !s.labelEditing && (s.albumSelected || s.userGroupSelected);
      if (focused) a.text = s.albumSelected ? kTextRemoveAlbumEntry : s.userGroupSelected ? kTextRemoveGroupEntry : 0;
      break;
    // Moving a location comes with the output commands, once connected; the output hooks do
    // nothing and stay off. Both, and the CD-R, act on the folder tree's selection.
    case CM_TREE_MOVE_LOCATION:
    case CM_TREE_OUTPUT_HOOKS:
      a.handled = true;
      a.enabled = id == CM_TREE_MOVE_LOCATION && s.moveLocationConnected && !s.labelEditing && inFolderTree && s.selected;
      break;
    case CM_TREE_WRITE_TO_CD:
      a.handled = true;
      a.enabled = s.writeToCdConnected && !s.labelEditing && inFolderTree && s.selected;
      break;
    default:
      break;
  }
  return a;
}
