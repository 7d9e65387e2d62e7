// A picture's grey levels as a 1-bit outline by an ordered dither: the ghost of an 8-bit
// pen tip or stamp that follows the pointer.
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// Converts the 8-bit source, its bytes read as grey levels 0-255, into 1-bit rows at
// out (each row padded to 4 bytes): a pixel is set (white) where its level reaches the
// 4 x 4 Bayer threshold 16 M + 8 at (x mod 4, y mod 4), so 0 sets nothing and 255 sets
// every pixel, and levels between give the pattern of their density. Any other depth leaves
// out untouched and returns false.
bool ConvertMaskToCurrentPalette(const Colorpctldef* source, unsigned char* out);
