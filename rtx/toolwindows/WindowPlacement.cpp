/*
 * Turns a placement code or a wished position into window coordinates, and moves a window off
 * others it covers. PlaceWindowInArea does the arithmetic on plain numbers; ComputeWindowPlacement
 * feeds it the system's work area and cursor, and MoveToolWindowBy goes through that to clamp a
 * moved window. PlaceClearOf tries a few candidate rectangles and keeps the nearest free one.
 */
#include "rtx/toolwindows/WindowPlacement.h"

#include "rtx/core/base/DcDrawing.h"

#include <cstdlib>

void PlaceWindowInArea(int& x, int& y, int width, int height, const RECT& area,
                       const POINT* cursor) {
  const int r = area.right - 1;
  const int b = area.bottom - 1;
  // This must come before the cursor branch below, which reads the cursor without a check.
  if (x == kPlaceAtCursor && !cursor) x = kPlaceCentred;
  if (x == kPlaceInCorner) {
    x = r - area.left - width;
    y = b - area.top - height - 20;
    return;
  }
  if (x == kPlaceCentred) {
    x = (r - area.left - width) / 2;
    y = (b - area.top - height) / 2;
    return;
  }
  if (x == kPlaceAtCursor) {
    x = cursor->x - width / 2;
    // With the cursor at y 400 and a height of 200 the top is 400 - 100 + 16 = 316.
    y = cursor->y - height / 2 + 16;
  }
  KeepWholeInArea(x, y, width, height, area);
}

namespace {

bool CoversAny(const RECT& r, const RECT* obstacles, int count) {
  RECT meet{};
  for (int i = 0; i < count; ++i)
    if (::IntersectRect(&meet, &r, &obstacles[i])) return true;
  return false;
}

}  // namespace

bool PlaceClearOf(RECT& r, const RECT* windows, const RECT* clients, int count, const RECT& bounds) {
  if (!CoversAny(r, clients, count)) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The places beside are looked for from the window brought inside the bounds first (a
  // dialog at the pointer over the menu bar comes down into the client area).
  int x = r.left, y = r.top;
  KeepWholeInArea(x, y, w, h, bounds);
  const RECT inside{x, y, x + w, y + h};
  RECT best{};
  long bestDistance = -1;
  const auto consider = [&](const RECT& c) {
    if (c.left < bounds.left || c.top < bounds.top || c.right > bounds.right || c.bottom > bounds.bottom) return;
    if (CoversAny(c, clients, count)) return;
    // Distance counts from the original r, not from the place brought inside. A strict comparison
    // lets the earlier candidate win a tie.
    const long distance = labs(c.left - r.left) + labs(c.top - r.top);
    if (bestDistance < 0 || distance < bestDistance) bestDistance = distance, best = c;
  };
  consider(inside);
  RECT meet{};
  for (int i = 0; i < count; ++i) {
    const RECT& o = windows[i];
    // Only obstacles met by the window at its inside place offer places beside them. Those places
    // touch the outer frame, while the overlap test uses client areas.
    if (!::IntersectRect(&meet, &inside, &clients[i])) continue;
    const POINT places[] = {{o.left - w, inside.top}, {o.right, inside.top}, {inside.left, o.top - h}, {inside.left, o.bottom}};
    for (const POINT& p : places) consider(RECT{p.x, p.y, p.x + w, p.y + h});
  }
  if (bestDistance < 0) return false;
  r = best;
  return true;
}

void ComputeWindowPlacement(int& x, int& y, int width, int height) {
  RECT area{};
  GetWorkArea(&area);
  POINT cursor{};
  bool haveCursor = GetCursorPos(&cursor) != FALSE;
  PlaceWindowInArea(x, y, width, height, area, haveCursor ? &cursor : nullptr);
}

void MoveToolWindowBy(HWND window, int dx, int dy, bool keepInWorkArea) {
  RECT r{};
  if (!window || !GetWindowRect(window, &r)) return;
  int x = r.left + dx, y = r.top + dy;
  if (keepInWorkArea) ComputeWindowPlacement(x, y, r.right - r.left, r.bottom - r.top);
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

