// HoldPaneFocus: gives the keyboard focus back to an album pane after an operation that
// may have moved it (a dialog, a progress display). Only a pane that had the focus when
// the object was made gets it back, and only while the main window is active and the
// pane still belongs to the current album window.
#pragma once
#include <windows.h>

class HoldPaneFocus {
 public:
  explicit HoldPaneFocus(HWND pane);
  ~HoldPaneFocus();
  HoldPaneFocus(const HoldPaneFocus&) = delete;
  HoldPaneFocus& operator=(const HoldPaneFocus&) = delete;

 private:
  HWND pane_ = nullptr;
};
