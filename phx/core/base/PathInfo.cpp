/*
 * Remembers where a folder or file lies and on what medium, and finds it again when drive letters
 * change. SetPath stores the path and asks Drives() for the type and the volume or connection;
 * Relocate compares these with the present drives and passes a changed path back through SetPath.
 * CheckAvailable and Locate add an existence test and differ in what follows a missing place: a
 * message, or a question and a chooser. That chooser is one pointer shared by all objects.
 */
#include "phx/core/base/PathInfo.h"

#include <windows.h>

#include "albumbase/DriveQueries.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxText.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {

LocateChooser gChooser = nullptr;

bool HasDriveLetter(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

std::string RootOf(char letter) { return std::string(1, letter) + ":\\"; }

// Converts in place, so the byte length stays the same and an offset found in the result also fits
// the original text.
std::string Upper(const std::string& s) {
  std::string u = s;
  sjis::ToUpper(&u[0]);
  return u;
}

}  // namespace

void SetLocateChooser(LocateChooser chooser) { gChooser = chooser; }

char FindDriveBySerial(unsigned type, uint32_t serial) {
  // 0 stands for an unread serial, as SetPath leaves it, and so matches no drive.
  if (serial == 0) return 0;
  DWORD present = Drives().PresentDrives();
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    // Bit 0 is drive A, so E is bit 4, 0x10.
    if (!(present & (1u << (letter - 'A')))) continue;
    std::string root = RootOf(letter);
    // The type is compared first, so volumes of other drive types are not read.
    if (Drives().DriveType(root.c_str()) != type) continue;
    std::string label;
    uint32_t sn = 0;
    DWORD error = 0;
    if (Drives().Volume(root.c_str(), label, sn, error) && sn == serial) return letter;
  }
  return 0;
}

char FindDriveByConnection(const std::string& name) {
  if (name.empty()) return 0;
  DWORD present = Drives().PresentDrives();
  // Goes up from A, so the lowest letter wins when a share is mapped twice; the search by serial
  // starts at Z.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!(present & (1u << (letter - 'A')))) continue;
    std::string drive = std::string(1, letter) + ":", connection;
    if (Drives().Connection(drive.c_str(), connection) &&
        sjis::EqualsNoCase(connection.c_str(), name.c_str()))
      return letter;
  }
  return 0;
}

// Example: with P: connected to \\srv\photos, \\srv\photos\ソ leaves the rest \ソ and becomes P:\ソ.
// The comparison uses upper case, but the rest is cut from the original, so its spelling is kept.
bool ToDrivePath(const std::string& networkPath, std::string& out) {
  std::string path = Upper(networkPath);
  DWORD present = Drives().PresentDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!(present & (1u << (letter - 'A')))) continue;
    std::string drive = std::string(1, letter) + ":", connection;
    if (!Drives().Connection(drive.c_str(), connection)) continue;
    std::string name = Upper(WithoutBackslash(connection));
    if (name.empty() || path.compare(0, name.size(), name) != 0) continue;
    std::string rest = networkPath.substr(name.size());
    // Only a whole share name matches: \\srv\photos is not the start of \\srv\photos2.
    if (!rest.empty() && rest[0] != '\\') continue;
    out = rest.empty() ? drive : JoinWithBackslash(drive.c_str(), rest.c_str());
    return true;
  }
  return false;
}

PathInfo::PathInfo(const char* path, bool isFolder) : folder_(isFolder ? 1 : 0) { SetPath(path); }

std::string PathInfo::Root() const {
  return HasDriveLetter(path_) ? RootOf(path_[0]) : std::string();
}

// The path is stored even when its drive cannot be read; only the identity then stays empty. Name
// and serial are cleared first so that nothing of the former drive remains.
void PathInfo::SetPath(const char* path) {
  path_ = WithoutBackslash(path ? path : "");
  medium_.clear();
  serial_ = 0;
  if (!HasDriveLetter(path_)) {
    driveType_ = kNoDriveLetter;
    return;
  }
  std::string root = Root();
  driveType_ = (int32_t)Drives().DriveType(root.c_str());
  if (driveType_ == DRIVE_REMOTE) {
    // The connection is asked for by the bare drive, "N:", while type and volume take the root,
    // "N:\".
    std::string drive = path_.substr(0, 2);
    if (!Drives().Connection(drive.c_str(), medium_)) medium_.clear();
    return;
  }
  DWORD error = 0;
  if (!Drives().Volume(root.c_str(), medium_, serial_, error)) {
    medium_.clear();
    serial_ = 0;
  }
}

