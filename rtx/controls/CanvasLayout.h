// The arithmetic of the canvas size dialog: where the content (the bounding box of every
// pixel that differs from the background) sits on the new canvas, how the sample control
// maps its pixels to picture pixels, and the block move that places the content.
#pragma once
#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

struct CanvasLayout {
  int32_t newWidth;
  int32_t newHeight;
  int32_t contentWidth;
  int32_t contentHeight;
  int32_t contentX;
  int32_t contentY;
};
static_assert(sizeof(CanvasLayout) == 24, "six 32-bit values");

// "Centre": rounded towards minus infinity.
void CentreContent(CanvasLayout& layout);
// A new width (height) below the content's left (top) pulls the content to its last column.
void ApplyNewWidth(CanvasLayout& layout, int32_t width);
void ApplyNewHeight(CanvasLayout& layout, int32_t height);
// The content can be placed: movable picture, canvas not smaller than the picture, content.
bool ContentPlaceable(const CanvasLayout& layout, bool movable, int32_t pictureWidth,
                      int32_t pictureHeight);

// The sample control's scale: the picture pixels its width and height stand for, and the
// highest corner position in control pixels (the canvas stops at 9999 pixels).
struct SampleScale {
  int32_t virtualWidth;
  int32_t virtualHeight;
  int32_t maxCornerX;
  int32_t maxCornerY;
  int32_t thumbWidth;
  int32_t thumbHeight;
};
SampleScale ComputeSampleScale(int32_t controlWidth, int32_t controlHeight, int32_t newWidth,
                               int32_t newHeight, int32_t pictureWidth, int32_t pictureHeight);
// A control position back in picture pixels, kept to 1..9999 for a canvas side.
int32_t ControlToPicture(int32_t position, int32_t virtualSize, int32_t controlSize);
int32_t CanvasSideFromControl(int32_t position, int32_t virtualSize, int32_t controlSize);

// The bounds {left, right, top, bottom} of every pixel of plane that differs from
// background (a palette index, or 0x00RRGGBB at 24 bits; stored blue, green, red). False
// when there is none. 1, 4, 8 and 24 bits a pixel.
bool FindContentBounds(const Colorpctldef& plane, uint32_t background, EdRect* bounds);

// Moves the source block of plane to target (same size as the source; may hang over any
// edge), filling what it leaves with background. Only the rows and columns that land inside
// the plane are written. 1, 8 and 24 bits a pixel. work: at least 2 source rows of bytes.
void MovePictureBlock(const Colorpctldef& plane, uint32_t background, EdRect target, EdRect source,
                      uint8_t* work, uint32_t workBytes);
constexpr uint32_t kBlockMoveWorkBytes = 102400;
