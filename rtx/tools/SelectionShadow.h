// Shadows of a floating image. The shadow beside it is the image's mask laid again and
// again along the line from the far end of the shadow to the image; the shadow around it
// is the mask scaled from the whole widened area down to the image. Both are stamped in
// the shadow colour (or the colours of the shadow gradation along the way), blurred by a
// circular kernel, and the image itself is put over them. The result is a larger image
// with an 8-bit mask.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/raster/FillEngine.h"
#include "rtx/tools/SelectionEdges.h"

struct ShadowRequest {
  bool beside = true;        // beside the image (offset), else around it (extent)
  int32_t x = 3, y = 3;      // beside: where the far end lies; around: the width on each side
  uint32_t colour = 0;       // pixel bytes, low byte first (grey: the mean is taken)
  int32_t opacity = 100;     // percent
  uint8_t kind = 0;          // kShadowGraded, kShadowReversed, kShadowDrop (RtxSettings.h)
  int32_t blur = 0;          // dots
  GradationDef gradation{};  // the colours along a graded shadow
};

// out: the image with its shadow, on the background colour (pixel bytes) where nothing
// covers it; at: where the image's own top-left pixel lies in out. in needs its mask
// (width x height). False for an image of neither 1 nor 3 bytes a pixel and without memory.
bool MakeShadowImage(const EdgeImage& in, const ShadowRequest& request, uint32_t background, EdgeImage* out,
                     int32_t* atX, int32_t* atY);

// The circular blur's weights, n x n with n = 2r + 1 (r 0: one weight of 255).
std::vector<int32_t> CircularKernel(int32_t r);
// Blurs a plane of width x height pixels of bpp bytes (1 or 3, rows without padding) by the
// circular kernel of radius r; pixels beyond the edges repeat the edge. False without memory.
bool SmoothImageCircular(std::vector<uint8_t>& plane, int32_t width, int32_t height, int32_t bpp, int32_t r);

// Puts src (pixels and mask) over dst at (x, y): where both are covered the masks combine
// as one layer over another; where only src is covered dst takes src; elsewhere dst stays.
void CompositeOver(EdgeImage& dst, const EdgeImage& src, int32_t x, int32_t y);