// Copies the identity from other instead of asking the drive, so it works with the disk removed
// and keeps the remembered serial.
void PathInfo::SetSibling(const PathInfo& other, const char* fileName) {
  folder_ = 0;
  std::string folder = other.IsFolder() ? other.path_ : GetFolderOf(other.path_.c_str());
  path_ = WithoutBackslash(JoinPath(folder.c_str(), fileName));
  driveType_ = other.driveType_;
  medium_ = other.medium_;
  serial_ = other.serial_;
}

bool PathInfo::Equals(const PathInfo& o) const {
  if (folder_ != o.folder_ || driveType_ != o.driveType_) return false;
  if (!sjis::EqualsNoCase(path_.c_str(), o.path_.c_str())) return false;
  // Only media that can be swapped under the same letter are told apart by serial; the medium name
  // is not compared.
  if (driveType_ == DRIVE_REMOVABLE || driveType_ == DRIVE_CDROM) return serial_ == o.serial_;
  return true;
}

void PathInfo::TellMedium(unsigned namedId, unsigned plainId) const {
  if (medium_.empty()) ShowMessageRes(plainId);
  else ShowMessageResFormat(namedId, medium_.c_str());
}

void PathInfo::TellReadError(unsigned long error) const {
  if (error == ERROR_NOT_READY) TellMedium(kMsgInsertNamedDisk, kMsgInsertDisk);
  else ShowMessageRes(kMsgDiskAccess);
}

// changed is set to true on a move but not reset otherwise, so the caller has to start it at
// false. Fixed and removable drives pass without a check.
bool PathInfo::Relocate(bool ask, bool* changed) {
  // A stored drive type is followed only on a path with a drive letter; a stored form whose
  // path has none (damaged, or made elsewhere) is a network path whatever its type says.
  if (!HasDriveLetter(path_)) {
    std::string drivePath;
    if (ToDrivePath(path_, drivePath)) {
      SetPath(drivePath.c_str());
      if (changed) *changed = true;
    }
    return true;
  }
  if (driveType_ == DRIVE_CDROM) {
    std::string root = Root(), label;
    uint32_t serial = 0;
    DWORD error = 0;
    bool read = !root.empty() && Drives().Volume(root.c_str(), label, serial, error);
    // The remembered letter is tried first, so a disc still in its place is not moved to another
    // drive.
    if (read && serial == serial_) return true;
    if (char letter = FindDriveBySerial(DRIVE_CDROM, serial_)) {
      std::string moved = path_;
      moved[0] = letter;
      SetPath(moved.c_str());
      if (changed) *changed = true;
      return true;
    }
    if (ask) {
      // A successful read means that another disc is in the drive; otherwise the error decides
      // what is told.
      if (read) TellMedium(kMsgWrongNamedDisk, kMsgWrongDisk);
      else TellReadError(error);
    }
    return false;
  }
  if (driveType_ == DRIVE_REMOTE) {
    std::string drive = path_.substr(0, 2), connection;
    bool connected = Drives().Connection(drive.c_str(), connection);
    if (connected && sjis::EqualsNoCase(connection.c_str(), medium_.c_str())) return true;
    if (medium_.empty()) return true;  // nothing to follow
    std::string moved;
    if (char letter = FindDriveByConnection(medium_)) {
      moved = path_;
      moved[0] = letter;
    } else {
      // Skips the two characters of the drive: N:\表 on \\srv\photos becomes \\srv\photos\表.
      moved = JoinWithBackslash(medium_.c_str(), path_.c_str() + 2);
    }
    // Copied first because SetPath clears medium_.
    std::string name = medium_;
    SetPath(moved.c_str());
    if (driveType_ == kNoDriveLetter) medium_ = name;  // the network form keeps its share
    if (changed) *changed = true;
    return true;
  }
  return true;
}

