// What the base library needs of the application object. The application registers these
// while it lives (and clears them when it ends); before that every service here acts as
// the album program does before its application exists: locks only count, message boxes
// show nothing, commands go nowhere. Tests register their own windows the same way.
#pragma once
#include <windows.h>
#include <cstdint>

struct PhxAppLink {
  const char* title = nullptr;            // the program title: caption of every message box
  HWND (*mainWindow)() = nullptr;         // the main window's handle, 0 before it exists
  void (*restartMonitorTimer)() = nullptr;  // the frame's monitoring timer restart
  // Id of the current target of the album tree (selected node, else active album, else
  // the root group); isRoot tells whether it is the root group.
  uint32_t (*currentNodeId)(bool* isRoot) = nullptr;
  // The client layout's current album window and that window's pane (0 when none).
  HWND (*currentAlbumWindow)() = nullptr;
  HWND (*currentAlbumPane)() = nullptr;
  // True in the set-up run (the command line holds "setup").
  bool (*isSetupRun)() = nullptr;
  // The main frame's text field in the status bar: a text shown there, and emptied.
  void (*setStatusText)(const char* text) = nullptr;
  void (*clearStatusText)() = nullptr;
};

// The application's link, or none. The pointer is kept: the record must outlive its use.
void SetAppLink(const PhxAppLink* link);
const PhxAppLink* GetAppLink();

// The application's main window handle, 0 when there is no application or window.
HWND GetMainWindowHandle();

// Shows the text in the main frame's text field of the status bar; none (or an empty text)
// empties the field. Nothing without an application.
void ShowFrameStatusText(const char* text);
