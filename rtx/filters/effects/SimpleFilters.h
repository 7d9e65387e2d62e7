// The filters that run at once from their command, without a parameter dialog: negative,
// monochrome, edge drawing, noise removal (3 x 3 median), fragment smearing and the two
// mirrors. Each reads the unfiltered pixels from the backup and writes the target; the
// mirrors work on the target in place and mirror its mask with it (result 2).
#pragma once

#include "rtx/filters/effects/FilterTable.h"

enum : int32_t {
  kFilterInvert = 1020,
  kFilterMonotone = 1040,
  kFilterFindEdges = 2100,
  kFilterMedian = 3010,
  kFilterFragment = 2020,
  kFilterFlipHorz = 2000,
  kFilterFlipVert = 2010,
};

FilterClass* MakeSimpleFilter(int32_t id, Colorpctldef* target, PalletDef* palette, void* backup);

// The negative of source into picture (the same layout): 8-bit pictures through the
// nearest entry of the inverted palette colour among all 256, 1-bit and 24-bit pictures
// bit by bit and byte by byte. 1 done, 0 stopped.
int32_t InvertPicture(Colorpctldef* picture, const PalletDef* palette, const uint8_t* source,
                      FilterProgress progress);
// The median pick of a window: each channel's values sorted from largest to smallest, the
// value at n / 2 + n % 2 (for 9 values the fourth smallest).
uint8_t MedianOfWindow(uint8_t* values, int32_t n);
