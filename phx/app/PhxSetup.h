// The set-up run: an installer starts the album program with "setup" (and optionally the
// path of a set-up file) to register the sample folders and parts libraries it installed
// as albums, taking over pre-made album index files where the set-up file names them.
// With "mi" as well, the run writes the missing pre-made index files instead.
#pragma once
#include <string>
#include <vector>

class PhxCategory;
class PhxData;

// The set-up file, a profile (INI) file: [General] IconFilesFolder; [Folders] and [Parts]
// Path%d, Name%d, IconFile%d, Group%d for n = 0, 1, ... up to the first missing Path%d.
class PhxSetupIni {
 public:
  // The given file, else "PHXSETUP.INI" in the program folder.
  explicit PhxSetupIni(const char* path);

  int FolderCount() const { return folders_; }
  int PartsCount() const { return parts_; }
  const std::string& Path() const { return path_; }
  const std::string& IconFilesFolder() const { return iconFolder_; }

  bool GetFolder(int n, std::string& path, std::string& name, std::string& indexFile) const;
  bool GetParts(int n, std::string& path, std::string& name, std::string& indexFile) const;
  std::string GetGroup(bool folder, int n) const;

 private:
  bool GetEntry(const char* section, int n, std::string& path, std::string& indexFile) const;
  std::string Read(const char* section, const char* key, int n, size_t size) const;
  int Count(const char* section) const;

  std::string path_;
  std::string iconFolder_;
  int folders_ = 0;
  int parts_ = 0;
};

// Registers the entries of the set-up file (the argument that follows "setup"; none or a
// switch: the default file). Failures of one entry are shown and the next entry goes on.
// Returns the albums made, in order.
std::vector<PhxCategory*> RegisterSetupEntries(PhxData& catalog, const char* setupFile, bool mi);

// When another album of the album's group has exactly its name, the name becomes its
// longest whole-character prefix that fits 255 bytes with "(n)", followed by "(n)", for
// the first n from 2 that no other album of the group has.
void MakeAlbumNameUnique(PhxCategory* album);
