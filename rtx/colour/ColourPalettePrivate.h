// What the colour palette's own files share: the kind of the current picture, the colours
// of a pair as the boxes show them, the shapes' draw mode and the drawing of a tile.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "rtx/colour/ColourPaletteWindow.h"

struct Colorpctldef;

bool CurrentIsFullColour();
bool CurrentIsGrey();
// The mask or transparency values of the current picture are being edited.
bool CurrentPlaneEditing();
// The gradation flag of the pair's basic colour (2 line, 0 fill; the spray keeps its own
// for the line).
bool SlotGradationOn(int pair);

// The pair's colours as 0xRRGGBB: the slots of a full-colour picture, the palette entries
// of the slots' indexes otherwise, the grey levels while a plane is edited.
struct SlotColours {
  uint32_t basic, ground;
};
SlotColours ColoursOfPair(int pair);
// The gradation a pair's basic colour stands for in a full-colour picture, w x h dots as
// 0xRRGGBB from the top row: the fill pair laid out as the gradation options say, the line
// pair along a stroke from left to right. Empty for a plain basic colour.
std::vector<uint32_t> GradationBasics(int pair, int w, int h);

// The draw mode of the current line or shape tool: 0 outline, 1 outline and fill, 2 fill
// only; -1 for other tools.
int ShapeDrawMode();

// The tile box and the no-pattern square of a pattern indicator.
void PatternIndicatorBoxes(const IndicatorRect& r, RECT* tile, RECT* none);

// Fills rect with the tile: each dot the basic colour weighted by the tile over the ground
// (a missing tile: the basic colour alone). basics, when given, holds a basic colour for
// each dot (0xRRGGBB, rect's width by its height, top row first), a gradation's.
void DrawTiled(HDC dc, const RECT& rect, const Colorpctldef* tile, uint32_t basic, uint32_t ground,
               const uint32_t* basics = nullptr);
