// The pattern pictures the displacement and the texturize filters work from: the current
// fill pattern of the paint tools as a grey copy, or a part picked from a parts library
// with its transparent area made mid grey (a level that moves and shades nothing).
#pragma once

#include <cstdint>

#include "rtxcom3/rtxcom3.h"

// out becomes an 8-bit copy of source in new planes (FreePictureBits): an 8-bit picture byte
// for byte, a 1-bit one as 255 for a set bit and 0 for a clear one. False (out untouched) for
// any other depth or when memory is short.
bool GreyPatternCopy(const Colorpctldef* source, Colorpctldef* out);
// Every 24-bit pixel becomes (299 red + 587 green + 114 blue + 5) / 1000 in all three bytes;
// false for any other depth.
bool MakeGrey(Colorpctldef* picture);
// Takes a loaded part (its planes) as the pattern: only 8- and 24-bit parts are taken (false
// leaves both as they were, the part's planes still the caller's); outside the part's mask
// the pixels become 128 and the mask is dropped; with grey a 24-bit part is made grey. The
// old pattern's planes are freed.
bool AdoptPatternPicture(Colorpctldef* part, Colorpctldef* pattern, bool grey);
