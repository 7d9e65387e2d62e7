// A batch of window position changes applied at once (a deferred-position batch). When the
// platform refuses to add a window, what was collected is applied and this and every later
// window is positioned at once instead.
#pragma once

#include <windows.h>

class WinPosChange {
 public:
  explicit WinPosChange(int windowCount);
  // Applies the batch when one is open.
  virtual ~WinPosChange();
  WinPosChange(const WinPosChange&) = delete;
  WinPosChange& operator=(const WinPosChange&) = delete;

  // Position (left, top) and size (right - left, bottom - top).
  virtual void Add(HWND window, HWND insertAfter, const RECT& rect, UINT flags);
  bool Batched() const { return batch_ != nullptr; }

 private:
  HDWP batch_;
};
