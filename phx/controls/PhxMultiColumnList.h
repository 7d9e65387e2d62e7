// PhxMultiListBox: an owner-painted list of items in a grid of cells: a fixed number of
// columns, as many rows as the items need, a vertical scroll bar by rows, one selected
// item, keyboard movement and selection by press and release over the same item.
//
// It paints nothing of an item itself: subclasses give the cell width, the row height and
// the painting of a cell and of the empty background; each cell is painted through an
// off-screen bitmap. The parent hears of a selection the user made as WM_COMMAND with the
// control's id and code 1. The window class "ov:Phx32MultiListBox" is registered when the
// first list is made (before its dialog is created from a template that names it).
#pragma once
#include <windows.h>

#include "platform/classlib/TControl.h"
#include "platform/Scoped.h"

class PhxMultiListBox : public TControl {
 public:
  static constexpr const char* kClassName = "ov:Phx32MultiListBox";
  static constexpr UINT kSelectionChanged = 1;

  PhxMultiListBox(TWindow* parent, int resourceId, int columns, int count,
                  TModule* module = nullptr);
  ~PhxMultiListBox() override;
  const char* GetClassName() override { return kClassName; }
  static void RegisterClass();

  virtual void SetItemCount(int count, bool redraw);
  virtual int SetSelection(int index, bool redraw);
  virtual void RedrawItem(int index);
  virtual int GetCellWidth();
  virtual int GetRowHeight();
  virtual void PaintItem(HDC dc, const RECT& rect, int index) {}
  virtual void PaintBackground(HDC dc, const RECT& rect);
  virtual void OnBeforeSelect(int index) {}
  virtual void OnAfterSelect(int index) {}
  virtual void OnPress(UINT keys, POINT point);
  virtual void OnPressMove(UINT keys, POINT point) {}
  virtual void OnRelease(UINT keys, POINT point);
  virtual void CancelPress();
  void SetupWindow() override;
  void CleanupWindow() override;
  using TControl::DrawItem;
  virtual void DrawItem(HDC dc, const RECT& rect, int index);

  int ClampTopRow(int row, bool redraw);
  // The cell of item index (empty outside the items).
  RECT CellRect(int index);

  int Count() const { return count_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int Selection() const { return selected_; }
  int TopRow() const { return scroll_.nPos; }
  const SCROLLINFO& ScrollState() const { return scroll_; }
  bool Pressing() const { return pressing_; }
  bool Focused() const { return focused_; }

  LRESULT EvSetFontMsg(WPARAM, LPARAM);
  LRESULT EvGetFontMsg(WPARAM, LPARAM);
  LRESULT EvPaintMsg(WPARAM, LPARAM);
  LRESULT EvGetDlgCodeMsg(WPARAM, LPARAM) { return DLGC_WANTARROWS; }
  LRESULT EvSetFocusMsg(WPARAM, LPARAM);
  LRESULT EvKillFocusMsg(WPARAM, LPARAM);
  LRESULT EvKeyDownMsg(WPARAM, LPARAM);
  LRESULT EvLButtonDownMsg(WPARAM, LPARAM);
  LRESULT EvMouseMoveMsg(WPARAM, LPARAM);
  LRESULT EvLButtonUpMsg(WPARAM, LPARAM);
  LRESULT EvVScrollMsg(WPARAM, LPARAM);
  LRESULT EvSizeMsg(WPARAM, LPARAM);
  LRESULT EvEnableMsg(WPARAM, LPARAM);

 private:
  int VisibleRows();
  // The scroll state for the current height; keeps the top row where it still fits.
  void ComputeScroll(bool keepTop);
  void ScrollTo(int top);
  void Notify();

  ScopedGdiObject<HFONT> font_;
  int count_;
  int columns_;
  int rows_ = 0;
  SCROLLINFO scroll_{};
  bool pressing_ = false;
  int pressedItem_ = -1;
  RECT pressedRect_{};
  bool focused_ = false;
  int selected_ = 0;

  DECLARE_RESPONSE_TABLE(PhxMultiListBox);
};
