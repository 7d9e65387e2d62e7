// The geometry of the colour grids: the palette grid's columns, rows and cells for a
// picture, the hit test of a point, and the five samples of the slider page that step one
// component around the current colour.
#pragma once
#include <cstdint>

struct vdatadef;

struct ColourGridLayout {
  int columns = 16;
  int rows = 16;
  int cell = 9;     // square cells
  int entries = 256;
  // A border of 2 pixels runs around the cells.
  int Width() const { return columns * cell + 4; }
  int Height() const { return rows * cell + 4; }
  int CellLeft(int entry) const { return 2 + (entry % columns) * cell; }
  int CellTop(int entry) const { return 2 + (entry / columns) * cell; }
};

// 1-bit pictures (and palette pictures while a plane is edited): black and white, 2 x 1
// cells of 36; 16 palette colours: 8 x 2 of 18 (large 36); any other: 16 x 16 of 9 (17).
ColourGridLayout GridLayoutFor(const vdatadef* picture, bool large);

// The entry under (x, y), or -1 for a point outside the cells (a captured mouse reports
// points left of, above, right of and below the grid alike).
int GridHitEntry(const ColourGridLayout& layout, int x, int y);

// The sample row: cell 2 holds the centre colour, cells 0, 1, 3, 4 step the chosen
// component (0..2 the colour model's, 3..5 red, green, blue) by -12, -6, +6, +12 degrees
// of hue (the HSV model's first component) or -10, -5, +5, +10; a step leaving 0..255
// leaves its cell invalid.
struct ColourSamples {
  uint32_t colours[5] = {};  // 0x00RRGGBB
  uint32_t valid = 0x4;      // bit i: cell i can be used
};
ColourSamples ComputeColourSamples(uint32_t centre, int component, int colourModel);
