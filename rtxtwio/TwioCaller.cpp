/*
 * Starts the acquisition program as a hidden child process and waits for it to signal or end. The
 * constructor makes the ready event before the process, so that the event exists by the time the
 * child looks for it. Wait then alternates between emptying the message queue, testing the two
 * handles and sleeping. The window it finds meanwhile is kept in a file-wide variable, which Wait
 * and the destructor clear.
 */
#include "rtxtwio/TwioCaller.h"

#include <cstdio>

#include "platform/Sjis.h"
#include "rtxtwio/RtxTwioProtocol.h"

namespace rtxtwio {

namespace {
HWND gProgramWindow = nullptr;
constexpr DWORD kWaitRound = 1000;
}  // namespace

size_t BytesToViewEnd(const void* p) {
  MEMORY_BASIC_INFORMATION info{};
  if (!p || ::VirtualQuery(p, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT) return 0;
  // For a region at 0x10000 of 0x3000 bytes and p at 0x10004, the result is 0x2FFC.
  const uintptr_t end = (uintptr_t)info.BaseAddress + info.RegionSize;
  return end > (uintptr_t)p ? (size_t)(end - (uintptr_t)p) : 0;
}

CallerRun::CallerRun(const std::string& programFolder, const char* switchText, HWND caller, const char* title) {
  // Manual reset: the signal outlasts the sleep in Wait that it ends, so the test at the top of
  // the loop still finds it.
  ready_.Reset(::CreateEventA(nullptr, TRUE, FALSE, kReadyEvent));
  if (!ready_) {
    error_ = ::GetLastError();
    return;
  }
  std::string program = programFolder;
  if (!program.empty() && !sjis::EndsWith(program.c_str(), '\\')) program += '\\';
  program += kProgramName;
  char line[600];
  std::snprintf(line, sizeof line, kCommandLineFormat, switchText, (int)(unsigned)(UINT_PTR)caller, kTitleSwitch,
                title ? title : "");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(program.c_str(), line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    error_ = ::GetLastError();
    return;
  }
  process_.Reset(process.hProcess);
  thread_.Reset(process.hThread);
}

CallerRun::~CallerRun() {
  gProgramWindow = nullptr;
  // The handles go with their owners once the program has ended.
  if (process_) {
    ::TerminateProcess(process_.Get(), 0);
    ::WaitForSingleObject(process_.Get(), 5000);
  }
}

bool CallerRun::Wait() {
  if (!process_) return false;
  gProgramWindow = nullptr;
  const HANDLE handles[2] = {process_.Get(), ready_.Get()};
  bool ready = false;
  for (;;) {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_PAINT) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    // Tested ahead of the process handle, so a program found both signalled and ended counts as
    // ready.
    if (::WaitForSingleObject(ready_.Get(), 0) == WAIT_OBJECT_0) {
      ready = true;
      break;
    }
    if (::WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0) break;
    if (!gProgramWindow) gProgramWindow = ::FindWindowA(kWindowClass, kWindowTitle);
    ::MsgWaitForMultipleObjects(2, handles, FALSE, kWaitRound, QS_ALLINPUT);
  }
  gProgramWindow = nullptr;
  return ready;
}

HWND CallerRun::ProgramWindow() { return gProgramWindow; }

}  // namespace rtxtwio
