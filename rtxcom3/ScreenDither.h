// Palette screens and the ordered dither into the 216-colour screen palette, shared by every
// program that draws pictures: whether the screen works with a palette (set once at start-up,
// forced by tests), the palette itself and the dither tables.
#pragma once

#include <windows.h>

#include <cstdint>

// Palette screens: set once at start-up from the screen's colour count.
void DetectPaletteScreen();
bool IsPaletteScreen();
// Makes the drawing routines behave as on a palette screen (or not), whatever the screen.
void ForcePaletteScreen(bool paletteScreen);
// 216 entries: entry 36 r + 6 g + b is (51 r, 51 g, 51 b). Owned by the caller.
HPALETTE NewScreenPalette();

// Per channel value v: the lower level v / 51, the remainder v - 51 * level and the upper
// level (at most 5), each level already weighted for its channel (red 36, green 6, blue 1);
// per dither position the threshold M * 25 / 32 of the 8 x 8 ordered-dither matrix M.
struct ScreenDitherTables {
  uint8_t remainder[256];
  uint8_t redLower[256], redUpper[256];
  uint8_t greenLower[256], greenUpper[256];
  uint8_t blueLower[256], blueUpper[256];
  uint8_t threshold[8][8];
  ScreenDitherTables();
};
extern const ScreenDitherTables kScreenDither;

// The screen-palette index for a pixel at dither position (x, y).
inline uint8_t DitherToScreen(int x, int y, int red, int green, int blue) {
  const ScreenDitherTables& d = kScreenDither;
  const int t = d.threshold[y & 7][x & 7];
  return uint8_t((t < d.remainder[red] ? d.redUpper[red] : d.redLower[red]) +
                 (t < d.remainder[green] ? d.greenUpper[green] : d.greenLower[green]) +
                 (t < d.remainder[blue] ? d.blueUpper[blue] : d.blueLower[blue]));
}
uint8_t DitherIndex(int x, int y, int red, int green, int blue);
