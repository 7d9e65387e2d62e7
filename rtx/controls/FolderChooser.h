// The program's folder chooser, wherever a folder rather than a file is asked for: the
// shell's folder browser (folder shortcuts followed to their targets), or on systems
// without the new shell an old-style open dialog in which the user walks to the folder
// and presses OK.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include "rtx/controls/FolderChooserIds.h"

// path: MAX_PATH bytes, the start folder on entry (may be empty), the chosen folder on
// success. title null shows "ﾌｫﾙﾀﾞを選択して下さい。". 1 when chosen, 0 when the chosen
// folder was refused (its message shown), -1 when cancelled or the chooser cannot run.
int BrowseForFolder(HWND owner, char* path, const char* title);

// When item is a folder shortcut: its target into path (MAX_PATH) and true.
bool ResolveFolderShortcut(LPCITEMIDLIST item, char* path);

// "X:\..." or "\\..."; otherwise, when asked, message 10221.
bool IsDriveOrNetworkPath(const char* path, bool showMessage, HWND window);

// The old-style dialog in place of the shell's browser (tests reach it on a new shell).
void UseOldStyleFolderChooser(bool on);
