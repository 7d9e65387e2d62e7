// FolderWatch: a change notification on one folder (not its subfolders) for changes of
// file names and last-write times, polled from the album window's idle check. A new
// watch reports one change at once, so the first poll always looks at the folder.
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/Scoped.h"

class FolderWatch {
 public:
  FolderWatch() = default;
  ~FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Ends any current watch; with a folder, starts one and marks a change pending.
  void Watch(const char* folder);
  // True (once) when a change is pending or the notification fired; never waits.
  bool Poll();
  bool IsWatching() const { return handle_.IsValid(); }

 private:
  ScopedChangeNotification handle_;
  uint8_t pending_ = 0;
};
