#include "rtx/toolwindows/WindowPlacement.h"

namespace {

// Keeps one coordinate inside [low, high] with an 8-pixel tolerance past high.
int KeepInside(int pos, int extent, int low, int high) {
  if (pos < low) return low;
  if (pos + extent > high + 8) return high - extent;
  return pos;
}

}  // namespace

void PlaceWindowInArea(int& x, int& y, int width, int height, const RECT& area,
                       const POINT* cursor) {
  const int r = area.right - 1;
  const int b = area.bottom - 1;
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
    y = cursor->y - height / 2 + 16;
  }
  x = KeepInside(x, width, area.left, r);
  y = KeepInside(y, height, area.top, b);
}

void ComputeWindowPlacement(int& x, int& y, int width, int height) {
  RECT area{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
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

