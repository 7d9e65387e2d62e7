/*
 * Fills a small tool bar from a table of entries and lays it over a placeholder control.
 */
#include "mosaro/app/FormToolBar.h"

namespace mosaro {

void CFormToolBarCtrl::SetupWindow() {
  CToolBarCtrl::SetupWindow();
  SetBitmapSize(22, 22);
  SetButtonSize(29, 28);
}

int CFormToolBarCtrl::AddButtonEntries(int count, const ToolButtonEntry* entries) {
  for (int i = 0; i < count; ++i) {
    TBBUTTON b{};
    if (entries[i].button) {
      b.iBitmap = entries[i].image;
      b.idCommand = entries[i].command;
      b.fsState = TBSTATE_ENABLED;
      b.fsStyle = TBSTYLE_BUTTON;
    } else {
      // For a separator the control reads iBitmap as a width in pixels: image 8 makes a gap 8
      // wide.
      b.iBitmap = entries[i].image;
      b.fsStyle = TBSTYLE_SEP;
    }
    if (!AddButtons(1, &b)) return 0;
  }
  return 1;
}

void CFormToolBarCtrl::PlaceAt(HWND placeholder, int buttons, int extraHeight) {
  if (!placeholder || !HWindow) return;
  const SIZE button = GetButtonSize();
  RECT r;
  ::GetWindowRect(placeholder, &r);
  ::MapWindowPoints(nullptr, ::GetParent(placeholder), reinterpret_cast<POINT*>(&r), 2);
  // Without these styles the control would answer the move below by aligning itself to its
  // parent's top edge and width.
  SetStyle((GetStyle() & ~CCS_TOP) | CCS_NORESIZE | CCS_NOPARENTALIGN);
  ::MoveWindow(HWindow, r.left, r.top, button.cx * buttons, button.cy + extraHeight, TRUE);
}

}  // namespace mosaro
