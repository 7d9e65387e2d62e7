/*
 * Lets a test act on a modal dialog from inside that dialog's own message loop, and pumps messages
 * otherwise. WhileModal parks the action in gWhileOpen and starts a 20 ms timer; the modal loop
 * dispatches its ticks to WatchForDialog, which runs the action on the first visible dialog of the
 * thread. The globals hold one pending action, so a second WhileModal begun before the first has
 * fired replaces it.
 */
#include "phx/controls/ControlsTestSupport.h"

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxMessages.h"
#include "platform/classlib/TApplication.h"

namespace ctltest {

namespace {

std::function<void(HWND)>* gWhileOpen = nullptr;
bool gShowed = false;

BOOL CALLBACK CollectDialog(HWND h, LPARAM lp) {
  char cls[16] = {};
  ::GetClassNameA(h, cls, sizeof cls);
  if (std::string(cls) == "#32770" && ::IsWindowVisible(h))
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

void CALLBACK WatchForDialog(HWND, UINT, UINT_PTR id, DWORD) {
  if (!gWhileOpen) return;
  std::vector<HWND> dialogs = ThreadDialogs();
  if (dialogs.empty()) return;
  ::KillTimer(nullptr, id);
  // Cleared before the action runs: KillTimer leaves an already queued tick in place, and one
  // dispatched while the action pumps must find nothing to start.
  auto* act = gWhileOpen;
  gWhileOpen = nullptr;
  gShowed = true;
  (*act)(dialogs.front());
}

}  // namespace

TApplication& App() {
  static TApplication* app = new TApplication("PhxControlsTest");
  return *app;
}

void Pump(int ms) {
  const DWORD start = GetTickCount();
  // The body runs before the test, so Pump(0) still makes one pass.
  do {
    App().PumpWaitingMessages();
    App().DeleteCondemned();
    if (ms > 0) Sleep(5);
  } while ((int)(GetTickCount() - start) < ms);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if ((int)(GetTickCount() - start) > ms) return done();
    if (!App().PumpWaitingMessages()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

std::vector<HWND> ThreadDialogs() {
  std::vector<HWND> found;
  ::EnumThreadWindows(GetCurrentThreadId(), CollectDialog, (LPARAM)&found);
  return found;
}

bool WhileModal(const std::function<void()>& run, const std::function<void(HWND)>& whileOpen) {
  std::function<void(HWND)> act = whileOpen;
  gWhileOpen = &act;
  gShowed = false;
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, WatchForDialog);
  try {
    run();
  } catch (...) {
    // The pointer refers to the local act, so it must not outlive this call.
    gWhileOpen = nullptr;
    ::KillTimer(nullptr, timer);
    throw;
  }
  gWhileOpen = nullptr;
  ::KillTimer(nullptr, timer);
  return gShowed;
}

std::string WindowText(HWND h) {
  char buf[1024] = {};
  ::GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

RECT ChildRect(HWND parent, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(parent, id), &r);
  ::MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
  return r;
}

}  // namespace ctltest
