// The main window's two pop-ups drawn with pictures: the picture effects (popup 13 of the
// program's menu resource 3, kind 0) and the sort orders (popup 12, kind 1). Each item is
// made owner-drawn with its picture and text; the main window measures and draws them
// through the two functions below, and greys the submenus of its own menus by what they
// hold.
#pragma once
#include <windows.h>

enum FramePopupKind { kEffectsPopup = 0, kSortPopup = 1 };

// Makes the items of the kind's list that the menu holds owner-drawn.
void PrepareOwnerDrawMenu(HMENU menu, int kind);
// Shows the kind's pop-up at the cursor, its commands going to the main window.
void ShowFramePopupMenu(int kind);
// The main window's answers for the items made above; false for any other item.
bool MeasureFramePopupItem(MEASUREITEMSTRUCT& item);
bool DrawFramePopupItem(const DRAWITEMSTRUCT& item);

// What the submenus of the main menu are enabled by.
struct SubmenuState {
  bool treeFocused = false;   // the album tree pane has the focus
  bool paneItems = false;     // the active pane has entries
  bool folderMarks = false;   // entries are marked in a folder album
  bool effects = false;       // the picture effects may be applied to what has the focus
};
// Enables or greys, by position, the submenus of one of the main menu's pop-ups: the File
// menu (it holds 24310), the View menu (10451), the Picture menu (10093) and the Tools menu
// (10120). Other pop-ups are left alone.
void EnableMainSubmenus(HMENU popup, const SubmenuState& state);
