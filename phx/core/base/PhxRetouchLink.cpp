/*
 * Drives the retouch program from outside, either through the window of a running copy or by
 * starting a new one. The window functions look the window up by its class on each call and keep
 * no handle, so a program that has closed since the last call counts as not running. For a start,
 * OpenInRetouchProgram folds rotation and actions into one argument, and LaunchRetouchProgram puts
 * that into the command line, creates the process and waits as asked.
 */
#include "phx/core/base/PhxRetouchLink.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "platform/Scoped.h"

namespace {
const char kActionLetters[8] = {'A', 'S', 'C', 'L', 'T', 'V', 'H', 'W'};

// Rounds to hundredths of a degree and takes off full turns: 450 gives 45000, less 36000 is 9000.
// A negative angle becomes 0, which the callers read as no rotation.
int RotationHundredths(double degrees) {
  long long h = (long long)std::floor(degrees * 100 + 0.5);
  while (h >= 36000) h -= 36000;
  return h < 0 ? 0 : (int)h;
}
}  // namespace

HWND FindRetouchWindow() { return FindWindowA(kRetouchWindowClass, nullptr); }
HWND FindRetouchExtWindow() { return FindWindowA(kRetouchExtWindowClass, nullptr); }

LRESULT SendRetouchCommand(UINT command, bool bringToFront) {
  HWND w = FindRetouchWindow();
  if (!w) return 0;
  if (bringToFront) {
    BringWindowToTop(w);
    if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
    SetForegroundWindow(w);
  }
  // SendMessageA returns only when the other program has handled the command. An answer of 0 looks
  // the same as no window.
  return SendMessageA(w, WM_COMMAND, command, 0);
}

bool QueryRetouchProgram(WPARAM value) {
  HWND w = FindRetouchWindow();
  return w && SendMessageA(w, kRetouchQueryMessage, value, 0) == 1;
}

bool IsRetouchCommandAllowed(unsigned command, int colourType, int colours) {
  bool greyOrFull = colourType == 1 || colourType == 3;
  switch (command) {
    case CM_ADJUST_RESIZE:
    case CM_ADJUST_MENU:
      return true;
    case CM_ADJUST_AUTO_LEVEL:
    case CM_ADJUST_HISTOGRAM:
    case CM_ADJUST_TONE_CURVE:
    case CM_ADJUST_VARIATIONS:
    case CM_ADJUST_SHARPEN_EDGES:
      return greyOrFull;
    case CM_ADJUST_COLOUR:
      // A palette entry needs at least 16 colours: 16 passes, 15 does not.
      return greyOrFull || (colourType == 2 && colours > 15);
    case CM_ADJUST_WHITE_BALANCE:
      return colourType == 3;
    default:
      return false;
  }
}

std::string BuildRetouchCommandLine(const std::string& programPath, const char* option,
                                    const char* argument) {
  std::string line = "\"" + programPath + "\" /nologo";
  if (option && *option) line += std::string(" ") + option;
  if (argument) line += std::string(" \"") + argument + "\"";
  return line;
}

std::string BuildRetouchArgument(const char* filePath, double rotationDegrees, unsigned flags) {
  int rotation = RotationHundredths(rotationDegrees);
  // Only the low eight flag bits count, so 0x100 without a rotation leaves the plain path.
  if (!filePath || (rotation == 0 && (flags & 0xFF) == 0)) return filePath ? filePath : "";
  std::string arg = "/";
  if (rotation) {
    char buf[16];
    // The hundredths are written in hexadecimal: 90 degrees are 9000, which gives R2328.
    std::snprintf(buf, sizeof buf, "R%x", rotation);
    arg += buf;
  }
  for (int bit = 0; bit < 8; ++bit) {
    if (!(flags & (1u << bit))) continue;
    // While arg is still "/" this letter is the first part and takes no colon: flags 0x81 without
    // rotation give "/A:W/".
    if (arg != "/") arg += ':';
    arg += kActionLetters[bit];
  }
  return arg + "/" + filePath;
}

bool LaunchRetouchProgram(const char* option, const char* argument, int waitMode, DWORD timeoutMs) {
  std::string program;
  if (!GetRetouchProgramPath(program)) return false;
  // CreateProcessA needs a writable line ending in a null, hence the copy out of the string.
  std::vector<char> line;
  try {
    std::string text = BuildRetouchCommandLine(program, option, argument);
    line.assign(text.begin(), text.end());
    line.push_back(0);
  } catch (...) {
    ShowCaughtException();
    return false;
  }
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // The program is named as the application too: the system then never guesses where
  // the program's path ends.
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return false;
  ScopedHandle process(pi.hProcess), thread(pi.hThread);
  DWORD wait = timeoutMs == (DWORD)-1 ? INFINITE : timeoutMs;
  // The result of the wait is not kept: true means started, even if the time ran out first.
  if (waitMode == kWaitInputIdle) WaitForInputIdle(process.Get(), wait);
  else if (waitMode == kWaitExit) WaitForSingleObject(process.Get(), wait);
  return true;
}

bool OpenInRetouchProgram(const char* option, const char* filePath, double rotationDegrees,
                          unsigned flags, int waitMode, DWORD timeoutMs) {
  // A null path has to stay null here, because an empty string would add an empty pair of quotes
  // to the line.
  if (!filePath || (RotationHundredths(rotationDegrees) == 0 && (flags & 0xFF) == 0))
    return LaunchRetouchProgram(option, filePath, waitMode, timeoutMs);
  std::string arg = BuildRetouchArgument(filePath, rotationDegrees, flags);
  return LaunchRetouchProgram(option, arg.c_str(), waitMode, timeoutMs);
}
