/*
 * Builds a path in the temporary folder, either from a given name or by having the platform create
 * a unique file, then renames or deletes that file through the stored path.
 */
#include "rtx/core/base/TempFile.h"

#include <windows.h>

#include "rtx/core/base/BaseTexts.h"

TempFile::TempFile(const char* name, int deleteOnDestroy) : deleteOnDestroy_(deleteOnDestroy) {
  const std::string folder = TempFile::GetFolder();
  if (name) {
    path_ = folder + name;
    return;
  }
  char unique[MAX_PATH];
  if (GetTempFileNameA(folder.c_str(), kTempFilePrefix, 0, unique)) path_ = unique;
}

TempFile::~TempFile() {
  if (deleteOnDestroy_ == 1) Delete();
}

std::string TempFile::GetFolder() const {
  char folder[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof folder, folder);
  // GetTempPathA returns the needed size when the buffer is too small, so a large n means folder
  // was not filled.
  if (n == 0 || n >= sizeof folder) return std::string();
  return folder;
}

bool TempFile::Rename(const char* name) {
  std::string renamed = GetFolder() + name;
  if (renamed == path_) return true;
  if (!MoveFileA(path_.c_str(), renamed.c_str())) return false;
  path_ = std::move(renamed);
  return true;
}

void TempFile::Delete() {
  if (!path_.empty()) DeleteFileA(path_.c_str());
}
