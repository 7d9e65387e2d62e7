// The median-cut palette builder both writers carry for reducing full-colour pictures to
// 256 colours. There is one builder per process, made and deleted within one write:
// CreateColorRect, SetColorList for every pixel, BuildPalette, then ColorToIndex per pixel,
// and DeleteColorRect at the end (also after a failure).
//
// Colours are counted in a 64 × 64 × 64 grid of cells; each cell keeps the exact sums of
// the colours counted into it, so a palette entry is the count-weighted mean of the real
// colours of its box, and a picture with few colours in distinct cells keeps them exactly.
#pragma once
#include <cstdint>

namespace xtd {

// Makes the builder; false when one exists already or there is no memory.
bool CreateColorRect();
// Counts one pixel (bytes blue, green, red).
void SetColorList(uint8_t blue, uint8_t green, uint8_t red);
// Counts a row of 24-bit pixels (blue, green, red).
void SetColorRow(const uint8_t* bgr, int32_t count);
// Reduces the counted colours to at most `maxColours` (1..256); writes their means as
// {red, green, blue} triples and returns their number.
int BuildPalette(uint8_t (*rgb)[3], int maxColours);
// The palette index of a colour after BuildPalette (any colour: uncounted ones map through
// their cell's box, or to the nearest entry).
uint8_t ColorToIndex(uint8_t blue, uint8_t green, uint8_t red);
void DeleteColorRect();

}  // namespace xtd
