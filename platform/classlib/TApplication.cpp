/*
 * Carries a program from start-up through its message loop to its exit status. Run calls
 * InitInstance, which creates and shows the main window, and then MessageLoop, which alternates
 * between draining the queue and idle steps. Each message is offered to the windows from its
 * target upwards before it is dispatched. The pump's depth decides when condemned windows may be
 * deleted, and a suspended exception is thrown again after the message that caused it.
 */
#include "platform/classlib/TApplication.h"

#include <algorithm>

#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/TXOwl.h"

namespace {
TApplication* gApplication = nullptr;
}

DEFINE_RESPONSE_TABLE(TApplication)
END_RESPONSE_TABLE;

TApplication::TApplication(const char* name, HINSTANCE instance, HINSTANCE prevInstance,
                           const char* cmdLine, int cmdShow)
    : TModule(name, instance),
      BreakMessageLoop(false),
      MessageLoopResult(0),
      nCmdShow(cmdShow),
      hPrevInstance(prevInstance),
      lpCmdLine(cmdLine ? cmdLine : ::GetCommandLineA()),
      MainWindow(nullptr) {
  // A negative value means the caller gave none; the startup value counts only when its flag is
  // set.
  if (nCmdShow < 0) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    ::GetStartupInfoA(&si);
    nCmdShow = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
  }
  gApplication = this;
}

// Condemned windows go first, then the main window, then those its destruction condemned.
// Current() still answers this object meanwhile.
TApplication::~TApplication() {
  DeleteCondemned();
  delete MainWindow;
  MainWindow = nullptr;
  DeleteCondemned();
  if (gApplication == this) gApplication = nullptr;
}

TApplication* TApplication::Current() { return gApplication; }

TWindow* TApplication::SetMainWindow(TWindow* w) {
  TWindow* old = MainWindow;
  if (old) old->ClearFlag(wfMainWindow);
  MainWindow = w;
  if (w) w->SetFlag(wfMainWindow);
  return old;
}

bool TApplication::CanClose() { return !MainWindow || MainWindow->CanClose(); }

int TApplication::Run() {
  int status = 0;
  if (!hPrevInstance) InitApplication();
  InitInstance();
  status = MessageLoop();
  return TermInstance(status);
}

void TApplication::InitMainWindow() { SetMainWindow(new TFrameWindow(nullptr, GetName())); }

void TApplication::InitInstance() {
  InitMainWindow();
  if (MainWindow) {
    MainWindow->SetFlag(wfMainWindow);
    MainWindow->Create();
    MainWindow->ShowWindow(nCmdShow);
  }
}

int TApplication::MessageLoop() {
  long idleCount = 0;
  // A quit that a long operation's pump took before the loop started (the main window
  // closed during start-up) ends the loop at once; forgotten, it would leave the program
  // running without a window.
  while (!BreakMessageLoop) {
    try {
      if (PumpWaitingMessages()) idleCount = 0;
      if (BreakMessageLoop) break;
      MSG peek;
      if (!::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
        // The count rises while IdleAction wants more; otherwise the thread sleeps until a new
        // message arrives.
        if (!IdleAction(idleCount++)) ::WaitMessage();
      }
    } catch (TXOwl& x) {
      // Only a TXOwl is survived here; other exceptions leave the loop.
      ShowUnhandled(x);
    }
  }
  // Cleared so that the loop can be run again.
  BreakMessageLoop = false;
  return (int)MessageLoopResult;
}

bool TApplication::PumpWaitingMessages() {
  MSG msg;
  bool found = false;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    found = true;
    if (msg.message == WM_QUIT) {
      BreakMessageLoop = true;
      MessageLoopResult = msg.wParam;
      break;
    }
    ++pumpDepth_;
    try {
      ProcessMsg(msg);
    } catch (...) {
      --pumpDepth_;
      throw;
    }
    --pumpDepth_;
    // A handler at depth 1 that pumps raises the depth to 2; after the inner message it is 1
    // again, so nothing is deleted under the handler.
    if (pumpDepth_ == 0) DeleteCondemned();
    ResumeThrow();
  }
  return found;
}

void TApplication::ProcessMsg(MSG& msg) {
  if (ProcessAppMsg(msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

bool TApplication::ProcessAppMsg(MSG& msg) {
  // Each window from the message's target up to its top-level window may translate it
  // (accelerators of frames, dialog keys of modeless dialogs, MDI system keys).
  for (HWND h = msg.hwnd; h; h = ::GetParent(h)) {
    TWindow* w = TWindow::GetWindowPtr(h);
    if (w && w->PreProcessMsg(msg)) return true;
  }
  return false;
}

bool TApplication::IdleAction(long idleCount) {
  // Catches up on windows left when an exception skipped the deletion in the pump.
  if (pumpDepth_ == 0) DeleteCondemned();
  bool more = false;
  if (MainWindow && MainWindow->GetHandle()) more = MainWindow->IdleAction(idleCount);
  return more;
}

void TApplication::ShowUnhandled(TXOwl& x) { x.Unhandled(this, 0); }

void TApplication::SuspendThrow(std::exception_ptr e) {
  // The first exception is kept; later ones are dropped until it has been thrown.
  if (!suspended_) suspended_ = e;
}

void TApplication::ResumeThrow() {
  if (!suspended_) return;
  std::exception_ptr e = suspended_;
  // Cleared before throwing, or the same exception would return after the next message.
  suspended_ = nullptr;
  std::rethrow_exception(e);
}

void TApplication::Condemn(TWindow* w) {
  // A window listed twice would be deleted twice.
  if (std::find(condemned_.begin(), condemned_.end(), w) == condemned_.end())
    condemned_.push_back(w);
}

void TApplication::Uncondemn(TWindow* w) {
  condemned_.erase(std::remove(condemned_.begin(), condemned_.end(), w), condemned_.end());
}

void TApplication::DeleteCondemned() {
  while (!condemned_.empty()) {
    TWindow* w = condemned_.back();
    // Taken off before the delete, since a destructor may change the list.
    condemned_.pop_back();
    delete w;
  }
}
