/*
 * Finds the help file and opens it in the help viewer. LoadProgramHelpName must run first: until a
 * name is loaded the path is empty and each request answers false. Requests then pass through
 * CallHelpViewer, which checks for the file before calling the viewer.
 */
#include "rtx/core/base/ProgramHelpFile.h"

#include <string>

#include "platform/Sjis.h"
#include "rtx/core/base/BaseTexts.h"

namespace {

char gHelpName[15] = {};
HelpViewerCall gViewer = nullptr;
std::string gHelpFolder;

std::string ProgramFolderOfModule() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result as large as the buffer means the path was cut off, so it is not used.
  if (n == 0 || n >= sizeof path) return std::string();
  return sjis::FolderOf(path);
}

}  // namespace

void LoadProgramHelpName(HINSTANCE module) {
  if (gHelpName[0]) return;
  // The limit of 14 includes the terminating zero, hence 13 characters. A failed load leaves the
  // name empty, so a later call tries again.
  if (LoadStringA(module, kIdsHelpFileName, gHelpName, 14) <= 0) gHelpName[0] = 0;
}

const char* ProgramHelpName() { return gHelpName; }

namespace {

std::string HelpFilePath() {
  if (!gHelpName[0]) return std::string();
  // Folder and name are joined as they are, so a folder given to SetHelpViewer must end with a
  // separator.
  return (gHelpFolder.empty() ? ProgramFolderOfModule() : gHelpFolder) + gHelpName;
}

// The help viewer shows an error box of its own for a missing file, so a missing file is
// never handed to it: every call goes through here.
bool CallHelpViewer(HWND window, bool inWindowType, UINT command, ULONG_PTR data) {
  if (!ProgramHelpInstalled()) return false;
  const std::string file = HelpFilePath();
  // The window type is added only after the file check, as it is no part of the file's name.
  const std::string path = inWindowType ? file + kHelpWindowType : file;
  return (gViewer ? gViewer : &WinHelpA)(window, path.c_str(), command, data) != FALSE;
}

}  // namespace

bool ProgramHelpInstalled() {
  const std::string file = HelpFilePath();
  return !file.empty() && GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ShowHelp(HWND window, UINT command, ULONG_PTR data) {
  const bool popup = command == HELP_CONTEXTMENU || command == HELP_WM_HELP;
  return CallHelpViewer(window, !popup, command, data);
}

bool ShowHelpFile(HWND window, UINT command, ULONG_PTR data) { return CallHelpViewer(window, false, command, data); }

void SetHelpViewer(HelpViewerCall call, const char* folder) {
  gViewer = call;
  gHelpFolder = folder ? folder : "";
}

bool CloseHelp(HWND window) { return ShowHelp(window, HELP_QUIT, 0); }
