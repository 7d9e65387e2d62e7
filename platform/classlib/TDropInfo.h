// The files dropped on a window (WM_DROPFILES): a thin view of the platform's drop
// handle. The handler that receives it calls DragFinish when done.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include "platform/classlib/TRect.h"

class TDropInfo {
 public:
  explicit TDropInfo(HDROP handle) : handle_(handle) {}
  operator HDROP() const { return handle_; }
  void DragFinish() { ::DragFinish(handle_); }

 private:
  HDROP handle_;
};
