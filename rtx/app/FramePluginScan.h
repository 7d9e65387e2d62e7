// The filter plug-in scan as the main frame runs it: started at start-up and whenever the
// plug-in options change, stepped by the frame's timer 99 every 50 ms, and ended by the
// plug-in submenus under the image menu's item "互換フィルタ(&5)", which stays grey while
// the scan runs or when no plug-in was found.
#pragma once
#include <windows.h>

constexpr UINT_PTR kPluginScanTimer = 99;

// Clears the submenus, greys the item and starts the scan with the frame's timer.
void StartFramePluginScan(HWND frame);
// The options changed the plug-in folders: the remembered filter, whatever it was, is
// forgotten, and the scan starts again.
void RescanForNewPluginFolders(HWND frame);
// One timer step; at the end the submenus are built.
void StepFramePluginScan(HWND frame);
// After the frame rebuilt its menu: the submenus again once the scan has finished.
void RebuildFramePluginMenu(HWND frame);
bool FramePluginScanFinished();
