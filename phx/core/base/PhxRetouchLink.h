// The album program's link to the retouch program: finding its windows, sending commands,
// the one-shot actions a photo entry allows, and starting it on a photo.
//
// The command line is the quoted program path, " /nologo", an optional option text and an
// optional quoted argument; the program path is also passed as the application name, so
// that a folder with a blank in its name can never start another program.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "phx/core/base/PhxIds.h"

constexpr const char* kRetouchWindowClass = "ov:QuorTry2PP32Class";
constexpr const char* kRetouchExtWindowClass = "RtxExtToolWnd";
constexpr UINT kRetouchQueryMessage = WM_USER + 7;  // 1031

// The one-shot actions are the commands CM_ADJUST_AUTO_LEVEL .. CM_ADJUST_WHITE_BALANCE; the
// flag bit of each is 1 << (command - CM_ADJUST_AUTO_LEVEL), in the order A S C L T V H W.

enum RetouchWait { kNoWait = 0, kWaitInputIdle = 1, kWaitExit = 2 };

HWND FindRetouchWindow();
HWND FindRetouchExtWindow();
// 0 when not running; else (optionally brought to the front) the answer to WM_COMMAND id.
LRESULT SendRetouchCommand(UINT command, bool bringToFront);
// True when the running retouch program answers message 1031 with 1.
bool QueryRetouchProgram(WPARAM value);
// Whether an entry of the colour type (0 mono, 1 grey, 2 palette, 3 full colour) and
// palette size may be sent with command.
bool IsRetouchCommandAllowed(unsigned command, int colourType, int colours);

// The command line LaunchRetouchProgram builds for a program path.
std::string BuildRetouchCommandLine(const std::string& programPath, const char* option,
                                    const char* argument);
// The argument OpenInRetouchProgram passes ("/R2328:A/path"); the plain path when neither
// rotation nor action asks for more.
std::string BuildRetouchArgument(const char* filePath, double rotationDegrees, unsigned flags);

// True when the process was started (no message on failure; the caller decides).
bool LaunchRetouchProgram(const char* option, const char* argument, int waitMode, DWORD timeoutMs);
bool OpenInRetouchProgram(const char* option, const char* filePath, double rotationDegrees,
                          unsigned flags, int waitMode, DWORD timeoutMs);
