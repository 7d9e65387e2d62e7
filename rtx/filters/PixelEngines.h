// The pixel routines the built-in filters share: a square-kernel convolution over a whole
// picture (24-bit, palette and grey) and the progress report through which a filter lets
// the user stop it.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// done, total; a non-zero low byte asks to stop.
using FilterProgress = int (*)(int32_t done, int32_t total);

// Calls the callback when there is one and returns its answer (low byte); false without one.
bool ReportFilterProgress(FilterProgress callback, int32_t done, int32_t total);

// Convolves source (the unfiltered pixels, laid out like the picture) into the picture's
// own pixel plane with the n x n kernel (row by row): each sum is divided by divisor when
// it is above 1, offset is added and the result clamped to 0..255. Window pixels outside
// the picture repeat the edge. Palette pictures mix palette colours and map the result to
// the nearest of paletteCount entries; grey pictures go to ConvolveGrey; 1-bit pictures
// are left unchanged. Progress is reported once a row; false when the callback stopped it.
bool ConvolvePicture(FilterProgress callback, Colorpctldef* picture, int32_t paletteCount,
                     const PalletDef* palette, const uint8_t* source, const int32_t* kernel,
                     int32_t n, int32_t divisor, int32_t offset);
// The one-channel variant for 8-bit grey planes (the palette is not read).
bool ConvolveGrey(FilterProgress callback, Colorpctldef* picture, const PalletDef* palette,
                  const uint8_t* source, const int32_t* kernel, int32_t n, int32_t divisor,
                  int32_t offset);
