// CStatusBar: a frame's message bar on the common status-bar control, one pane stretching
// over the whole bar. It knows the frame's idle message (string 57345, "ﾚﾃﾞｨ") and the
// prompts of the frame's commands: while a menu item is highlighted its prompt shows (the
// first line of the command's string), when the menu closes the idle message comes back.
// A program may show a text of its own wherever the idle message would show.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "platform/classlib/TControl.h"

#define AFX_IDS_IDLEMESSAGE 57345
#define AFX_IDW_STATUS_BAR 59393
// Sent to a frame to show a string resource's prompt (wParam the id) in its message bar.
#define WM_SETMESSAGESTRING 0x0362

class CStatusBar : public TControl {
 public:
  explicit CStatusBar(TWindow* parent, int id = AFX_IDW_STATUS_BAR, DWORD style = SBARS_SIZEGRIP);

  const char* GetClassName() override { return STATUSCLASSNAMEA; }
  void SetupWindow() override;

  const std::string& IdleText() const { return idleText_; }
  // Shown in place of the idle message from now on (empty: the idle message itself).
  void SetIdleReplacement(const std::string& text) { idleReplacement_ = text; }
  // Shows the text in the pane at once; the idle message gives way to the replacement.
  bool SetText(const std::string& text);
  std::string GetText() const;
  // The prompt of a string id (0 or the idle id: the idle message).
  void SetMessageString(UINT id);
  // What a frame passes on of WM_MENUSELECT: a command's prompt, nothing for pop-ups and
  // separators, the idle message when the menu closes.
  void MenuSelect(UINT item, UINT flags, HMENU menu);

  // The first line of a command's string; empty when it has none.
  static std::string CommandPrompt(HINSTANCE module, UINT id);

 private:
  std::string idleText_;
  std::string idleReplacement_;
};
