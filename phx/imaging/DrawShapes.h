// Small drawing routines of the album program's windows and printouts: fitted text, fills,
// frames and patterns, fitted sizes and rectangles, and the button bitmaps mapped to the
// interface colours. The pictures themselves are drawn by the routines of Drawing.h.
#pragma once

#include <windows.h>

#include <cstdint>

#include "albumpicture/Drawing.h"

class TWindow;
class TGlyphButton;

// -1 when the text fits the rectangle's width, else the bytes that fit.
int TextFitLength(HDC dc, const RECT& rect, const char* text);
void DrawTextEllipsis(HDC dc, const RECT& rect, const char* text, UINT format, bool centre);
void FillRectRop(HDC dc, int x, int y, int width, int height, COLORREF colour, DWORD rop);
void FillRectRop(HDC dc, const RECT& rect, COLORREF colour, DWORD rop);
void DrawFrameRect(HDC dc, int x, int y, int width, int height, COLORREF colour, int thickness);
void FillPatternRect(HDC dc, int x, int y, int width, int height, const uint8_t pattern[8],
                     COLORREF colour);
void FillPatternRect(HDC dc, const RECT& rect, const uint8_t pattern[8], COLORREF colour);
// The picture's rectangle at the largest whole percentage up to 100 that fits the box (at
// least 1 pixel each way), centred in the box.
RECT FitImageRect(const ImageRecord& image, const RECT& box);
// A bitmap resource of the module as a device bitmap owned by the caller, its button face,
// text, shadow and highlight greys turned into the user's current 3-D colours. A missing
// resource or a bitmap that cannot be made raises the class library's exception.
HBITMAP LoadMappedBitmap(HINSTANCE module, int id);
// The pictures of a "previous" / "next" button pair, from the parent's module: the first
// button bitmaps 401 (normal) and 403 (disabled), the second 402 and 404, their greys
// mapped to the interface colours. A bitmap that cannot be loaded leaves that look as it was.
void SetPrevNextGlyphs(TWindow* parent, TGlyphButton& first, TGlyphButton& second);
// Scales width x height in steps of 1/1000 to fit into (fit) or to cover (!fit) the box.
void FitSizeStep1000(int boxWidth, int boxHeight, int& width, int& height, bool fit);
