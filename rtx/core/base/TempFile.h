// A temporary file that deletes itself: made in the platform's temporary folder, either
// under a given name or as a new unique file with the prefix "~RF".
#pragma once

#include <string>

class TempFile {
 public:
  // path = GetFolder() + name; with a null name a new empty unique file is created at once
  // (the path is empty when that fails). deleteOnDestroy 1 deletes the file at the end.
  // The constructor runs this class's GetFolder, as any constructor does.
  TempFile(const char* name, int deleteOnDestroy);
  virtual ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // The folder, with its trailing backslash.
  virtual std::string GetFolder() const;

  // Gives the file the new name when the path changes; false (path kept) when the file
  // could not be renamed.
  bool Rename(const char* name);
  void Delete();
  const std::string& Path() const { return path_; }

 private:
  int deleteOnDestroy_;
  std::string path_;
};
