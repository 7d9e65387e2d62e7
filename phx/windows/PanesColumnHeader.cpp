/*
 * Each mouse move first gets the control's own handling, then a WM_SETCURSOR sent to itself, which
 * sorts the pointer position into a zone and sets the cursor from that.
 */
#include "phx/windows/PanesColumnHeader.h"

#include <commctrl.h>

#include "platform/classlib/TModule.h"

DEFINE_RESPONSE_TABLE1(PanesColumnHeader, TColumnHeader)
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursor),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this most derived class must initialise it itself.
PanesColumnHeader::PanesColumnHeader(TWindow* parent)
    : TWindow(parent, nullptr), TColumnHeader(parent, kId, 0, 0, 0, 0) {
  HINSTANCE module = GetModule() ? GetModule()->GetHandle() : GetModuleHandleA(nullptr);
  titleCursor_ = LoadCursorA(module, MAKEINTRESOURCEA(kTitleCursorId));
}

LRESULT PanesColumnHeader::EvMouseMoveMsg(WPARAM, LPARAM) {
  const LRESULT result = DefaultProcessing();
  // The cursor follows at once, not only at the next WM_SETCURSOR from the system.
  SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(HWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return result;
}

PanesColumnHeader::Zone PanesColumnHeader::ZoneAt(POINT p) const {
  const int count = GetCount();
  for (int i = 0; i < count; ++i) {
    RECT r{};
    SendMessage(HDM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    r.left += 8;
    r.right -= 8;
    // With items at 0-100 and 100-180, x = 95 is past the first title (8 to 91) and short of 108,
    // so it is a divider.
    if (p.x < r.left) return Zone::kDivider;
    if (p.x < r.right && p.y >= r.top && p.y < r.bottom) return Zone::kTitle;
  }
  return Zone::kBeyond;
}

LRESULT PanesColumnHeader::EvSetCursor(WPARAM, LPARAM) {
  if (GetCapture() == HWindow || !titleCursor_) return DefaultProcessing();
  POINT p;
  // WM_SETCURSOR carries no coordinates, so the position is read here.
  GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  switch (ZoneAt(p)) {
    case Zone::kDivider: return DefaultProcessing();
    case Zone::kTitle: ::SetCursor(titleCursor_); return TRUE;
    case Zone::kBeyond: ::SetCursor(LoadCursorA(nullptr, IDC_ARROW)); return TRUE;
  }
  return TRUE;
}
