/*
 * Turns a cell size, a content size and an entry count into a grid with two scroll ranges, and
 * maps between entry indexes and pixels. The caller sets the cell size, corner and centred flag
 * first; Relayout then derives the columns, rows, centring and scroll state that the other methods
 * read. The scroll target methods only return a clamped position and leave storing it to the
 * caller.
 */
#include "phx/windows/PaneLayout.h"

#include <windows.h>

#include <algorithm>

PaneCellSize ComputeCellSize(int mode, int thumb, int g, bool titleShown, int columnsWidth) {
  switch (mode) {
    case kViewList: return {thumb + 20, thumb + 20 + (titleShown ? g : 0)};
    case kViewDetails:
    case kViewDetailsMemo: return {columnsWidth, thumb < 96 ? 3 * g : thumb == 96 ? 6 * g : 9 * g};
    case kViewWallpaper: return {180, 180};
    default: return {0, 0};
  }
}

PaneLayout::Change PaneLayout::Relayout(int w, int h, int count) {
  Change change;
  // Leaves before the divisions below; with zero columns and rows HitTest finds nothing.
  if (cellWidth == 0 || cellHeight == 0) {
    change.gridChanged = columns != 0 || rows != 0;
    columns = rows = 0;
    vertical = horizontal = PaneScroll{};
    centring = 0;
    return change;
  }
  const int newColumns = std::max(1, w / cellWidth);
  // Rounds up, so 13 entries in 4 columns take 4 rows; an empty album still gets one.
  const int newRows = std::max(1, (count + newColumns - 1) / newColumns);
  change.gridChanged = newColumns != columns || newRows != rows;
  columns = newColumns;
  rows = newRows;

  vertical.maximum = rows - 1;
  vertical.page = h / cellHeight;
  // Rows equal to the page keep their range but have no travel: 3 rows with page 3 give last = 0.
  if (rows < vertical.page) {
    vertical = PaneScroll{};
    change.invalidate = true;
  } else {
    const int last = (rows - 1) - std::max(vertical.page - 1, 0);
    if (vertical.position > last) {
      change.dy = cellHeight * (vertical.position - last);
      vertical.position = last;
    }
  }

  horizontal.maximum = cellWidth + 1;
  horizontal.page = w;
  // A smaller w holds at most one cell, so horizontal scrolling occurs only with a single column.
  if (w >= cellWidth + 1) {
    horizontal = PaneScroll{};
    change.invalidate = true;
  } else {
    const int last = horizontal.maximum - horizontal.page;
    if (horizontal.position > last) {
      change.dx = horizontal.position - last;
      horizontal.position = last;
    }
  }
  // Rounded toward zero, so a pane narrower than a cell centres it by a negative offset.
  centring = centred ? (w - columns * cellWidth) / 2 : 0;
  return change;
}

void PaneLayout::CellOrigin(int index, int& x, int& y) const {
  const int c = columns > 0 ? columns : 1;
  x = left + (index % c) * cellWidth + centring - horizontal.position;
  y = top + (index / c - vertical.position) * cellHeight;
}

int PaneLayout::HitTest(int x, int y, int count) const {
  if (cellWidth <= 0 || cellHeight <= 0) return -1;
  int xx = x - left - centring;
  // Biases negative offsets so that the division rounds down: -1 with 100 pixel cells becomes -100
  // and gives column -1, not 0.
  if (xx < 0) xx -= cellWidth - 1;
  int yy = y - top;
  if (yy < 0) yy -= cellHeight - 1;
  const int column = (xx + horizontal.position) / cellWidth;
  if (column < 0 || column >= columns) return -1;
  const int row = yy / cellHeight + vertical.position;
  if (row < 0 || row >= rows) return -1;
  const int index = row * columns + column;
  return index >= 0 && index < count ? index : -1;
}

int PaneLayout::VerticalTarget(int code, int thumbPosition) const {
  const int p = std::max(1, vertical.page);
  int row = vertical.position;
  switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= p; break;
    case SB_PAGEDOWN: row += p; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: row = thumbPosition; break;
    default: break;
  }
  // The highest first row that still fills the page: maximum 9 and page 3 give 7.
  const int last = vertical.maximum - std::max(p - 1, 0);
  return std::max(0, std::min(row, last));
}

int PaneLayout::HorizontalLineStep(int clientWidth) const {
  const int r = horizontal.maximum - horizontal.page;
  if (r <= 0) return 1;
  const int limit = std::max(90, clientWidth / 3);
  // Finds the fewest equal steps within the limit: a range of 701 with limit 100 gives d = 7 and,
  // rounded up, a step of 101.
  int d = 1;
  while (r / d > limit) ++d;
  return (r + d - 1) / d;
}

int PaneLayout::HorizontalTarget(int code, int thumbPosition, int clientWidth) const {
  const int r = horizontal.maximum - horizontal.page;
  int pos = horizontal.position;
  switch (code) {
    case SB_LINELEFT: pos -= HorizontalLineStep(clientWidth); break;
    case SB_LINERIGHT: pos += HorizontalLineStep(clientWidth); break;
    case SB_PAGELEFT: pos -= horizontal.page; break;
    case SB_PAGERIGHT: pos += horizontal.page; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = horizontal.maximum; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumbPosition; break;
    default: break;
  }
  return std::max(0, std::min(pos, std::max(r, 0)));
}

int WheelRows(int delta) { return delta / WHEEL_DELTA; }
