// The effect palette "効果": a floating tool window that lists the filters of one group at
// a time and runs one with a click. Five group buttons switch between the four built-in
// groups and the plug-ins; filters that cannot run on the active picture are grey; the
// filter last run from it (or named by a filter command) is marked. The current group,
// each group's scroll position and the palette's height are kept in the settings.
#pragma once

#include <windows.h>

#include <cstdint>

// Control ids: the group buttons 1190 .. 1194 (groups 0 .. 4) and the list.
constexpr int kFilterGroupButton = 1190;
constexpr int kFilterPaletteList = 6993;
constexpr int kFilterPaletteWidth = 226;

// Command 10030: opens the palette over owner, or closes it when open.
void ToggleFilterPalette(HWND owner);
void CloseFilterPalette();
// The palette's window, null while closed.
HWND FilterPaletteWindow();
// The list shows the group of the entry, scrolled to the group's position, with the entry
// marked (a filter command named it).
void SelectFilterPaletteEntry(int32_t index);
// Redraws the list when what the enabling depends on changed (the idle action calls it).
void RefreshFilterPalette();
// Fills the list again (the plug-ins changed: a scan started or ended).
void ReloadFilterPalette();
// The text the plug-in group shows while the plug-in folders are scanned.
extern const char kPluginLoadingText[];
