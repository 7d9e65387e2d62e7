// One running copy of the album program. The first copy owns the instance objects; a
// second start finds them, waits until the first copy has finished starting (when it has
// paths to hand over), brings the first copy's main window to the front and hands each
// path of its command line over through a 260-byte named shared record and the registered
// message "OvMsgPhxRemote", one path at a time, then ends.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Scoped.h"

constexpr const char* kPhxInstanceMutex = "OvMtxPhxTryLockObj";
constexpr const char* kPhxFlagMutex = "OvMtxPhxTryFlagObj";
constexpr const char* kPhxSharedRecord = "OvMmfPhxTryLockObj";
constexpr const char* kPhxRemoteMessage = "OvMsgPhxRemote";
constexpr const char* kPhxWindowClass = "ov:Phx32Class";
constexpr size_t kPhxRecordSize = 260;

class PhxLock {
 public:
  // Creates or opens the kernel objects; a failure throws the class library's internal
  // error (or its out-of-memory error for the shared record) after closing what was made.
  PhxLock();
  ~PhxLock();
  PhxLock(const PhxLock&) = delete;
  PhxLock& operator=(const PhxLock&) = delete;

  // The lock of this process (the first one made), none before and after it.
  static PhxLock* Current();

  bool AnotherCopy() const { return anotherCopy_; }
  UINT Message() const { return message_; }
  HWND RunningWindow() const { return window_; }
  // The first copy lets waiting second copies go on; a second copy does nothing.
  void ReleaseFlag();
  // A second copy with paths waits until the first copy has started, then finds its window.
  void WaitForFirstInstance(int argc, char** argv);
  // The number of path arguments (0 in a set-up run); with send, hands each over.
  int SendPaths(int argc, char** argv, bool send);
  // The path waiting in the shared record. The record comes from another process: it is
  // read only up to its last byte, which always ends the text.
  std::string HandedOverPath() const;

 private:
  void CloseAll();

  HWND window_ = nullptr;
  UINT message_ = 0;
  ScopedHandle instance_;
  ScopedHandle mapping_;
  ScopedMappedView view_;
  char* record_ = nullptr;
  ScopedHandle flag_;
  ScopedHandle instance2_;
  bool anotherCopy_ = false;
  bool flagOwned_ = false;
};

// The top-level window of the album program's main-window class.
HWND FindMainWindowByClass();
