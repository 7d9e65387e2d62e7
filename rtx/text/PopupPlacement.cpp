/*
 * Chooses the roomier side of a band on the screen and encodes it in point.y's sign convention;
 * the window variant derives the band from the window's rectangle.
 */
#include "rtx/text/PopupPlacement.h"

void PlaceBelowOrAbove(HWND window, POINT& point, int height) {
  (void)window;
  // The whole screen stands in if the work area query fails.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int above = point.y - work.top;
  const int below = work.bottom - (point.y + height);
  point.y = above < below ? point.y + height + 2 : 2 - point.y;
}

void PlacePopupAtWindow(HWND window, POINT& point) {
  RECT r;
  ::GetWindowRect(window, &r);
  point.x = r.left;
  point.y = r.top;
  PlaceBelowOrAbove(window, point, r.bottom - r.top);
}
