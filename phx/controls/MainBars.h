// The main window's gadget bars: PhxFlatToolBar (a flat control bar with etched
// separators, also the base of the split bar), PhxToolBar (the tool bar at the top, in its
// pager) and PhxCommandBar (the column of large buttons at the left). Both main bars are
// built once from the bar layout record and the command tables, with their pictures from the
// screen design's library when the design brings them; a change of layout rebuilds them.
#pragma once
#include <windows.h>

#include "platform/classlib/TGadgetWindow.h"

class PhxDropDownButtonGadget;

class PhxFlatToolBar : public TControlBar {
 public:
  // Kinds 0 and 1 lie horizontally, 2 and 3 vertically; a framed bar has an etched frame.
  PhxFlatToolBar(TWindow* parent, int kind, bool framed);
  const char* GetClassName() override { return "ov:Phx32FlatToolBar"; }
  void GetWindowClass(WNDCLASSA& wc) override;
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  int Kind() const { return kind_; }

 protected:
  // Etched lines for the flat separators, as long as the tallest (widest) gadget.
  void PaintSeparators(HDC dc);
  int32_t kind_;
  int32_t framed_;
};

class PhxToolBar : public PhxFlatToolBar {
 public:
  PhxToolBar(TWindow* parent, int id);
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  LRESULT EvNeedText(NMHDR& nm) override;
  // The sort button, none when the layout has no sort entry.
  PhxDropDownButtonGadget* SortButton() const { return sortButton_; }

 private:
  PhxDropDownButtonGadget* sortButton_ = nullptr;
};

class PhxCommandBar : public TControlBar {
 public:
  explicit PhxCommandBar(TWindow* parent);
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  void LayoutGadgets() override;
  LRESULT EvNeedText(NMHDR& nm) override;
  void EvSize(UINT sizeType, const TSize& size);

 private:
  int32_t laidOutCount_ = -1;
  DECLARE_RESPONSE_TABLE(PhxCommandBar);
};

class PhxData;
// The frame's makers of the two bars (the tool bar inside its pager, id 104 and 103): a bar
// that cannot be built is reported and none is made.
TWindow* MakeMainToolBar(TWindow* frame, PhxData* catalog);
TWindow* MakeMainCommandBar(TWindow* frame, PhxData* catalog);
// The module a bar's pictures come from: the screen design's library when the design brings
// them (designFlag set in its flags), else none (the program's own).
HINSTANCE PictureModule(int32_t designFlag);
// The tool bar inside the frame's pager, none when there is none.
PhxToolBar* FindToolBar(TWindow* frame);
