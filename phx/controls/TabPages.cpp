/*
 * Makes a tab from a window's caption, cut at 63 bytes, and moves the window to its place unsized;
 * a null insertAfter leaves the z-order alone.
 */
#include "phx/controls/TabPages.h"

#include <commctrl.h>

SIZE AddPageTab(HWND tab, int index, HWND page, const RECT& place, HWND insertAfter) {
  char caption[64] = {};
  ::GetWindowTextA(page, caption, sizeof caption);
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  ::SendMessageA(tab, TCM_INSERTITEMA, index, (LPARAM)&item);
  RECT r;
  ::GetWindowRect(page, &r);
  ::SetWindowPos(page, insertAfter, place.left, place.top, 0, 0, SWP_NOSIZE | (insertAfter ? 0 : SWP_NOZORDER));
  return SIZE{r.right - r.left, r.bottom - r.top};
}
