/*
 * Answers the drive questions with Win32 and WNet calls and keeps the one pointer through which
 * callers reach them. Drives() returns the object SetDriveQueries installed last, or the built-in
 * platform object at start, so a replacement serves from the next Drives() call on.
 */
#include "albumbase/DriveQueries.h"

#include <winnetwk.h>

#include "albumbase/PhxPath.h"

namespace {

class PlatformDrives : public DriveQueries {
 public:
  UINT DriveType(const char* root) override { return GetDriveTypeA(root); }

  bool Volume(const char* root, std::string& label, uint32_t& serial, DWORD& error) override {
    char name[MAX_PATH + 1] = {};
    DWORD sn = 0, maxLen = 0, flags = 0;
    if (!GetVolumeInformationA(root, name, sizeof name, &sn, &maxLen, &flags, nullptr, 0)) {
      // Read before anything else runs, since a later system call could replace the thread's last
      // error.
      error = GetLastError();
      label.clear();
      serial = 0;
      return false;
    }
    label = name;
    serial = sn;
    error = 0;
    return true;
  }

  bool Connection(const char* drive, std::string& name) override {
    // Takes the letter alone, so "X:\" is asked as "X:", the form WNetGetConnection expects.
    char local[3] = {drive[0], ':', 0};
    char remote[MAX_PATH] = {};
    DWORD size = sizeof remote;
    if (WNetGetConnectionA(local, remote, &size) != NO_ERROR) {
      name.clear();
      return false;
    }
    name = WithoutBackslash(remote);
    return true;
  }

  DWORD PresentDrives() override { return GetLogicalDrives(); }
};

PlatformDrives gPlatform;
DriveQueries* gQueries = &gPlatform;

}  // namespace

DriveQueries& Drives() { return *gQueries; }
// Null falls back to gPlatform, so gQueries is never null and Drives() can dereference it
// unchecked.
void SetDriveQueries(DriveQueries* queries) { gQueries = queries ? queries : &gPlatform; }
