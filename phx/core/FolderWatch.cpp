/*
 * Watches one folder, without its subfolders, for changes to file names and write times: Watch
 * replaces the previous watch, and Poll asks without waiting.
 */
#include "phx/core/FolderWatch.h"

void FolderWatch::Watch(const char* folder) {
  if (handle_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  pending_ = 0;
  if (!folder) return;
  handle_ = FindFirstChangeNotificationA(
      folder, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  // The first Poll after a successful Watch returns true even when nothing has changed.
  if (handle_ != INVALID_HANDLE_VALUE) pending_ = 1;
}

bool FolderWatch::Poll() {
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  bool fired = WaitForSingleObject(handle_, 0) == WAIT_OBJECT_0;
  if (!pending_ && !fired) return false;
  pending_ = 0;
  // Rearms the handle; without this it would stay signalled and later polls would keep reporting
  // the same change.
  if (fired) FindNextChangeNotification(handle_);
  return true;
}