bool PathInfo::Exists(bool ask) const {
  if (ask) return folder_ ? PathExists(path_.c_str()) : FileExists(path_.c_str());
  // Has to live until the return value is worked out, as the test itself would raise the box.
  QuietDriveErrors quiet;  // an empty drive answers false without a system box
  return folder_ ? PathExists(path_.c_str()) : FileExists(path_.c_str());
}

bool PathInfo::CheckAvailable(bool ask, bool* changed) {
  // A removable disk is not looked for under other letters: the one in the remembered drive must
  // have the stored serial. Relocate does not check this type, hence the separate branch.
  if (driveType_ == DRIVE_REMOVABLE) {
    std::string root = Root(), label;
    uint32_t serial = 0;
    DWORD error = 0;
    if (!Drives().Volume(root.c_str(), label, serial, error)) {
      if (ask) TellReadError(error);
      return false;
    }
    if (serial != serial_) {
      if (ask) TellMedium(kMsgWrongNamedDisk, kMsgWrongDisk);
      return false;
    }
  } else if (!Relocate(ask, changed)) {
    return false;
  }
  if (Exists(ask)) return true;
  if (ask) ShowMessageRes(folder_ ? kMsgNoSuchFolder : kMsgNoSuchFile);
  return false;
}

bool PathInfo::Locate(bool ask, bool* changed) {
  // A CD that is not found ends here with at most a message; the question below is not put for it.
  if (!Relocate(ask, changed)) return false;
  bool wrongDisk = false;
  if (driveType_ == DRIVE_REMOVABLE) {
    std::string label;
    uint32_t serial = 0;
    DWORD error = 0;
    // An unreadable drive counts as serial 0 and so as the wrong disk when a serial is remembered.
    if (!Drives().Volume(Root().c_str(), label, serial, error)) serial = 0;
    wrongDisk = serial != serial_;
  }
  // On a wrong disk even an existing path does not count, as it may be a namesake.
  if (!wrongDisk && Exists(ask)) return true;
  if (!ask) return false;
  std::string shown = folder_ ? path_ : GetFileNameOf(path_.c_str());
  unsigned question = folder_ ? kMsgLookForFolder : kMsgLookForFile;
  if (!AskYesNoResFormat(MB_ICONQUESTION, question, TruncateWithEllipsis(shown.c_str(), 50).c_str()))
    return false;
  // Each new dialog starts from the last choice. path_ stays untouched until a chosen place
  // exists, so giving up leaves the object as it was.
  std::string chosen = path_;
  for (;;) {
    bool ok = gChooser ? gChooser(folder_ != 0, chosen) : ChooseWithPlatformDialog(folder_ != 0, chosen);
    if (!ok) return false;
    bool there = folder_ ? PathExists(chosen.c_str()) : FileExists(chosen.c_str());
    if (there) break;
    std::string again = folder_ ? chosen : GetFileNameOf(chosen.c_str());
    if (!AskYesNoResFormat(MB_ICONQUESTION, question, TruncateWithEllipsis(again.c_str(), 50).c_str()))
      return false;
  }
  SetPath(chosen.c_str());
  if (changed) *changed = true;
  return true;
}

bool PathInfo::IsSameAs(const char* path, bool* changed) {
  if (!path) return false;
  if (FolderExists(path) != (folder_ != 0)) return false;
  PathInfo other(path, folder_ != 0);
  if (other.driveType_ != driveType_) return false;
  other.Relocate(false);
  // This can move the object itself, which is what changed reports.
  Relocate(false, changed);
  return Equals(other);
}

// The members are set only after all four values are read. The drives are not asked, so the stored
// identity remains for Relocate to compare; the folder flag keeps the owner's value.
void PathInfo::Read(ifile& file) {
  char path[kPathSize];
  file.ReadString(path, sizeof path);
  int32_t type = file.ReadInt();
  std::string medium;
  file.ReadString(medium);
  uint32_t serial = file.ReadUInt();
  path_ = path;
  driveType_ = type;
  medium_ = medium;
  serial_ = serial;
}

// The order must match Read.
void PathInfo::Write(ofile& file) const {
  file.WriteString(path_);
  file.WriteInt(driveType_);
  file.WriteString(medium_);
  file.WriteUInt(serial_);
}
