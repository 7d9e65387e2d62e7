// IClistControl: a fixed grid of square icon cells, the base of the pen tool's lists of
// preset tips and spray sizes. The subclass sets the grid and the cell size and draws each
// cell; a click on a cell in use selects it and tells the parent (WM_COMMAND, code 0) every
// time, also when the cell was already selected.
//
// ArraySwBar: a row or a column of equal switch cells of which one is selected; a click on
// another enabled cell selects it and tells the parent (WM_COMMAND, code 0). A click on the
// selected cell, on a disabled one or beside every cell changes nothing.
#pragma once
#include <windows.h>

#include "rtx/controls/RControl.h"

class IClistControl : public RControl {
 public:
  IClistControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  const char* GetClassName() override { return "IClistControl"; }

  // Stores both and the cell count columns x rows; nothing is redrawn.
  void SetGrid(int columns, int rows);
  // Stores the index (-1: none) and repaints the whole control.
  virtual void SetSelection(int index);
  int Selection() const { return selected_; }
  // The cells in use (the first count of them); clicks on the others are ignored.
  void SetCellCount(int count) { cellCount_ = count; }
  int CellCount() const { return cellCount_; }
  // The cell a client point falls in, or -1.
  int CellAt(int x, int y) const;

 protected:
  // One cell inside the square whose top-left corner is (x, y).
  virtual void DrawCell(HDC dc, int x, int y, int index) = 0;
  void EvPaint();
  void EvLButtonDown(UINT keys, const POINT& p);
  // The cell's one-pixel outline in the given colour.
  void DrawOutline(HDC dc, int index, COLORREF colour);

  int columns_ = 1;
  int rows_ = 1;
  int selected_ = -1;
  int cellSize_ = 0;
  int cellCount_ = 1;

  DECLARE_RESPONSE_TABLE(IClistControl);
};

class ArraySwBar : public RControl {
 public:
  // Cells side by side along the width.
  ArraySwBar(TWindow* parent, int id, int cellCount, int x, int y, int w, int h, TModule* module = nullptr);
  const char* GetClassName() override { return "ArraySwBar"; }

  // Cells stacked along the height.
  void SetVertical();
  void SetSelection(int index);
  int Selection() const { return selected_; }
  // Bit i enables cell i.
  void SetEnableMask(unsigned mask);
  unsigned EnableMask() const { return enabled_; }
  // The enabled cell other than the selected one under a client point, or -1.
  int CellAt(int x, int y) const;

 protected:
  // One cell's contents at (x, y) along the bar's axis, size pixels long.
  virtual void DrawCell(HDC dc, int x, int y, int size, bool selected, int index) = 0;
  void EvPaint();
  void EvLButtonDown(UINT keys, const POINT& p);

  bool vertical_ = false;
  int count_;
  int selected_ = -1;
  int cellSize_;
  unsigned enabled_ = 255;

  DECLARE_RESPONSE_TABLE(ArraySwBar);
};
