// Test drives: a table of drive letters with type, volume and connection, put in place of
// the platform's answers for one test. Letters not in the table answer as the platform.
#pragma once
#include <map>
#include <string>

#include "albumbase/DriveQueries.h"

class FakeDrives : public DriveQueries {
 public:
  struct Drive {
    UINT type = DRIVE_FIXED;
    bool mounted = true;       // a volume can be read
    DWORD error = ERROR_NOT_READY;
    std::string label;
    uint32_t serial = 0;
    std::string connection;    // network drives
  };

  FakeDrives() { SetDriveQueries(this); }
  ~FakeDrives() override { SetDriveQueries(nullptr); }

  std::map<char, Drive> drives;

  UINT DriveType(const char* root) override {
    auto it = drives.find(Upper(root[0]));
    return it == drives.end() ? GetDriveTypeA(root) : it->second.type;
  }
  bool Volume(const char* root, std::string& label, uint32_t& serial, DWORD& error) override {
    auto it = drives.find(Upper(root[0]));
    if (it == drives.end()) {
      char name[MAX_PATH + 1] = {};
      DWORD sn = 0;
      if (!GetVolumeInformationA(root, name, sizeof name, &sn, nullptr, nullptr, nullptr, 0)) {
        error = GetLastError();
        return false;
      }
      label = name;
      serial = sn;
      return true;
    }
    if (!it->second.mounted) {
      error = it->second.error;
      label.clear();
      serial = 0;
      return false;
    }
    label = it->second.label;
    serial = it->second.serial;
    error = 0;
    return true;
  }
  bool Connection(const char* drive, std::string& name) override {
    auto it = drives.find(Upper(drive[0]));
    if (it == drives.end() || it->second.type != DRIVE_REMOTE) return false;
    name = it->second.connection;
    return !name.empty();
  }
  DWORD PresentDrives() override {
    DWORD mask = GetLogicalDrives();
    for (auto& d : drives) mask |= 1u << (d.first - 'A');
    return mask;
  }

 private:
  static char Upper(char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
};
