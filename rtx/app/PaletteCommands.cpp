/*
 * Answers the View menu's palette commands, opens and closes palettes to suit the menu mode, and
 * fills the host table through which the tools reach palettes, dialogs and the frame. The menu
 * side asks whether an id belongs here, whether it is enabled and whether it is ticked, then runs
 * it. What is open comes from two places: the saved PanelFlags and the tool window slots.
 * OneShotMode overrides both, switching the commands off and leaving one dark palette. The hooks
 * look up the current picture and the frame at each call, so they follow a change of document.
 */
#include "rtx/app/PaletteCommands.h"

#include "rtx/app/QuorAppl.h"
#include "rtx/app/QuorFrame.h"

#include "framework/StatusWindow.h"

#include "rtx/core/base/RtxIds.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/controls/TransformDialogs.h"
#include "rtx/controls/TransparencyDialog.h"
#include "rtx/colour/ColourChooser.h"
#include "rtx/colour/ColourPaletteWindow.h"
#include "rtx/colour/GradList.h"
#include "rtx/toolwindows/palettes/ShadowDialog.h"
#include "rtx/toolwindows/palettes/WidenDialog.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/toolwindows/palettes/CommandTool.h"
#include "rtx/toolwindows/palettes/InfoWin.h"
#include "rtx/toolwindows/palettes/LayerToolWin.h"
#include "rtx/toolwindows/palettes/OptionPanel.h"
#include "rtx/toolwindows/palettes/SameColourSettings.h"
#include "rtx/toolwindows/palettes/SimpleMenuTool.h"
#include "rtx/toolwindows/palettes/ToolPanels.h"
#include "rtx/toolwindows/palettes/VariantChooser.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/EditState.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/toolwindows/WriteModeTool.h"
#include "rtx/document/masks/ClearLayer.h"

// The same four ids are handled in RunPaletteCommand; an id added to only one of the two is either
// offered without effect or never offered.
bool IsPaletteCommand(UINT id) {
  return id == CM_RTX_PARK_PALETTES || id == CM_RTX_INFO_WINDOW || id == CM_RTX_LAYER_PALETTE ||
         id == CM_RTX_RESET_PALETTES;
}

bool IsPaletteCommandEnabled(UINT id) { return IsPaletteCommand(id) && !OneShotMode; }

// Parking is read from the saved flag, but the two windows from their slots, so their ticks show
// what is really open. Resetting positions is an action without a state and gives -1, as does an
// unknown id.
int PaletteCommandCheck(UINT id) {
  const uint32_t flags = PanelFlags.Get();
  switch (id) {
    case CM_RTX_PARK_PALETTES: return (flags & kUiParked) ? 1 : 0;
    case CM_RTX_INFO_WINDOW: return ToolWindowAt(kInfoWindowSlot) ? 1 : 0;
    case CM_RTX_LAYER_PALETTE: return ToolWindowAt(kLayerPaletteSlot) ? 1 : 0;
    default: return -1;
  }
}

// Checks OneShotMode itself, so a command that arrives without passing the enabled test is still
// ignored.
void RunPaletteCommand(UINT id, HWND frame) {
  if (OneShotMode) return;
  switch (id) {
    case CM_RTX_PARK_PALETTES: ToggleParkToolWindows(); break;
    case CM_RTX_INFO_WINDOW: ToggleInfoWindow(); break;
    case CM_RTX_LAYER_PALETTE: ToggleLayerPalette(); break;
    case CM_RTX_RESET_PALETTES:
      // Arranged on the frame's client area when the frame fills the screen, else on the
      // work area as at the first start.
      ResetToolWindowPositions(frame && ::IsZoomed(frame) ? frame : nullptr);
      break;
  }
}

// The order matters: the one-shot palette goes first, the open palettes are rebuilt for the new
// mode, and only then are missing ones opened.
void ShowPalettesForMenuMode(int menuMode) {
  if (OneShotMode) {
    // A one-shot run has the dark menu palette instead of the menu bar and the others.
    OpenSimpleMenuTool();
    return;
  }
  CloseSimpleMenuTool();
  // Every open palette is made again for the new menu (the tool palette's buttons, the
  // selection panel's rows, the text panel's layer rule).
  RefreshAllToolWindows();
  if (!TheCommandTool()) OpenCommandTool();
  if (menuMode == 2 && (PanelFlags.Get() & kUiLayerOpen)) OpenLayerPalette();
  if (menuMode != 2) CloseLayerPalette();
  // The call is a toggle, so it is made only while the slot is empty; otherwise a window already
  // open would be closed.
  if ((PanelFlags.Get() & kUiInfoOpen) && !ToolWindowAt(kInfoWindowSlot)) ToggleInfoWindow();
}

