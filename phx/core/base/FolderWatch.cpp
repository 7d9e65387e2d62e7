/*
 * Folds two causes, a new watch and a fired notification handle, into one yes-or-no answer per
 * poll.
 */
#include "phx/core/base/FolderWatch.h"

void FolderWatch::Watch(const char* folder) {
  handle_.Reset();
  pending_ = 0;
  if (!folder) return;
  handle_.Reset(FindFirstChangeNotificationA(
      folder, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE));
  if (handle_) pending_ = 1;
}

bool FolderWatch::Poll() {
  if (!handle_) return false;
  bool fired = WaitForSingleObject(handle_.Get(), 0) == WAIT_OBJECT_0;
  if (!pending_ && !fired) return false;
  pending_ = 0;
  // Re-arms the handle; without this it would stay signalled and later polls would keep reporting
  // the same change.
  if (fired) FindNextChangeNotification(handle_.Get());
  return true;
}
