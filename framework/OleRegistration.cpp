/*
 * Builds the key path in a fixed buffer, refusing one that would be cut short, and leaves the
 * caller's buffer terminated after a successful read.
 */
#include "framework/OleRegistration.h"

#include <windows.h>

#include <cstdio>

bool ReadClassesRootValue(const char* className, const char* subKey, char* out, int size) {
  if (!className || !subKey || !out || size <= 0) return false;
  char key[520];
  if (std::snprintf(key, sizeof key, "%s\\%s", className, subKey) >= (int)sizeof key) return false;
  LONG len = size;
  out[0] = 0;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key, out, &len) != ERROR_SUCCESS) return false;
  out[size - 1] = 0;
  return true;
}
