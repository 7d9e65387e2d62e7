/*
 * Keeps one keyboard hook per process, which notes the watched key in a shared flag that callers
 * poll. Starting sets the key and clears the flag before hooking; stopping removes the hook but
 * leaves the flag.
 */
#include "phx/core/base/CancelKeyWatch.h"

#include "albumbase/PhxAppLink.h"

namespace {

HHOOK gHook = nullptr;
WORD gKey = VK_ESCAPE;
BYTE gPressed = 0;

LRESULT CALLBACK KeyboardHook(int code, WPARAM key, LPARAM info) {
  // Windows requires a hook to pass on codes below zero without processing them.
  if (code >= 0 && key == gKey) gPressed = 1;
  return CallNextHookEx(gHook, code, key, info);  // every event passes on unchanged
}

}  // namespace

void StartCancelKeyWatch(WORD key) {
  if (gHook) return;
  gKey = key;
  gPressed = 0;
  HWND main = GetMainWindowHandle();
  DWORD thread = main ? GetWindowThreadProcessId(main, nullptr) : GetCurrentThreadId();
  gHook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHook, nullptr, thread);
}

void StopCancelKeyWatch() {
  if (!gHook) return;
  UnhookWindowsHookEx(gHook);
  gHook = nullptr;
}

bool IsCancelKeyWatched() { return gHook != nullptr; }
bool CancelKeyPressed() { return gPressed != 0; }
void SetCancelKeyPressed(bool pressed) { gPressed = pressed ? 1 : 0; }
