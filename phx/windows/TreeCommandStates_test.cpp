// The tree pane's one state function: every command of the pane answered from a snapshot,
// one row a state and a command.
#include "phx/windows/TreeCommandStates.h"

#include <gtest/gtest.h>

#include <functional>

#include "albumbase/PhxStrings.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/CatalogRecords.h"

namespace {

// The folder tree focused with a folder album selected, its folder there, both trees in
// their hierarchies below the root, the hooks connected.
TreeCommandState FolderAlbumSelected() {
  TreeCommandState s;
  s.focusedTree = 0;
  s.selected = s.albumSelected = true;
  s.selectedAlbumKind = kFolderAlbum;
  s.folderReachable = true;
  s.iconSize[0] = s.iconSize[1] = 1;
  s.sortByName[0] = s.sortByName[1] = true;
  s.infoConnected = s.writeToCdConnected = s.moveLocationConnected = true;
  return s;
}

TreeCommandState UserGroupSelected() {
  TreeCommandState s = FolderAlbumSelected();
  s.albumSelected = false;
  s.selectedAlbumKind = -1;
  s.folderReachable = false;
  s.groupSelected = s.userGroupSelected = true;
  return s;
}

TreeCommandState RootSelected() {
  TreeCommandState s = UserGroupSelected();
  s.userGroupSelected = false;
  s.fixedGroupSelected = true;
  s.atTop[0] = true;
  return s;
}

TreeCommandState NothingFocused() {
  TreeCommandState s = FolderAlbumSelected();
  s.focusedTree = -1;
  s.selected = s.albumSelected = false;
  s.selectedAlbumKind = -1;
  return s;
}

struct Row {
  const char* state;
  std::function<TreeCommandState()> make;
  UINT id;
  bool handled, enabled;
  int check;
  unsigned text;
};

}  // namespace

