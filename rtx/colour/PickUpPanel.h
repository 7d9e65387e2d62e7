// The colour pick-up tool's panel "設定" (option panel kind 64): a grid of 4 columns that
// shows the current picture's last-used colours, most recent first, the highlighted one
// framed; cells without a colour show the background pattern. The grid repaints whenever
// the list changes and when the picture changes.
#pragma once
#include <windows.h>

#include "rtx/toolwindows/palettes/OptionPanel.h"

// The grid's rectangle in the panel's client area (right and bottom inclusive) and its cells.
struct PickUpGrid {
  int left, top, right, bottom;
  int columns, rows, cellWidth, cellHeight;
};
// The grid for a count of colours (868 @209): 4 columns by count / 4 rows of 16 x 21.
PickUpGrid PickUpGridOf(int count);
// The cell under a client point, -1 outside the cells.
int PickUpCellAt(const PickUpGrid& grid, int x, int y);

class PickUpTool : public SubToolBase {
 public:
  PickUpTool();
  ~PickUpTool() override;
  const char* GetClassName() override { return "RtxPickUpPanel"; }
  void OnToolChanged() override;
  void RefreshForTool() override;
  const PickUpGrid& Grid() const { return grid_; }

  void EvPaint();

 private:
  PickUpGrid grid_;

  DECLARE_RESPONSE_TABLE(PickUpTool);
};

// Registers the panel for the pick-up tool's kind, has it follow the last-used list and
// lets the tools add to that list.
void RegisterPickUpPanel();
