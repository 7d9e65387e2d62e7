// FindFile: a search over a pattern that visits the entries whose attributes all lie in an
// allowed set. When the pattern has a folder part, the current directory is switched to
// that folder for the life of the search. Entries with an attribute outside the set are
// skipped (the search goes on to later entries), so a loop
//     for (FindFile f(pattern, allowed); f.Next();) use(f.Path());
// visits every allowed entry once. The pattern text must outlive the search.
#pragma once
#include <windows.h>
#include <cstdint>

#include "platform/Scoped.h"

class FindFile {
 public:
  // Allowed sets the program uses.
  static constexpr DWORD kPlainFiles =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL;
  static constexpr DWORD kFilesAndFolders = kPlainFiles | FILE_ATTRIBUTE_DIRECTORY;
  static constexpr DWORD kWritableAndFolders =
      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_DIRECTORY;

  FindFile(const char* pattern, DWORD allowedAttributes);
  ~FindFile();
  FindFile(const FindFile&) = delete;
  FindFile& operator=(const FindFile&) = delete;

  bool IsValid() const { return valid_ != 0; }
  // Whether the search is valid; when it is, the current entry's fields are refreshed,
  // then the search advances to the next allowed entry (invalid when there is none).
  bool Next();

  const char* Path() const { return path_; }
  const char* Name() const { return name_; }
  DWORD Attributes() const { return attributes_; }
  FILETIME LastWriteTime() const { return writeTime_; }
  uint32_t Size() const { return size_; }
  bool IsFolder() const { return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0; }

 private:
  bool Allowed(const WIN32_FIND_DATAA& d) const;
  // Steps to the first allowed entry from the one in data_ onward.
  void SkipDisallowed();
  void TakeCurrent();

  char savedDir_[MAX_PATH] = {};
  ScopedFindHandle handle_;
  const char* pattern_;
  DWORD excluded_;
  int32_t valid_ = 0;
  WIN32_FIND_DATAA data_ = {};
  char path_[MAX_PATH] = {};
  char name_[MAX_PATH] = {};  // the current entry's name (data_ runs one entry ahead)
  DWORD attributes_ = 0;
  FILETIME writeTime_ = {};
  uint32_t size_ = 0;
};
