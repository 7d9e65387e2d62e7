/*
 * Nested wait-cursor requests share one count and one remembered cursor, and a single code lookup
 * serves both loading a cursor and setting a window's.
 */
#include "rtx/core/base/Cursors.h"

namespace {

int32_t gWaitCount = 0;
HCURSOR gBeforeWait = nullptr;

HCURSOR CursorOfCode(int32_t code) {
  switch (code) {
    case kCursorArrow: return LoadCursorA(nullptr, IDC_ARROW);
    case kCursorIBeam: return LoadCursorA(nullptr, IDC_IBEAM);
    case kCursorSizeWE: return LoadCursorA(nullptr, IDC_SIZEWE);
    case kCursorSizeNS: return LoadCursorA(nullptr, IDC_SIZENS);
    // Any other code is looked up as a resource id in the running executable; an unknown id gives
    // null.
    default: return LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(code));
  }
}

}  // namespace

HCURSOR LoadCursorByCode(int32_t code) { return CursorOfCode(code); }

void BeginWaitCursor() {
  if (gWaitCount == 0) {
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    if (!wait) return;
    gBeforeWait = SetCursor(wait);
  }
  ++gWaitCount;
}

void EndWaitCursor() {
  // An unmatched call must not drive the count below zero, or the next BeginWaitCursor would not
  // show the hourglass.
  if (gWaitCount == 0) return;
  if (--gWaitCount == 0) SetCursor(gBeforeWait);
}

bool IsWaitCursor() { return gWaitCount != 0; }

// The class cursor is what the window shows from now on; SetCursor shows it at once.
void SetWindowCursorByCode(HWND window, int32_t code) {
  if (!window) return;
  HCURSOR cursor = CursorOfCode(code);
  if (!cursor) return;
  // The change reaches the other windows of the same class too.
  SetClassLongPtrA(window, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  SetCursor(cursor);
}
