// RMultiListBox: an owner-drawn list of rows of a fixed number of columns, scrolled by
// whole rows. Every visible cell is drawn through DrawCell into an off-screen bitmap of its
// size and copied in one step; the background is never erased. The left button presses a
// cell: it shows pressed while the pointer stays in it, a release inside it is a click, and
// a drag out of a cell that can be dragged onto another cell that can be pressed shows an
// inverted frame there and drops on release. Escape held during a move cancels a press or
// a drag. What a cell shows and what a click or a drop does belong to the subclass.
#pragma once
#include <windows.h>

#include "platform/classlib/TControl.h"

class RMultiListBox : public TControl {
 public:
  RMultiListBox(TWindow* parent, int id, int columns, TModule* module = nullptr);
  const char* GetClassName() override { return "RMultiListBox"; }
  void GetWindowClass(WNDCLASSA& wc) override;

  // Nothing while the control has no window. With rows > 0 and fewer whole rows visible
  // than rows, the scroll range is the rows, its page the visible rows and the top row
  // min(top, rows - visible); else all three 0.
  void SetRowCount(int rows, int top, bool redraw);
  // A row outside the visible page becomes the top row, or the last page shows when the
  // row lies on it; answers the top row then (the row itself when nothing changed).
  int EnsureRowVisible(int row);
  RECT CellRect(int row, int column);
  // The visible cell that holds the client point (right and bottom edges excluded).
  bool HitTest(POINT p, int* row, int* column, RECT* cell);
  // One cell drawn now, pressed while it is the pressed cell and shown so.
  void RedrawCell(int row, int column);
  bool IsScrollable() const { return scroll_.nMax != scroll_.nMin; }

  int RowCount() const { return rows_; }
  int TopRow() const { return scroll_.nPos; }
  int Page() const { return (int)scroll_.nPage; }
  bool Pressing() const { return pressing_; }
  bool Dragging() const { return dragging_; }
  bool FeedbackDrawn() const { return feedbackDrawn_; }
  int PressedRow() const { return pressedRow_; }

  // The base: one column as wide as the client area, rows of the font's height.
  virtual int ColumnWidth(int column);
  virtual int RowHeight();
  virtual bool CanPress(int row, int column);
  virtual void DrawCell(HDC dc, const RECT& cell, int row, int column, bool pressed);
  virtual void OnRelease(int row, int column);
  virtual void OnClick(int row, int column);
  virtual void OnDrop(int dropRow, int dropColumn, int pressedRow, int pressedColumn);
  virtual bool CanDrag(int row, int column);
  virtual void EvLButtonDown(UINT keys, POINT p);
  virtual void EvMouseMove(UINT keys, POINT p);
  virtual void EvLButtonUp(UINT keys, POINT p);
  virtual void CancelPress();
  void CleanupWindow() override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  virtual void DrawCellBuffered(HDC dc, const RECT& cell, int row, int column, bool pressed);

  LRESULT EvSetFontMsg(WPARAM, LPARAM);
  LRESULT EvGetFontMsg(WPARAM, LPARAM);
  LRESULT EvLButtonDownMsg(WPARAM, LPARAM);
  LRESULT EvMouseMoveMsg(WPARAM, LPARAM);
  LRESULT EvLButtonUpMsg(WPARAM, LPARAM);
  // The capture taken away (a right click's menu, Alt+Tab, another window's press) or the
  // press cancelled: the press ends as Escape ends it, nothing dropped or clicked.
  LRESULT EvCaptureLostMsg(WPARAM, LPARAM);
  LRESULT EvVScrollMsg(WPARAM, LPARAM);
  LRESULT EvSizeMsg(WPARAM, LPARAM);

 protected:
  void Scroll(int code, int thumb);
  void ApplyScroll();
  // Draws or erases the drag frame (inverted, so a second draw erases it).
  void ToggleFeedback();
  void EraseFeedback();

  HFONT font_ = nullptr;
  int columns_;
  int rows_ = 0;
  SCROLLINFO scroll_{};
  bool pressing_ = false;
  RECT pressedRect_{};
  int pressedRow_ = -1, pressedColumn_ = -1;
  int dropRow_ = -1, dropColumn_ = -1;
  bool shownPressed_ = false;
  bool feedbackDrawn_ = false;
  bool dragging_ = false;
  bool canDrag_ = false;
  RECT feedback_{};

  DECLARE_RESPONSE_TABLE(RMultiListBox);
};
