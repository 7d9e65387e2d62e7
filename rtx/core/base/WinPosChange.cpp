/*
 * Collects window moves in one deferred batch that the destructor applies, and moves windows
 * directly once there is no batch.
 */
#include "rtx/core/base/WinPosChange.h"

WinPosChange::WinPosChange(int windowCount) : batch_(BeginDeferWindowPos(windowCount)) {}

WinPosChange::~WinPosChange() {
  if (batch_) EndDeferWindowPos(batch_);
}

void WinPosChange::Add(HWND window, HWND insertAfter, const RECT& rect, UINT flags) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (batch_) {
    if (HDWP next = DeferWindowPos(batch_, window, insertAfter, rect.left, rect.top, width,
                                   height, flags)) {
      // DeferWindowPos may return a different handle, so the newest one has to be kept.
      batch_ = next;
      return;
    }
    EndDeferWindowPos(batch_);
    batch_ = nullptr;
  }
  SetWindowPos(window, insertAfter, rect.left, rect.top, width, height, flags);
}
