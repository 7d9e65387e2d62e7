/*
 * Fills list boxes and drop-down lists through window messages, tying each item to a number so
 * that selection works by that number and not by position. The combo flag picks the CB_ or LB_
 * message, so it must match the control's real kind. The direction helpers work as a pair on the
 * positions 0 and 1.
 */
#include "phx/printing/PrnDlgLists.h"
#include "platform/Sjis.h"

namespace prnlists {

void AddString(HWND list, bool combo, const std::string& text, LPARAM data) {
  const LRESULT at = ::SendMessageA(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The data goes to the position the control answered, since a sorted list may insert anywhere; a
  // negative answer means nothing was added.
  if (at >= 0) ::SendMessageA(list, combo ? CB_SETITEMDATA : LB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

int SelectByData(HWND list, bool combo, LPARAM data) {
  const int n = static_cast<int>(::SendMessageA(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (::SendMessageA(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      ::SendMessageA(list, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  return -1;
}

LPARAM SelectedData(HWND list, bool combo) {
  const LRESULT at = ::SendMessageA(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  if (at < 0) return -1;
  return ::SendMessageA(list, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

std::string FileTitle(const std::string& path) {
  const std::string name = sjis::FileNameOf(path);
  return name.substr(0, name.size() - sjis::ExtensionOf(name).size());
}

void FillDirections(HWND combo, const char* negative, const char* positive, int value) {
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(negative));
  ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(positive));
  ::SendMessageA(combo, CB_SETCURSEL, value >= 0 ? 1 : 0, 0);
}

// With no selection the size stays positive; size 5 gives -5 only at position 0.
int SignedValue(HWND combo, int size) { return ::SendMessageA(combo, CB_GETCURSEL, 0, 0) == 0 ? -size : size; }

}  // namespace prnlists
