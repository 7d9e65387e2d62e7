// One running copy of the retouch program per desktop. The first copy owns the instance
// objects; a second start hands its command line over, one request at a time, through an
// 801-byte named shared record and the message WM_USER+7 sent to the first copy's main
// frame, then ends. Requests: 0 a new blank document, 1 open a file, 2 open, print and
// close a file, 3 whether a picture can be pasted now (never sent by a copy), 4 open the
// clipboard picture.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Scoped.h"
#include "rtx/core/CommandLine.h"

constexpr const char* kRemoteInstanceMutex = "OvMtxRtxTry2RemoteObj";
constexpr const char* kRemoteMapping = "OvMmfRtxTry2RemoteObj";
constexpr const char* kRemoteStartupMutex = "OvMtxRtxTry2RmFlagObj";
constexpr const char* kRemoteLockMutex = "OvMtxRtxTry2RmLockObj";
constexpr const char* kRtxFrameClass = "ov:QuorTry2PP32Class";
constexpr UINT kRemoteRequestMessage = WM_USER + 7;

enum RemoteCode : WPARAM {
  kRemoteNew = 0,
  kRemoteOpen = 1,
  kRemotePrint = 2,
  kRemoteCanPaste = 3,
  kRemoteClipboard = 4,
};

#pragma pack(push, 1)
struct RemoteRequest {
  char path[260];
  uint8_t albumEdit;
  char secondArgument[520];
  char letters[4];
  int32_t parameters[4];
};
#pragma pack(pop)
static_assert(sizeof(RemoteRequest) == 801, "the shared request record is 801 bytes");
static_assert(offsetof(RemoteRequest, albumEdit) == 260 && offsetof(RemoteRequest, secondArgument) == 261 &&
                  offsetof(RemoteRequest, letters) == 781 && offsetof(RemoteRequest, parameters) == 785,
              "request field offsets");

// A request as the first copy reads it: every text ends inside its field whatever another
// process wrote there.
struct ReceivedRequest {
  std::string path;
  bool albumEdit = false;
  std::string secondArgument;
  ActionArgs args;
};

// The top-level window of the main frame's class, or null.
HWND FindMainFrame();

class RemoteQuor {
 public:
  // Creates or opens the four kernel objects; failures throw the class library's exceptions
  // after closing what was made.
  RemoteQuor();
  ~RemoteQuor();
  RemoteQuor(const RemoteQuor&) = delete;
  RemoteQuor& operator=(const RemoteQuor&) = delete;

  bool IsSecondCopy() const { return secondCopy_; }
  HWND FrameWindow() const { return frame_; }
  void WaitForFirst(int argc, char** argv);
  // Hands every request of the command line over; answers the number sent.
  int SendCommandLine(int argc, char** argv);
  void ReleaseFlag();

  bool SendNew();
  bool SendOpen(const char* path, bool albumEdit, const char* secondArgument, const ActionArgs& args);
  bool SendPrint(const char* path, const ActionArgs& args);
  bool SendClipboard();

  // The request waiting in the record, read by the first copy inside its handler.
  ReceivedRequest ReadRequest() const;

 private:
  bool Send(WPARAM code);
  void Close();

  HWND frame_ = nullptr;
  ScopedHandle instance_;
  ScopedHandle mapping_;
  ScopedMappedView view_;
  RemoteRequest* request_ = nullptr;
  ScopedHandle startup_;
  ScopedHandle lock_;
  bool secondCopy_ = false;
  bool startupOwned_ = false;
};

extern RemoteQuor* TheRemoteQuor;

// Holds one mutex for its scope (no time-out).
class RemoteLock {
 public:
  explicit RemoteLock(HANDLE mutex) : mutex_(mutex) {
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);
  }
  ~RemoteLock() {
    if (mutex_) ReleaseMutex(mutex_);
  }
  RemoteLock(const RemoteLock&) = delete;
  RemoteLock& operator=(const RemoteLock&) = delete;

 private:
  HANDLE mutex_;
};
