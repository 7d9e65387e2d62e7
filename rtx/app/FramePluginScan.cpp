/*
 * Runs the plug-in folder scan in small steps from the frame's timer, so that the frame can handle
 * messages in between. Starting it clears and greys the menu item, restarts the scan and sets the
 * timer; the last step kills the timer and builds the submenus. The gFinished flag keeps a menu
 * rebuilt during a scan from getting submenus early.
 */
#include "rtx/app/FramePluginScan.h"

#include <cstring>

#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/plugins/PSFilterManager.h"

namespace {

constexpr char kPluginItemText[] = "互換フィルタ(&5)";
bool gFinished = false;

// The menu holding the plug-in item and the item's position; false without one.
bool FindPluginItem(HWND frame, HMENU* menu, int* position) {
  HMENU bar = frame ? ::GetMenu(frame) : nullptr;
  for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i) {
    HMENU sub = ::GetSubMenu(bar, i);
    for (int j = 0; sub && j < ::GetMenuItemCount(sub); ++j) {
      char text[64] = {};
      ::GetMenuStringA(sub, (UINT)j, text, sizeof text, MF_BYPOSITION);
      // The item is known only by its exact text, so the menu's wording and kPluginItemText must
      // change together.
      if (std::strcmp(text, kPluginItemText) == 0) {
        *menu = sub;
        *position = j;
        return true;
      }
    }
  }
  return false;
}

void ShowPluginMenu(HWND frame) {
  HMENU menu = nullptr;
  int position = 0;
  if (!FindPluginItem(frame, &menu, &position)) return;
  const bool built = BuildPluginMenu(menu, position);
  ::EnableMenuItem(menu, (UINT)position, MF_BYPOSITION | (built ? MF_ENABLED : MF_GRAYED));
  ::DrawMenuBar(frame);
}

}  // namespace

bool FramePluginScanFinished() { return gFinished; }

void StartFramePluginScan(HWND frame) {
  HMENU menu = nullptr;
  int position = 0;
  if (FindPluginItem(frame, &menu, &position)) {
    ClearPluginMenu(menu, position);
    ::EnableMenuItem(menu, (UINT)position, MF_BYPOSITION | MF_GRAYED);
  }
  RestartPluginScan();
  gFinished = false;
  // The remembered filter may have been a plug-in of the old list.
  if (LastFilterIndex() >= 58) RememberLastFilter(-1, nullptr);
  ::SetTimer(frame, kPluginScanTimer, 50, nullptr);
}

void RescanForNewPluginFolders(HWND frame) {
  // Forgotten here without a condition, because the start itself forgets only indexes from 58 up.
  RememberLastFilter(-1, nullptr);
  StartFramePluginScan(frame);
}

void StepFramePluginScan(HWND frame) {
  // True means that folders are left to scan, so the timer keeps running.
  if (ScanPluginFoldersStep()) return;
  ::KillTimer(frame, kPluginScanTimer);
  gFinished = true;
  ShowPluginMenu(frame);
}

void RebuildFramePluginMenu(HWND frame) {
  if (gFinished) ShowPluginMenu(frame);
}
