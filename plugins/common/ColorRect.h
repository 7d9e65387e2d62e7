// The palette builder both writers use for reducing full-colour pictures to 256 colours:
// the common library's median-cut builder (rtxcom3/PaletteBuilder), built into the
// plug-in, so that a picture saved through a plug-in gets the palette the album program
// makes for it. There is one builder per process, made and deleted within one write:
// CreateColorRect, SetColorList for every pixel, BuildPalette, then ColorToIndex per
// pixel, and DeleteColorRect at the end (also after a failure).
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
// The palette index of a counted colour after BuildPalette (0 for one never counted).
uint8_t ColorToIndex(uint8_t blue, uint8_t green, uint8_t red);
void DeleteColorRect();

}  // namespace xtd
