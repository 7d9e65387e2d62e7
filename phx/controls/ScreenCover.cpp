/*
 * Works out how large a framed window must be for its client area to fill the primary screen. Both
 * functions use the same rectangle: one places the window there, the other raises the size limits
 * that would otherwise stop it.
 */
#include "phx/controls/ScreenCover.h"

namespace {

// The screen's rectangle grown by the window's frame as it stands (caption and borders).
RECT ScreenWithFrame(HWND window) {
  RECT outer, client;
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &client);
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  // Example: frame 4 at the sides and bottom, 23 on top, screen 1024 by 768. The result runs from
  // (-4, -23) to (1028, 772), 1032 by 795.
  const int left = origin.x - outer.left, top = origin.y - outer.top;
  const int right = outer.right - (origin.x + client.right);
  const int bottom = outer.bottom - (origin.y + client.bottom);
  return RECT{-left, -top, ::GetSystemMetrics(SM_CXSCREEN) + right, ::GetSystemMetrics(SM_CYSCREEN) + bottom};
}

}  // namespace

void CoverScreenWithClient(HWND window) {
  const RECT r = ScreenWithFrame(window);
  ::SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void AllowFrameOutsideScreen(HWND window, MINMAXINFO& info) {
  const RECT r = ScreenWithFrame(window);
  // The limits are only raised; a larger one stays.
  if (info.ptMaxTrackSize.x < r.right - r.left) info.ptMaxTrackSize.x = r.right - r.left;
  if (info.ptMaxTrackSize.y < r.bottom - r.top) info.ptMaxTrackSize.y = r.bottom - r.top;
  if (info.ptMaxSize.x < r.right - r.left) info.ptMaxSize.x = r.right - r.left;
  if (info.ptMaxSize.y < r.bottom - r.top) info.ptMaxSize.y = r.bottom - r.top;
}
