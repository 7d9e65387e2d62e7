// The busy cursor and the cursors of windows by code.
#pragma once

#include <windows.h>

#include <cstdint>

// Nesting: the first call shows the hourglass and remembers the cursor it replaced; the
// last EndWaitCursor brings that cursor back.
void BeginWaitCursor();
void EndWaitCursor();
bool IsWaitCursor();

// Cursor codes: 60 arrow, 61 I-beam, 62 west-east, 63 north-south (system cursors); any
// other code is the id of one of the program's cursor resources.
enum : int32_t {
  kCursorArrow = 60,
  kCursorIBeam = 61,
  kCursorSizeWE = 62,
  kCursorSizeNS = 63,
};
// The cursor of a code (null when the program lacks it).
HCURSOR LoadCursorByCode(int32_t code);
// Sets the window's cursor from a code; nothing without a window or for a code whose
// cursor the program does not have.
void SetWindowCursorByCode(HWND window, int32_t code);
