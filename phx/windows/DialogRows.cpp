/*
 * Makes room in a dialog for a text that needs more height than its control has: the text is set
 * and measured, then the rows underneath shift, the dialog stretches and the control grows, all by
 * one difference.
 */
#include "phx/windows/DialogRows.h"

#include <vector>

#include "phx/controls/PhxStaticText.h"

void MoveRowsBelow(HWND dialog, HWND below, int dy) {
  if (!dialog || !below || dy == 0) return;
  RECT mark;
  ::GetWindowRect(below, &mark);
  // Collected before anything moves; a top equal to the mark's bottom counts as below.
  std::vector<HWND> rows;
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(c, &r);
    if (c != below && r.top >= mark.bottom) rows.push_back(c);
  }
  for (HWND c : rows) {
    RECT r;
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
    ::SetWindowPos(c, nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  RECT d;
  ::GetWindowRect(dialog, &d);
  ::SetWindowPos(dialog, nullptr, 0, 0, d.right - d.left, d.bottom - d.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int SetFittedText(HWND dialog, PhxStaticText& control, const char* text) {
  HWND h = control.GetHandle();
  if (!h) return 0;
  ::SetWindowTextA(h, text ? text : "");
  const int needed = control.LayoutLines();
  RECT r;
  ::GetWindowRect(h, &r);
  // A control 20 high whose text needs 32 gives 12; nothing shrinks when the text fits.
  const int d = needed - (r.bottom - r.top);
  if (d <= 0) return 0;
  MoveRowsBelow(dialog, h, d);
  ::SetWindowPos(h, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + d,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return d;
}
