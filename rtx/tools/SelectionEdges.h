// Widening and narrowing a selection by a number of dots. A selected image is its mask (8
// bits, 0 out) over a rectangle and, once lifted, its pixels. Widening gives it a new edge
// all round: the pixels within the distance of a selected one are selected with a fixed
// opacity, or fading to nothing at the distance (then smoothed). Narrowing takes the edge
// off: a pixel stays selected only when every pixel within the distance is.
#pragma once

#include <cstdint>
#include <vector>

struct EdgeImage {
  int32_t width = 0, height = 0;
  int32_t bpp = 0;              // bytes a pixel of pixels (1 or 3); pixels may be empty
  std::vector<uint8_t> mask;    // width x height
  std::vector<uint8_t> pixels;  // rows of width x bpp
};

// The edge value: an opacity in percent (1 to 100); with kBlurredEdge the edge fades instead.
constexpr uint32_t kBlurredEdge = 0x80000000u;

// out = in with r dots more on every side (r 1 to 40). The new edge pixels take the colour
// (bpp bytes, low byte first) where in has pixels. False for r out of range or without memory.
bool WidenEdgeImage(const EdgeImage& in, int32_t r, uint32_t edgeValue, uint32_t colour, EdgeImage* out);
// out = in with r dots less on every side and its mask eroded by r. False when twice r reaches
// the width or the height, or without memory.
bool NarrowEdgeImage(const EdgeImage& in, int32_t r, EdgeImage* out);
