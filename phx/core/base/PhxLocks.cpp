/*
 * Scope locks built on counters that constructors raise and destructors lower. Disabling, hiding
 * and the timer restart happen only as a count leaves 0 or returns to it, while the command block
 * merely counts and PhxSwallowInputMessage reads that count. PhxWndInputLock has no counter and
 * acts on its window directly.
 */
#include "phx/core/base/PhxLocks.h"

#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxWindowServices.h"

namespace {
// Program-wide counters, touched only on the window thread.
int32_t gInputLocks = 0;
int32_t gCommandBlocks = 0;
int32_t gMonitoringLocks = 0;
int32_t gHiddenLocks = 0;
}  // namespace

PhxInputLock::PhxInputLock() {
  if (gInputLocks++ == 0)
    if (HWND main = GetMainWindowHandle()) EnableWindow(main, FALSE);
}

PhxInputLock::~PhxInputLock() {
  if (--gInputLocks == 0)
    if (HWND main = GetMainWindowHandle()) EnableWindow(main, TRUE);
}

bool PhxInputLock::IsLocked() { return gInputLocks > 0; }

// The focus is read before the window is disabled, so the destructor can give it back.
PhxWndInputLock::PhxWndInputLock(HWND window) : window_(window), focus_(GetFocus()) {
  if (window_) EnableWindow(window_, FALSE);
}

PhxWndInputLock::~PhxWndInputLock() {
  if (window_) EnableWindow(window_, TRUE);
  // Follows the enabling, because a disabled window cannot take the focus.
  if (focus_ && IsWindow(focus_)) SetFocus(focus_);
}

PhxCmdAndInputBlock::PhxCmdAndInputBlock() { ++gCommandBlocks; }
PhxCmdAndInputBlock::~PhxCmdAndInputBlock() { --gCommandBlocks; }
bool PhxCmdAndInputBlock::IsBlocked() { return gCommandBlocks > 0; }

// Fixed at construction: raising the count from 0 to 1 stores 1, from 1 to 2 stores 0.
PhxMonitoringLock::PhxMonitoringLock() : outermost_(gMonitoringLocks++ == 0 ? 1 : 0) {}

PhxMonitoringLock::~PhxMonitoringLock() {
  if (--gMonitoringLocks == 0) {
    const PhxAppLink* app = GetAppLink();
    if (app && app->restartMonitorTimer) app->restartMonitorTimer();
  }
}

bool PhxMonitoringLock::IsHeld() { return gMonitoringLocks > 0; }

PhxVisibleLock::PhxVisibleLock() {
  if (gHiddenLocks++ == 0)
    if (HWND main = GetMainWindowHandle()) ShowWindow(main, SW_HIDE);
}

PhxVisibleLock::~PhxVisibleLock() {
  if (--gHiddenLocks == 0)
    if (HWND main = GetMainWindowHandle()) ShowWindow(main, SW_SHOW);
}

bool PhxSwallowInputMessage(const MSG& msg) {
  return PhxCmdAndInputBlock::IsBlocked() && IsUserInputMessage(msg.message);
}
