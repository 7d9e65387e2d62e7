/*
 * Hands the command line of a second start to the copy already running. The constructor opens the
 * named objects and learns from the instance mutex which copy it is. A second copy then calls
 * WaitForFirst and SendCommandLine, which turns arguments into requests; requests with data are
 * written to the shared record under the lock mutex, and each is announced by a window message
 * whose handler reads the record with ReadRequest. The first copy has to call ReleaseFlag when its
 * own files are done, since a second copy with files waits for that.
 */
#include "rtx/core/RemoteQuor.h"

#include <cstring>

#include "platform/classlib/TXOwl.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/TextRoutines.h"
#include "platform/Sjis.h"

RemoteQuor* TheRemoteQuor = nullptr;

namespace {


// Copies a text into a fixed field, cut at a character boundary so that a double-byte
// character is never split, and zero-fills the rest.
void PutText(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (!text) return;
  if (size == 0) return;
  // The limit of size - 1 keeps the last zero byte from the memset, so a 260-byte field takes at
  // most 259 bytes of text.
  const size_t n = sjis::WholeCharsLength(text, std::strlen(text), size - 1);
  std::memcpy(field, text, n);
}

std::string TakeText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return std::string(field, n);
}

}  // namespace

HWND FindMainFrame() { return FindWindowA(kRtxFrameClass, nullptr); }

RemoteQuor::RemoteQuor() {
  frame_ = FindMainFrame();
  instance_.Reset(CreateMutexA(nullptr, FALSE, kRemoteInstanceMutex));
  if (!instance_) throw TXOwl(kMsgUnknownException);
  // CreateMutexA also succeeds when the name exists; the last error alone tells the copies apart,
  // so it must be read before another call changes it.
  secondCopy_ = GetLastError() == ERROR_ALREADY_EXISTS;
  mapping_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    sizeof(RemoteRequest), kRemoteMapping));
  if (mapping_) view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, sizeof(RemoteRequest)));
  if (!view_) {
    Close();
    throw TXOutOfMemory();
  }
  request_ = static_cast<RemoteRequest*>(view_.Get());
  // The first copy creates this mutex already owned, which is what holds later copies back in
  // WaitForFirst.
  startup_.Reset(CreateMutexA(nullptr, secondCopy_ ? FALSE : TRUE, kRemoteStartupMutex));
  if (!startup_) {
    Close();
    throw TXOwl(kMsgUnknownException);
  }
  startupOwned_ = !secondCopy_;
  lock_.Reset(CreateMutexA(nullptr, FALSE, kRemoteLockMutex));
  if (!lock_) {
    // The destructor does not run when a constructor throws, so Close gives up the startup mutex
    // here.
    Close();
    throw TXOwl(kMsgUnknownException);
  }
  if (!TheRemoteQuor) TheRemoteQuor = this;
}

RemoteQuor::~RemoteQuor() {
  Close();
  if (TheRemoteQuor == this) TheRemoteQuor = nullptr;
}

void RemoteQuor::Close() {
  ReleaseFlag();
  startup_.Reset();
  lock_.Reset();
  view_.Reset();
  mapping_.Reset();
  instance_.Reset();
  request_ = nullptr;
}

void RemoteQuor::ReleaseFlag() {
  // Repeated calls do nothing. The release must come from the thread that ran the constructor,
  // because a mutex belongs to a thread.
  if (secondCopy_ || !startupOwned_ || !startup_) return;
  ReleaseMutex(startup_.Get());
  startupOwned_ = false;
}

void RemoteQuor::WaitForFirst(int argc, char** argv) {
  if (!secondCopy_ || CountFileArguments(argc, argv) == 0) return;
  RemoteLock lock(lock_.Get());
  // Owned from here until this copy ends: the first copy's own files come first.
  WaitForSingleObject(startup_.Get(), INFINITE);
  // The first copy may have had no window yet when the constructor looked.
  frame_ = FindMainFrame();
}

bool RemoteQuor::Send(WPARAM code) {
  if (!frame_) return false;
  // SendMessageA returns only after the handler has run, so the caller's lock covers the reading
  // of the record too.
  SendMessageA(frame_, kRemoteRequestMessage, code, 0);
  return true;
}

bool RemoteQuor::SendNew() {
  RemoteLock lock(lock_.Get());
  return Send(kRemoteNew);
}

bool RemoteQuor::SendOpen(const char* path, bool albumEdit, const char* secondArgument,
                          const ActionArgs& args) {
  RemoteLock lock(lock_.Get());
  PutText(request_->path, sizeof request_->path, path);
  request_->albumEdit = albumEdit ? 1 : 0;
  PutText(request_->secondArgument, sizeof request_->secondArgument, albumEdit ? secondArgument : nullptr);
  std::memcpy(request_->letters, args.letters, 4);
  std::memcpy(request_->parameters, args.parameters, 16);
  return Send(kRemoteOpen);
}

bool RemoteQuor::SendPrint(const char* path, const ActionArgs& args) {
  RemoteLock lock(lock_.Get());
  PutText(request_->path, sizeof request_->path, path);
  request_->albumEdit = 0;
  std::memset(request_->secondArgument, 0, sizeof request_->secondArgument);
  std::memcpy(request_->letters, args.letters, 4);
  std::memcpy(request_->parameters, args.parameters, 16);
  return Send(kRemotePrint);
}

bool RemoteQuor::SendClipboard() {
  RemoteLock lock(lock_.Get());
  return Send(kRemoteClipboard);
}

int RemoteQuor::SendCommandLine(int argc, char** argv) {
  if (!frame_) return 0;
  bool print = false, edit = false;
  int sent = 0;
  for (int i = 1; i < argc; ++i) {
    ActionArgs args;
    const char* path = ParseActionArgs(argv[i], args);
    if (path) {
      char full[MAX_PATH];
      if (*path && ResolveFileName(path, full)) {
        ++sent;
        if (print) {
          SendPrint(full, args);
        } else {
          const char* second = nullptr;
          // The extra ++i consumes the second argument, so it is not opened as a file of its own.
          if (edit && i + 1 < argc) second = argv[++i];
          SendOpen(full, edit, second, args);
        }
      }
      // A switch applies only to the argument right after it, even when that path could not be
      // resolved.
      print = edit = false;
      continue;
    }
    print = IsSwitchWord(argv[i], "p");
    edit = IsSwitchWord(argv[i], "OvImageEdit");
    if (IsSwitchWord(argv[i], "OpenClipI")) {
      ++sent;
      SendClipboard();
    }
  }
  if (sent == 0) SendNew();
  return sent;
}

ReceivedRequest RemoteQuor::ReadRequest() const {
  ReceivedRequest r;
  if (!request_) return r;
  r.path = TakeText(request_->path, sizeof request_->path);
  r.albumEdit = request_->albumEdit == 1;
  if (request_->secondArgument[0]) r.secondArgument = TakeText(request_->secondArgument, sizeof request_->secondArgument);
  for (int i = 0; i < 4; ++i) {
    const char c = request_->letters[i];
    // The first byte outside A to Z ends the list: 'A', 0, 'B' yields only A.
    r.args.letters[i] = (c >= 'A' && c <= 'Z') ? c : 0;
    r.args.parameters[i] = r.args.letters[i] ? request_->parameters[i] : 0;
    if (!r.args.letters[i]) break;
  }
  return r;
}
