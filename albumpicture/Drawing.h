// Putting pictures and bitmaps on device contexts: the screen (true-colour or palette),
// memory bitmaps and printers, with ordered dithering into a fixed 216-colour palette on
// palette screens. (The album program's fitted text, fills and frames: DrawShapes.h.)
//
// Converted rows are produced into the one program-wide drawing buffer (DrawingBuffer),
// so drawing a picture allocates nothing. Everything runs on the window thread. Drawing
// routines answer success; they throw ImagingError(12004) only when the drawing buffer
// cannot be had.
#pragma once

#include <windows.h>

#include <cstdint>

#include "albumpicture/ImageRecord.h"
#include "rtxcom3/ScreenDither.h"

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
