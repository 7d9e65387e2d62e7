// White balance of a 24-bit picture from one point the user clicks, which is to become
// neutral: per-channel gains in 1/1024 from that colour, applied to every pixel. The
// chosen white is kept for the program's run (for the next use), never on disk. Also run
// by the command line's letter W.
#pragma once

#include <windows.h>

#include <cstdint>

#include "rtx/filters/effects/FilterTable.h"
#include "rtx/raster/PixelEngines.h"

constexpr int32_t kFilterWhiteBalance = 4450;

class WhiteBalance : public FilterClass {
 public:
  WhiteBalance(Colorpctldef* target, PalletDef* palette, void* backup) : FilterClass(target, palette, backup) {}
  int32_t RunDialog(HWND parent) override;
  int32_t Apply(FilterProgress progress) override;

  // Colours are COLORREF-packed: red in the low byte.
  void SetWhitePoint(COLORREF colour);
  COLORREF CorrectColour(COLORREF colour) const;
  // Every step-th pixel of every step-th row of rect of source (step 16 / zoom below 16)
  // corrected into destination from its top-left corner; 1 done, 0 stopped.
  int32_t ApplyRect(FilterProgress progress, const Colorpctldef* source, const FilterRect& rect,
                    Colorpctldef* destination, int32_t zoom) const;
  // The target's mask at a point (a 1-bit mask reads 0 or 255); 255 without a mask or
  // outside the picture.
  uint8_t MaskAt(int32_t x, int32_t y) const;
  // The unfiltered pixel at a point; 0 outside the picture.
  COLORREF SourcePixel(int32_t x, int32_t y) const;

  COLORREF white = RGB(255, 255, 255);
  int32_t gains[3] = {0, 0, 0};  // red, green, blue in 1/1024
};

// The white of the last OK for the run (white at first).
COLORREF LastWhiteBalanceColour();
void SetLastWhiteBalanceColour(COLORREF colour);
