/*
 * Packs the offered extensions end to end into one fixed area and finds them again by walking it.
 * BuildExtensionList must have filled the area before ExtensionAt reads it, since the walk relies
 * on the empty entry that ends the list.
 */
#include "VideoExtensions.h"

#include <windows.h>

#include <cstring>

#include "platform/Scoped.h"

namespace phxvideo {

namespace {

// Extensions offered first, and those other plug-ins own; neither is taken from the registry.
const char* const kFirst[] = {".mpeg", ".mpg", ".mpe"};
// The first three stand here too, so that a registry key for them adds no second entry.
const char* const kSkipped[] = {".mpeg", ".mpg", ".mpe", ".mov", ".avi"};

bool IsVideoType(HKEY key) {
  char type[1025] = {};
  // One byte is held back, so the text stays terminated even when the stored value is not.
  DWORD size = sizeof type - 1, kind = 0;
  if (RegQueryValueExA(key, "Content Type", nullptr, &kind, reinterpret_cast<BYTE*>(type), &size) != ERROR_SUCCESS)
    return false;
  return std::strncmp(type, "video", 5) == 0;
}

}  // namespace

void BuildExtensionList(char (&area)[kExtensionArea]) {
  std::memset(area, 0, sizeof area);
  size_t used = 0;
  // Adds one entry while it and 3 more bytes fit; false ends the list.
  auto add = [&](const char* ext) {
    const size_t length = std::strlen(ext);
    // At most 2045 of the 2048 bytes are used; the zeroed rest supplies the empty last entry.
    if (used + length + 1 + 3 > sizeof area) return false;
    std::memcpy(area + used, ext, length + 1);
    used += length + 1;
    return true;
  };
  for (const char* ext : kFirst) add(ext);
  char name[1024];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    const LONG result = RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is passed over, not taken as the end.
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    if (name[0] != '.') continue;
    bool skipped = false;
    for (const char* s : kSkipped) skipped = skipped || lstrcmpiA(name, s) == 0;
    if (skipped) continue;
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) continue;
    ScopedRegKey key(opened);
    const bool video = IsVideoType(key.Get());
    if (video && !add(name)) break;
  }
}

bool ExtensionAt(const char (&area)[kExtensionArea], int32_t index, char* buffer) {
  if (index < 0) return false;
  const char* p = area;
  for (int32_t i = 0; i < index; ++i) {
    // Stops at the empty entry, so a large index cannot walk out of the area.
    if (!*p) return false;
    p += std::strlen(p) + 1;
  }
  if (!*p) return false;
  if (buffer) std::strcpy(buffer, p);
  return true;
}

}  // namespace phxvideo
