#include "rtx/toolwindows/palettes/ToolPanels.h"

#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/toolwindows/palettes/PenPanel.h"
#include "rtx/tools/EdBase.h"

namespace {

// The pen panel only for a tool that can be made: its settings serve that tool's strokes.
// The curve and the preset shapes (chosen again, they offer their variants) wait for their
// shape tab.
SubToolBase* MakePenPanel(int) {
  const int32_t tool = ToolEvents.toolId;
  if (tool == 69 || tool == 87) return nullptr;
  return ToolCanBeMade(tool) ? new PenHeadTool : nullptr;
}
SubToolBase* MakeFillPanel(int) { return new PaintTool; }

}  // namespace

void RegisterToolOptionPanels() {
  for (int kind : {65, 67, 68, 78}) RegisterOptionPanelMaker(kind, MakePenPanel);
  RegisterOptionPanelMaker(72, MakeFillPanel);
}
