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
  if (n == 0 || n >= sizeof path) return std::string();
  return std::string(path, sjis::FileNamePart(path) - path);
}

}  // namespace

void LoadProgramHelpName(HINSTANCE module) {
  if (gHelpName[0]) return;
  if (LoadStringA(module, kIdsHelpFileName, gHelpName, 14) <= 0) gHelpName[0] = 0;
}

const char* ProgramHelpName() { return gHelpName; }

// The help viewer shows an error box of its own for a missing file, so a missing file is
// not handed to it.
bool ShowHelp(HWND window, UINT command, ULONG_PTR data) {
  if (!gHelpName[0]) return false;
  const std::string file = (gHelpFolder.empty() ? ProgramFolderOfModule() : gHelpFolder) + gHelpName;
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  const bool popup = command == HELP_CONTEXTMENU || command == HELP_WM_HELP;
  const std::string path = popup ? file : file + kHelpWindowType;
  return (gViewer ? gViewer : &WinHelpA)(window, path.c_str(), command, data) != FALSE;
}

void SetHelpViewer(HelpViewerCall call, const char* folder) {
  gViewer = call;
  gHelpFolder = folder ? folder : "";
}

bool CloseHelp(HWND window) { return ShowHelp(window, HELP_QUIT, 0); }
