// A file-search iterator over a pattern ("C:\folder\*.qrp"), passing over the entries that
// carry an attribute outside the allowed ones.
//
//   FindFile search(pattern, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE);
//   while (search.Get()) Use(search.Path());
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Scoped.h"

// In the program's own namespace, beside the album program's search class of the same name.
namespace rtx {

class FindFile {
 public:
  // The attributes a search judges: read-only, hidden, system, folder, archive, normal and
  // temporary. An entry with one of them that is not allowed is passed over.
  static constexpr DWORD kJudgedAttributes = 0x1B7;

  FindFile(const char* pattern, DWORD allowedAttributes);
  ~FindFile() = default;
  FindFile(const FindFile&) = delete;
  FindFile& operator=(const FindFile&) = delete;

  // Takes the current entry (path, attributes, time) when there is one, and advances.
  bool Get();
  void Advance();
  bool Valid() const { return valid_; }

  const char* Path() const { return path_; }
  DWORD Attributes() const { return attributes_; }
  uint64_t WriteTime() const { return writeTime_; }

 private:
  bool Excluded() const;
  void Take();
  void MakePath(const char* foundName);

  ScopedFindHandle search_;
  char pattern_[MAX_PATH];
  DWORD excluded_;
  bool valid_ = false;
  WIN32_FIND_DATAA data_{};
  char path_[MAX_PATH] = {};
  DWORD attributes_ = 0;
  uint64_t writeTime_ = 0;
};

}  // namespace rtx
