// What the class library asks about the platform: its version, whether it is of the NT
// family, and whether it has the three-dimensional user interface and the newer shell
// (every system with a major version of 4 or more).
#pragma once
#include <windows.h>

class TSystem {
 public:
  static DWORD GetMajorVersion() { return Version().dwMajorVersion; }
  static bool IsNT() { return Version().dwPlatformId == VER_PLATFORM_WIN32_NT; }
  static bool Has3dUI() { return GetMajorVersion() >= 4; }
  static bool HasNewShell() { return GetMajorVersion() >= 4; }

 private:
  static const OSVERSIONINFOA& Version() {
    static OSVERSIONINFOA info = [] {
      OSVERSIONINFOA v = {};
      v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      ::GetVersionExA(&v);
#pragma GCC diagnostic pop
      return v;
    }();
    return info;
  }
};
