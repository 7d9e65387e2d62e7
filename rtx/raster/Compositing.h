// Masked compositing: putting an image (a floating selection, a stamp, a pasted or
// transformed picture, a text rendering) into the current picture under the write mode,
// the picture's selection mask, the current layer's alpha plane and the lock of its
// transparent area; and the small image operations around that work.
//
// The write mode is the character in the image's dispKind field: '2' only the set parts
// of a pattern, '7' normal (through the image's mask), '8' only on pixels of the
// background colour, '9' only on pixels of another colour. 1-bit images may also carry
// the bit operations 0 (set) and 2 (clear).
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtx/core/base/PictureRecord.h"

enum : int16_t {
  kWriteOnlySet = '2',
  kWriteNormal = '7',
  kWriteOnBackground = '8',
  kWriteOnOthers = '9',
  kBitSet = 0,
  kBitClear = 2,
};

// An image placed at (x, y) clipped to a rectangle: where its visible part starts in the
// image and how large it is.
struct ImagePlacement {
  int32_t x, y;             // in: the image's place; out: the clipped place
  int32_t sourceX, sourceY;
  int32_t width, height;
};

// Composes the image into the current picture at (x, y). The caller has saved the area for
// undo. Leaves the current plane pointing at the picture's pixel plane.
void StampImage(const Colorpctldef* image, int32_t x, int32_t y);
bool ClipImagePlacement(const Colorpctldef* image, const EdRect* clip, ImagePlacement* placement);
// Copies a rectangle of an 8- or 24-bit image into another at (x, y); a destination with
// an 8-bit mask gets the source's 8-bit mask rows (255 where the source has none). Returns
// the height when copied, 0 when x or y is negative or the rectangle does not fit.
int32_t CopyImageRect(const Colorpctldef* source, int32_t sx, int32_t sy, int32_t width,
                      int32_t height, Colorpctldef* destination, int32_t x, int32_t y);
// Copies a layer picture placed at (x, y) into the picture's pixel plane and its mask into
// the alpha work plane (255 where it has none), clipped to the picture.
bool PlaceLayerPicture(vdatadef* picture, int32_t x, int32_t y, const Colorpctldef* layer);
// Rows raised to a multiple of 4 bytes on both sides.
int32_t MonoMaskToByteMask(int32_t width, int32_t height, const unsigned char* bits,
                           unsigned char* bytes);
void ByteMaskToMonoMask(int32_t width, int32_t height, const unsigned char* bytes,
                        unsigned char* bits);
// Reads one pixel: 3 bytes as 0xRRGGBB (bytes stored blue, green, red) for 24, else a byte.
using PixelReader = uint32_t (*)(const unsigned char* pixel);
PixelReader GetRowCopyRoutine(int32_t bits);
// The colour of a pixel of colour d and alpha h under colour c with coverage g, where
// newAlpha = g + h - g * h / 255 (byte and 24-bit forms).
uint8_t ColourOverCoverage(uint8_t d, uint32_t h, uint8_t c, uint32_t newAlpha, uint32_t g);
void ColourOverCoverage24(const unsigned char* d, uint32_t h, const unsigned char* c,
                          uint32_t newAlpha, uint32_t g, unsigned char* out);

// The mask display colour counts as light when the mean of its three bytes is 128 or more.
bool MaskColourIsLight();

// A preview of the image placed at (x, y) over the current picture, as a view at `scale`
// (sixteenths) shows it, without changing the picture. Only the part inside `visible` (picture
// coordinates, right and bottom inclusive) is composed, in bands of at most 102,400 bytes
// of the picture's depth; each band goes to the sink with the view position of its first
// pixel and the scale it is to be drawn at (below 100 % the band holds every (16 / scale)-th
// pixel and row and is drawn at 16). A 1-bit picture gives one 1-bit band drawn at the view
// scale. transparency is a percentage (0 opaque). False when nothing was composed.
using PreviewBandSink = void (*)(const Colorpctldef* band, int32_t viewX, int32_t viewY,
                                 int32_t drawScale, void* context);
bool ComposePreviewBands(const Colorpctldef* image, int32_t x, int32_t y, int32_t transparency,
                         int32_t scale, const EdRect& visible, PreviewBandSink sink, void* context);

// The parts of the old rectangle that the new one leaves uncovered, as at most four strips
// (the whole old rectangle when the two do not meet).
void UncoveredStrips(const EdRect& now, const EdRect& old, EdRect strips[4], int32_t* count);
