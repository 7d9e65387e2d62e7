/*
 * Keeps folder paths in fixed 260-byte blocks, so a list can be moved, stored and read back as
 * plain memory. Both preference readers go through ReadPathBlocks and end up empty when it throws.
 * The pointer-based set instead allocates one block per path and frees them itself.
 */
#include "phx/core/base/RecentPaths.h"

#include <cstring>
#include <string>

#include "albumbase/PhxException.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {

bool SameFolderText(const char* a, const char* b) {
  return sjis::EqualsNoCase(WithoutBackslash(a).c_str(), WithoutBackslash(b).c_str());
}

void CopyInto(char* out, const char* path) {
  // Zeroing the whole block keeps stale bytes out of the stored file and guarantees the terminator
  // after at most 259 copied bytes.
  std::memset(out, 0, kPathSize);
  if (path) std::strncpy(out, path, kPathSize - 1);
}

// A 32-bit count, then that many 260-byte paths of which at most maxPaths are kept; a
// negative count or paths the file cannot hold fail 12001. Gives the number kept.
int ReadPathBlocks(ifile& file, char (*paths)[kPathSize], int maxPaths) {
  int32_t count = file.ReadInt();
  if (count < 0) throw PhxException(12001u);
  int32_t taken = count < maxPaths ? count : maxPaths;
  // Checked in 64 bits before any path is read. A stored 12 with room for 9 needs 2340 bytes; the
  // other three blocks stay unread.
  if ((int64_t)taken * (int64_t)kPathSize > file.Remaining()) throw PhxException(12001u);
  for (int i = 0; i < taken; ++i) {
    file.Read(paths[i], kPathSize);
    paths[i][kPathSize - 1] = 0;
  }
  return taken;
}

}  // namespace

void RecentPathList::Clear() {
  count_ = 0;
  std::memset(paths_, 0, sizeof paths_);
}

void RecentPathList::Add(const char* path) {
  if (!path) return;
  int found = -1;
  for (int i = 0; i < count_; ++i)
    if (SameFolderText(paths_[i], path)) {
      found = i;
      break;
    }
  // The move below overwrites the found entry, so its text is saved first.
  char top[kPathSize];
  if (found >= 0) {
    std::memcpy(top, paths_[found], kPathSize);  // keeps its stored text
  } else {
    CopyInto(top, path);
    if (count_ < kMaxPaths) ++count_;
    // For a new path this is the last slot: in a full list index 8, whose old path is overwritten.
    found = count_ - 1;
  }
  std::memmove(paths_[1], paths_[0], (size_t)found * kPathSize);
  std::memcpy(paths_[0], top, kPathSize);
}

void RecentPathList::Read(ifile& file, int blockVersion) {
  if (blockVersion <= 1) return;
  try {
    Clear();
    count_ = ReadPathBlocks(file, paths_, kMaxPaths);
  } catch (...) {
    Clear();
    throw;
  }
}

void RecentPathList::Write(ofile& file) const {
  file.WriteInt(count_);
  for (int i = 0; i < count_; ++i) file.Write(paths_[i], kPathSize);
}

void RememberedPaths::Set(int slot, const char* path) {
  if (slot >= 0 && slot < kSlots) CopyInto(paths_[slot], path);
}

void RememberedPaths::Clear() { std::memset(paths_, 0, sizeof paths_); }

void RememberedPaths::Read(ifile& file, int blockVersion) {
  if (blockVersion <= 2) return;
  try {
    Clear();
    // Slots the file does not fill stay empty from the Clear above.
    ReadPathBlocks(file, paths_, kSlots);
  } catch (...) {
    Clear();
    throw;
  }
}

void RememberedPaths::Write(ofile& file) const {
  file.WriteInt(kSlots);
  for (int i = 0; i < kSlots; ++i) file.Write(paths_[i], kPathSize);
}

RecentPathList& GetRecentFolders() {
  static RecentPathList list;
  return list;
}

RememberedPaths& GetRememberedPaths() {
  static RememberedPaths paths;
  return paths;
}

RecentPathListEx::~RecentPathListEx() {
  for (int i = 0; i < Count(); ++i) delete[] At(i);
}

void RecentPathListEx::Add(const char* path) {
  if (!path) return;
  char* block = new char[kPathSize]();
  std::strncpy(block, path, kPathSize - 1);
  NormalizeFolderPath(block);
  for (int i = 0; i < Count(); ++i) {
    // Normalising works in place, so it is done on a copy and the stored block stays untouched.
    char other[kPathSize];
    std::memcpy(other, At(i), kPathSize);
    NormalizeFolderPath(other);
    if (sjis::EqualsNoCase(other, block)) {
      delete[] block;
      return;
    }
  }
  // The block belongs to the list only once the pointer is stored; until then a failure must free
  // it here.
  try {
    ptr_array<char>::Add(block);
  } catch (...) {
    delete[] block;
    throw;
  }
}
