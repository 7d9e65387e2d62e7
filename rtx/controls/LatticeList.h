// LatticeList: a scrolling grid of equal cells with single or multiple selection, the base
// of the program's pattern, icon, symbol and shape lists (window class "LatticeList").
// It tells its parent with WM_COMMAND: code 1 when a click changed the selection, 2 on a
// double click on an item (single selection), 222 when the item under the mouse changes
// and every 300 ms while the mouse is outside after it was over an item.
//
// RGrayFrame: the grey bevel frame the dialog templates put around previews and groups.
#pragma once
#include <windows.h>

#include "rtx/controls/LatticeGrid.h"
#include "rtx/controls/RControl.h"

enum : UINT { kLatticeClicked = 1, kLatticeDoubleClicked = 2, kLatticeHover = 222 };

class LatticeList : public RControl {
 public:
  LatticeList(TWindow* parent, int resourceId, TModule* module = nullptr);
  LatticeList(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  const char* GetClassName() override { return "LatticeList"; }
  void SetupWindow() override;

  void SetGeometry(int cellWidth, int cellHeight, int columns, int visibleRows);
  void SetCount(int count);
  void FitWindowSize();
  void SetSelection(int index);
  void ClearMultiSelection();
  int SelectItems(const uint16_t* indices, int count, bool on);
  bool IsSelected(int index) const { return grid_.IsSelected(index); }
  int SelectedCount() const { return grid_.SelectedCount(); }
  int GetSelectedItems(uint16_t* buffer, int max) const { return grid_.GetSelectedItems(buffer, max); }
  int GetSelection() const { return grid_.multiple ? -1 : grid_.selected; }
  int TopRow() const { return grid_.top; }
  int HoverItem() const { return grid_.hover; }
  void SetMarked(int index) { grid_.marked = index; }
  const LatticeGrid& Grid() const { return grid_; }

  void DrawCellFrame(int x, int y);
  virtual void DrawCell(int x, int y, int index);
  virtual void DrawSelection(bool selected, int index);

  int32_t flatFrames = 0;
  int32_t showMark = 1;
  int32_t frameWidth = 3;

 protected:
  void EvPaint();
  void EvLButtonDown(UINT keys, const POINT& p);
  void EvMouseMove(UINT keys, const POINT& p);
  void EvLButtonDblClk(UINT keys, const POINT& p);
  void EvVScroll(UINT code, UINT pos, HWND);
  void EvKeyDown(UINT key, UINT repeat, UINT flags);
  void EvSetFocus(HWND);
  void EvKillFocus(HWND);
  void EvTimer(UINT id);

  void Notify(UINT code);
  void DrawMarkFrame(int x, int y);
  void ToggleFocusRect();
  void SyncScroll();
  void LineScroll(int rows);

  HDC dc_ = nullptr;  // the current drawing context
  LatticeGrid grid_;

  DECLARE_RESPONSE_TABLE(LatticeList);
};

// Registers "LatticeList" and "RGrayFrame" for the module so that dialog templates can name
// them. UnregisterGrayFrameClass undoes the frame's registration, once the last window that
// could show one has gone: the class is the program's, not a frame's, so the program's run
// ends with it and RegisterControlClasses makes it again.
void RegisterLatticeListClass(HINSTANCE module);
void RegisterGrayFrameClass(HINSTANCE module);
void UnregisterGrayFrameClass();
LRESULT CALLBACK GrayFrameWndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
// Resizes a control to 15 x 17 pixels in place.
void SizeSmallButton(HWND window);
