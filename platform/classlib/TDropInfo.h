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
  UINT DragQueryFileCount() const { return ::DragQueryFileA(handle_, 0xFFFFFFFF, nullptr, 0); }
  UINT DragQueryFileNameLen(UINT index) const { return ::DragQueryFileA(handle_, index, nullptr, 0); }
  UINT DragQueryFile(UINT index, char* name, UINT size) const {
    return ::DragQueryFileA(handle_, index, name, size);
  }
  bool DragQueryPoint(TPoint& p) const { return ::DragQueryPoint(handle_, &p) != 0; }
  void DragFinish() { ::DragFinish(handle_); }

 private:
  HDROP handle_;
};
