// The geometry of a floating selection's transforms: the selection's image mapped into a
// quadrilateral (scaled, turned, slid, bent into a trapezoid or distorted by free corners),
// and the quadrilateral's own operations. Corners are in picture pixels (fractions kept),
// in the order top-left, bottom-left, bottom-right, top-right of the untransformed image.
#pragma once

#include <cstdint>
#include <vector>

#include "rtx/core/base/EdRect.h"
#include "rtxcom3/rtxcom3.h"

struct Quad {
  double x[4];
  double y[4];
};

// The rectangle as a quad: its pixels' outer edges.
Quad QuadOfRect(const EdRect& r);
// The inclusive pixel bounds of the quad.
EdRect QuadBounds(const Quad& q);
void QuadCentre(const Quad& q, double* cx, double* cy);
// Scaled about (cx, cy) by the factors.
Quad ScaleQuad(const Quad& q, double cx, double cy, double fx, double fy);
// Turned about (cx, cy) by hundredths of a degree (toward +y).
Quad RotateQuad(const Quad& q, double cx, double cy, int32_t angle100);
// Every corner's inner angle below 180 degrees (a concave or crossed quad is refused).
bool QuadIsConvex(const Quad& q);

// An image of 1 or 3 bytes a pixel, rows without padding, with a byte mask (0-255). bits
// says what a byte holds: 1 a bit (0 or 1), 8 a palette index or (grey) a level, 24 with
// three bytes; 0 takes 8 times bpp.
struct FloatPixels {
  int32_t width = 0, height = 0, bpp = 0;
  int32_t bits = 0;
  bool grey = false;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> mask;
};

// Maps the image into the quad, its corners taken to whole pixels: out covers the quad's
// bounds, outside the quad the mask is 0. The image's own rectangle gives it back as it is;
// an upright rectangle of another size is a resampling at the quality setting (bits by the
// nearest pixel; palette pictures through the palette); the same rectangle turned a quarter
// or half turn is turned pixel for pixel; any other quad is a mapping of the image into it.
// False when the bounds are empty, wider or taller than 9,999 pixels, or memory is short.
bool MapIntoQuad(const FloatPixels& source, const Quad& quad, FloatPixels* out, EdRect* bounds,
                 const PalletDef* palette = nullptr, int32_t paletteCount = 0);
