// Placement and help of the plug-ins' save-option dialogs: a dialog is centred
// horizontally with its top at one third of the free height, and its help goes to the
// help file "XTD_DHL.TBL" in the plug-in's own folder (window ">PROC1"), by dialog context
// for the Help button and by control for pop-up help.
#pragma once
#include <windows.h>

#include <cstdint>

namespace xtd {

struct HelpPopup {
  int controlId;
  DWORD context;
};

class OptionDialogHelp {
 public:
  // `popups` is a table of `count` entries that lives as long as the object.
  OptionDialogHelp(HINSTANCE module, DWORD dialogContext, const HelpPopup* popups, int count)
      : module_(module), dialogContext_(dialogContext), popups_(popups), count_(count) {}

  static void Place(HWND dialog);
  // Greys the Help button (9) when the help file is not in the plug-in's folder (the help
  // is not delivered, and the button, F1 and right-click would do nothing) and shows the
  // dialog's hint `hintId`, the lowest control, which says why; with the file there the
  // hint stays hidden and the dialog loses its band. Called before Place.
  void GreyHelpWithoutFile(HWND dialog, int hintId) const;
  // Handles the help messages of a dialog procedure; true when the message was one.
  bool HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // Closes the help window and ends the dialog with `result`.
  void End(HWND dialog, INT_PTR result);

 private:
  // The help file with its window suffix; false when the file is not there (the help
  // file is not delivered, and asking for a missing file shows an error box).
  bool HelpTarget(char* out, size_t size) const;
  void Popup(HWND dialog, int controlId);

  HINSTANCE module_;
  DWORD dialogContext_;
  const HelpPopup* popups_;
  int count_;
};

}  // namespace xtd
