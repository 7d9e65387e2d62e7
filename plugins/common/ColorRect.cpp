/*
 * Keeps the process's single PaletteBuilder and swaps the callers' blue-green-red order into its
 * red-first order. Counting and lookup use the builder unchecked, so CreateColorRect must have
 * succeeded first; BuildPalette alone answers 0 without one.
 */
#include "ColorRect.h"

#include <memory>
#include <new>

#include "rtxcom3/PaletteBuilder.h"

namespace xtd {
namespace {

std::unique_ptr<PaletteBuilder> gBuilder;

}  // namespace

bool CreateColorRect() {
  // An existing builder is left untouched, so its counted colours survive.
  if (gBuilder) return false;
  gBuilder.reset(new (std::nothrow) PaletteBuilder);
  if (!gBuilder) return false;
  gBuilder->Init();
  return true;
}

void SetColorList(uint8_t blue, uint8_t green, uint8_t red) { gBuilder->AddColor(red, green, blue); }

void SetColorRow(const uint8_t* bgr, int32_t count) {
  PaletteBuilder& builder = *gBuilder;
  for (int32_t x = 0; x < count; ++x, bgr += 3) builder.AddColor(bgr[2], bgr[1], bgr[0]);
}

int BuildPalette(uint8_t (*rgb)[3], int maxColours) {
  return gBuilder ? gBuilder->MakePalette(&rgb[0][0], maxColours) : 0;
}

uint8_t ColorToIndex(uint8_t blue, uint8_t green, uint8_t red) {
  return (uint8_t)gBuilder->Lookup(red, green, blue);
}

void DeleteColorRect() { gBuilder.reset(); }

}  // namespace xtd
