/*
 * Makes a common-control tool bar straight from the caller's button table, sets its extended style
 * once the window exists, and refreshes the button states from the parent's handlers in idle time.
 */
#include "phx/controls/ExToolBar.h"

ExToolBar::ExToolBar(TWindow* parent, int id, const TBBUTTON* buttons, int buttonCount,
                     int bitmapId, int pictureCount, int pictureWidth, int pictureHeight,
                     TModule* module)
    : CToolBar(parent, id, kStyle, module),
      buttons_(buttons),
      buttonCount_(buttonCount),
      bitmapId_(bitmapId),
      pictureCount_(pictureCount),
      pictureWidth_(pictureWidth),
      pictureHeight_(pictureHeight) {}

ExToolBar::~ExToolBar() = default;

bool ExToolBar::PerformCreate(INT_PTR) {
  HWND parent = Parent ? Parent->GetHandle() : nullptr;
  // The record size tells the control which layout the table has; the zero button sizes leave its
  // defaults.
  HWND h = CreateToolbarEx(parent, Attr.Style, (UINT)Attr.Id, pictureCount_, *GetModule(),
                           (UINT_PTR)bitmapId_, buttons_, buttonCount_, 0, 0, pictureWidth_,
                           pictureHeight_, sizeof(TBBUTTON));
  // HWindow is set only on success, so a failed creation leaves it untouched.
  if (h) HWindow = h;
  return h != nullptr;
}

// The control may drop the flat style while it is made.
void ExToolBar::SetupWindow() {
  CToolBar::SetupWindow();
  SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  if (Attr.Style & TBSTYLE_FLAT) SetStyle(GetStyle() | TBSTYLE_FLAT);
}

bool ExToolBar::IdleAction(long idleCount) {
  // Later rounds of the same idle period skip the update, as nothing new has been handled since
  // round 0.
  if (idleCount == 0 && Parent && Parent->GetHandle()) UpdateButtons(*Parent);
  return CToolBar::IdleAction(idleCount);
}
