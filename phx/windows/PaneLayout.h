// The grid of an album pane: cell size by view mode, columns and rows for a content size,
// the scroll ranges (vertical by whole rows, horizontal by pixels), the centring of the
// thumbnail grid, cell positions and hit testing. Pure arithmetic, so that the pane window
// and its tests share one account of where every cell lies.
#pragma once
#include <cstdint>

#include "phx/core/catalog/CatalogRecords.h"  // the view modes

struct PaneScroll {
  int32_t maximum = 0;
  int32_t page = 0;
  int32_t position = 0;
};

// Cell width and height of a view mode. `thumb` is the album's thumbnail size (64, 96 or
// 144), `g` the pane font's line height, `columnsWidth` the sum of the mode's detail
// column widths; a mode the pane does not know gives 0 by 0.
struct PaneCellSize {
  int32_t width = 0;
  int32_t height = 0;
};
PaneCellSize ComputeCellSize(int mode, int thumb, int g, bool titleShown, int columnsWidth);

class PaneLayout {
 public:
  int32_t cellWidth = 0, cellHeight = 0;
  int32_t columns = 0, rows = 0;
  int32_t left = 0, top = 0;  // the content rectangle's corner (below the header)
  int32_t centring = 0;
  bool centred = true;        // thumbnail modes centre the grid, the detail modes do not
  PaneScroll vertical, horizontal;

  // What a relayout did: whether the grid changed, whether everything must be repainted,
  // and how far the content moved (pixels, for ScrollWindow).
  struct Change {
    bool gridChanged = false;
    bool invalidate = false;
    int dx = 0, dy = 0;
  };
  Change Relayout(int w, int h, int count);

  int FirstRow() const { return vertical.position; }
  void CellOrigin(int index, int& x, int& y) const;
  int HitTest(int x, int y, int count) const;

  // The first row a WM_VSCROLL code would show, clamped; the horizontal position a
  // WM_HSCROLL code would give for a pane `clientWidth` pixels wide.
  int VerticalTarget(int code, int thumbPosition) const;
  int HorizontalTarget(int code, int thumbPosition, int clientWidth) const;
  int HorizontalLineStep(int clientWidth) const;
};

// Whole rows a wheel delta scrolls: positive up, negative down; 0 when the delta is below
// one notch (the message then goes to default processing).
int WheelRows(int delta);
