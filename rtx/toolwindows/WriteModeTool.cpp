/*
 * Runs a bar of exclusive buttons that hold no mode of their own. A click is posted on to the main
 * window as a command, and UpdateWriteModeButtons asks the command enablers for the state to show.
 * WriteModeBar points to the latest bar constructed.
 */
#include "rtx/toolwindows/WriteModeTool.h"

#include "platform/classlib/TApplication.h"

WriteModeTool* WriteModeBar = nullptr;

WriteModeTool::WriteModeTool(TWindow* parent)
    : TWindow(parent, nullptr), TGadgetWindow(parent, Horizontal, new TGadgetWindowFont(10)) {
  Attr.Style &= ~(WS_VISIBLE | WS_BORDER);  // shown by the status window in the full menu
  Attr.Style |= WS_CLIPSIBLINGS;
  SetHintMode(EnterHints);
  SetShrinkWrap(true, true);
  Margins = TGadget::TMargins(TGadget::TMargins::Pixels, 0, 0, 0, 0);
  for (int i = 0; i < kButtons; ++i)
    Insert(*new TButtonGadget(kPictures[i], kCommands[i], TButtonGadget::Exclusive, false, TButtonGadget::Up));
  WriteModeBar = this;
}

WriteModeTool::~WriteModeTool() {
  // A newer bar may already have registered itself, so only the bar's own pointer is cleared.
  if (WriteModeBar == this) WriteModeBar = nullptr;
}

LRESULT WriteModeTool::EvCommand(UINT id, HWND control, UINT notifyCode) {
  for (int command : kCommands)
    if (!control && (int)id == command) {
      PostCommandToFrame(this, command);
      return 0;
    }
  return TGadgetWindow::EvCommand(id, control, notifyCode);
}

void PostCommandToFrame(TWindow* window, int command) {
  TApplication* app = window ? window->GetApplication() : nullptr;
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  // Posting returns at once, so the frame handles the command after the click's own processing.
  if (main && main->GetHandle()) ::PostMessageA(main->GetHandle(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

bool UpdateWriteModeButtons() {
  WriteModeTool* bar = WriteModeBar;
  if (!bar) return false;
  // The frame's enablers answer usable (enabled) and selected-and-usable (pressed).
  for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) g->CommandEnable();
  if (bar->GetHandle()) ::InvalidateRect(bar->GetHandle(), nullptr, TRUE);
  return true;
}
