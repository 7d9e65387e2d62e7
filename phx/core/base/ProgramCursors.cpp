#include "phx/core/base/ProgramCursors.h"

namespace {
HCURSOR gCursors[kProgramCursorCount] = {};
}

void LoadProgramCursors() {
  HINSTANCE module = GetModuleHandleA(nullptr);
  for (int i = 0; i < kProgramCursorCount; ++i)
    if (!gCursors[i]) gCursors[i] = LoadCursorA(module, MAKEINTRESOURCEA(kFirstProgramCursorId + i));
}

void FreeProgramCursors() {
  // A program-wide table lent out by value and emptied at a fixed point of the shutdown.
  for (HCURSOR& c : gCursors) {
    if (c) DestroyCursor(c);
    c = nullptr;
  }
}

HCURSOR GetProgramCursor(int index) {
  return index >= 0 && index < kProgramCursorCount ? gCursors[index] : nullptr;
}
