// The platform's answers about drives: type, volume label and serial, network connection
// name and the drives present. Remembered locations and the drive-root tests ask only
// through this interface, so tests can play a CD moving to another drive letter, a disk
// being swapped or a share being mapped to another letter.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

class DriveQueries {
 public:
  virtual ~DriveQueries() = default;
  // GetDriveType of a root such as "C:\" (DRIVE_UNKNOWN .. DRIVE_RAMDISK).
  virtual UINT DriveType(const char* root) = 0;
  // Label and serial of the volume in root; on failure false with the system's error.
  virtual bool Volume(const char* root, std::string& label, uint32_t& serial, DWORD& error) = 0;
  // The network connection name of a drive ("X:"), without trailing backslash.
  virtual bool Connection(const char* drive, std::string& name) = 0;
  // Bit n set when drive letter 'A'+n is present.
  virtual DWORD PresentDrives() = 0;
};

// The queries in use: the platform's, unless a test has put its own in place.
DriveQueries& Drives();
// Puts other queries in place (none: the platform's again). The object must outlive its use.
void SetDriveQueries(DriveQueries* queries);

// Runs with the system's critical-error boxes (insert a disk ...) switched off.
class QuietDriveErrors {
 public:
  QuietDriveErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietDriveErrors() { SetErrorMode(old_); }
  QuietDriveErrors(const QuietDriveErrors&) = delete;
  QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;

 private:
  UINT old_;
};
