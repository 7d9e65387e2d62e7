// Flat bars: a picture button that shows a raised border only while the pointer is over it
// (sunken while pressed), a separator drawn as an etched line, and the main tool bar that
// the frame fills with them (horizontal at the top or bottom, vertical at the sides).
#pragma once
#include <windows.h>

#include "platform/classlib/TGadgetWindow.h"

class RFlatButtonGadget : public TButtonGadget {
 public:
  RFlatButtonGadget(TResId picture, int command, TType type = Command, bool enabled = false,
                    TState state = Up);
  void PaintBorder(TDC& dc) override;
  void MouseEnter(UINT modKeys, const TPoint& p) override;
  void MouseLeave(UINT modKeys, const TPoint& p) override;
  bool IsHot() const { return hot_; }
  int PictureId() const { return pictureId_; }

 private:
  bool hot_ = false;
  int pictureId_;
};

class RFlatSeparatorGadget : public TSeparatorGadget {
 public:
  explicit RFlatSeparatorGadget(int size = 8) : TSeparatorGadget(size) {}
};

// Paints every flat separator of the window as an etched line pair inside the rectangle.
void DrawFlatSeparators(HDC dc, TGadgetWindow& window, const RECT& area);

class RFlatToolBar : public TControlBar {
 public:
  // Kinds 0 (top) and 1 (bottom) lie horizontally, 2 (left) and 3 (right) vertically.
  RFlatToolBar(TWindow* parent, int id, int kind);
  const char* GetClassName() override { return "RtxFlatToolBar"; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  // Tips of the bar's commands are their names in the tool-bar table.
  LRESULT EvNeedText(NMHDR& nm) override;
  int Kind() const { return kind_; }

 private:
  int kind_;
};