TEST(TreeCommandStates, EachCommandIsAnsweredFromTheState) {
  auto with = [](TreeCommandState (*base)(), std::function<void(TreeCommandState&)> change) {
    return [=] {
      TreeCommandState s = base();
      change(s);
      return s;
    };
  };
  const Row rows[] = {
      // The gadgets: never ticked, off while a name is edited; one level up stops at the root.
      {"album", FolderAlbumSelected, CM_TREE_VIEW_FOLDER, true, true, 0, 0},
      {"album", FolderAlbumSelected, CM_TREE_UP_FOLDER, true, true, 0, 0},
      {"root", RootSelected, CM_TREE_UP_FOLDER, true, false, 0, 0},
      {"root", RootSelected, CM_TREE_UP_ALBUM, true, true, 0, 0},
      {"album tree listing its root", with(FolderAlbumSelected, [](TreeCommandState& s) { s.listMode[1] = s.atTop[1] = true; }),
       CM_TREE_UP_ALBUM, true, false, 0, 0},
      {"editing", with(FolderAlbumSelected, [](TreeCommandState& s) { s.labelEditing = true; }), CM_TREE_SHARE_ALBUM, true,
       false, 0, 0},
      // The icon of a fixed group or a parts album is its kind's.
      {"album", FolderAlbumSelected, CM_TREE_CHANGE_ICON, true, true, 0, 0},
      {"root", RootSelected, CM_TREE_CHANGE_ICON, true, false, 0, 0},
      {"parts album", with(FolderAlbumSelected, [](TreeCommandState& s) { s.selectedAlbumKind = kPartsAlbum; }),
       CM_TREE_CHANGE_ICON, true, false, 0, 0},
      {"no tree focused", NothingFocused, CM_TREE_CHANGE_ICON, true, true, 0, 0},
      // The options: ticks by the trees' modes; the caption in list mode; the move menu while
      // a dragged group waits.
      {"album", FolderAlbumSelected, CM_TREE_SORT_ALBUM, true, true, 1, 0},
      {"album", FolderAlbumSelected, CM_TREE_SMALL_FOLDER, true, true, 1, 0},
      {"album", FolderAlbumSelected, CM_TREE_LARGE_FOLDER, true, true, 0, 0},
      {"album", FolderAlbumSelected, CM_TREE_PATHS, true, true, 0, 0},
      {"album", FolderAlbumSelected, CM_TREE_EVEN, true, true, 0, 0},
      {"album", FolderAlbumSelected, CM_TREE_CAPTION_FOLDER, true, false, 0, 0},
      {"list mode with caption", with(FolderAlbumSelected, [](TreeCommandState& s) { s.listMode[0] = s.showCaption[0] = true; }),
       CM_TREE_CAPTION_FOLDER, true, true, 1, 0},
      {"list mode with caption", with(FolderAlbumSelected, [](TreeCommandState& s) { s.listMode[0] = s.showCaption[0] = true; }),
       CM_TREE_CAPTION_ALBUM, true, false, 0, 0},
      {"album", FolderAlbumSelected, CM_TREE_MOVE_INTO, true, false, 0, 0},
      {"a group dragged", with(FolderAlbumSelected, [](TreeCommandState& s) { s.movingGroup = true; }), CM_TREE_MOVE_CANCEL,
       true, true, 0, 0},
      // The commands on the selection.
      {"album", FolderAlbumSelected, CM_TREE_RENAME_ALBUM, true, true, -1, 0},
      {"album named by its path",
       with(FolderAlbumSelected, [](TreeCommandState& s) { s.showPaths = true; }), CM_TREE_RENAME_ALBUM, true, false, -1, 0},
      {"root", RootSelected, CM_TREE_RENAME_ALBUM, true, false, -1, 0},
      {"editing", with(FolderAlbumSelected, [](TreeCommandState& s) { s.labelEditing = true; }), CM_TREE_RENAME_ALBUM, true,
       false, -1, 0},
      {"album", FolderAlbumSelected, CM_TREE_OPEN_FOLDER, true, true, -1, 0},
      {"folder gone", with(FolderAlbumSelected, [](TreeCommandState& s) { s.folderReachable = false; }),
       CM_TREE_EXPLORE_FOLDER, true, false, -1, 0},
      {"group", UserGroupSelected, CM_TREE_OPEN_FOLDER, true, false, -1, 0},
      {"no tree focused", NothingFocused, CM_TREE_OPEN_FOLDER, true, true, -1, 0},
      {"album", FolderAlbumSelected, CM_TREE_ALBUM_INFO, true, true, -1, 0},
      {"group", UserGroupSelected, CM_TREE_ALBUM_INFO, true, false, -1, 0},
      {"no dialog connected", with(FolderAlbumSelected, [](TreeCommandState& s) { s.infoConnected = false; }),
       CM_TREE_ALBUM_INFO, true, false, -1, 0},
      {"group", UserGroupSelected, CM_TREE_RENAME_GROUP, true, true, -1, 0},
      {"album", FolderAlbumSelected, CM_TREE_RENAME_GROUP, true, false, -1, 0},
      {"no tree focused", NothingFocused, CM_TREE_RENAME_GROUP, false, false, -1, 0},
      // Del: the tree's while it has the focus, with the main menu's text for its selection.
      {"album", FolderAlbumSelected, CM_DELETE_ENTRIES, true, true, -1, kTextRemoveAlbumEntry},
      {"group", UserGroupSelected, CM_DELETE_ENTRIES, true, true, -1, kTextRemoveGroupEntry},
      {"root", RootSelected, CM_DELETE_ENTRIES, true, false, -1, 0},
      {"editing", with(FolderAlbumSelected, [](TreeCommandState& s) { s.labelEditing = true; }), CM_DELETE_ENTRIES, true,
       false, -1, kTextRemoveAlbumEntry},
      {"no tree focused", NothingFocused, CM_DELETE_ENTRIES, false, false, -1, 0},
      // The folder tree's selection goes to another place or to a CD-R; the output hooks stay off.
      {"album", FolderAlbumSelected, CM_TREE_MOVE_LOCATION, true, true, -1, 0},
      {"album tree", with(FolderAlbumSelected, [](TreeCommandState& s) { s.focusedTree = 1; }), CM_TREE_MOVE_LOCATION, true,
       false, -1, 0},
      {"not connected", with(FolderAlbumSelected, [](TreeCommandState& s) { s.moveLocationConnected = false; }),
       CM_TREE_MOVE_LOCATION, true, false, -1, 0},
      {"album", FolderAlbumSelected, CM_TREE_OUTPUT_HOOKS, true, false, -1, 0},
      {"group", UserGroupSelected, CM_TREE_WRITE_TO_CD, true, true, -1, 0},
      {"nothing selected", with(FolderAlbumSelected, [](TreeCommandState& s) { s.selected = s.albumSelected = false; }),
       CM_TREE_WRITE_TO_CD, true, false, -1, 0},
      {"not connected", with(FolderAlbumSelected, [](TreeCommandState& s) { s.writeToCdConnected = false; }),
       CM_TREE_WRITE_TO_CD, true, false, -1, 0},
      // Not the pane's.
      {"album", FolderAlbumSelected, CM_UNDO, false, false, -1, 0},
  };
  for (const Row& row : rows) {
    const TreeCommandAvailability a = GetTreeCommandAvailability(row.make(), row.id);
    SCOPED_TRACE(std::string(row.state) + ", command " + std::to_string(row.id));
    EXPECT_EQ(row.handled, a.handled);
    EXPECT_EQ(row.enabled, a.enabled);
    EXPECT_EQ(row.check, a.check);
    EXPECT_EQ(row.text, a.text);
  }
}
