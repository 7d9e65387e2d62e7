/*
 * Decides through a named mutex whether this process is the first copy, and passes command-line
 * paths from a later copy to the first one's window. The first copy holds the flag mutex from
 * construction until ReleaseFlag, and a later copy blocks on it in WaitForFirstInstance. That call
 * also finds the window, so it has to come before SendPaths, which without a window only counts.
 * Each path is written to the shared record and announced by a message, for HandedOverPath to
 * read.
 */
#include "phx/app/PhxLock.h"
#include "phx/app/PhxStartup.h"

#include <cstring>

#include "framework/CommandLineScan.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxShell.h"
#include "platform/classlib/TXOwl.h"

namespace {

PhxLock* gCurrent = nullptr;


// Holds a mutex while the scope lives (the wait has no time-out; an abandoned mutex counts
// as acquired).
class mutex_locking {
 public:
  explicit mutex_locking(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
  ~mutex_locking() { ReleaseMutex(mutex_); }
  mutex_locking(const mutex_locking&) = delete;
  mutex_locking& operator=(const mutex_locking&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace

PhxLock::PhxLock() {
  instance_.Reset(CreateMutexA(nullptr, FALSE, kPhxInstanceMutex));
  if (!instance_) throw TXOwl(IDS_CLASSLIB_INTERNAL);
  // CreateMutexA succeeds for an existing name too; only the last error tells the cases apart, so
  // it is read before another API call can replace it.
  anotherCopy_ = GetLastError() == ERROR_ALREADY_EXISTS;
  message_ = RegisterWindowMessageA(kPhxRemoteMessage);
  if (!message_) {
    CloseAll();
    throw TXOwl(IDS_CLASSLIB_INTERNAL);
  }
  mapping_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kPhxRecordSize, kPhxSharedRecord));
  if (mapping_) view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, kPhxRecordSize));
  if (!view_) {
    CloseAll();
    throw TXOutOfMemory();
  }
  record_ = static_cast<char*>(view_.Get());
  flag_.Reset(CreateMutexA(nullptr, anotherCopy_ ? FALSE : TRUE, kPhxFlagMutex));
  if (!flag_) {
    CloseAll();
    throw TXOwl(IDS_CLASSLIB_INTERNAL);
  }
  flagOwned_ = !anotherCopy_;
  // A second handle to the same mutex as instance_, so a wait through either one excludes other
  // copies holding it through the other.
  instance2_.Reset(OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kPhxInstanceMutex));
  if (!instance2_) {
    CloseAll();
    throw TXOwl(IDS_CLASSLIB_INTERNAL);
  }
  if (!gCurrent) gCurrent = this;
}

PhxLock::~PhxLock() {
  ReleaseFlag();
  CloseAll();
  if (gCurrent == this) gCurrent = nullptr;
}

void PhxLock::CloseAll() {
  // In this order: the view goes before its mapping, the instance mutex last.
  flag_.Reset();
  instance2_.Reset();
  view_.Reset();
  mapping_.Reset();
  instance_.Reset();
  record_ = nullptr;
}

PhxLock* PhxLock::Current() { return gCurrent; }

void PhxLock::ReleaseFlag() {
  if (anotherCopy_ || !flagOwned_ || !flag_) return;
  ReleaseMutex(flag_.Get());
  flagOwned_ = false;
}

void PhxLock::WaitForFirstInstance(int argc, char** argv) {
  if (SendPaths(argc, argv, false) < 1) return;
  WaitForSingleObject(instance2_.Get(), INFINITE);
  // Kept until this copy ends: the system then hands it to the next waiter as abandoned.
  WaitForSingleObject(flag_.Get(), INFINITE);
  window_ = FindMainWindowByClass();
  ReleaseMutex(instance2_.Get());
}

int PhxLock::SendPaths(int argc, char** argv, bool send) {
  if (HasCommandSwitch(argc, argv, "setup")) return 0;
  int count = 0;
  for (int i = 1; i < argc; ++i)
    if (argv[i] && !IsSwitch(argv[i])) ++count;
  if (!send || count == 0 || !window_) return count;
  std::string start;
  GetStartDirectory(start);
  for (int i = 1; i < argc; ++i) {
    if (!argv[i] || IsSwitch(argv[i])) continue;
    std::string full;
    if (!GetShellPath(argv[i], start.c_str(), full)) continue;
    // Held until SendMessageA returns, which is after the window has handled the message, so no
    // other copy can overwrite the record before then.
    mutex_locking hold(instance_.Get());
    // A 300-byte path is cut to 259 bytes, leaving index 259 for the terminator.
    const size_t n = full.size() < kPhxRecordSize - 1 ? full.size() : kPhxRecordSize - 1;
    std::memcpy(record_, full.data(), n);
    record_[n] = 0;
    SendMessageA(window_, message_, 0, 0);
  }
  return count;
}

std::string PhxLock::HandedOverPath() const {
  if (!record_) return std::string();
  char text[kPhxRecordSize];
  std::memcpy(text, record_, kPhxRecordSize);
  text[kPhxRecordSize - 1] = 0;
  return text;
}

HWND FindMainWindowByClass() { return FindWindowA(kPhxWindowClass, nullptr); }
