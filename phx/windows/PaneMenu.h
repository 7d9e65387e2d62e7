// The album pane's context menu: a popup of the program's menu resource 3, trimmed to what
// the album allows.
#pragma once
#include <windows.h>

#include <cstdint>

constexpr WORD kPaneMenuResource = 3;
constexpr int kPaneContextPopup = 6;

// Removes the items an album of this kind and these capabilities cannot carry out: delete
// without removable entries, rename without changeable files, the batch rename outside
// folder albums and deleting with the files outside reference albums (each with the
// separator that then follows it when the item before is gone too). The delete entry that
// stays is named by the album's kind, as in the main menu.
void TrimPaneContextMenu(HMENU popup, int albumKind, uint32_t capabilities);

// The delete entry's text by the album's kind: "アルバム抹消(&D)\tDel" in a reference album,
// else "画像削除(&D)\tDel"; its state is kept. Nothing when the menu has no delete entry.
void SetDeleteMenuTextFor(HMENU menu, int albumKind);
