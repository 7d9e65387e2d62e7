#include "rtx/toolwindows/palettes/ToolPanels.h"

#include "rtx/toolwindows/palettes/FillPanel.h"
#include "rtx/toolwindows/palettes/PenPanel.h"
#include "rtx/toolwindows/palettes/SelectionPanel.h"
#include "rtx/toolwindows/palettes/StampPanels.h"
#include "rtx/toolwindows/palettes/TextPanel.h"
#include "rtx/tools/EdBase.h"

namespace {

// The pen panel only for a tool that can be made: its settings serve that tool's strokes.
SubToolBase* MakePenPanel(int) { return ToolCanBeMade(ToolEvents.toolId) ? new PenHeadTool : nullptr; }
SubToolBase* MakeFillPanel(int) { return new PaintTool; }

}  // namespace

void RegisterToolOptionPanels() {
  for (int kind : {65, 67, 68, 78}) RegisterOptionPanelMaker(kind, MakePenPanel);
  RegisterOptionPanelMaker(72, MakeFillPanel);
  RegisterSelectionEditPanel();
  RegisterTextOptionPanel();
  RegisterStampPanels();
}
