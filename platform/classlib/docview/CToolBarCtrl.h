// CToolBarCtrl: the platform's common tool-bar control made by code (an empty rectangle,
// sized by the control or by its owner afterwards), its sizes, bitmaps and buttons, and the
// buttons' enabled and checked states set by the command-enabling handlers at idle time.
// Drawing, hot tracking and clicks are the common control's; clicks reach the parent as
// WM_COMMAND. CToolBarButtonUI is the command enabler of one button: it changes only the
// bits it is about, so a button's other states stay as they were.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "platform/classlib/TControl.h"

// The command enabler of one tool-bar button (the control's TB_GETSTATE/TB_SETSTATE): the
// enabled bit by Enable, the checked bit by SetCheck (Checked sets it; anything else clears
// it and the indeterminate bit); text is not a button's.
class CToolBarButtonUI : public TCommandEnabler {
 public:
  CToolBarButtonUI(UINT id, HWND receiver, HWND bar) : TCommandEnabler(id, receiver), bar_(bar) {}
  void Enable(bool enable = true) override;
  void SetCheck(int check) override;
  void SetText(const char*) override {}

 private:
  HWND bar_;
};

class CToolBarCtrl : public TControl {
 public:
  // The style the control is made with (WS_CHILD is always added).
  CToolBarCtrl(TWindow* parent, int id, DWORD style, TModule* module = nullptr);

  const char* GetClassName() override { return TOOLBARCLASSNAMEA; }
  void SetupWindow() override;

  void SetBitmapSize(int width, int height) { SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height)); }
  void SetButtonSize(int width, int height) { SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(width, height)); }
  SIZE GetButtonSize() const;
  // Adds `count` pictures of a bitmap resource of the module: the index of the first, or -1.
  int AddBitmap(int count, int bitmapId);
  bool AddButtons(int count, const TBBUTTON* buttons) {
    return SendMessage(TB_ADDBUTTONSA, count, reinterpret_cast<LPARAM>(buttons)) != 0;
  }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  int GetButtonCount() const { return static_cast<int>(const_cast<CToolBarCtrl*>(this)->SendMessage(TB_BUTTONCOUNT)); }
  bool GetButton(int index, TBBUTTON& button) const {
    return const_cast<CToolBarCtrl*>(this)->SendMessage(TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) != 0;
  }

  // Offers an enabler for every button (separators left out) first to this control's own
  // table and then, when it has none for the command, to the target's command enabling
  // (the target decides, or its parents and the application after it). The enablers name
  // the target's window as their receiver.
  void UpdateButtons(TWindow& target);

  // The tool tip of a command: the second line of its string resource (after the first
  // "\n"), at most `limit` bytes; empty for id 0 or a string without a second line; false
  // when the module has no such string.
  static bool TipOfCommand(HINSTANCE module, UINT id, char* tip, int limit);

 protected:
  // A tip asked for by its command id (both forms of the request) is answered from the
  // command's string; a tip asked for by window is left to the control.
  LRESULT EvNotify(UINT id, NMHDR& info) override;
};
