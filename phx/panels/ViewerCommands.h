// The main window's commands of the built-in viewers: the area on and off (10038), the
// enlarged layout on and off (10039), all viewers closed (10063), the control bars at the
// top or bottom (25064, 25065), the settings dialog (10423) and the marked photos of the
// active album pane into viewer 1 or 2 (10035, 10036). The application object searches
// this table after its own; the main window decides the commands' states with its others.
#pragma once

struct TEventInfo;

class BuiltInViewerCommands {
 public:
  static bool Find(TEventInfo& info);
};

// The commands' actions and states, for the table and for tests.
void ViewerAreaCommand();             // 10038
bool IsViewerAreaOpen();              // 10038 checked: the area's height is not 0
void CloseAllViewersCommand();        // 10063: the quick viewers and both built-in ones
bool AnyViewerShown();                // 10063 enabled
void ViewerPairCommand(bool second);  // 10035 (false), 10036 (true)
bool CanShowViewerPair();             // a photo is marked in the active album pane
