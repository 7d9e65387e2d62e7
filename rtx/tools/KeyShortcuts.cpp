// The keyboard shortcuts of the default key handling (EdBase::OnKey): letters and digits
// choose tools, zoom and centre the view, and pop the tool windows up.
#include "rtx/tools/EdBase.h"

namespace {

// A tool chosen by its key: the command goes to the view only when the command palette
// offers it (open, with an enabled button).
void ChooseTool(int16_t command) {
  if (!TheToolHost.paletteOffers || !TheToolHost.paletteOffers(command)) return;
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(command);
}

// A tool of a tool-box group that shows one of its tools: the group remembers the choice.
void ChooseRememberedTool(int16_t command) {
  if (TheToolHost.rememberToolChoice) TheToolHost.rememberToolChoice(command);
  if (TheToolHost.resetPaletteButtons) TheToolHost.resetPaletteButtons();
  ChooseTool(command);
}

// The eraser's key posts its command without asking the palette.
void PostCommandAtOnce(int16_t command) {
  if (TheToolHost.postViewCommand) TheToolHost.postViewCommand(command);
}

void StepZoom(int16_t direction) {
  if (TheToolHost.stepActiveZoom) TheToolHost.stepActiveZoom(direction);
}

void ToggleZoom(int16_t) {
  if (TheToolHost.toggleActualSize) TheToolHost.toggleActualSize();
}

// 0: centre on the marked point; 1: mark the point under the pointer first.
void CentreView(int16_t takePointer) {
  if (TheToolHost.recentreActiveView) TheToolHost.recentreActiveView(takePointer != 0);
}

void ColourPaletteClick(int16_t) {
  if (TheToolHost.clickColourPaletteCell) TheToolHost.clickColourPaletteCell();
}

void PopUpOptionPanel(int16_t) {
  if (TheToolHost.popUpOptionPanel) TheToolHost.popUpOptionPanel();
}

void PopUpColourPalette(int16_t) {
  if (TheToolHost.popUpColourPalette) TheToolHost.popUpColourPalette();
}

}  // namespace

const KeyShortcut KeyShortcutTable[35] = {
    {ChooseRememberedTool, 'A', kKeyGroupTools, 66},        // one-line text
    {ChooseTool, 'B', kKeyGroupTools, 78},                  // lighten/darken
    {ChooseTool, 'C', kKeyGroupTools, 82},                  // quick copy
    {ChooseTool, 'D', kKeyGroupSelection, 17},              // rectangle selection
    {ChooseRememberedTool, 'E', kKeyGroupSelection, 19},    // polygon selection
    {ChooseRememberedTool, 'F', kKeyGroupSelection, 18},    // free selection
    {ChooseTool, 'G', kKeyGroupSelection, 20},              // same-colour selection
    {ChooseTool, 'H', kKeyGroupTools, 80},                  // blur
    {ChooseTool, 'J', kKeyGroupTools, 81},                  // smudge
    {StepZoom, 'O', kKeyGroupView | kKeyGroupOneShot, 1},
    {StepZoom, 'I', kKeyGroupView | kKeyGroupOneShot, 0},
    {ToggleZoom, 'V', kKeyGroupView | kKeyGroupOneShot, 0},
    {CentreView, 'U', kKeyGroupView, 0},
    {CentreView, 'P', kKeyGroupView, 1},
    {ColourPaletteClick, 'Y', kKeyGroupColourPalette, 1},
    {PopUpOptionPanel, 'X', kKeyGroupOptionPanel, 0},
    {PopUpColourPalette, 'Z', kKeyGroupColourPalette, 0},
    {ChooseTool, '1', kKeyGroupTools, 74},                  // pencil
    {ChooseTool, '2', kKeyGroupTools, 64},                  // colour pick-up
    {ChooseTool, '3', kKeyGroupTools, 67},                  // brush
    {ChooseTool, '4', kKeyGroupTools, 72},                  // paint bucket
    {ChooseTool, '5', kKeyGroupTools, 68},                  // spray
    {ChooseTool, '6', kKeyGroupTools, 65},                  // lines
    {ChooseTool, '7', kKeyGroupTools, 70},                  // rectangle
    {ChooseTool, '8', kKeyGroupTools, 71},                  // ellipse
    {ChooseRememberedTool, '9', kKeyGroupTools, 69},        // Bezier curve
    {ChooseRememberedTool, '\\', kKeyGroupTools, 87},       // preset shapes
    {ChooseTool, '0', kKeyGroupTools, 76},                  // stamp
    {ChooseTool, '-', kKeyGroupTools, 83},                  // stamp roller
    {ChooseTool, 'Q', kKeyGroupTools, 33},                  // zoom rectangle
    {ChooseTool, 'W', kKeyGroupTools, 10},                  // hand scroll
    {ChooseTool, 'T', kKeyGroupTools, 35},                  // trimming
    {ChooseTool, 'M', kKeyGroupTools, 34},                  // layer move
    {PostCommandAtOnce, '^', kKeyGroupTools, 75},           // eraser
    {nullptr, 0, 0, -1},
};
