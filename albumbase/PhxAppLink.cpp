/*
 * Holds the registered application link and passes window and status-bar requests on to it,
 * checking the link and the callback before each call.
 */
#include "albumbase/PhxAppLink.h"

namespace {
const PhxAppLink* gLink = nullptr;
}

void SetAppLink(const PhxAppLink* link) { gLink = link; }
const PhxAppLink* GetAppLink() { return gLink; }

HWND GetMainWindowHandle() {
  if (!gLink || !gLink->mainWindow) return nullptr;
  HWND w = gLink->mainWindow();
  // A handle whose window has already been destroyed is reported as none.
  return w && IsWindow(w) ? w : nullptr;
}

void ShowFrameStatusText(const char* text) {
  if (!gLink) return;
  if (text && *text) {
    if (gLink->setStatusText) gLink->setStatusText(text);
  } else if (gLink->clearStatusText) {
    gLink->clearStatusText();
  }
}
