/*
 * Carries the writer choice between the stored key and a combo box, using each entry's item data
 * to get from the box position back to the tool's index.
 */
#include "phx/dialogs/CdWriterChoice.h"

#include <string>

#include "phx/dialogs/CdrLibrary.h"

void FillCdWriterCombo(HWND box) {
  ::SendMessageA(box, CB_RESETCONTENT, 0, 0);
  const std::string stored = CurrentCdWriterKey();
  const int n = CdrNumToolKeys();
  for (int i = 0; i < n; ++i) {
    char key[kCdWriterKeySize] = {};
    if (!CdrEnumToolKey(i, key)) continue;
    char name[MAX_PATH] = {};
    if (!CdrGetToolName(key, name)) continue;
    // The position can differ from i, since tools without a key or name are skipped and a sorted
    // box reorders its entries.
    const int at = (int)::SendMessageA(box, CB_ADDSTRING, 0, (LPARAM)name);
    if (at < 0) continue;
    ::SendMessageA(box, CB_SETITEMDATA, at, (LPARAM)i);
    if (::lstrcmpiA(key, stored.c_str()) == 0) ::SendMessageA(box, CB_SETCURSEL, at, 0);
  }
  if (n <= 0) {
    ::SendMessageA(box, CB_ADDSTRING, 0, (LPARAM) "(なし)");
    ::SendMessageA(box, CB_SETCURSEL, 0, 0);
  }
  ::EnableWindow(box, ::SendMessageA(box, CB_GETCOUNT, 0, 0) > 1);
}

void StoreCdWriterChoice(HWND box) {
  if (::SendMessageA(box, CB_GETCOUNT, 0, 0) <= 0) return;
  const int at = (int)::SendMessageA(box, CB_GETCURSEL, 0, 0);
  // Without a selection the stored key stays as it is.
  if (at < 0) return;
  const int index = (int)::SendMessageA(box, CB_GETITEMDATA, at, 0);
  char key[kCdWriterKeySize] = {};
  // The "(なし)" entry is added when no tools are listed, so no key is found for it and nothing is
  // stored.
  if (CdrEnumToolKey(index, key)) SetCdWriterKey(key);
}
