// Where a pop-up opens beside a band of the screen (a button, a colour box): below the band
// when there is more room below it than above it, else above it.
#pragma once
#include <windows.h>

// For the band from y to y + height: y becomes y + height + 2 (below) when the room above
// is smaller than the room below, else 2 - y, a negative value telling the caller to put
// the pop-up's bottom edge at y - 2 (above).
void PlaceBelowOrAbove(HWND window, POINT& point, int height);
// point gets the window's left edge and the vertical place for the window's own band.
void PlacePopupAtWindow(HWND window, POINT& point);
