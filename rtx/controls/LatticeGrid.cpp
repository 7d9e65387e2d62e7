/*
 * Computes places, selection and scrolling for a grid of equal cells without touching a window.
 * Item indices run row by row over the whole list, and top, the first visible row, links them to
 * positions in the view. SetGeometry and SetCount supply the numbers the rest works from. Multiple
 * selection lives in the bit set, single selection in selected.
 */
#include "rtx/controls/LatticeGrid.h"

void LatticeGrid::SetGeometry(int32_t cellW, int32_t cellH, int32_t cols, int32_t visible) {
  cellWidth = cellW;
  cellHeight = cellH;
  columns = cols;
  visibleRows = visible;
}

int32_t LatticeGrid::RowCount(int32_t n) const {
  const int32_t cols = columns > 0 ? columns : 1;
  // Rounds up: 10 items in 4 columns give 13 / 4 = 3 rows. The sum is 64-bit, so a huge count
  // cannot overflow it.
  return n > 0 ? int32_t((int64_t(n) + cols - 1) / cols) : 0;
}

void LatticeGrid::SetCount(int32_t n) {
  ClearBits();
  selected = -1;
  top = 0;
  count = n;
  rows = RowCount(n);
}

POINT LatticeGrid::CellOrigin(int32_t index) const {
  const int32_t cols = columns > 0 ? columns : 1;
  const int32_t i = index - top * cols;
  return POINT{(i % cols) * cellWidth, (i / cols) * cellHeight};
}

int32_t LatticeGrid::HitTest(int32_t x, int32_t y) const {
  if (cellWidth <= 0 || cellHeight <= 0 || x < 0 || y < 0) return -1;
  // Without the column test, a point right of the grid would count as an item of the next row.
  if (x / cellWidth >= columns || y / cellHeight >= visibleRows) return -1;
  const int64_t index = x / cellWidth + int64_t(columns) * (y / cellHeight + top);
  return index >= count ? -1 : int32_t(index);
}

bool LatticeGrid::IsSelected(int32_t index) const {
  if (index < 0 || index >= kMaxMulti) return false;
  return (bits[index / 8] >> (7 - index % 8)) & 1;
}

void LatticeGrid::PutBit(int32_t index, bool on) {
  if (index < 0 || index >= kMaxMulti) return;  // past the set: nothing to touch
  // Index 10 is byte 1, mask 0x20.
  const uint8_t mask = uint8_t(0x80u >> (index % 8));
  bits[index / 8] = on ? uint8_t(bits[index / 8] | mask) : uint8_t(bits[index / 8] & ~mask);
}

void LatticeGrid::ClearBits() {
  for (uint8_t& b : bits) b = 0;
}

int32_t LatticeGrid::SelectItems(const uint16_t* indices, int32_t n, bool on) {
  if (n == 0) return 0;
  // A negative n means the whole set of 256, whatever the count is.
  if (n < 0) {
    for (uint8_t& b : bits) b = on ? 0xFF : 0;
    return kMaxMulti;
  }
  for (int32_t i = 0; i < n; ++i) PutBit(indices[i], on);
  return n;
}

int32_t LatticeGrid::SelectedCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < kMaxMulti; ++i) n += IsSelected(i) ? 1 : 0;
  return n;
}

int32_t LatticeGrid::GetSelectedItems(uint16_t* out, int32_t max) const {
  int32_t n = 0;
  for (int32_t i = 0; i < kMaxMulti && n < max; ++i)
    if (IsSelected(i)) out[n++] = uint16_t(i);
  return n;
}

bool LatticeGrid::SelectHidden(int32_t index, bool& scrolled) {
  scrolled = false;
  if (index < 0 || index >= count) return false;
  const int32_t cols = columns > 0 ? columns : 1;
  const int32_t row = index / cols;
  // A visible item is left unselected and answered with false.
  if (row >= top && row < top + visibleRows) return false;
  if (multiple)
    PutBit(index, true);
  else
    selected = index;
  int32_t newTop = row;
  // Near the end the view stops at the last full page: with 10 rows, 4 visible, row 8 gives top 6.
  if (row + visibleRows >= rows) newTop = rows - visibleRows;
  if (rows >= newTop + visibleRows && newTop >= 0) {
    top = newTop;
    scrolled = true;
  }
  return true;
}

int32_t LatticeGrid::KeyTarget(UINT key) const {
  const int32_t s = selected;
  switch (key) {
    case VK_END: return s < count && count > 0 ? count - 1 : -2;
    case VK_HOME: return s != 0 ? 0 : -2;
    case VK_LEFT: return s != 0 ? (s - 1 > 0 ? s - 1 : 0) : -2;
    case VK_RIGHT:
      if (s < 0) return count > 0 ? 0 : -2;
      return s < count - 1 ? s + 1 : -2;
    case VK_UP: return s != 0 ? (s - columns > 0 ? s - columns : 0) : -2;
    case VK_DOWN:
      if (count <= 0 || s >= count) return -2;
      // Stops at the last item: with 10 items in 4 columns, Down from 7 gives 9.
      return s + columns < count - 1 ? s + columns : count - 1;
  }
  return -2;
}

bool LatticeGrid::PageUp() {
  if (top <= 0) return false;
  top = top - visibleRows > 0 ? top - visibleRows : 0;
  return true;
}

bool LatticeGrid::PageDown() {
  const int32_t t = top + visibleRows;
  if (t >= rows) return false;
  // With 10 rows, 4 visible, top goes 0, 4, 6, and then the answer is false.
  top = t + visibleRows >= rows ? rows - visibleRows : t;
  return true;
}
