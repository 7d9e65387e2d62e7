// Whether each command of the album tree pane is enabled (and ticked), decided in one place
// from a snapshot of the pane's state, as the main window's own commands are: the gadgets
// above the trees (view mode, one level up, share, options, change icon), the tree options,
// and the commands on the focused tree's selected item. The pane's command table carries the
// handlers and asks this one function for every enabler; the options menu, the main window's
// tree-layout items and the pane's own handlers ask it too.
#pragma once
#include <windows.h>

#include <cstdint>

// What the tree pane's enablers look at, taken once per question. Index 0 is the folder
// tree, 1 the album tree.
struct TreeCommandState {
  bool labelEditing = false;    // a name of a tree is open for editing
  int focusedTree = -1;         // the tree with the keyboard focus; -1 neither
  // The focused tree's selected item.
  bool selected = false;
  bool albumSelected = false;   // an album's item
  bool groupSelected = false;   // a group's item, of any kind
  bool userGroupSelected = false;
  bool fixedGroupSelected = false;  // the tree's root or another fixed group
  int selectedAlbumKind = -1;   // 0 folder, 1 reference, 2 parts; -1 no album of the catalog
  bool folderReachable = false; // a folder album's folder is there (asked only for 14003 and 14004)
  // Each tree's modes.
  bool listMode[2] = {};
  bool atTop[2] = {};           // the selected item (hierarchy) or the listed group (list) is the root
  bool showCaption[2] = {};
  int iconSize[2] = {};         // 1 small, 2 large
  bool sortByName[2] = {};
  bool showPaths = false;       // the folder tree names its folder albums by their paths
  bool movingGroup = false;     // a dragged group waits for the move menu's answer
  // The commands the rest of the program connects: album information, CD-R, move location.
  bool infoConnected = false, writeToCdConnected = false, moveLocationConnected = false;
};

// The answer for one command: whether the pane answers it at all (a command on the selection
// with no tree focused is left to the next window that carries it: Del then reaches the album
// window), whether it is enabled, its tick (-1: the command has no tick, 0 clear, 1 ticked)
// and, for the delete entry of the main menu, the string with the text it takes (0: keep).
struct TreeCommandAvailability {
  bool handled = false;
  bool enabled = false;
  int check = -1;
  unsigned text = 0;
};
TreeCommandAvailability GetTreeCommandAvailability(const TreeCommandState& state, UINT id);

// Whether the id is one of the gadgets' commands (10330-10339, 14006).
bool IsTreeGadgetCommand(UINT id);
