/*
 * Saves the current directory before switching; when it cannot be read or does not fit, saved_
 * stays empty and the destructor switches nothing back.
 */
#include "albumbase/current_dir.h"

current_dir::current_dir(const char* path) {
  DWORD n = GetCurrentDirectoryA(sizeof saved_, saved_);
  if (n == 0 || n >= sizeof saved_) saved_[0] = 0;
  if (path) SetCurrentDirectoryA(path);
}

current_dir::~current_dir() {
  if (saved_[0]) SetCurrentDirectoryA(saved_);
}
