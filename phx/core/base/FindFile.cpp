#include "phx/core/base/FindFile.h"

#include <cstring>
#include <string>

#include "albumbase/PhxPath.h"

namespace {
constexpr DWORD kJudged = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                          FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL |
                          FILE_ATTRIBUTE_TEMPORARY;
}

FindFile::FindFile(const char* pattern, DWORD allowedAttributes)
    : pattern_(pattern), excluded_(~allowedAttributes) {
  std::string folder = GetFolderOf(pattern);
  std::string name = GetFileNameOf(pattern);
  if (!folder.empty()) {
    DWORD n = GetCurrentDirectoryA(sizeof savedDir_, savedDir_);
    if (n == 0 || n >= sizeof savedDir_) savedDir_[0] = 0;
    // "C:" alone would mean the drive's current folder: switch to its root instead.
    std::string target = folder.size() == 2 && folder[1] == ':' ? folder + "\\" : folder;
    // A folder that cannot be entered (missing, unreadable) has no entries: searching the
    // name in whatever folder is current would report its files under the wrong folder.
    if (!SetCurrentDirectoryA(target.c_str())) return;
  }
  handle_.Reset(FindFirstFileA(name.c_str(), &data_));
  if (!handle_) return;
  valid_ = 1;
  SkipDisallowed();
  if (valid_) TakeCurrent();
}

FindFile::~FindFile() {
  handle_.Reset();
  if (savedDir_[0]) SetCurrentDirectoryA(savedDir_);
}

bool FindFile::Allowed(const WIN32_FIND_DATAA& d) const {
  return (d.dwFileAttributes & kJudged & excluded_) == 0;
}

void FindFile::SkipDisallowed() {
  // An entry outside the allowed set is passed over; later entries are still visited.
  while (valid_ && !Allowed(data_))
    if (!FindNextFileA(handle_.Get(), &data_)) valid_ = 0;
}

void FindFile::TakeCurrent() {
  std::string full = GetFolderOf(pattern_) + data_.cFileName;
  CopyPath(path_, full);
  CopyPath(name_, data_.cFileName);
  attributes_ = data_.dwFileAttributes;
  writeTime_ = data_.ftLastWriteTime;
  size_ = data_.nFileSizeLow;
}

bool FindFile::Next() {
  if (!valid_) return false;
  TakeCurrent();
  if (!FindNextFileA(handle_.Get(), &data_)) valid_ = 0;
  else SkipDisallowed();
  return true;
}
