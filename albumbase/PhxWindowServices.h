// Window services shared by every part of the album program: commands to the main window,
// the current node of the album tree, the work area and cursor placement, menu look-ups,
// the user-input message test of the input block, the command line and the version of
// the platform's common-controls library.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

void PostMainCommand(UINT id);
LRESULT SendMainCommand(UINT id);
// The selected node of the tree pane, else the active album, else the root group 0x100000.
uint32_t GetCurrentNodeId(bool* isRoot = nullptr);
constexpr uint32_t kRootFolderGroupId = 0x100000;

// Posts the command to the first dialog among the window and its parents.
void PostCommandToDialog(HWND window, UINT command);

// The desktop work area, or the whole screen when none can be had.
void GetWorkArea(RECT& rect);
// Centres the window on the mouse position and keeps it on the screen.
void PlaceWindowAtCursor(HWND window);
// Keyboard, mouse, non-client mouse, WM_COMMAND and WM_SYSCOMMAND messages.
bool IsUserInputMessage(UINT message);

// Position of the item with id, searched from the last item to the first; -1 when absent.
int FindMenuItemPos(HMENU menu, UINT id);
// The first popup of the main window's menu bar that holds id; none otherwise.
HMENU FindMainMenuPopup(UINT id);
// Position of the first popup of menu that holds id; -1 otherwise.
int FindSubMenuPos(HMENU menu, UINT id);

// The command-line record: the run-time library's argument count and vector.
struct CmdArgs {
  int32_t argc = 0;
  char** argv = nullptr;
  CmdArgs();  // from the run-time library
  CmdArgs(int count, char** vector) : argc(count), argv(vector) {}
};
// Arguments after the program name that begin with '/' or '-'.
int CountSwitches(const CmdArgs& args);
// The argument after the first "/name" or "-name" (name compared with case); none when
// absent or when the switch is the last argument.
const char* GetSwitchValue(const CmdArgs& args, const char* name);

// The common-controls library's version, read once (4.0 when it does not tell).
int CommonControlsMajorVersion();
int CommonControlsMinorVersion();
bool IsCommonControlsBefore470();
// Reads the version through "DllGetVersion" of the library at a full path; false (and
// 4.0) when the library or its export is missing.
bool ReadLibraryVersion(const char* libraryPath, int& major, int& minor);
// A system library's full path (the system folder), so that no other folder is searched.
std::string SystemLibraryPath(const char* fileName);
// An optional library the program may use: its full path in the program folder, else in
// the system folder, else empty. Never a bare name, whose search would include the
// current folder (a photo folder may hold anything).
std::string FindProgramLibrary(const char* fileName);
