// The colour pick-up tool's panel "設定" (option panel kind 64): a grid of 4 columns that
// shows the current picture's last-used colours, most recent first, the highlighted one
// framed; cells without a colour show the background pattern. The grid repaints whenever
// the list changes and when the picture changes.
//
// The mask colour picks (172 adds, 173 removes; kind 172) use the same panel in its mask
// mode: the colours in one row, above them what decides a matching colour (the reference
// "色相", "彩度", "明度" or "近い色" and the range, kept in one settings word) and "再選択",
// which repeats the last pick with changed settings.
#pragma once
#include <windows.h>

#include "rtx/toolwindows/palettes/OptionPanel.h"

// The grid's rectangle in the panel's client area (right and bottom inclusive) and its cells.
struct PickUpGrid {
  int left, top, right, bottom;
  int columns, rows, cellWidth, cellHeight;
};
// The grid for a count of colours (868 @209): 4 columns by count / 4 rows of 16 x 21; in the
// mask mode one row of count cells, 234 / count wide and 19 high, from y 60.
PickUpGrid PickUpGridOf(int count, int mode = 0);

enum : int {
  kMaskPickRangeEdit = 5290,
  kMaskPickSlider = 5291,
  kMaskPickReference = 5292,
  kMaskPickUpDown = 5293,
  kMaskPickRangeLabel = 5296,
  kMaskPickReselect = 5297,
};

class RHSlider;
class RNumEdit;
class TComboBox;
// The cell under a client point, -1 outside the cells.
int PickUpCellAt(const PickUpGrid& grid, int x, int y);

class PickUpTool : public SubToolBase {
 public:
  // mode 0: the pick-up tool's colours; 1: the mask colour picks.
  explicit PickUpTool(int mode = 0);
  ~PickUpTool() override;
  const char* GetClassName() override { return "RtxPickUpPanel"; }
  void SetupWindow() override;
  void OnToolChanged() override;
  void RefreshForTool() override;
  const PickUpGrid& Grid() const { return grid_; }
  int Mode() const { return mode_; }
  // Mask mode: a colour was picked, so "再選択" can repeat it.
  void MarkColourPicked();
  void UpdateCaption();

  void EvPaint();
  void EvHScroll(UINT code, UINT position, HWND control);
  LRESULT EvCommand(UINT id, HWND control, UINT notifyCode) override;

 private:
  void UpdateRange();
  void EnableControls();
  int mode_;
  PickUpGrid grid_;
  bool picked_ = false;
  bool loading_ = false;
  TComboBox* reference_ = nullptr;
  RHSlider* slider_ = nullptr;
  RNumEdit* edit_ = nullptr;

  DECLARE_RESPONSE_TABLE(PickUpTool);
};

// Registers the panel for the pick-up tool's kind and the mask picks' kind, has it follow
// the last-used list and the mask picks, and lets the tools add to that list.
void RegisterPickUpPanel();
// The open panel in its mask mode is told of a pick (none open: nothing).
void PickUpPanelMarkPicked();
