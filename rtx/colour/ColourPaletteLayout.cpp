// Where the colour palette's kinds put their boxes and samples, and what lies under a point
// of the column: the box a click picks, the tip the pointer shows.
#include <algorithm>

#include "rtx/colour/ColourDialogIds.h"
#include "rtx/colour/ColourPalettePrivate.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/ColourSlots.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/tools/EdBase.h"

namespace {

constexpr IndicatorRect kNone{0, 0, -1, -1};

}  // namespace

ColourPaletteLayout LayoutOfColourPalette(ColourPaletteKind kind, bool inPalette) {
  switch (kind) {
    case kPaintColorTool:
      return inPalette ? ColourPaletteLayout{{3, 85, 59, 115}, {3, 123, 59, 148}, {4, 34, 56, 76}, {4, 34, 56, 76}}
                       : ColourPaletteLayout{{3, 67, 58, 108}, {3, 115, 58, 148}, {4, 8, 54, 58}, {4, 8, 54, 58}};
    case kPolyColorSel:
      return inPalette ? ColourPaletteLayout{{3, 91, 59, 129}, {3, 135, 59, 168}, {4, 38, 56, 80}, {12, 46, 48, 72}}
                       : ColourPaletteLayout{{3, 75, 58, 121}, {3, 130, 58, 171}, {4, 14, 54, 64}, {12, 22, 46, 56}};
    case kDotColorSel:
      return inPalette ? ColourPaletteLayout{{3, 27, 59, 57}, kNone, kNone, kNone}
                       : ColourPaletteLayout{{3, 3, 58, 33}, kNone, kNone, kNone};
    default:
      return inPalette ? ColourPaletteLayout{{3, 89, 59, 127}, {3, 136, 59, 169}, {4, 34, 56, 76}, {4, 34, 56, 76}}
                       : ColourPaletteLayout{{3, 71, 58, 117}, {3, 127, 58, 168}, {4, 8, 54, 58}, {4, 8, 54, 58}};
  }
}

ColourPaletteKind ColourPaletteKindForTool(int toolId) {
  if (toolId == kToolPencil) return kDotColorSel;
  switch (ToolPanelKind(toolId)) {
    case 65: return kPolyColorSel;
    case 66: case 85: return kDotColorSel;
    case 67: case 68: return kPenColorSel;
    case 72: return kPaintColorTool;
    default: return kNoColourPalette;
  }
}

int ColourPaletteHelpId(int toolId) {
  if (ColourPaletteKindForTool(toolId) != kDotColorSel) return 5769;
  return toolId == kToolPencil ? 5782 : 5793;
}

// The tile box (left three quarters) and the no-pattern square beside it, vertically
// centred.
void PatternIndicatorBoxes(const IndicatorRect& r, RECT* tile, RECT* none) {
  const int w = r.right - r.left;
  const int tileRight = r.left + 3 * w / 4 - 2;
  const int side = w - 3 * w / 4 - 2;
  const int x = tileRight + 4, y = r.top + ((r.bottom - r.top) - side) / 2;
  *tile = RECT{r.left, r.top, tileRight, r.bottom};
  *none = RECT{x, y, x + side, y + side};
}

int PatternIndicatorHit(const IndicatorRect& r, int x, int y) {
  if (r.right <= r.left) return 0;
  RECT tile, none;
  PatternIndicatorBoxes(r, &tile, &none);
  const POINT p{x, y};
  if (::PtInRect(&tile, p)) return 1;
  if (::PtInRect(&none, p)) return 3;
  return 0;
}

int ColorIndicatorHit(const IndicatorRect& r, int x, int y) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (x >= r.left && y >= r.top && x <= r.left + 2 * w / 3 && y <= r.top + 2 * h / 3) return 1;
  if (x >= r.left + w / 3 && y >= r.top + h / 3 && x <= r.right - 1 && y <= r.bottom - 1) return 2;
  return 0;
}

// The areas are tried from the ground box to the sample and the last one found holds: the
// basic box takes the overlap of the two colour boxes.
int ColourPaletteTipAt(const ColourPaletteLayout& layout, int x, int y) {
  int tip = 0;
  const int colour = ColorIndicatorHit(layout.colour, x, y);
  if (colour == 2) tip = IDS_TIP_GROUND_BOX;
  if (colour == 1) tip = IDS_TIP_BASIC_BOX;
  const int pattern = PatternIndicatorHit(layout.pattern, x, y);
  if (pattern == 1) tip = IDS_TIP_TILE_BOX;
  if (pattern == 3) tip = IDS_TIP_NO_PATTERN_BOX;
  if (!layout.firstSample.Empty() && layout.firstSample.Contains(x, y)) tip = IDS_TIP_SAMPLE;
  return tip;
}

// The draw mode of the current line or shape tool: the lines keep it in their line kind
// (2 outline and fill, 3 fill only), the shapes in a byte of their own; the curve only
// draws outlines.
int ShapeDrawMode() {
  switch (ToolEvents.toolId) {
    case 65: case 77: {
      const int kind = LineKind.Get();
      return kind == 2 ? 1 : kind == 3 ? 2 : 0;
    }
    case 69: return 0;
    case 70: return std::min<int>(ShapeMode.Get(), 2);
    case 71: return std::min<int>(EllipseDrawMode.Get(), 2);
    case 87: return std::min<int>(PresetShapeSetting.Get() & 0xFF, 2);
    default: return -1;
  }
}
