// WriteModeTool: the write-mode bar the retouch program's status window embeds at its left
// end: four exclusive picture buttons for the write modes 130-133. The status window makes,
// creates, shows (full menu) or hides, destroys and makes it again; its width and height
// count in the status bar's layout. The buttons send their commands to the main frame; their
// enabled and pressed states come from the frame's command enablers.
#pragma once
#include "platform/classlib/TGadgetWindow.h"

class WriteModeTool : public TGadgetWindow {
 public:
  static constexpr int kButtons = 4;
  // The buttons' pictures and commands, left to right.
  static constexpr int kPictures[kButtons] = {5140, 5141, 5142, 5143};
  static constexpr int kCommands[kButtons] = {131, 133, 132, 130};

  explicit WriteModeTool(TWindow* parent);
  ~WriteModeTool() override;
  const char* GetClassName() override { return "RtxWriteModeBar"; }
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;
};

// The bar while it exists (null otherwise).
extern WriteModeTool* WriteModeBar;

// Posts WM_COMMAND (command, 0) to the main window of the window's application, when it has
// one.
void PostCommandToFrame(TWindow* window, int command);

// Brings every button of the bar to its mode's state (pressed when selected and usable) and
// repaints the bar; answers false when there is no bar.
bool UpdateWriteModeButtons();
