/*
 * Keeps the program's folder in file-wide state and runs the start-up checks. SetProgramFolderFrom
 * has to come before EnsureDatabaseFolder, which returns false while no folder is set; the version
 * and switch checks use none of that state.
 */
#include "phx/app/PhxStartup.h"

#include <windows.h>

#include "framework/CommandLineScan.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxWindowServices.h"

namespace {

// Kept apart from the text because a folder that is set may still be empty.
bool gFolderSet = false;
std::string gFolder;

}  // namespace

void SetProgramFolderFrom(const char* programPath) {
  gFolderSet = false;
  gFolder.clear();
  if (!programPath || !*programPath) return;
  PathParts p = SplitPath(programPath);
  gFolder = p.drive + p.folder;
  gFolderSet = true;
}

void ClearProgramFolder() {
  gFolderSet = false;
  gFolder.clear();
}

const char* GetProgramFolderPath() { return gFolderSet ? gFolder.c_str() : nullptr; }

// 4.71 is too old; 4.72 and 5.0 pass.
bool IsCommonControlsVersionTooOld(int major, int minor) { return major < 4 || (major == 4 && minor < 72); }

bool IsCommonControlsTooOld() {
  return IsCommonControlsVersionTooOld(CommonControlsMajorVersion(), CommonControlsMinorVersion());
}

bool EnsureDatabaseFolder() {
  const char* folder = GetProgramFolderPath();
  if (!folder) return false;
  std::string doc = std::string(folder) + "DOC\\";
  RemoveBackslash(&doc[0]);
  // RemoveBackslash edits the buffer without changing the string's size, so the string is rebuilt
  // up to its terminator.
  doc = doc.c_str();
  const DWORD attributes = GetFileAttributesA(doc.c_str());
  // A plain file named DOC falls through to CreateDirectoryA, which then fails.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateDirectoryA(doc.c_str(), &sa) != 0;
}

bool IsSetupMode(int argc, char** argv) { return HasCommandSwitch(argc, argv, "setup"); }

bool IsSwitch(const char* arg) { return arg && (arg[0] == '/' || arg[0] == '-'); }
