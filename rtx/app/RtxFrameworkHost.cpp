/*
 * Answers the shared framework's questions by forwarding each one to the program's own settings,
 * window placement, help and tool window functions. The object holds no state here, so every
 * answer reflects the program's current values at the time of the call. The modal dialog pair must
 * be called in balance, opening before closing.
 */
#include "rtx/app/RtxFrameworkHost.h"

#include "platform/classlib/TApplication.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/ProgramHelp.h"
#include "rtx/controls/ToolTip.h"
#include "rtx/text/TextToolCaret.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/toolwindows/WindowPlacement.h"
#include "rtx/toolwindows/palettes/ToolWin.h"
#include "rtx/toolwindows/WriteModeTool.h"

RtxFrameworkHost& RtxFrameworkHost::Instance() {
  static RtxFrameworkHost host;
  return host;
}

// The :: matters here and in the forwarders below: without it the name would find the member
// itself and recurse without end.
HFONT RtxFrameworkHost::DialogFont() { return ::DialogFont(); }
HFONT RtxFrameworkHost::WindowFont() { return SmallWindowFont(); }

TWindow* RtxFrameworkHost::DialogParent(TWindow* given) {
  if (given) return given;
  // Null is still possible, when there is no current application.
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

void RtxFrameworkHost::PlaceWindow(int& x, int& y, int width, int height) {
  // Must be read before the placement call, which takes x as a code and overwrites it with a
  // position.
  const bool atCursor = x == kPlaceAtCursor;
  ComputeWindowPlacement(x, y, width, height);
  // Centred on the pointer over a palette, a dialog goes beside it.
  RECT r{x, y, x + width, y + height};
  // The comma keeps both assignments under the if; other placement codes never reach the palette
  // check.
  if (atCursor && KeepClearOfPalettes(r, -1)) x = r.left, y = r.top;
}

void RtxFrameworkHost::FitComboLists(HWND dialog) { FitDialogComboLists(dialog); }

int RtxFrameworkHost::ShowHelp(HWND window, int key, int command) {
  return ShowProgramHelp(window, key, command);
}

void RtxFrameworkHost::ModalDialogOpening(bool first) {
  SetToolWindowsModalState(false);
  if (first) ShowTextToolCaret(0);
}

void RtxFrameworkHost::ModalDialogClosed(bool last) {
  if (last) ShowTextToolCaret(1);
  // Runs for every dialog closed, not just the last, matching the unconditional call on opening;
  // an inner dialog's close leaves the tool windows disabled.
  SetToolWindowsModalState(true);
}

bool RtxFrameworkHost::OneShotMode() { return ::OneShotMode != 0; }
void RtxFrameworkHost::EnterOneShotMode() { ::OneShotMode = 1; }
COLORREF RtxFrameworkHost::OneShotBackground() { return kOneShotBackground; }
COLORREF RtxFrameworkHost::WindowBackground() { return ProgramWindowBackground(); }

COLORREF RtxFrameworkHost::PictureSurround(bool activeWindow) {
  return PictureSurroundColour(activeWindow);
}

bool RtxFrameworkHost::RulersShown() { return ::RulersShown(); }
int RtxFrameworkHost::RulerUnit() { return ::RulerUnit(); }
void RtxFrameworkHost::SetRulerUnit(int unit) { ::SetRulerUnit(unit); }
bool RtxFrameworkHost::CenterPicture() { return ::CenterPicture(); }
bool RtxFrameworkHost::DarkScheme() { return ::DarkScheme(); }
bool RtxFrameworkHost::GreyScheme() { return ::GreyScheme(); }
bool RtxFrameworkHost::FrameMaximized() { return ::FrameMaximized(); }

TWindow* RtxFrameworkHost::MakeStatusBarTool(TWindow* statusWindow) {
  return new WriteModeTool(statusWindow);
}

// Menu modes 0 and 1 give false.
bool RtxFrameworkHost::StatusBarToolShown() { return MenuMode() == 2; }
