// The current tool's context menu: a right click in a document view whose tool wants it
// asks the frame to open one sub-menu of menu resource 10100 (the tool names which) at the
// pointer. Its commands go to the frame as the menu bar's do, so they are enabled and run
// by the same tables.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtx/controls/MenuIcons.h"

enum : int {
  kToolContextMenuResource = 10100,
  // The floating selection's transforms, in the full menu and in the simple menus.
  kSelectionMenuFull = 2,
  kSelectionMenuSimple = 3,
  // The stamp's "呼出終了(X)".
  kStampMenu = 6,
  // The layer move tool's placements (10110-10120, drawn with icons).
  kPlacementMenu = 12,
};

// Loads menu resource 10100 from module and detaches sub-menu index (null when there is
// none): the caller destroys it. Icon items are made owner-drawn for the sub-menus that
// carry them (2, 3 and 12).
HMENU LoadToolContextMenu(HINSTANCE module, int32_t index, MenuIconSlots& icons);
// How far the menu opens above the pointer: 120 pixels for the placements, 80 for the
// selection's menus, 0 for the others; the top is then kept on the screen for the menu's
// items.
int ToolContextMenuTop(int32_t index, int y, int itemCount);
// Opens the current tool's context menu at screen point (x, y) for frame and waits for the
// choice, which reaches the frame as WM_COMMAND. Nothing happens without a tool that
// wants a context menu.
void ShowToolContextMenu(HWND frame, HINSTANCE module, int x, int y, MenuIconSlots& icons);
