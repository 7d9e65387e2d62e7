// What both programs' folder choosers ask the shell beyond its folder browser: whether the
// shell is new enough to follow folder shortcuts, and where such a shortcut leads.
#pragma once
#include <windows.h>
#include <shlobj.h>

// True when both the shell library and the shell utility library report a major version
// above 4 through "DllGetVersion"; found out once per run.
bool ShellVersionAtLeast5();

// When the browser's item is a folder shortcut: its target's parsing name (MAX_PATH bytes)
// and true. "SHBindToParent" and "StrRetToBufA" are bound by name, since older shells lack
// them; false when the shell is older, the item no shortcut or its target has no name.
bool FolderShortcutTarget(LPCITEMIDLIST item, char* path);

// The shell's folder browser is asked to select its start folder when it reports that it
// is ready, but it can still be filling its tree then and drop the selection without a
// word (on a loaded machine it stays on the desktop). Called at BFFM_INITIALIZED with the
// start folder (which must live as long as the browser), this asks again four times a
// second for at most 30 seconds until StartFolderShown, called at every BFFM_SELCHANGED,
// sees the start folder selected.
void SelectStartFolderUntilShown(HWND browser, const char* start);
void StartFolderShown(HWND browser, LPCITEMIDLIST item);
