// Small drawing helpers the own controls and small dialogs share.
#pragma once
#include <windows.h>

// A solid rectangle (left, top, width, height).
void FillSolidRect(HDC dc, int left, int top, int width, int height, COLORREF colour);
// A raised edge around a client area, border-metric thick: top and left in the
// button-highlight colour, bottom and right in the button-shadow colour.
void DrawRaisedClientEdge(HDC dc, const RECT& r);
