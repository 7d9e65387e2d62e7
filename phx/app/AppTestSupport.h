// What the application's in-process tests share: the menu state of a command as the frame
// shows it, and a message pump.
#pragma once
#include <windows.h>

namespace apptest {

// The popup (at any depth) that holds the command.
inline HMENU PopupHolding(HMENU menu, UINT id) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (GetMenuState(sub, id, MF_BYCOMMAND) != (UINT)-1) {
        // The deepest popup that holds it directly.
        if (HMENU deeper = PopupHolding(sub, id)) return deeper;
        return sub;
      }
    }
  }
  return nullptr;
}

struct MenuState {
  bool present = false;
  bool enabled = false;
  bool checked = false;
};

// The command's state once the frame prepared the popup that holds it.
inline MenuState StateOf(HWND frame, UINT id) {
  MenuState s;
  HMENU popup = PopupHolding(GetMenu(frame), id);
  if (!popup) return s;
  SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)popup, 0);
  const UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
  s.present = true;
  s.enabled = !(state & (MF_GRAYED | MF_DISABLED));
  s.checked = (state & MF_CHECKED) != 0;
  return s;
}

inline void Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while ((LONG)(end - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

}  // namespace apptest
