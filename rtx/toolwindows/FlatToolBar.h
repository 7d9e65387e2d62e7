// Flat bars: a picture button that shows a raised border only while the pointer is over it
// (sunken while pressed), a separator drawn as an etched line, the main tool bar that the
// frame fills with them (horizontal at the top or bottom, vertical at the sides), and the
// icon box a palette fills from a small table of buttons.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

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

// One cell of an icon box: the picture, the command it sends and the string of its tip
// (picture 0xFFFF: a separator).
struct ToolBoxItem {
  uint16_t bitmap;
  uint16_t command;
  uint16_t tip;
};

// A grid of picture buttons made from a table the caller keeps (it must outlive the box).
// The buttons start disabled: their window's command enablers turn them on and check the
// exclusive ones. Their commands go to the box's parent, their hints to the frame's status
// line as the pointer enters them, and their tips are the table's strings.
class RFlatICToolBox : public TToolBox {
 public:
  RFlatICToolBox(TWindow* parent, const ToolBoxItem* items, int columns, int rows, bool flat,
                 TButtonGadget::TType type = TButtonGadget::Exclusive);
  const char* GetClassName() override { return "RtxFlatICToolBox"; }
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvNeedText(NMHDR& nm) override;

 private:
  const ToolBoxItem* items_;
  int count_;
};
