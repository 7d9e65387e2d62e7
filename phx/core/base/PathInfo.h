// PathInfo: a remembered folder or file location with what identifies its medium: the
// drive type and, for local drives, the volume label and serial number, for network
// drives the connection name. With it a CD read in another drive, or a share mapped to
// another letter (or to none), is followed to its new place; otherwise the user is asked
// to insert the right disk or to look for the place. Drive facts come from DriveQueries.
//
// Stored form: path string, drive type int32, medium name string, serial uint32. The
// folder flag is not stored: the owner sets it.
#pragma once
#include <cstdint>
#include <string>

class ifile;
class ofile;

class PathInfo {
 public:
  static constexpr int32_t kNoDriveLetter = -1;

  PathInfo() = default;
  PathInfo(const char* path, bool isFolder);

  bool IsFolder() const { return folder_ != 0; }
  void SetFolder(bool isFolder) { folder_ = isFolder ? 1 : 0; }
  const std::string& Path() const { return path_; }
  int32_t DriveType() const { return driveType_; }
  const std::string& MediumName() const { return medium_; }
  uint32_t Serial() const { return serial_; }

  // Stores the path without one trailing '\' and reads its drive's identity.
  void SetPath(const char* path);
  // A file location in the same place as other (its folder, or its own path for a folder).
  void SetSibling(const PathInfo& other, const char* fileName);
  bool Equals(const PathInfo& other) const;

  // Follows a moved medium; false when the place cannot be reached (told when asking).
  bool Relocate(bool ask, bool* changed = nullptr);
  // Relocate, then the existence test; the user is told but not asked to look.
  bool CheckAvailable(bool ask, bool* changed = nullptr);
  // Relocate, then asks the user to look for a missing place (or a wrong removable disk).
  bool Locate(bool ask, bool* changed = nullptr);
  // Whether path names this place, both sides first relocated without asking.
  bool IsSameAs(const char* path, bool* changed = nullptr);

  void Read(ifile& file);
  void Write(ofile& file) const;

 private:
  bool Exists(bool ask) const;
  std::string Root() const;
  void TellMedium(unsigned namedId, unsigned plainId) const;
  void TellReadError(unsigned long error) const;

  uint8_t folder_ = 0;
  std::string path_;
  int32_t driveType_ = kNoDriveLetter;
  std::string medium_;
  uint32_t serial_ = 0;
};

// The choice Locate offers when the place is missing: a folder or file dialog opened on
// the current path; true with the chosen place, false when cancelled.
using LocateChooser = bool (*)(bool isFolder, std::string& path);
void SetLocateChooser(LocateChooser chooser);  // none: the platform's dialogs
bool ChooseWithPlatformDialog(bool isFolder, std::string& path);

// Drive look-ups ('\0' when none).
char FindDriveBySerial(unsigned type, uint32_t serial);
char FindDriveByConnection(const std::string& name);
// The drive form of a network path whose share is mapped to a letter; false when none is.
bool ToDrivePath(const std::string& networkPath, std::string& out);
