/*
 * Plain arithmetic for the palette grid and the sample row. A layout is chosen from the picture, a
 * point is turned back into an entry by undoing that layout's cell positions, and the samples go
 * through the colour model converters currently selected.
 */
#include "rtx/colour/ColourGrid.h"

#include "rtx/colour/ColourSlots.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/PictureRecord.h"

ColourGridLayout GridLayoutFor(const vdatadef* picture, bool large) {
  ColourGridLayout g;
  if (picture && (picture->bits == 1 || (picture->bits == 8 && PlaneEditing(*picture) && !(picture->flags & kPictGrey)))) {
    g.columns = 2, g.rows = 1, g.cell = 36, g.entries = 2;
  } else if (picture && picture->bits == 8 && picture->colourCount == 16) {
    g.columns = 8, g.rows = 2, g.cell = large ? 36 : 18, g.entries = 16;
  } else {
    g.cell = large ? 17 : 9;
  }
  return g;
}

int GridHitEntry(const ColourGridLayout& g, int x, int y) {
  // Tested before dividing, because division truncates towards zero: with cells of 9, x = -5 would
  // give -7 / 9 = 0 and pass for column 0.
  if (x < 2 || y < 2) return -1;
  const int column = (x - 2) / g.cell, row = (y - 2) / g.cell;
  if (column >= g.columns || row >= g.rows) return -1;
  const int entry = column + g.columns * row;
  return entry < g.entries ? entry : -1;
}

ColourSamples ComputeColourSamples(uint32_t centre, int component, int colourModel) {
  ColourSamples s;
  s.colours[2] = centre & 0xFFFFFF;
  const int32_t rgb[3] = {int32_t(centre >> 16 & 0xFF), int32_t(centre >> 8 & 0xFF), int32_t(centre & 0xFF)};
  for (int i : {0, 1, 3, 4}) {
    int32_t v[3] = {rgb[0], rgb[1], rgb[2]};
    if (component < 3) gRgbToColorModel(v);
    int32_t& c = v[component < 3 ? component : component - 3];
    if (component == 0 && colourModel == 0) {
      // 348 stands for -12 and keeps the sum positive for %: from hue 0, i = 0 gives 348 and i = 3
      // gives 366 % 360 = 6.
      c = (c + 6 * i + 348) % 360;
    } else {
      c += i * 5 - 10;
      if (c < 0 || c > 255) continue;
    }
    if (component < 3) gColorModelToRgb(v);
    s.colours[i] = uint32_t(v[0] & 0xFF) << 16 | uint32_t(v[1] & 0xFF) << 8 | uint32_t(v[2] & 0xFF);
    s.valid |= 1u << i;
  }
  return s;
}
