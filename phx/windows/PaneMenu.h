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
// separator that then follows it when the item before is gone too).
void TrimPaneContextMenu(HMENU popup, int albumKind, uint32_t capabilities);
