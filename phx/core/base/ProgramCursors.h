// The album program's own mouse cursors (resources 10000 to 10004), loaded when the
// application object is made and destroyed when it ends; the quick viewer's tools use them.
#pragma once
#include <windows.h>

constexpr int kProgramCursorCount = 5;
constexpr WORD kFirstProgramCursorId = 10000;

void LoadProgramCursors();
void FreeProgramCursors();
// The cursor at index 0..4, or none when it is not loaded.
HCURSOR GetProgramCursor(int index);
