/*
 * Serves the folder settings from a cache with one buffer per slot. FilterPluginFolder reads the
 * ini file when a slot is unread or empty, and SetFilterPluginFolder writes the file and then
 * reloads the slot. The returned pointers lead into the cache, so a later change shows through
 * them.
 */
#include "rtx/core/PluginFolders.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "rtx/core/RtxFolders.h"

namespace {

constexpr const char* kPluginSection = "Filter Plugins";
char gFolders[kPluginFolderSlots][MAX_PATH];
bool gRead[kPluginFolderSlots];

void KeyOf(int n, char* key, size_t size) { std::snprintf(key, size, "Folder%d", n); }

}  // namespace

const char* FilterPluginFolder(int n) {
  if (n < 1 || n > kPluginFolderSlots) return "";
  char* slot = gFolders[n - 1];
  if (!gRead[n - 1] || !slot[0]) {
    char key[16];
    KeyOf(n, key, sizeof key);
    slot[0] = '\0';
    ReadIniString(kPluginSection, key, slot, MAX_PATH);
    gRead[n - 1] = true;
  }
  return slot;
}

void SetFilterPluginFolder(int n, const char* path) {
  if (n < 1 || n > kPluginFolderSlots || !path) return;
  char key[16];
  KeyOf(n, key, sizeof key);
  bool elsewhere = false;
  for (int i = 1; i <= kPluginFolderSlots; ++i) {
    // The comparison is exact, so a path in another letter case counts as a different folder.
    if (std::strcmp(FilterPluginFolder(i), path) != 0) continue;
    if (i == n) return;
    elsewhere = true;
  }
  WriteIniString(kPluginSection, key, elsewhere || !path[0] ? nullptr : path);
  gRead[n - 1] = false;
  FilterPluginFolder(n);
}

void ForgetFilterPluginFolders() {
  for (bool& r : gRead) r = false;
}
