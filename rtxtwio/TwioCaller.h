// The caller's side of the hand-over with RTXTWIO2.EXE, the same for the album and the
// retouch program: the ready event, the program started hidden with the protocol's command
// line, the wait for its signal or its end, and the bounds of what it left in the mappings.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "platform/Scoped.h"

namespace rtxtwio {

// The bytes from p to the end of the committed region that holds it (a mapped view): a
// picture the other process described is checked against them before anything is read.
size_t BytesToViewEnd(const void* p);

class CallerRun {
 public:
  // Makes the ready event and starts the program of programFolder with
  // <switchText><caller> -APNAME-"<title>", hidden, handles inherited. Started() tells
  // whether both worked; a failure leaves GetLastError's value in StartError().
  CallerRun(const std::string& programFolder, const char* switchText, HWND caller, const char* title);
  // The program is never left running: ended (exit code 0) if it still runs.
  ~CallerRun();
  CallerRun(const CallerRun&) = delete;
  CallerRun& operator=(const CallerRun&) = delete;

  bool Started() const { return process_.IsValid(); }
  DWORD StartError() const { return error_; }
  // Waits until the program signals (true: its data is ready) or ends (false). Meanwhile
  // paint messages are served and every other message of the thread's queue is dropped, so
  // that input reaches nothing; the thread sleeps until a message comes, either event
  // happens or a second passes (to look for the program's window).
  bool Wait();
  // The program's window while a wait is under way, else null.
  static HWND ProgramWindow();

 private:
  ScopedHandle ready_;
  ScopedHandle process_;
  ScopedHandle thread_;
  DWORD error_ = 0;
};

}  // namespace rtxtwio
