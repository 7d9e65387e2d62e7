// Moving an image over a picture: the image drawn over the picture into the current view
// as it would be stamped, and the repaint of what the image uncovered when it moved.
#pragma once

#include <cstdint>

#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

// Draws the composition of the image placed at (x, y) over the current picture into the
// current view at the view's scale, without changing the picture; only what the view shows
// is composed. transparency is a percentage (0 = opaque). With the grid shown the grid is
// drawn again over the image.
void DrawImageToView(const Colorpctldef* image, int32_t x, int32_t y, int32_t transparency);

// Repaints the parts of the old picture rectangle (right and bottom inclusive) that the new
// one does not cover.
void RepaintUncoveredArea(const EdRect& now, const EdRect& old);
