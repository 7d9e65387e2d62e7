/*
 * Delivers the two posted document messages to the application whichever message loop takes them
 * from the queue. A hook on the thread's message retrieval redirects them from the main window to
 * a hidden sink window, whose procedure looks them up in the application's response table. The
 * state is global because the system calls both functions without an object.
 */
#include "framework/RDocMessageRoute.h"

#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "platform/classlib/TWindow.h"

namespace {

RDocAppl* gApp = nullptr;
HHOOK gHook = nullptr;
HWND gSink = nullptr;
constexpr const char* kSinkClass = "RDocMessageSink";

}  // namespace

// Readdresses the message to the sink window; the loop that took it dispatches it there,
// outside the hook.
LRESULT CALLBACK RDocMessageRoute::Hook(int code, WPARAM wp, LPARAM lp) {
  // With PM_REMOVE the message is about to be dispatched; one that is merely peeked at stays
  // queued and passes through here again.
  if (code == HC_ACTION && wp == PM_REMOVE && gApp && gSink) {
    MSG* m = reinterpret_cast<MSG*>(lp);
    if (m->message == kMsgDocWindowClosing || m->message == kMsgDocumentReleased) {
      TWindow* main = gApp->GetMainWindow();
      if (main && m->hwnd && m->hwnd == main->GetHandle()) m->hwnd = gSink;
    }
  }
  return CallNextHookEx(gHook, code, wp, lp);
}

LRESULT CALLBACK RDocMessageRoute::SinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == kMsgDocWindowClosing || msg == kMsgDocumentReleased) && gApp) {
    TEventInfo info(TResponseTableEntry::Message, msg);
    if (gApp->Find(info)) return gApp->Dispatch(info, wp, lp);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

RDocMessageRoute::RDocMessageRoute(RDocAppl* app) {
  // A second route does nothing, and its destructor, finding no hook, leaves the first one's state
  // alone.
  if (gApp) return;  // one application per program
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = SinkProc;
  wc.hInstance = inst;
  wc.lpszClassName = kSinkClass;
  RegisterClassA(&wc);  // fails harmlessly when already registered
  sink_ = CreateWindowExA(0, kSinkClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  if (!sink_) return;
  hook_ = SetWindowsHookExA(WH_GETMESSAGE, Hook, nullptr, GetCurrentThreadId());
  if (!hook_) {
    DestroyWindow(sink_);
    sink_ = nullptr;
    return;
  }
  // Set only after both the window and the hook exist, so a failed setup leaves the globals null
  // and the callbacks inactive.
  gApp = app;
  gHook = hook_;
  gSink = sink_;
}

RDocMessageRoute::~RDocMessageRoute() {
  if (!hook_) return;
  // The hook goes first, so that no message is redirected to a window already destroyed.
  UnhookWindowsHookEx(hook_);
  DestroyWindow(sink_);
  gApp = nullptr;
  gHook = nullptr;
  gSink = nullptr;
}
