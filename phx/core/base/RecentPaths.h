// The application's list of recently used folders (at most 9, the most recent first) and
// the two remembered folders of the folder dialogs (slot 0: the parent last used for a
// new folder; slot 1: the folder last chosen for registration and output). Both are
// stored as preference blocks of 260-byte paths; a read that fails resets them.
#pragma once
#include <cstdint>

#include "albumbase/PhxPath.h"
#include "phx/core/base/ptr_array.h"

class ifile;
class ofile;

class RecentPathList {
 public:
  static constexpr int kMaxPaths = 9;
  RecentPathList() { Clear(); }

  int Count() const { return count_; }
  const char* At(int index) const { return index >= 0 && index < count_ ? paths_[index] : nullptr; }
  void Clear();
  // An equal stored path (no case, one trailing '\' ignored) moves to the top keeping its
  // text; otherwise the path goes on top and the ninth falls off a full list.
  void Add(const char* path);
  // Only for preference block versions above 1.
  void Read(ifile& file, int blockVersion);
  void Write(ofile& file) const;

 private:
  int32_t count_;
  char paths_[kMaxPaths][kPathSize];
};

class RememberedPaths {
 public:
  static constexpr int kSlots = 2;
  RememberedPaths() { Clear(); }

  const char* Get(int slot) const { return slot >= 0 && slot < kSlots ? paths_[slot] : nullptr; }
  void Set(int slot, const char* path);
  void Clear();
  // Only for preference block versions above 2.
  void Read(ifile& file, int blockVersion);
  void Write(ofile& file) const;

 private:
  char paths_[kSlots][kPathSize];
};

// The program's lists.
RecentPathList& GetRecentFolders();
RememberedPaths& GetRememberedPaths();

// RecentPathListEx: a set of normalised paths, each copied into a 260-byte block the list
// owns (the pointer array itself owns nothing; this class frees the blocks).
class RecentPathListEx : public ptr_array<char> {
 public:
  RecentPathListEx() = default;
  ~RecentPathListEx() override;
  void Add(const char* path);
};
