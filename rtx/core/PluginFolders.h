// The five folders filter plug-ins are looked for in: RTX.INI section "Filter Plugins",
// keys "Folder1" .. "Folder5", cached per slot.
#pragma once

constexpr int kPluginFolderSlots = 5;

// The folder of slot n (1..5), empty when unset or n is out of range.
const char* FilterPluginFolder(int n);
// Stores the folder of slot n. A folder already held by another slot empties slot n
// instead (one folder is never scanned twice); the same folder as slot n's changes nothing.
void SetFilterPluginFolder(int n, const char* path);
// Forgets the cached folders (read again on the next request).
void ForgetFilterPluginFolders();
