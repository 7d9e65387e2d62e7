// The arithmetic of the canvas size dialog: where the content (the bounding box of every
// pixel that differs from the background) sits on the new canvas, and how the sample
// control maps its pixels to picture pixels. Finding the content and moving it are the
// raster engine's (rtx/raster/PlaneContent.h).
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
