// What a dialog test reads of a dialog's items: an item's text and visible style, and a
// window's height.
#pragma once
#include <windows.h>

#include <string>

#include "phx/controls/ControlsTestSupport.h"

namespace ctltest {

inline std::string ItemText(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }

inline bool ItemVisible(HWND dialog, int id) {
  return (::GetWindowLongA(::GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

// The height of the window's frame rectangle.
inline int WindowHeight(HWND h) {
  RECT r;
  ::GetWindowRect(h, &r);
  return r.bottom - r.top;
}

}  // namespace ctltest
