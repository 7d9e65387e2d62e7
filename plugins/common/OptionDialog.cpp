/*
 * Positions a save-option dialog and passes its help requests to WinHelp. The Help button, F1,
 * right-click and the closing of help each ask HelpTarget for the help file first, and without
 * that file they open nothing. GreyHelpWithoutFile may shorten the dialog, and Place reads the
 * current size, so the shortening has to come first.
 */
#include "OptionDialog.h"

#include <cstring>
#include <string>

namespace xtd {

// A 400 × 300 dialog on a 1024 × 768 screen goes to (1024 - 400) / 2 = 312 across and (768 - 300)
// / 3 = 156 down.
void OptionDialogHelp::Place(HWND dialog) {
  RECT r;
  if (!GetWindowRect(dialog, &r)) return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(dialog, nullptr, (screenW - width) / 2, (screenH - height) / 3, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool OptionDialogHelp::HelpTarget(char* out, size_t size) const {
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(module_, module, sizeof module);
  // A result as large as the buffer means the path was cut short, and a cut path would lead to the
  // wrong folder.
  if (n == 0 || n >= sizeof module) return false;
  // The folder comes from the system's own split of the path (lead-byte aware).
  char full[MAX_PATH];
  char* filePart = nullptr;
  n = GetFullPathNameA(module, sizeof full, full, &filePart);
  if (n == 0 || n >= sizeof full || !filePart) return false;
  // filePart points at the first character of the file name, so the folder keeps its trailing
  // backslash.
  std::string file = std::string(full, (size_t)(filePart - full)) + "XTD_DHL.TBL";
  if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  std::string target = file + ">PROC1";
  if (target.size() + 1 > size) return false;
  std::memcpy(out, target.c_str(), target.size() + 1);
  return true;
}

void OptionDialogHelp::GreyHelpWithoutFile(HWND dialog, int hintId) const {
  char target[MAX_PATH + 16];
  HWND hint = GetDlgItem(dialog, hintId);
  if (!HelpTarget(target, sizeof target)) {
    EnableWindow(GetDlgItem(dialog, 9), FALSE);
    ShowWindow(hint, SW_SHOWNA);
    return;
  }
  // With the help there the hint's band below the other controls goes.
  ShowWindow(hint, SW_HIDE);
  RECT line, window;
  if (!hint || !GetWindowRect(hint, &line) || !GetWindowRect(dialog, &window)) return;
  // (the lowest control above the hint: the dialog keeps the margin it has below the hint)
  LONG above = -1;
  bool found = false;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    // Controls that reach below the hint's top edge don't count. The rectangles are all in screen
    // coordinates and can be compared directly.
    if (c == hint || !GetWindowRect(c, &r) || r.bottom > line.top) continue;
    if (!found || r.bottom > above) above = r.bottom;
    found = true;
  }
  if (!found) return;
  // With the hint's bottom at 220 and the lowest other control ending at 190, the dialog loses 30
  // pixels of height and its bottom margin stays the same.
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - (line.bottom - above),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first table entry with this control's number decides; a control without an entry gets no
// pop-up.
void OptionDialogHelp::Popup(HWND dialog, int controlId) {
  for (int i = 0; i < count_; ++i) {
    if (popups_[i].controlId != controlId) continue;
    char target[MAX_PATH + 16];
    if (HelpTarget(target, sizeof target)) WinHelpA(dialog, target, HELP_CONTEXTPOPUP, popups_[i].context);
    return;
  }
}

bool OptionDialogHelp::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU: {
      HWND control = (HWND)wParam;
      // A right-click on the dialog's own background names no control, so it is left to the
      // default handling.
      if (control == dialog) return false;
      Popup(dialog, GetDlgCtrlID(control));
      return true;
    }
    case WM_HELP: {
      const HELPINFO* info = reinterpret_cast<const HELPINFO*>(lParam);
      if (info && info->iContextType == HELPINFO_WINDOW) Popup(dialog, info->iCtrlId);
      // F1 counts as handled even when no pop-up was shown.
      return true;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == 9) {
        char target[MAX_PATH + 16];
        if (HelpTarget(target, sizeof target)) WinHelpA(dialog, target, HELP_CONTEXT, dialogContext_);
        return true;
      }
      return false;
  }
  return false;
}

void OptionDialogHelp::End(HWND dialog, INT_PTR result) {
  char target[MAX_PATH + 16];
  // Help is told to quit while the dialog's window, which it is given as the caller, still exists.
  if (HelpTarget(target, sizeof target)) WinHelpA(dialog, target, HELP_QUIT, 0);
  EndDialog(dialog, result);
}

}  // namespace xtd
