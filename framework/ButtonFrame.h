// The one-pixel button frame of the album program's bars and status bar: colour A along the
// top and left, colour B along the bottom and right, inside the rectangle with its last row
// and column left untouched (raised: highlight then shadow; sunken: the reverse).
#pragma once
#include <windows.h>

void DrawFlatButtonFrame(HDC dc, const RECT& r, COLORREF a, COLORREF b);
