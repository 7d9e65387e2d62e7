// The platform's folder and file dialogs that PathInfo::Locate opens when the user agrees
// to look for a missing place; the program's own dialogs can take their place through
// SetLocateChooser.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxPath.h"

namespace {

// Selects the starting folder once the dialog exists. TRUE says that data is a path string, not an
// item list; it is the lParam set in ChooseFolder.
int CALLBACK StartAt(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
  return 0;
}

bool ChooseFolder(std::string& path) {
  char display[MAX_PATH] = {};
  BROWSEINFOA bi = {};
  bi.hwndOwner = GetMainWindowHandle();
  bi.pszDisplayName = display;
  // Limits the choice to folders of the file system, as others have no path to return.
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  bi.lpfn = StartAt;
  // The dialog reads this pointer while it is open, so path may change only after it has closed.
  bi.lParam = (LPARAM)path.c_str();
  LPITEMIDLIST list = SHBrowseForFolderA(&bi);
  if (!list) return false;
  char chosen[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListA(list, chosen) != 0;
  // The list belongs to the caller and is freed whether or not it gave a path.
  CoTaskMemFree(list);
  if (ok) path = chosen;
  return ok;
}

bool ChooseFile(std::string& path) {
  char file[MAX_PATH] = {};
  std::string name = GetFileNameOf(path.c_str());
  std::string folder = GetFolderOf(path.c_str());
  // The buffer carries the proposed name in and the chosen full path out; the folder goes
  // separately in lpstrInitialDir.
  CopyPath(file, name);
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetMainWindowHandle();
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  // OFN_NOCHANGEDIR keeps browsing from changing the current directory of the process.
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&ofn)) return false;
  path = file;
  return true;
}

}  // namespace

bool ChooseWithPlatformDialog(bool isFolder, std::string& path) {
  return isFolder ? ChooseFolder(path) : ChooseFile(path);
}
