/*
 * Builds a captioned pop-up frame by running the ordinary frame constructor and then replacing the
 * style and placement in Attr.
 */
#include "platform/classlib/TFloatingFrame.h"

TFloatingFrame::TFloatingFrame(TWindow* parent, const char* title, TWindow* clientWnd,
                               bool shrinkToClient, int captionHeight, bool popupPalette,
                               TModule* module)
    : TWindow(parent, title, module),
      TFrameWindow(parent, title, clientWnd, shrinkToClient, module),
      captionHeight_(captionHeight), popupPalette_(popupPalette) {
  // Assigned, not or-ed, so the overlapped style InitFrame gives a parentless frame is dropped.
  Attr.Style = popupPalette ? (WS_POPUP | WS_BORDER | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
                            : (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE);
  Attr.ExStyle |= WS_EX_TOOLWINDOW;
  Attr.X = Attr.Y = 100;
  // Only a starting size when shrinking to the client: SetupWindow then refits the frame.
  Attr.W = Attr.H = 100;
  // A floating palette is made with its owner like a child window.
  EnableAutoCreate();
}
