// Putting pictures and bitmaps on device contexts: the screen (true-colour or palette),
// memory bitmaps and printers, with ordered dithering into a fixed 216-colour palette on
// palette screens; small routines for fitted text, fills, frames and fitted sizes.
//
// Converted rows are produced into the one program-wide drawing buffer (DrawingBuffer),
// so drawing a picture allocates nothing. Everything runs on the window thread. Drawing
// routines answer success; they throw ImagingError(12004) only when the drawing buffer
// cannot be had.
#pragma once

#include <windows.h>

#include <cstdint>

#include "phx/imaging/ImageRecord.h"
#include "rtxcom3/ScreenDither.h"

class TWindow;
class TGlyphButton;

// The program-wide scratch block for converted rows. The application makes one with size
// 0 at start-up (giving the minimum); a later, larger request replaces the block, and the
// object that first made a block frees the current block when it ends.
class DrawingBuffer {
 public:
  explicit DrawingBuffer(uint32_t requested);
  ~DrawingBuffer();
  DrawingBuffer(const DrawingBuffer&) = delete;
  DrawingBuffer& operator=(const DrawingBuffer&) = delete;
  static uint8_t* Block();
  static uint32_t Size();
  bool IsCreator() const { return creator_; }

 private:
  bool creator_ = false;
};
constexpr uint32_t kMinDrawingBuffer = 0x80000;

bool DrawImage(HDC dc, const RECT& rect, const ImageRecord& image);
bool DrawImageOnPaletteScreen(HDC dc, const RECT& rect, const ImageRecord& image,
                              bool sixteenColours);

bool TransparentBlit(HDC dc, const RECT& rect, HDC memoryDc, HBITMAP picture, HBITMAP mask,
                     int sourceX, int sourceY);
HBITMAP CreateMaskBitmap(HDC dc, const ImageRecord& image);
HBITMAP CreateImageBitmap(HDC dc, const ImageRecord& image);
// Draws the part source of a DIB (header with its colour table, bits) scaled into dest,
// clipped to clip, one source row per device call.
bool DrawDibRop(HDC dc, const RECT& clip, const RECT& dest, const BITMAPINFO* header,
                const void* bits, const RECT& source, DWORD rop);
bool DrawDibTransparent(HDC dc, const RECT& clip, const RECT& dest, const BITMAPINFO* header,
                        const void* bits, const RECT& source, uint32_t key);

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
