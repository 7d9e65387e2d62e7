// CSplitterWnd: a window divided into a fixed grid of panes (at most 16 rows and 16
// columns), each pane a child window made by run-time class. Between neighbouring panes
// lies a bar the user drags with the mouse; the rows and columns keep an ideal size (the
// one shown) and a minimum the drag and the layout never go below. The last row and the
// last column take whatever is left. A pane's id is AFX_IDW_PANE_FIRST + 16 * row + column.
//
// Sizes: a border of kBorder pixels round the panes and a bar of kBar pixels between two
// panes; a caller that shares the width out itself (a form of fixed width beside a
// picture) counts with GetBarWidth and GetBorderWidth.
#pragma once
#include <windows.h>

#include <vector>

#include "platform/classlib/TWindow.h"
#include "platform/classlib/docview/CCreateContext.h"

struct CRuntimeClass;

class CSplitterWnd : public TWindow {
 public:
  static constexpr int kMaxPanes = 16;
  static constexpr int kBar = 6;
  static constexpr int kBorder = 2;

  CSplitterWnd();
  ~CSplitterWnd() override;

  // Makes the splitter a child of the parent (created at once when the parent exists);
  // the panes come with CreateView. False for a grid outside 1..16 or a failed window.
  bool CreateStatic(TWindow* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  // Makes pane (row, column) of a created splitter as a new object of the class, which
  // must be a window (a TWindow made by name); its
  // size becomes the ideal size of its row and column, and the context is its creation
  // parameter. A pane already there is destroyed first. False when the class cannot be
  // made, is no window, or its window fails.
  bool CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initial, CCreateContext* context);

  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  // The pane's window object (null for an empty pane or a place outside the grid).
  TWindow* GetPane(int row, int column) const;
  int IdFromRowCol(int row, int column) const { return AFX_IDW_PANE_FIRST + row * 16 + column; }
  // The pane's row and column of a child window; false when it is not a pane.
  bool IsChildPane(HWND child, int* row, int* column) const;

  // Ideal and minimum sizes; the current size is what the last layout gave.
  void SetColumnInfo(int column, int ideal, int minimum);
  void GetColumnInfo(int column, int& current, int& minimum) const;
  void SetRowInfo(int row, int ideal, int minimum);
  void GetRowInfo(int row, int& current, int& minimum) const;
  int GetBarWidth() const { return kBar; }
  int GetBorderWidth() const { return kBorder; }

  // Shares the client area out among the rows and columns and moves the panes there.
  virtual void RecalcLayout();

  // The bar under a client point: a column bar (vertical) gives `column` >= 0, a row bar
  // `row` >= 0; false when the point is on no bar.
  bool HitBar(POINT p, int* row, int* column) const;

  void Paint(TDC& dc, bool erase, TRect& rect) override;

 protected:
  void SetupWindow() override;
  const char* GetClassName() override { return "ClasslibSplitter"; }
  void GetWindowClass(WNDCLASSA& wc) override;

  void EvSize(UINT sizeType, const TSize& size);
  bool EvSetCursor(HWND hWndCursor, UINT hitTest, UINT mouseMsg);
  void EvLButtonDown(UINT modKeys, const TPoint& p);
  void EvMouseMove(UINT modKeys, const TPoint& p);
  void EvLButtonUp(UINT modKeys, const TPoint& p);
  void EvCaptureChanged(HWND newCapture);

 private:
  struct Track {
    int ideal = 0;
    int minimum = 0;
    int current = 0;
    int start = 0;  // position of the track's first pixel in the last layout
  };
  std::vector<Track> rows_;
  std::vector<Track> columns_;
  std::vector<TWindow*> panes_;  // rows x columns, row by row
  // A drag under way: the bar (one of the two is -1) and the press point's offset from
  // the bar's first pixel.
  int dragRow_ = -1, dragColumn_ = -1;
  int dragOffset_ = 0;
  static void Share(std::vector<Track>& tracks, int length);
  static void MoveBar(std::vector<Track>& tracks, int bar, int position);
  bool HasPane(TWindow* pane) const;

  DECLARE_RESPONSE_TABLE(CSplitterWnd);
};
