/*
 * Exercises the scope locks on real windows: nesting, unwinding by an exception, use without a
 * main window, and filtering in a message loop. Application publishes a main window and a restart
 * callback through the app link, and the tests read the results from the window state and from
 * global counters.
 */
#include "phx/core/base/PhxLocks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "albumbase/PhxAppLink.h"

namespace {

HWND gMain = nullptr;
int gRestarts = 0;

class Application {
 public:
  Application() {
    gMain = CreateWindowA("STATIC", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                          nullptr, nullptr, nullptr, nullptr);
    link_.title = "t";
    link_.mainWindow = [] { return gMain; };
    link_.restartMonitorTimer = [] { ++gRestarts; };
    SetAppLink(&link_);
    gRestarts = 0;
  }
  // The link is withdrawn before the window is destroyed, so no lock can reach a dead handle
  // through it.
  ~Application() {
    SetAppLink(nullptr);
    DestroyWindow(gMain);
    gMain = nullptr;
  }

 private:
  PhxAppLink link_;
};

// Counts EnableWindow calls that reach the main window.
int gDisables = 0;
WNDPROC gOldProc = nullptr;
// WM_ENABLE arrives with wParam 0 when a window is being disabled, and EnableWindow sends it only
// on a change of state, so this counts real changes from enabled to disabled.
LRESULT CALLBACK Counting(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_ENABLE && !wp) ++gDisables;
  return CallWindowProcA(gOldProc, w, m, wp, lp);
}

}  // namespace

TEST(PhxLocks, NestedInputLocksDisableOnceAndEnableAtTheOuterEnd) {
  Application app;
  gDisables = 0;
  gOldProc = (WNDPROC)SetWindowLongPtrA(gMain, GWLP_WNDPROC, (LONG_PTR)Counting);
  {
    PhxInputLock outer;
    EXPECT_FALSE(IsWindowEnabled(gMain));
    {
      PhxInputLock inner;
      EXPECT_TRUE(PhxInputLock::IsLocked());
    }
    // The inner end lowers the count from 2 to 1, which must not enable the window yet.
    EXPECT_FALSE(IsWindowEnabled(gMain));
  }
  EXPECT_TRUE(IsWindowEnabled(gMain));
  EXPECT_FALSE(PhxInputLock::IsLocked());
  EXPECT_EQ(gDisables, 1);
  SetWindowLongPtrA(gMain, GWLP_WNDPROC, (LONG_PTR)gOldProc);
}

TEST(PhxLocks, ExceptionEndsTheLocks) {
  Application app;
  try {
    PhxInputLock input;
    PhxVisibleLock hidden;
    PhxMonitoringLock monitoring;
    PhxCmdAndInputBlock block;
    EXPECT_FALSE(IsWindowVisible(gMain));
    // Unwinding destroys the locks in reverse order, the command block first and the input lock
    // last, before the handler runs.
    throw std::runtime_error("failed");
  } catch (const std::exception&) {
  }
  EXPECT_TRUE(IsWindowEnabled(gMain));
  EXPECT_TRUE(IsWindowVisible(gMain));
  EXPECT_FALSE(PhxCmdAndInputBlock::IsBlocked());
  EXPECT_FALSE(PhxMonitoringLock::IsHeld());
  EXPECT_EQ(gRestarts, 1);
}

TEST(PhxLocks, OnlyTheOutermostMonitoringLockRestartsTheTimer) {
  Application app;
  {
    PhxMonitoringLock operation;
    EXPECT_TRUE(operation.IsOutermost());
    {
      // An idle check inside the operation finds its own lock not outermost.
      PhxMonitoringLock idleCheck;
      EXPECT_FALSE(idleCheck.IsOutermost());
    }
    EXPECT_EQ(gRestarts, 0);
  }
  EXPECT_EQ(gRestarts, 1);
  // The count is back at 0, so a later lock is outermost again. Declared after app, it ends first,
  // while the link is still set.
  PhxMonitoringLock again;
  EXPECT_TRUE(again.IsOutermost());
}

TEST(PhxLocks, BeforeTheMainWindowExistsLocksOnlyCount) {
  // No Application exists here, so the locks have no main window to act on; the bystander shows
  // that they do not hide or disable another window instead.
  HWND bystander = CreateWindowA("STATIC", "b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  {
    PhxVisibleLock hidden;
    PhxInputLock input;
    EXPECT_TRUE(PhxInputLock::IsLocked());
  }
  EXPECT_TRUE(IsWindowVisible(bystander));
  EXPECT_TRUE(IsWindowEnabled(bystander));
  DestroyWindow(bystander);
}

namespace {
int keys = 0, commands = 0, others = 0;
LRESULT CALLBACK CountingTarget(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_KEYDOWN) ++keys;
  if (m == WM_COMMAND) ++commands;
  if (m == WM_USER + 1) ++others;
  return DefWindowProcA(w, m, wp, lp);
}
}  // namespace

TEST(PhxLocks, InputBlockSwallowsUserInputInTheMessageLoop) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = CountingTarget;
  wc.lpszClassName = "PhxLocksTarget";
  RegisterClassA(&wc);
  HWND w = CreateWindowA("PhxLocksTarget", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  auto pump = [] {
    MSG msg;
    // Same order as a real loop: the message is taken off the queue first, then the filter decides
    // whether it is dispatched.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (!PhxSwallowInputMessage(msg)) DispatchMessageA(&msg);
  };
  {
    PhxCmdAndInputBlock block;
    // Posted straight to the window, so the test does not depend on the keyboard focus.
    PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(w, WM_COMMAND, 100, 0);
    PostMessageA(w, WM_USER + 1, 0, 0);
    pump();
  }
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(commands, 0);
  EXPECT_EQ(others, 1);
  // The swallowed messages had already left the queue and are lost, not delayed: the counts now
  // reach 1, not 2.
  PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageA(w, WM_COMMAND, 100, 0);
  pump();
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(commands, 1);
  DestroyWindow(w);
}
