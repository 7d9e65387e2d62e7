// Colour reduction of 24-bit pictures: the suite's palette builder (counting with folding
// after 4096 distinct colours, median cut, lookup) and an error diffusion onto a palette.
//
// Use: Init; AddColor for every pixel; MakePalette; Lookup for every pixel, or
// DitherToPalette when the colours were folded or are too many.
#pragma once

#include <cstdint>

#include "albumpicture/ImageRecord.h"
#include "rtxcom3/PaletteBuilder.h"

// One reduction's builder; the same builder the common library keeps behind its exports.
class ColorReducer : public PaletteBuilder {};

// Fills the 8-bit destination (allocated, with its palette and count) from the 24-bit
// source of the same size by error diffusion. Returns how many pixels needed a palette
// search (the others were answered by the colour cache). Throws ImagingError(12004) when
// the working rows cannot be had; the destination is then untouched.
uint32_t DitherToPalette(ImageRecord& destination, const ImageRecord& source);
