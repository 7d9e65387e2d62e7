/*
 * Notes at construction whether the pane has the focus and, if so, restores it at destruction.
 */
#include "phx/core/base/HoldPaneFocus.h"

#include "albumbase/PhxAppLink.h"

HoldPaneFocus::HoldPaneFocus(HWND pane) {
  if (pane && GetFocus() == pane) pane_ = pane;
}

HoldPaneFocus::~HoldPaneFocus() {
  if (!pane_ || !IsWindow(pane_)) return;
  const PhxAppLink* app = GetAppLink();
  HWND main = GetMainWindowHandle();
  if (!app || !main || GetActiveWindow() != main) return;
  HWND album = app->currentAlbumWindow ? app->currentAlbumWindow() : nullptr;
  HWND pane = app->currentAlbumPane ? app->currentAlbumPane() : nullptr;
  if (!album || pane != pane_) return;
  // Going by way of the album window gives the pane a fresh WM_SETFOCUS even if it still had the
  // focus.
  SetFocus(album);
  SetFocus(pane_);
}
