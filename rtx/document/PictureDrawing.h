// Pictures drawn on screen at a zoom: the needed rows are converted one at a time into a
// device-independent bitmap row in one preallocated drawing buffer and handed to the
// device in batches (SetDIBitsToDevice). Scaling is nearest-neighbour by whole factors:
// above 100 % each picture pixel becomes a square of zoom / 16 screen pixels, below 100 %
// every (16 / zoom)-th pixel of every (16 / zoom)-th row is shown.
#pragma once
#include <windows.h>

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// Zoom values are sixteenths (16 = 100 %); this bit asks for the transparency display (a
// checkerboard of 8 x 8 picture pixels, grey 192 and white 255, instead of the pixels).
constexpr uint32_t kZoomTransparency = 0x80000000u;
// Marks the colour count of an 8-bit picture whose palette is the grey ramp.
constexpr uint32_t kColourCountGrey = 0x80000000u;
// What the drawing buffer holds when the program makes it.
constexpr uint32_t kPictureDrawingBufferSize = 0x100000;


// The checkerboard value at picture point (x, y): 192 where (x mod 16 < 8) equals
// (y mod 16 < 8), else 255.
uint8_t CheckerboardValue(int32_t x, int32_t y);

// The view rectangle that drawing the picture rectangle (right and bottom exclusive) of a
// width x height picture at zoom covers, relative to the picture's origin: the rectangle is
// widened to whole screen pixels and cut to the picture. Empty when nothing is drawn.
RECT PictureRectToDrawnView(const RECT& pictureRect, int32_t width, int32_t height,
                            uint32_t zoom);

// Draws the rectangle of a 1-, 8- or 24-bit picture whose origin lies at (x, y) on dc at
// the zoom (sixteenths, one of 2, 4, 8, 16, 32, 64, 96, 128, 256; bit 31 the transparency
// display), with the picture's own bit depth. 8-bit pictures take colourCount entries of
// palette (0: all 256), or the grey ramp when colourCount carries kColourCountGrey. With
// CPF_MASK in the record's flags the mask is overlaid in the mask display colour: a mask
// bit replaces 1-bit and palette pixels by the colour's bit or nearest index, a mask byte
// m blends grey and full-colour pixels toward it by 128 m / 65025. Other
// depths, zooms outside the table and a drawing buffer smaller than one output row draw
// nothing.
void PaintPictureRect(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                      const RECT& pictureRect, uint32_t colourCount, const PalletDef* palette);

// The same for a 24-bit picture as indexes of the 216-colour screen palette, ordered-
// dithered at each destination pixel (the palette-screen drawing). The mask overlay takes
// an 8-bit mask only.
void PaintPictureRectDithered(HDC dc, int32_t x, int32_t y, uint32_t zoom,
                              const Colorpctldef* picture, const RECT& pictureRect);

// The buffer the rows are converted into; made with kPictureDrawingBufferSize bytes on
// first use. A caller may install another block (null restores the program's own).
void SetPictureDrawingBuffer(void* block, uint32_t size);

// The preview drawing objects (filter previews, the print set-up sample, parts icons): a
// picture drawn at a zoom through the same buffer and batches, where a mask plane is the
// picture's shape or alpha and masked pixels are composed over the background colour
// (white) or over the checkerboard at the destination pixels. Each object converts one
// output row a call: at 100 %, enlarged (each source pixel repeated factor times) or reduced
// (every step-th source pixel); destination x and y place the checkerboard and the dither.
class PictDrawBaseObj {
 public:
  PictDrawBaseObj(const Colorpctldef* picture, const PalletDef* paletteEntries,
                  uint32_t solidBackground);
  virtual ~PictDrawBaseObj() = default;
  PictDrawBaseObj(const PictDrawBaseObj&) = delete;
  PictDrawBaseObj& operator=(const PictDrawBaseObj&) = delete;

  virtual void ConvertRow(int32_t sourceX, int32_t sourceY, unsigned char* out,
                          int32_t destinationX, int32_t destinationY, int32_t count) = 0;
  virtual void ConvertRowEnlarged(int32_t sourceX, int32_t sourceY, unsigned char* out,
                                  int32_t destinationX, int32_t destinationY, int32_t count,
                                  int32_t factor) = 0;
  virtual void ConvertRowReduced(int32_t sourceX, int32_t sourceY, unsigned char* out,
                                 int32_t destinationX, int32_t destinationY, int32_t count,
                                 int32_t step) = 0;

  // Draws the picture rectangle (right and bottom exclusive) with its origin at (x, y) at the
  // zoom (sixteenths); nothing for zooms outside the table or without room for one row.
  void Draw(HDC dc, int32_t x, int32_t y, const RECT& pictureRect, uint32_t zoom);

 protected:
  struct Header {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  };
  Header info_;
  const Colorpctldef* picture_;
  const PalletDef* paletteEntries_;
  uint32_t solidBackground_;
  uint32_t background_ = 0xFFFFFF;
};

// Picks the drawing object by the picture's kind (1 bit, grey, palette, 24 bits: full
// colour on a device of unlimited colours, else dithered) and draws the rectangle; other
// depths draw nothing. A null palette takes the current picture's.
void DrawImageRectToDC(HDC dc, int32_t x, int32_t y, uint32_t zoom, const Colorpctldef* picture,
                       const PalletDef* palette, const RECT& pictureRect, uint32_t solidBackground);
void DrawImageToDCWithPalette(HDC dc, int32_t x, int32_t y, uint32_t zoom,
                              const Colorpctldef* picture, const PalletDef* palette,
                              uint32_t solidBackground);
