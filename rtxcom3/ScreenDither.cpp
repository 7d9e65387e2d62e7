/*
 * Fills the dither tables once, as a static object, and builds the palette that their indices
 * point into. Both use the weights 36, 6 and 1 and steps of 51, so they have to change together.
 * The palette-screen flag is separate state that the dither itself does not read.
 */
#include "rtxcom3/ScreenDither.h"

#include "platform/Scoped.h"

namespace {

bool gPaletteScreen = false;

const uint8_t kThreshold[8][8] = {
    {0, 33, 8, 41, 2, 35, 10, 43},  {49, 16, 57, 24, 51, 18, 59, 26},
    {12, 45, 4, 37, 14, 47, 6, 39}, {61, 28, 53, 20, 63, 30, 55, 22},
    {3, 34, 11, 42, 1, 32, 9, 40},  {50, 19, 58, 27, 48, 17, 56, 25},
    {15, 46, 7, 38, 13, 44, 5, 36}, {62, 31, 54, 23, 60, 29, 52, 21}};

}  // namespace

ScreenDitherTables::ScreenDitherTables() {
  for (int v = 0; v < 256; ++v) {
    const int lower = v / 51 < 5 ? v / 51 : 5;
    const int upper = lower + 1 < 5 ? lower + 1 : 5;
    // For v = 100 the lower level is 1 and the remainder 49; 255 gives level 5 with remainder 0,
    // so it stays at 5.
    remainder[v] = uint8_t(v - 51 * lower);
    redLower[v] = uint8_t(36 * lower);
    redUpper[v] = uint8_t(36 * upper);
    greenLower[v] = uint8_t(6 * lower);
    greenUpper[v] = uint8_t(6 * upper);
    blueLower[v] = uint8_t(lower);
    blueUpper[v] = uint8_t(upper);
  }
  // Scaling brings 0..63 down to 0..49: a remainder of 0 never rises to the upper level, and 50
  // does at every position.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) threshold[y][x] = uint8_t(kThreshold[y][x] * 25 / 32);
}

const ScreenDitherTables kScreenDither;

void DetectPaletteScreen() {
  const ScopedGetDC screen(nullptr);
  // NUMCOLORS is -1 on screens with more than 8 bits per pixel.
  gPaletteScreen = screen && GetDeviceCaps(screen.Get(), NUMCOLORS) != -1;
}

bool IsPaletteScreen() { return gPaletteScreen; }
void ForcePaletteScreen(bool paletteScreen) { gPaletteScreen = paletteScreen; }

HPALETTE NewScreenPalette() {
  struct {
    WORD version, count;
    PALETTEENTRY entries[216];
  } log;
  log.version = 0x300;
  log.count = 216;
  for (int i = 0; i < 216; ++i)
    log.entries[i] = PALETTEENTRY{BYTE(51 * (i / 36)), BYTE(51 * (i / 6 % 6)), BYTE(51 * (i % 6)), 0};
  return CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
}

uint8_t DitherIndex(int x, int y, int red, int green, int blue) {
  return DitherToScreen(x, y, red, green, blue);
}
