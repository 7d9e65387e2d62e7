/*
 * Draws two kinds of cell control, a grid and a bar, and turns mouse clicks into a selection. In
 * both, a click goes through CellAt, which answers -1 where nothing may be selected; otherwise the
 * index is stored and the parent is told by WM_COMMAND. The subclass supplies DrawCell, while
 * outlines and the disabled pattern are laid over its result here. SetSelection repaints but sends
 * the parent nothing.
 */
#include "rtx/controls/IClistControl.h"

#include "rtx/controls/ControlDrawing.h"
#include "rtx/core/base/DcDrawing.h"

namespace {

constexpr COLORREF kSelectedOutline = RGB(0, 0, 255);

// Right and bottom are inclusive, hence the + 1 in the lengths.
void Outline(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  FillSolidRect(dc, left, top, right - left + 1, 1, colour);
  FillSolidRect(dc, left, bottom, right - left + 1, 1, colour);
  FillSolidRect(dc, left, top, 1, bottom - top + 1, colour);
  FillSolidRect(dc, right, top, 1, bottom - top + 1, colour);
}

}  // namespace

// ---- IClistControl ----

DEFINE_RESPONSE_TABLE1(IClistControl, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

IClistControl::IClistControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void IClistControl::SetGrid(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  cellCount_ = columns * rows;
}

void IClistControl::SetSelection(int index) {
  selected_ = index;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

int IClistControl::CellAt(int x, int y) const {
  if (cellSize_ <= 0 || x < 0 || x >= cellSize_ * columns_ || y < 0 || y > cellSize_ * rows_) return -1;
  // With cells of 20 pixels in 5 columns, the point (45, 25) gives 2 + 1 * 5 = cell 7.
  const int index = x / cellSize_ + y / cellSize_ * columns_;
  return index < cellCount_ ? index : -1;
}

void IClistControl::DrawOutline(HDC dc, int index, COLORREF colour) {
  if (index < 0 || cellSize_ <= 0) return;
  // Neighbours share a border line: with cells of 20 pixels, cell 0 is outlined from 1 to 21 and
  // cell 1 starts at 21.
  const int x = index % columns_ * cellSize_ + 1, y = index / columns_ * cellSize_ + 1;
  Outline(dc, x, y, x + cellSize_, y + cellSize_, colour);
}

void IClistControl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      const int x = c * cellSize_ + 1, y = r * cellSize_ + 1;
      DrawCell(dc, x, y, c + columns_ * r);
      Outline(dc, x, y, x + cellSize_, y + cellSize_, shadow);
    }
  // Comes after the loop, because the grey outlines of later cells would overwrite the shared
  // edges.
  DrawOutline(dc, selected_, kSelectedOutline);
  RECT client{};
  ::GetClientRect(HWindow, &client);
  DrawRaisedFrame(dc, 0, 0, client.right - 1, client.bottom - 1, true);
  ::EndPaint(HWindow, &ps);
}

void IClistControl::EvLButtonDown(UINT, const POINT& p) {
  const int index = CellAt(p.x, p.y);
  if (index < 0) return;
  HDC dc = ::GetDC(HWindow);
  // The old outline is greyed first, so that shared edges, or the same cell clicked again, end in
  // the selection colour.
  DrawOutline(dc, selected_, ::GetSysColor(COLOR_BTNSHADOW));
  DrawOutline(dc, index, kSelectedOutline);
  ::ReleaseDC(HWindow, dc);
  // Stored before the message, since SendMessage returns only after the parent's handler, which
  // may ask for Selection().
  selected_ = index;
  if (Parent) Parent->SendMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, 0), (LPARAM)HWindow);
}

// ---- ArraySwBar ----

DEFINE_RESPONSE_TABLE1(ArraySwBar, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

ArraySwBar::ArraySwBar(TWindow* parent, int id, int cellCount, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, id, "", x, y, w, h, module), count_(cellCount),
      cellSize_(cellCount > 0 ? w / cellCount : 0) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
}

void ArraySwBar::SetVertical() {
  vertical_ = true;
  // Replaces the size the constructor took from the width; CellAt and painting both rely on it.
  cellSize_ = count_ > 0 ? Attr.H / count_ : 0;
}

void ArraySwBar::SetSelection(int index) {
  selected_ = index;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void ArraySwBar::SetEnableMask(unsigned mask) {
  enabled_ = mask;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

int ArraySwBar::CellAt(int x, int y) const {
  // Turning the point into bar coordinates lets one test serve both directions.
  const int across = vertical_ ? x : y, along = vertical_ ? y : x;
  const int breadth = vertical_ ? Attr.W : Attr.H;
  if (cellSize_ <= 0 || across < 0 || across >= breadth - 1 || along < 0) return -1;
  for (int i = 0; i < count_; ++i) {
    if (i == selected_ || !(enabled_ & (1u << i))) continue;
    // The last pixel of a cell belongs to none: with cells of 20 pixels, cell 1 answers from 20 to
    // 38 and 39 is a miss.
    if (along >= i * cellSize_ && along < (i + 1) * cellSize_ - 1) return i;
  }
  return -1;
}

void ArraySwBar::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT client{};
  ::GetClientRect(HWindow, &client);
  for (int i = 0; i < count_; ++i) {
    const int origin = i * cellSize_;
    DrawCell(dc, vertical_ ? 0 : origin, vertical_ ? origin : 0, cellSize_, i == selected_, i);
    // The pattern goes over the finished cell, so DrawCell need not know which cells are disabled.
    if (enabled_ & (1u << i)) continue;
    if (vertical_) FillRectBackgroundPattern(dc, 0, origin, client.right - 1, origin + cellSize_ - 1);
    else FillRectBackgroundPattern(dc, origin, 0, origin + cellSize_ - 1, client.bottom - 1);
  }
  ::EndPaint(HWindow, &ps);
}

void ArraySwBar::EvLButtonDown(UINT, const POINT& p) {
  const int index = CellAt(p.x, p.y);
  if (index < 0) return;
  selected_ = index;
  if (Parent) Parent->SendMessage(WM_COMMAND, MAKEWPARAM(Attr.Id, 0), (LPARAM)HWindow);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}
