// The tests' way to the test plug-ins: the program folder in a temporary folder, slot 1
// set to one of the plug-in folders the build made, and the scan run to its end as the
// frame's timer runs it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/testing/SuiteTest.h"
#include "rtx/core/PluginFolders.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/plugins/PSFilterManager.h"

namespace plugintest {

// build/tests/filterplugins/<name>, where the tests run.
inline std::string TestPluginFolder(const char* name) {
  char here[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, here);
  return std::string(here) + "\\filterplugins\\" + name;
}

// Points slot 1 at the folder (enabled or not) and scans all five slots; the steps taken.
inline int Scan(const char* folder, bool enabled = true) {
  SetFilterPluginFolder(1, TestPluginFolder(folder).c_str());
  PluginFolderEnable.Set(enabled ? 1 : 0);
  RestartPluginScan();
  int steps = 1;
  while (ScanPluginFoldersStep()) ++steps;
  return steps;
}

// The sorted index of a plug-in by name; -1 when none.
inline int IndexOf(const char* name) {
  PSFilterManager* m = ThePSFilterManager();
  for (int i = 0; i < m->Count(); ++i)
    if (std::string(m->GetName(i)) == name) return i;
  return -1;
}

}  // namespace plugintest
