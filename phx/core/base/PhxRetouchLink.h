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

constexpr const char* kRetouchWindowClass = "ov:QuorTry2PP32Class";
constexpr const char* kRetouchExtWindowClass = "RtxExtToolWnd";
constexpr UINT kRetouchQueryMessage = WM_USER + 7;  // 1031

// One-shot action commands and their flag bits.
enum RetouchAction : unsigned {
  kRetouchAutoLevel = 10601,     // 0x01 A
  kRetouchResize = 10602,        // 0x02 S
  kRetouchColour = 10603,        // 0x04 C
  kRetouchHistogram = 10604,     // 0x08 L
  kRetouchToneCurve = 10605,     // 0x10 T
  kRetouchVariations = 10606,    // 0x20 V
  kRetouchSharpenEdges = 10607,  // 0x40 H
  kRetouchWhiteBalance = 10608,  // 0x80 W
  kRetouchEdit = 10620,
};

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
