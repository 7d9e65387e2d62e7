// The main window's own commands on the album windows and the catalog: the sort orders (from
// the menu, the tool bar's sort button and the detail view's column headers), undo and redo
// of the catalog's last edit, the marks of the active pane, its cell size and view mode, the
// refresh, one album window only, the album tree's split, new albums, groups, folders and
// parts files, registering a parts file and the import of the older catalog.
//
// Whether each of them is enabled (and ticked) is decided in one place,
// FrameCommandAvailability, from a snapshot of the program's state; the application's
// command table carries the handlers and asks that one function for every enabler.
#pragma once
#include <windows.h>

#include <cstdint>

#include "phx/core/base/PhxIds.h"

struct TEventInfo;

// What the enablers look at, taken once per question.
struct FrameCommandState {
  bool pane = false;          // an album window is current
  int items = 0;              // its entries
  int marked = 0;             // its marked entries
  int albumKind = -1;         // 0 folder, 1 reference, 2 parts; -1 without a window
  int32_t cellSize = 0;       // the album's thumbnail cell size
  bool largeThumbnails = false;
  int32_t viewMode = 0;       // 10321 .. 10324
  int windows = 0;            // album windows in the client layout
  bool canUndo = false;
  bool canRedo = false;
  bool olderCatalog = false;  // the older catalog can be imported
  // The frame's decorations: whether their modules make them, and what the settings show.
  bool toolBarMade = false, commandBarMade = false, infoBarMade = false, treePaneMade = false;
  int32_t displayFlags = 0;
  int treePosition = 0;
  // The client layout's pair of windows.
  bool sideBySide = false;
  bool firstHeld = false, secondHeld = false;
  bool slimBar = false;
  bool layout = false;          // the client layout exists
  bool singleMarked = false;    // exactly one entry marked in the active pane
  bool twain = false;           // a TWAIN library is installed
  bool albumTakesScans = false; // the active album can receive scans
  bool helpFile = false;        // the program's help file is installed
  bool associationTool = false; // the file-association tool is in the program folder or runs
  // The built-in viewers and the quick viewers.
  bool viewerMade = false;      // the viewer pane exists
  bool viewerAreaOpen = false;  // its area has a height
  bool viewerShown = false;     // a built-in viewer shows
  bool viewerEnlarged = false;
  int viewerBarPosition = 0;    // 0 top, 1 bottom
  bool anyViewer = false;       // a built-in or a quick viewer shows
  uint32_t albumWindowCommands = 0;  // bit i: the active album window carries kPassedOnCommands[i]
  bool photoFilesForCd = false;      // the active pane has photo files a CD-R can take
  uint32_t extensionTools = 0;       // bit i: extension command 16501 + i suits the marks
};
FrameCommandState CurrentFrameCommandState();

// The answer for one command: whether it is enabled, and its tick (-1: the command has no
// tick, 0 clear, 1 ticked). Commands this table does not carry answer not handled. The
// application's own commands (bars, tree position, pairs of windows, scanner, help, the
// viewers, the auto-browse) are answered here too, so every rule of the main window's menus stands in this one place.
struct FrameCommandAvailability {
  bool handled = false;
  bool enabled = false;
  int check = -1;
};
FrameCommandAvailability GetFrameCommandAvailability(const FrameCommandState& state, UINT id);

// The commands the frame passes on to the active album window when its pane has entries:
// HTML output, slide-show settings, AVI output, slide show, slide saving, the data CD-R and
// the extension tools.
constexpr UINT kPassedOnCommands[] = {CM_SAVE_HTML, CM_SLIDE_SETTINGS, CM_SAVE_AVI, CM_SLIDE_SHOW, CM_SAVE_SLIDES,
                                       CM_WRITE_CD,
                                       CM_EXTENSION_FIRST, CM_EXTENSION_FIRST + 1, CM_EXTENSION_FIRST + 2,
                                       CM_EXTENSION_FIRST + 3, CM_EXTENSION_FIRST + 4, CM_EXTENSION_FIRST + 5,
                                       CM_EXTENSION_FIRST + 6, CM_EXTENSION_FIRST + 7, CM_EXTENSION_FIRST + 8,
                                       CM_EXTENSION_LAST};
int PassedOnIndex(UINT id);  // -1 for other commands


// The cell sizes of the large and small thumbnail commands for an album.
int32_t LargeCellSize(bool largeThumbnails);
int32_t SmallCellSize(bool largeThumbnails);

// The application's chained table of these commands.
class FrameCommands {
 public:
  static bool Find(TEventInfo& info);
};
