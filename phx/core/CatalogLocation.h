// The remembered location of albums and entries (folder flag, path, drive type, medium name,
// volume serial) as the catalog uses it. The base library's PathInfo is used when it is
// there; until then this minimal form keeps the same stored form: path string, drive type,
// medium name string, volume serial.
#pragma once
#if __has_include("phx/core/PathInfo.h")
#include "phx/core/PathInfo.h"
#else
#include <windows.h>

#include <cstdint>
#include <string>

#include "phx/core/ifile.h"
#include "phx/core/ofile.h"
#include "phx/core/PhxPath.h"
#include "phx/core/PhxSjis.h"

class PathInfo {
 public:
  PathInfo() = default;
  PathInfo(const char* path, bool isFolder) : folder_(isFolder) { SetPath(path); }
  void SetFolder(bool on) { folder_ = on; }
  bool IsFolder() const { return folder_; }
  const std::string& Path() const { return path_; }
  int32_t DriveType() const { return driveType_; }
  void SetPath(const char* path) {
    path_ = WithoutBackslash(path ? path : "");
    medium_.clear();
    serial_ = 0;
    if (path_.size() >= 2 && path_[1] == ':' && !sjis::IsLeadByte(static_cast<unsigned char>(path_[0]))) {
      const std::string root = path_.substr(0, 2) + "\\";
      driveType_ = static_cast<int32_t>(GetDriveTypeA(root.c_str()));
      char label[MAX_PATH] = {};
      DWORD serial = 0;
      if (driveType_ != DRIVE_REMOTE &&
          GetVolumeInformationA(root.c_str(), label, MAX_PATH, &serial, nullptr, nullptr, nullptr, 0)) {
        medium_ = label;
        serial_ = serial;
      }
    } else {
      driveType_ = -1;
    }
  }
  bool Equals(const PathInfo& o) const {
    if (folder_ != o.folder_ || driveType_ != o.driveType_ || lstrcmpiA(path_.c_str(), o.path_.c_str()) != 0)
      return false;
    return !(driveType_ == DRIVE_REMOVABLE || driveType_ == DRIVE_CDROM) || serial_ == o.serial_;
  }
  void Read(ifile& file) {
    file.ReadString(path_);
    driveType_ = file.ReadInt();
    file.ReadString(medium_);
    serial_ = file.ReadUInt();
  }
  void Write(ofile& file) const {
    file.WriteString(path_);
    file.WriteInt(driveType_);
    file.WriteString(medium_);
    file.WriteUInt(serial_);
  }

 private:
  bool folder_ = true;
  std::string path_;
  int32_t driveType_ = -1;
  std::string medium_;
  uint32_t serial_ = 0;
};
#endif