namespace {

bool PaletteOffers(int32_t command) { return CommandPaletteHasButton(command); }
void MarkTool(int32_t command) {
  SelectCommandToolButton(command);
  UpdateToolOptionPanel();
}
void PopUpPanel() { PopUpToolOptionPanel(); }
void PopUpColourPalette() {
  if (ToolWin* palette = ToolWindowAt(kColourPaletteSlot)) palette->PopUpAtCursor();
}
void ResetButtons() { ResetCommandToolButtons(); }
// The one answer to the current tool chosen again: the eraser clears, the others offer
// their variants or their settings window.
bool ToolChosenAgain(int32_t command) { return OnToolChosenAgain(command) || ChooseCurrentToolAgain(command); }

}  // namespace

// Run this before a tool uses TheToolHost. The lambdas capture nothing and read their globals when
// called.
void InstallPaletteHooks(void (*statusTexts)(const char*, const char*, const char*)) {
  RegisterToolOptionPanels();
  TheToolHost.chooseCurrentToolAgain = ToolChosenAgain;
  TheToolHost.paletteOffers = PaletteOffers;
  TheToolHost.markTool = MarkTool;
  TheToolHost.resetPaletteButtons = ResetButtons;
  TheToolHost.popUpOptionPanel = PopUpPanel;
  TheToolHost.popUpColourPalette = PopUpColourPalette;
  TheToolHost.clickColourPaletteCell = ClickPatternShortcut;
  TheToolHost.refreshPaintColorTool = RefreshPaintColorTool;
  TheToolHost.pushKeyGuidance = PushKeyGuidance;
  // Without an application, or with a frame of another class, the id is dropped.
  TheToolHost.setStatusGuideId = [](uint32_t id) {
    if (auto* frame = dynamic_cast<QuorFrame*>(::TheApp ? ::TheApp->Frame() : nullptr)) frame->SetStatusGuideId(id);
  };
  TheToolHost.setPasteMenuForTile = [](bool on) {
    if (auto* frame = dynamic_cast<QuorFrame*>(::TheApp ? ::TheApp->Frame() : nullptr)) frame->SetPasteMenuForTile(on);
  };
  TheToolHost.setSameColourReselectable = SetSameColorPickupMode;
  SetSameColourReselectAction(RunSelectionToolAction);
  // Without a picture the answer is 0 and the caller's three values stay untouched.
  TheToolHost.numericTransformDialog = [](int32_t* width, int32_t* height, int32_t* angle) {
    const vdatadef* p = gCurrentPicture;
    if (!p) return 0;
    const TransformPicture picture = {p->width, p->height, p->xDpi, p->yDpi};
    return RunNumericScaleRotateDialog(width, height, angle, picture);
  };
  // A palette is passed for 8-bit pictures only; other depths give null.
  TheToolHost.selectionTransparencyDialog = [](TransparencySettings* settings, const Colorpctldef& floating) {
    const vdatadef* p = gCurrentPicture;
    return p && RunTransparencyDialog(*settings, floating, p->bits == 8 ? p->palette : nullptr);
  };
  SetDialogColourPicker(&PickColorDialog);
  SetDialogGradationPicker(&SelectGradationFromFile);
  TheToolHost.shadowDialog = [](int kind) { return RunShadowDialog(kind); };
  TheToolHost.shadowGradation = []() -> const GradationDef* { return &ShadowGradation(); };
  // The dialog starts from the saved settings, which are written back only when it is accepted. An
  // 8-bit grey picture gives gradedEdges and grey both true, an 8-bit colour one both false.
  TheToolHost.widenSelectionDialog = [](bool noColour) {
    const vdatadef* p = gCurrentPicture;
    WidenAnswers answers;
    answers.amount = SelectionWidenAmount.Get();
    answers.edge = SelectionWidenEdge.Get();
    answers.colour = SelectionWidenColour.Get();
    WidenPicture picture;
    picture.gradedEdges = p && (p->bits == 24 || (p->flags & kPictGrey));
    picture.grey = p && (p->flags & kPictGrey);
    picture.noColour = noColour;
    if (!RunSelectionExpandDialog(&answers, picture)) return false;
    SelectionWidenAmount.Set(answers.amount);
    SelectionWidenEdge.Set(answers.edge);
    // With noColour set, the saved colour is kept for the next run that uses one.
    if (!noColour) SelectionWidenColour.Set(answers.colour);
    return true;
  };
  SetKeyHintShower(statusTexts);
  SetWriteModeButtonsRefresher([] { UpdateWriteModeButtons(); });
  SetSimpleMenuUndoQuery([] { return UndoCommandAllowed(false); });
}
