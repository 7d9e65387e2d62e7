/*
 * Adds a table of columns to a report list and sets its row styles, both according to the caller's
 * oldControls flag.
 */
#include "platform/classlib/TListWindow2.h"

#include <algorithm>

namespace {
// How much narrower the first column goes in on old common controls.
constexpr int kOldFirstColumnShortfall = 10;
}  // namespace

void TListWindow2::InsertColumns(const Column* columns, int count, bool oldControls) {
  HWND header = (HWND)::SendMessageA(GetHandle(), LVM_GETHEADER, 0, 0);
  // New columns are numbered on from those present; without a header the count starts at 0.
  const int first = header ? (int)::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0) : 0;
  for (int i = 0; i < count; ++i) {
    const Column& c = columns[i];
    const bool narrower = oldControls && i == 0;
    // On old controls a width of 100 goes in as 90, and a width of 10 or less as 1.
    InsertColumn(first + i, c.title, narrower ? std::max(1, c.width - kOldFirstColumnShortfall) : c.width, c.format);
  }
  if (oldControls && count > 0) SetColumnWidth(first, columns[0].width);
}

bool TListWindow2::AddRowStyles(DWORD styles, bool oldControls) {
  if (oldControls) return false;
  SetExtendedStyle(styles, styles);
  return true;
}
