#include "GrabberRun.h"

#include <vfwmsgs.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/Scoped.h"

namespace phxvideo {

namespace {

constexpr uint16_t kMediaError = 0xF000;
// How long a terminated grabber is waited for, so that it is gone when the command ends.
constexpr DWORD kEndWaitMs = 2000;

// The last file grabbed, as it was then, with the answer it got. A host asks for the
// information, the preview and the picture of one file in a row: the same unchanged file
// gets the same answer at once instead of another grab (or another wait for the bound).
struct FileStamp {
  std::string path;
  uint64_t size = 0;
  FILETIME written = {};
  bool operator==(const FileStamp& o) const {
    return path == o.path && size == o.size && CompareFileTime(&written, &o.written) == 0;
  }
};
struct LastAnswer {
  FileStamp stamp;
  bool ok = false;
  xtd::XtdError error = xtd::kErrRead;
  HRESULT failure = S_OK;
  GrabbedFrame frame;
};
std::mutex gLastLock;
LastAnswer gLast;

bool StampOf(const char* path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
  stamp.path = path;
  stamp.size = ((uint64_t)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  stamp.written = data.ftLastWriteTime;
  return true;
}

// Reads exactly `size` bytes from the overlapped pipe `pipe` before `deadline` (a tick
// count); false when the pipe ends or breaks first, or the time is up.
bool ReadBefore(HANDLE pipe, HANDLE event, void* buffer, DWORD size, ULONGLONG deadline, bool& timedOut) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    OVERLAPPED o = {};
    o.hEvent = event;
    DWORD got = 0;
    if (!ReadFile(pipe, p, size, nullptr, &o)) {
      if (GetLastError() != ERROR_IO_PENDING) return false;
      const ULONGLONG now = GetTickCount64();
      const DWORD left = now >= deadline ? 0 : (DWORD)(deadline - now);
      if (WaitForSingleObject(event, left) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        GetOverlappedResult(pipe, &o, &got, TRUE);
        timedOut = true;
        return false;
      }
    }
    if (!GetOverlappedResult(pipe, &o, &got, FALSE) || got == 0) return false;
    p += got;
    size -= got;
  }
  return true;
}

// The pipe the grabber answers on: the plug-in's end (overlapped, read) and the grabber's
// (inheritable, write), under a name no other run shares.
bool MakeReplyPipe(ScopedHandle& ours, ScopedHandle& theirs) {
  static std::atomic<unsigned> counter{0};
  char name[96];
  wsprintfA(name, "\\\\.\\pipe\\phxvgrab-%lu-%lu-%u", GetCurrentProcessId(), GetCurrentThreadId(), counter++);
  ours.Reset(CreateNamedPipeA(name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                              PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 16, 0, nullptr));
  if (!ours) return false;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  theirs.Reset(CreateFileA(name, GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr));
  return (bool)theirs;
}

// A job that ends the grabber with this process, should the host end while it runs.
ScopedHandle MakeJob() {
  ScopedHandle job(CreateJobObjectA(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) job.Reset();
  return job;
}

}  // namespace

std::string GrabberPath(HMODULE module) { return xtd::ProgramBeside(module, kGrabberName); }

namespace {

// One run of the grabber for `path`, as GrabFrame answers.
bool RunGrabber(HMODULE module, const char* path, GrabbedFrame& frame, xtd::XtdError& error, HRESULT& failure) {
  auto media = [&](HRESULT result) {
    failure = result;
    error = (xtd::XtdError)kMediaError;
    return false;
  };
  const ULONGLONG deadline = GetTickCount64() + kGrabBoundMs;

  const std::string program = GrabberPath(module);
  if (program.empty()) return false;
  ScopedHandle pipe, grabberEnd;
  ScopedHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  if (!event || !MakeReplyPipe(pipe, grabberEnd)) return false;
  // The grabber beside this plug-in, never one found on the search path, with the movie
  // path quoted so that blanks in it do not split it.
  std::string line = std::string("\"") + program + "\" \"" + path + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = grabberEnd.Get();
  PROCESS_INFORMATION started = {};
  ScopedHandle job = MakeJob();
  if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &started))
    return false;
  ScopedHandle process(started.hProcess), thread(started.hThread);
  grabberEnd.Reset();  // the pipe breaks when the grabber ends
  if (job) AssignProcessToJobObject(job.Get(), process.Get());
  ResumeThread(thread.Get());

  bool timedOut = false;
  GrabReply reply = {};
  bool answered = ReadBefore(pipe.Get(), event.Get(), &reply, sizeof reply, deadline, timedOut) &&
                  reply.magic == kReplyMagic;
  if (answered && reply.kind == kImage) {
    if (reply.bytes < sizeof(BITMAPINFOHEADER) || reply.bytes > kLargestImage) {
      answered = false;
    } else {
      frame.image.assign(reply.bytes, 0);
      answered = ReadBefore(pipe.Get(), event.Get(), frame.image.data(), reply.bytes, deadline, timedOut);
    }
  }
  if (timedOut || WaitForSingleObject(process.Get(), 0) != WAIT_OBJECT_0) {
    // Whatever it is doing, the grabber ends here: an answer has come or will not come.
    TerminateProcess(process.Get(), 1);
  }
  WaitForSingleObject(process.Get(), kEndWaitMs);

  if (timedOut) return media(VFW_E_TIMEOUT);
  if (!answered) return false;
  if (reply.kind == kMediaFailure) return FAILED(reply.failure) ? media(reply.failure) : false;
  if (reply.kind != kImage || !CheckImage(frame)) return false;
  error = xtd::kErrCancelled;
  return true;
}

}  // namespace

bool GrabFrame(HMODULE module, const char* path, GrabbedFrame& frame, xtd::XtdError& error, HRESULT& failure) {
  error = xtd::kErrRead;
  if (!path) return false;
  FileStamp stamp;
  const bool stamped = StampOf(path, stamp);
  if (stamped) {
    std::lock_guard<std::mutex> lock(gLastLock);
    if (stamp == gLast.stamp) {
      error = gLast.error;
      failure = gLast.failure;
      if (gLast.ok) frame = gLast.frame;
      return gLast.ok;
    }
  }
  const bool ok = RunGrabber(module, path, frame, error, failure);
  if (stamped) {
    std::lock_guard<std::mutex> lock(gLastLock);
    gLast.stamp = stamp;
    gLast.ok = ok;
    gLast.error = error;
    gLast.failure = failure;
    gLast.frame = ok ? frame : GrabbedFrame();
  }
  return ok;
}

}  // namespace phxvideo
