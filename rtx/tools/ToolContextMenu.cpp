/*
 * Opens the current tool's shortcut menu in one call: the tool names a sub-menu, which is detached
 * from a temporarily loaded bar, raised above the pointer, tracked until it closes and then
 * destroyed.
 */
#include "rtx/tools/ToolContextMenu.h"

#include "rtx/core/base/DcDrawing.h"
#include "rtx/tools/EdBase.h"

HMENU LoadToolContextMenu(HINSTANCE module, int32_t index, MenuIconSlots& icons) {
  HMENU bar = ::LoadMenuA(module, MAKEINTRESOURCEA(kToolContextMenuResource));
  if (!bar) return nullptr;
  // A negative index, or an item that opens no sub-menu, leaves sub null; the bar is still
  // destroyed below and the caller gets null.
  HMENU sub = index >= 0 ? ::GetSubMenu(bar, index) : nullptr;
  // The sub-menu leaves the bar before the bar goes, so that it outlives it.
  if (sub) ::RemoveMenu(bar, (UINT)index, MF_BYPOSITION);
  ::DestroyMenu(bar);
  if (sub && (index == kSelectionMenuFull || index == kSelectionMenuSimple || index == kPlacementMenu))
    MakeIconMenuItems(sub, icons, module);
  return sub;
}

int ToolContextMenuTop(int32_t index, int y, int itemCount) {
  // With y = 500 the placements ask for top 380, the selection menus for 420 and the rest for 500,
  // before clamping.
  const int raise = index == kPlacementMenu ? 120 : (index == kSelectionMenuFull || index == kSelectionMenuSimple) ? 80 : 0;
  return ClampTopToScreen(y - raise, itemCount * ::GetSystemMetrics(SM_CYMENU));
}

void ShowToolContextMenu(HWND frame, HINSTANCE module, int x, int y, MenuIconSlots& icons) {
  EdBase* tool = CurrentTool();
  if (!tool || !tool->WantsContextMenu()) return;
  const int32_t index = tool->GetContextMenuIndex();
  HMENU menu = LoadToolContextMenu(module, index, icons);
  if (!menu) return;
  const int top = ToolContextMenuTop(index, y, ::GetMenuItemCount(menu));
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, top, 0, frame, nullptr);
  ::DestroyMenu(menu);
}
