// The stand-in TWAIN source behind Wine's source manager and the manager file in the
// Windows folder, installed for one test and taken away after (programs that use it share
// the LOCK twainfiles). config: the stand-in source's settings file (TWAIN_STANDIN).
#pragma once
#include <windows.h>

#include <string>

#include "platform/testing/SuiteTest.h"

namespace driver {

class InstalledScanner {
 public:
  explicit InstalledScanner(const std::string& config) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    manager_ = std::string(windows) + "\\TWAIN_32.DLL";
    source_ = std::string(windows) + "\\twain_64\\sane.ds";
    CopyFileA(source_.c_str(), (source_ + ".suite").c_str(), FALSE);
    CopyFileA((suitetest::ProgramFolder() + "\\twainsource\\STANDIN.DS").c_str(), source_.c_str(), FALSE);
    suitetest::WriteAll(manager_, "MZ", 2);
    SetEnvironmentVariableA("TWAIN_STANDIN", config.c_str());
  }
  ~InstalledScanner() {
    DeleteFileA(manager_.c_str());
    CopyFileA((source_ + ".suite").c_str(), source_.c_str(), FALSE);
    DeleteFileA((source_ + ".suite").c_str());
    SetEnvironmentVariableA("TWAIN_STANDIN", nullptr);
  }
  InstalledScanner(const InstalledScanner&) = delete;
  InstalledScanner& operator=(const InstalledScanner&) = delete;

 private:
  std::string manager_, source_;
};

}  // namespace driver
