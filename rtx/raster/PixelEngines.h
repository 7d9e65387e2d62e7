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
// are left unchanged. Grey and 24-bit rows are shared among threads, with RunRowBands'
// progress and stop (once a row on one thread, after each band on several); palette and
// 1-bit pictures report once a row. False when the callback stopped it.
bool ConvolvePicture(FilterProgress callback, Colorpctldef* picture, int32_t paletteCount,
                     const PalletDef* palette, const uint8_t* source, const int32_t* kernel,
                     int32_t n, int32_t divisor, int32_t offset);
// The one-channel variant for 8-bit grey planes (the palette is not read).
bool ConvolveGrey(FilterProgress callback, Colorpctldef* picture, const PalletDef* palette,
                  const uint8_t* source, const int32_t* kernel, int32_t n, int32_t divisor,
                  int32_t offset);

// Puts the unfiltered pixels back where the picture's mask says the filter must not act.
// backup has the picture's layout. value -1 takes the backup pixel; otherwise a 1-bit
// picture (or a 1-bit mask) takes value itself, and an 8-bit mask blends toward the
// 16 x 16 transparency checkerboard. An 8-bit mask byte m blends as
// (pixel - o) * m / 255 + o (0 keeps o, 255 the filtered pixel). Nothing happens without
// a mask plane. Returns 1.
int32_t BlendOutsideMask(int32_t value, Colorpctldef* picture, const uint8_t* backup);

// The byte of the transparency checkerboard at (x, y) of a picture: 192 or 255 in 8 x 8
// squares.
inline uint8_t TransparencyPatternAt(int32_t x, int32_t y) {
  return (((x >> 3) ^ (y >> 3)) & 1) ? 255 : 192;
}

// One sample of an 8-bit plane, or of one channel of a 24-bit plane (the record's pixel
// pointer at that channel), at (x / 1024, y / 1024), bilinear; color1 outside the picture;
// the last row and column give their own pixel.
int32_t SampleBilinear(const Colorpctldef* picture, int32_t x, int32_t y);

// The three bytes of a 24-bit picture's pixel at (x / 1024, y / 1024), each as
// SampleBilinear gives it, with the four weights worked out once for all three. The point
// must lie inside the picture (0 <= x < width * 1024, 0 <= y < height * 1024).
inline void SampleBilinear24(const Colorpctldef* picture, int32_t x, int32_t y, uint8_t* out) {
  const int32_t px = x >> 10, py = y >> 10;
  const uint8_t* p = picture->pixels + (size_t)py * (uint32_t)picture->rowBytes + (size_t)px * 3;
  if (py == (int32_t)picture->height - 1 || px == (int32_t)picture->width - 1) {
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
    return;
  }
  const uint8_t* q = p + (uint32_t)picture->rowBytes;
  const int32_t fx = x & 1023, fy = y & 1023;
  // each weight is at most 2^20 and they add up to 2^20: a sum of bytes stays below 2^28
  const int32_t w00 = (1024 - fx) * (1024 - fy), w01 = (1024 - fx) * fy, w10 = fx * (1024 - fy), w11 = fx * fy;
  for (int c = 0; c < 3; ++c) out[c] = (uint8_t)((p[c] * w00 + q[c] * w01 + p[3 + c] * w10 + q[3 + c] * w11) >> 20);
}

// The step of a preview reduction (zoom in sixteenths): 1 from 16 up, else 16 / zoom.
inline int32_t PreviewStep(int32_t zoom) { return zoom >= 16 ? 1 : 16 / (zoom < 1 ? 1 : zoom); }

// A rectangle of a picture, right and bottom excluded.
struct FilterRect {
  int32_t left, top, right, bottom;
};

// Convolves every step-th pixel of every step-th row of rect (null: the whole picture) of
// the source picture's own pixels into the preview from its top-left corner (the step of
// the zoom, PreviewStep). Grey, palette and 24-bit pictures as ConvolvePicture. Progress
// (step x rows done, rect height) after each output row; false when stopped. fill is not
// read.
bool ConvolvePreviewRect(FilterProgress callback, const Colorpctldef* source, int32_t paletteCount,
                         const PalletDef* palette, const FilterRect* rect, Colorpctldef* preview,
                         const int32_t* kernel, int32_t n, int32_t divisor, int32_t offset, int32_t fill,
                         int32_t zoom);
// The mean of each size x size window (size held to 1..8, the kernel's room) of rect of the
// source into destination from its top-left; 1 when done, 0 when stopped.
int32_t UnfocusRect(FilterProgress progress, const Colorpctldef* source, int32_t paletteCount,
                    const PalletDef* palette, const FilterRect* rect, Colorpctldef* destination, int32_t size,
                    int32_t fill, int32_t zoom);
// The whole picture blurred from backup (the picture's layout) into its own pixels.
int32_t UnfocusPicture(FilterProgress progress, Colorpctldef* picture, int32_t paletteCount, const PalletDef* palette,
                       const void* backup, int32_t size, int32_t fill);
// Copies every step-th pixel of every step-th row of rect into the preview (bits as the
// preview's: single bits, bytes or three bytes), with the mask when the preview has one;
// returns the step.
int32_t CopyPreviewRect(const Colorpctldef* source, const FilterRect* rect, Colorpctldef* preview, int32_t zoom);
