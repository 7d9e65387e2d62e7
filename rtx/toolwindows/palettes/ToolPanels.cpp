#include "rtx/toolwindows/palettes/ToolPanels.h"

#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/toolwindows/palettes/PenPanel.h"

namespace {

SubToolBase* MakePenPanel(int) { return new PenHeadTool; }
SubToolBase* MakeFillPanel(int) { return new PaintTool; }

}  // namespace

void RegisterToolOptionPanels() {
  for (int kind : {65, 67, 68, 78}) RegisterOptionPanelMaker(kind, MakePenPanel);
  RegisterOptionPanelMaker(72, MakeFillPanel);
}
