// Drawing on device contexts: the draw colour and mode, lines, frames, bevels, pattern and
// colour fills. Program colour values have blue in byte 0 (the byte order of a 24-bit
// pixel); SwapRedBlue turns them into platform colours. The drawing state is program-wide
// and belongs to the window thread.
#pragma once

#include <windows.h>

#include <cstdint>

// The background of the program's own windows (a platform colour), set by the main frame
// at start: dark grey in the one-shot mode, else the system's button face.
extern COLORREF UiBackColor;

// Raster operations of transparent drawing: clear the destination under set source bits,
// and combine a picture with what is left.
constexpr DWORD kAndNotSource = 0x220326;  // destination AND NOT source
constexpr DWORD kOrSource = 0xEE0086;      // destination OR source

// Draw modes: the top byte of a SetDrawColor value.
enum : uint32_t {
  kDrawCopy = 0,
  kDrawXor = 1,
  kDrawInvert = 2,
  kDrawPatternOnBlack = 50,
};

// A monochrome pattern: rows of widthBytes bytes each.
struct MonoPattern {
  uint16_t widthBytes;
  uint16_t height;
  uint8_t rows[8];
};
// The 8 x 8 pattern behind FillRectBackgroundPattern.
extern const MonoPattern kBackgroundPattern;

// Records colour and mode; modes 0-2 also select a one-pixel solid pen and a solid brush of
// the colour, set the line raster operation of the mode and the cell raster operation.
// Returns the previous line raster operation (for modes above 2 the mode).
int32_t SetDrawColor(HDC dc, uint32_t value);
COLORREF DrawColor();     // platform colour
uint32_t DrawMode();
DWORD CellRasterOperation();  // PATINVERT after mode 1, else PATCOPY

// The end point is not drawn.
void DrawLine(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Right and bottom inclusive.
void DrawRectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// n nested one-pixel outlines, the k-th inset by k.
void DrawFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t n);
// A white outline and a blue one inside it.
void DrawDoubleFrame(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Black and white by raster operation: top and left black when raised is true.
void DrawRaisedFrame(HDC dc, int32_t x, int32_t y, int32_t x2, int32_t y2, bool raised);
// A bevel line in the system's 3-D colours (flags: bit 0 highlight first, bit 15 the
// button-shadow pair and the second line drawn over the first).
void Draw3dLine(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t flags);
void Draw3dRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, bool raised);
// Inclusive rectangles.
void FillRectBackground(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
void FillRectWithPattern(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const MonoPattern& pattern);
void FillRectBackgroundPattern(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
// A pixel value of the current picture's kind over (left, top, right, bottom), right and
// bottom excluded: a program colour for 24-bit pictures, else a palette index.
void FillRectColor(HDC dc, uint32_t value, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
void GetWorkArea(RECT* area);
// A window kept wholly on the work area: pulled back from the right and bottom edges first,
// so that a window larger than the area shows its top left.
void KeepWholeOnWorkArea(int& x, int& y, int width, int height);
// The same inside a given area.
void KeepWholeInArea(int& x, int& y, int width, int height, const RECT& area);
// A pop-up's top kept on the screen: its bottom no lower than the screen's, its top not
// above 0.
int ClampTopToScreen(int top, int height);

// A monochrome bitmap from bit rows: width with bit 31 set means rows padded to 4 bytes,
// else rows of (width + 7) / 8 bytes. The caller deletes it; null when it cannot be made.
HBITMAP MakeMonoBitmap(uint32_t width, int32_t height, const unsigned char* bits);
void DrawBitmapRop(HDC dc, int32_t x, int32_t y, HBITMAP bitmap, DWORD rop);
void BlitBitmap(HDC dc, HBITMAP bitmap, int32_t x, int32_t y, int32_t w, int32_t h, DWORD rop);
// Monochrome bits drawn by the draw mode: 0 set bits in the draw colour over the
// destination, 1 set bits inverted against light grey, 2 set bits black, else opaque.
void DrawMonoBits(HDC dc, int32_t x, int32_t y, uint32_t width, int32_t height,
                  const unsigned char* bits);
// Clears under the mask's set bits, then exclusive-or's the image in.
void DrawMaskedBitmap(HDC dc, int32_t x, int32_t y, HBITMAP image, HBITMAP mask);
