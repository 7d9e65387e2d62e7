/*
 * Gives the program its access to the main window, the cursor and desktop, menus, the command line
 * and system libraries. Functions that need the main window or the current node ask for it at each
 * call and fall back to a neutral result when there is none. Library look-ups build full paths
 * from the program or system folder, and the common-controls version read through such a path is
 * kept in a function-local static for the rest of the run.
 */
#include "albumbase/PhxWindowServices.h"

#include <shlwapi.h>
#include <stdlib.h>

#include <cstring>

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "platform/Scoped.h"

void PostMainCommand(UINT id) {
  if (HWND w = GetMainWindowHandle()) PostMessageA(w, WM_COMMAND, id, 0);
}

LRESULT SendMainCommand(UINT id) {
  HWND w = GetMainWindowHandle();
  return w ? SendMessageA(w, WM_COMMAND, id, 0) : 0;
}

uint32_t GetCurrentNodeId(bool* isRoot) {
  const PhxAppLink* app = GetAppLink();
  bool root = true;
  uint32_t id = kRootFolderGroupId;
  if (app && app->currentNodeId) {
    // Cleared before the call, so a callback that leaves the flag alone reports a node other than
    // the root.
    root = false;
    id = app->currentNodeId(&root);
  }
  if (isRoot) *isRoot = root;
  return id;
}

void PostCommandToDialog(HWND window, UINT command) {
  // GetParent gives the owner of a popup window, so the walk also climbs out of owned popups.
  for (HWND w = window; w; w = ::GetParent(w)) {
    char cls[16] = {};
    ::GetClassNameA(w, cls, sizeof cls);
    if (std::strcmp(cls, "#32770") == 0) {
      ::PostMessageA(w, WM_COMMAND, command, 0);
      return;
    }
  }
}

void GetWorkArea(RECT& rect) {
  rect = RECT{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0)) rect = RECT{};
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
    rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void PlaceWindowAtCursor(HWND window) {
  RECT r;
  POINT cursor;
  if (!GetWindowRect(window, &r) || !GetCursorPos(&cursor)) return;
  int w = r.right - r.left, h = r.bottom - r.top;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int x = cursor.x - w / 2, y = cursor.y - h / 2;
  // A window 300 wide with the cursor at sw - 2 would start at sw - 152 and end past the edge, so
  // it moves to sw - 300.
  if (w < sw && x + w > sw) x = sw - w;
  if (h < sh && y + h > sh) y = sh - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsUserInputMessage(UINT m) {
  // The mouse range ends at 0x209, so the wheel message 0x20A does not count.
  return (m >= 0x100 && m <= 0x108) || (m >= 0x200 && m <= 0x209) || (m >= 0xA0 && m <= 0xA9) ||
         m == WM_COMMAND || m == WM_SYSCOMMAND;
}

int FindMenuItemPos(HMENU menu, UINT id) {
  // A failed count of -1 skips the loop and gives -1. Entries that open a submenu have no id of
  // their own, and nested menus are not searched.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i)
    if (GetMenuItemID(menu, i) == id) return i;
  return -1;
}

int FindSubMenuPos(HMENU menu, UINT id) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (sub && FindMenuItemPos(sub, id) >= 0) return i;
  }
  return -1;
}

HMENU FindMainMenuPopup(UINT id) {
  HWND w = GetMainWindowHandle();
  HMENU bar = w ? GetMenu(w) : nullptr;
  if (!bar) return nullptr;
  int pos = FindSubMenuPos(bar, id);
  return pos >= 0 ? GetSubMenu(bar, pos) : nullptr;
}

CmdArgs::CmdArgs() : argc(__argc), argv(__argv) {}

int CountSwitches(const CmdArgs& args) {
  int n = 0;
  for (int i = 1; i < args.argc; ++i)
    if (args.argv[i] && (args.argv[i][0] == '/' || args.argv[i][0] == '-')) ++n;
  return n;
}

const char* GetSwitchValue(const CmdArgs& args, const char* name) {
  // Stops one short of the end so that i + 1 is still an argument; the value is returned even when
  // it looks like a switch itself.
  for (int i = 1; i < args.argc - 1; ++i) {
    const char* a = args.argv[i];
    if (a && (a[0] == '/' || a[0] == '-') && std::strcmp(a + 1, name) == 0) return args.argv[i + 1];
  }
  return nullptr;
}

std::string SystemLibraryPath(const char* fileName) {
  char folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryA(folder, sizeof folder);
  // When the buffer is too small the call returns the size it needs, so n >= sizeof folder means
  // that folder holds no path.
  if (n == 0 || n >= sizeof folder) return std::string();
  return JoinPath(folder, fileName);
}

std::string FindProgramLibrary(const char* fileName) {
  std::string inProgram = GetProgramFolder() + fileName;
  if (FileExists(inProgram.c_str())) return inProgram;
  std::string inSystem = SystemLibraryPath(fileName);
  if (!inSystem.empty() && FileExists(inSystem.c_str())) return inSystem;
  return std::string();
}

bool ReadLibraryVersion(const char* libraryPath, int& major, int& minor) {
  // Set first, so that every failure below leaves 4.0.
  major = 4;
  minor = 0;
  ScopedModule module(LoadLibraryExA(libraryPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return false;
  auto fn = reinterpret_cast<DLLGETVERSIONPROC>(GetProcAddress(module.Get(), "DllGetVersion"));
  bool ok = false;
  if (fn) {
    DLLVERSIONINFO info = {};
    // The size of DLLVERSIONINFO, five DWORDs; it tells the library which form of the record it
    // gets.
    info.cbSize = 20;
    if (SUCCEEDED(fn(&info))) {
      major = (int)info.dwMajorVersion;
      minor = (int)info.dwMinorVersion;
      ok = true;
    }
  }
  return ok;
}

namespace {
struct ControlsVersion {
  int major = 4, minor = 0;
  ControlsVersion() { ReadLibraryVersion(SystemLibraryPath("comctl32.dll").c_str(), major, minor); }
};
const ControlsVersion& Version() {
  static ControlsVersion v;
  return v;
}
}  // namespace

int CommonControlsMajorVersion() { return Version().major; }
int CommonControlsMinorVersion() { return Version().minor; }
bool IsCommonControlsBefore470() {
  return Version().major < 4 || (Version().major == 4 && Version().minor < 70);
}
