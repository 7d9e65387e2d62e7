// The arithmetic of the lattice list (a scrolling grid of equal cells), kept apart from
// its window: cell places, hit tests, the 256-bit multiple selection, scrolling a hidden
// selection into view and the moves of the keys.
#pragma once
#include <windows.h>

#include <cstdint>

struct LatticeGrid {
  static constexpr int32_t kMaxMulti = 256;  // items 0 ... 255 can be multiple-selected

  int32_t multiple = 0;
  int32_t count = 0;
  int32_t rows = 0;
  int32_t selected = -1;  // single-selection mode
  uint8_t bits[kMaxMulti / 8] = {};  // multiple mode, most significant bit first
  int32_t marked = -1;
  int32_t top = 0;
  // One column and one row of size 0 until the owner sets the geometry, so that a count
  // set first divides by nothing and every hit test misses.
  int32_t columns = 1;
  int32_t visibleRows = 1;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t hover = -1;
  int32_t lastToggled = -1;

  void SetGeometry(int32_t cellW, int32_t cellH, int32_t cols, int32_t visible);
  // Clears the selection, top row 0; the rows follow the count.
  void SetCount(int32_t n);
  int32_t RowCount(int32_t n) const;
  // The highest top row of the scroll range (0 when everything fits).
  int32_t ScrollMax() const { return rows > visibleRows ? rows - visibleRows : 0; }
  POINT CellOrigin(int32_t index) const;
  int32_t HitTest(int32_t x, int32_t y) const;

  bool IsSelected(int32_t index) const;
  void PutBit(int32_t index, bool on);
  void ClearBits();
  int32_t SelectItems(const uint16_t* indices, int32_t n, bool on);
  int32_t SelectedCount() const;
  int32_t GetSelectedItems(uint16_t* out, int32_t max) const;

  // When index is an item on a hidden row: selects it, scrolls and answers true (newTop
  // is the top row the scroll position shows; scrolled says the view moved).
  bool SelectHidden(int32_t index, bool& scrolled);
  // Single mode: the item a key selects, or -2 for none (Prior and Next scroll instead).
  int32_t KeyTarget(UINT key) const;
  // Page moves of the view; true when the top row changed.
  bool PageUp();
  bool PageDown();
};
