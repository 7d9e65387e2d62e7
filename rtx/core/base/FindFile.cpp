/*
 * Walks a Windows file search one entry ahead of its caller. data_ holds the pending entry and
 * valid_ says whether there is one; Get copies that entry into the path, attributes and time, then
 * Advance looks for the next allowed one.
 */
#include "rtx/core/base/FindFile.h"

#include <cstring>

#include "platform/Sjis.h"
#include "rtxcom3/rtxcom3.h"

namespace rtx {

// Stored inverted, so Excluded needs a single mask: with normal and archive allowed, a folder
// (0x10) is passed over.
FindFile::FindFile(const char* pattern, DWORD allowedAttributes) : excluded_(~allowedAttributes) {
  rstrncpy(pattern_, pattern, MAX_PATH - 1);
  search_.Reset(FindFirstFileA(pattern_, &data_));
  if (!search_) return;
  if (Excluded()) {
    Advance();
  } else {
    valid_ = true;
  }
  // Path() is thus filled before the first Get, which takes this same entry again.
  if (valid_) Take();
}

bool FindFile::Excluded() const {
  return (data_.dwFileAttributes & kJudgedAttributes & excluded_) != 0;
}

void FindFile::Take() {
  MakePath(data_.cFileName);
  attributes_ = data_.dwFileAttributes;
  writeTime_ = (static_cast<uint64_t>(data_.ftLastWriteTime.dwHighDateTime) << 32) |
               data_.ftLastWriteTime.dwLowDateTime;
}

bool FindFile::Get() {
  if (!valid_) return false;
  Take();
  Advance();
  return true;
}

void FindFile::Advance() {
  // Cleared first, so running out of entries leaves the search invalid.
  valid_ = false;
  while (search_ && FindNextFileA(search_.Get(), &data_)) {
    if (!Excluded()) {
      valid_ = true;
      return;
    }
  }
}

// The pattern's drive and folder, then the found name; cut between characters when the
// whole would not fit.
void FindFile::MakePath(const char* foundName) {
  const size_t folder = static_cast<size_t>(sjis::FileNamePart(pattern_) - pattern_);
  std::memcpy(path_, pattern_, folder);
  path_[folder] = 0;
  // The folder part uses up the limit: with "C:\a\" (5 bytes), 254 remain for the name.
  rstrncpy(path_ + folder, foundName, static_cast<int>(MAX_PATH - 1 - folder));
}

}  // namespace rtx
