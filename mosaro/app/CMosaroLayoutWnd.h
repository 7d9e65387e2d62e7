// The layout screen: the content window of the layout stage's picture view. It shows the
// document's 17 x 17 grid of cells at one of six zoom steps, each cell empty or showing the
// display picture of the photo placed in it, the reference cell light blue with "基準".
// Photos are dragged in from the layout form's list, moved or swapped between cells and
// dragged out of the window to take them off the grid; the reference marker moves with Shift
// or from the cell's border; a press elsewhere pans a grid larger than the window, as its
// scroll bars do. The window keeps its zoom and position in the document while the stage is
// away.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "mosaro/app/MosaroRules.h"
#include "platform/classlib/TWindow.h"

namespace mosaro {

class CMosaroDoc;

// Files dropped on the layout stage (the layout screen or the layout form): the main window
// comes to the front and the document registers those whose names fit, in order.
void RegisterDroppedFiles(CMosaroDoc& doc, HDROP drop, HWND mainWindow);

class CMosaroLayoutWnd : public TWindow {
 public:
  CMosaroLayoutWnd(TWindow* parent, int id);
  ~CMosaroLayoutWnd() override;
  const char* GetClassName() override { return "MosaroLayoutScreen"; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void SetupWindow() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  // Takes the document with the zoom and position it kept; false for none.
  bool AttachDocument(CMosaroDoc* doc);
  // The whole grid centred, once, at the first chance the window has a size.
  void CentreOnce();
  // The largest step at which every photo and the reference cell show, centred.
  void FitLayout();
  // A step in or out, the window's centre kept on the same grid point.
  void ZoomIn();
  void ZoomOut();
  bool IsZoomInLimit() const { return !layout_.CanZoomIn(); }
  bool IsZoomOutLimit() const { return !layout_.CanZoomOut(); }
  int Zoom() const { return layout_.zoom; }
  // The context menu's point (client coordinates), and the cell's photo under it taken off.
  void SetMenuPoint(POINT client);
  void RemoveAtMenuPoint();
  bool CanRemoveAtMenuPoint() const;
  // Every photo off the grid (the list keeps them).
  void RemoveAllPhotos();
  bool CanRemoveAll() const;
  // The cell under a client point; -1 for none.
  int CellAt(POINT p) const;
  // The cell's rectangle in client coordinates.
  RECT CellRect(int cell) const;
  // Either scroll bar's page is smaller than its range.
  bool IsScrollable() const;
  // The scroll position (minus where the grid's corner lies), kept within the range; an
  // axis whose page holds the whole grid does not move.
  void ScrollToPosition(int x, int y);
  POINT Offset() const { return layout_.offset; }
  // The cell a drag would drop on, and the cell it started from (-1 none).
  int TargetCell() const { return targetCell_; }
  int SourceCell() const { return dragCell_; }

 private:
  CMosaroDoc* doc_ = nullptr;
  LayoutView layout_;
  bool centrePending_ = true;
  std::vector<RECT> cellRects_;
  // A drag: from a cell (of the reference marker when dragReference_), with the cell under
  // the mouse as its target; or panning (mode 1); -1 a press that does nothing.
  int dragCell_ = -1;
  bool dragReference_ = false;
  int targetCell_ = -1;
  int paintedTarget_ = -1;
  int dragMode_ = 0;
  POINT scrollAtPress_ = {0, 0};
  POINT pressPoint_ = {0, 0};
  int dragCursor_ = 12;
  int menuCell_ = -1;
  SIZE Client() const;
  SIZE GridExtent() const;
  void SyncScrollBars();
  void ScrollByBar(int bar, int request);
  void Resized();
  void InvalidateCell(int cell);
  void Paint(HDC dc, const RECT& area);
  void PaintCell(HDC dc, int cell);
  bool OnCellBorder(POINT p, int cell) const;
  void ButtonDown(WPARAM keys, POINT p);
  void ButtonUp(POINT p);
  void MouseMove(WPARAM keys, POINT p);
};

}  // namespace mosaro
