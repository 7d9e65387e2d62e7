/*
 * Paints and runs a thin folding strip and the small grip that asks for the folding. A strip keeps
 * a raw range along its length, and GetButtonRect turns it into a clamped rectangle on demand;
 * painting, clicks and cursor choice go through that one method, so they agree on where the button
 * lies. SwapWith reads the strip's own visibility as the folded state and uses the two placement
 * functions, which undo one another, to position the window about to appear. The grip merely posts
 * a command to its target.
 */
#include "phx/controls/PhxSlimBar.h"

#include <commctrl.h>

#include "phx/controls/BarDrawing.h"
#include "phx/controls/PhxDesign.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

namespace {

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, c));
  // Declared after the pen, so it is destroyed first: a pen must be out of the DC before it can be
  // deleted.
  ScopedSelectObject select(dc, pen.Get());
  ::MoveToEx(dc, x0, y0, nullptr);
  ::LineTo(dc, x1, y1);
}

// Two sides of an inclusive rectangle: from (l, b) up to (l, t) and on to (r, t) in a,
// from (r, t) down to (r, b) and back to (l, b) in b; every end pixel drawn.
void FrameLines(HDC dc, const RECT& r, COLORREF a, COLORREF b) {
  Line(dc, r.left, r.bottom, r.left, r.top, a);
  Line(dc, r.left, r.top, r.right, r.top, a);
  Line(dc, r.right, r.top, r.right, r.bottom, b);
  // LineTo leaves out its end pixel, so running to left - 1 paints the bottom left one. The other
  // corners are filled by the start of the next line.
  Line(dc, r.right, r.bottom, r.left - 1, r.bottom, b);
}

RECT ParentRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// Sides 1 to 3 keep the partner's width and lay the strip at its top, middle or bottom; 4 to 6
// keep its height and use left, middle or right. For a partner from 60 to 100 down, side 2 gives
// 60 + 20 - 3 = 77 to 84.
RECT SlimBarPlace(const RECT& p, int side) {
  const int k = PhxSlimBar::kThickness;
  RECT s = p;
  switch (side) {
    case 1: s.bottom = p.top + k; break;
    case 2: s.top = p.top + (p.bottom - p.top) / 2 - 3; s.bottom = s.top + k; break;
    case 3: s.top = p.bottom - k; break;
    case 4: s.right = p.left + k; break;
    case 5: s.left = p.left + (p.right - p.left) / 2 - 3; s.right = s.left + k; break;
    case 6: s.left = p.right - k; break;
    default: break;
  }
  return s;
}

// Reverses SlimBarPlace along the axis the side moves. Half of the 7-pixel strip is 3, the amount
// subtracted when it was centred, so a strip at 77 to 84 puts a partner 40 high back at 77 + 3 -
// 20 = 60.
RECT PartnerPlace(const RECT& s, int w, int h, int side) {
  int x = s.left, y = s.top;
  switch (side) {
    case 1: y = s.top; break;
    case 2: y = s.top + (s.bottom - s.top) / 2 - h / 2; break;
    case 3: y = s.bottom - h; break;
    case 4: x = s.left; break;
    case 5: x = s.left + (s.right - s.left) / 2 - w / 2; break;
    case 6: x = s.right - w; break;
    default: break;
  }
  // A vertical placement keeps the partner's own left, a horizontal one its own top: the
  // caller takes only the coordinate its side moves.
  return RECT{x, y, x + w, y + h};
}

DEFINE_RESPONSE_TABLE1(PhxSlimBar, TWindow)
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMsg),
END_RESPONSE_TABLE;

PhxSlimBar::PhxSlimBar(TWindow* parent, int vertical) : TWindow(parent, nullptr), vertical_(vertical) {
  Attr.Style = WS_CHILD | WS_CLIPSIBLINGS;  // made hidden
  SetBkgndColor(TColor(::GetSysColor(COLOR_BTNFACE)));
}

void PhxSlimBar::SetPosition(int start, int end) {
  // Stored as given, even beyond the strip's end; clamping waits until GetButtonRect, so a later
  // resize is taken into account.
  rangeStart_ = start;
  rangeEnd_ = end;
  if (HWindow) Invalidate();
}

void PhxSlimBar::SetPosition(const RECT& r) {
  if (vertical_) SetPosition(r.top, r.bottom);
  else SetPosition(r.left, r.right);
}

bool PhxSlimBar::SetPositionOfButton(HWND toolBar, int command) {
  RECT r;
  if (!HWindow || !::IsWindow(toolBar) || !::SendMessageA(toolBar, TB_GETRECT, command, reinterpret_cast<LPARAM>(&r)))
    return false;
  ::MapWindowPoints(toolBar, HWindow, reinterpret_cast<POINT*>(&r), 2);
  SetPosition(r);
  return true;
}

bool PhxSlimBar::SetPositionOfWindow(HWND window) {
  RECT r;
  if (!HWindow || !::IsWindow(window) || !::GetWindowRect(window, &r)) return false;
  ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
  SetPosition(r);
  return true;
}

void PhxSlimBar::SetButton(int which, Handler handler, void* userData, HINSTANCE module, int cursorId) {
  // A part other than the two is ignored. userData is kept as a bare pointer and must stay valid
  // while registered; a null module makes EvSetCursorMsg load a system cursor.
  if (which != kButton && which != kRest) return;
  HandlerSet& s = sets_[which];
  s.handler = handler;
  s.userData = userData;
  s.module = module;
  s.cursorId = cursorId;
}

// Cuts the range to the client area, less 2 pixels a side when there is a frame. A range starting
// at or past the end is moved back at full length: 300 to 340 on an unframed strip 200 long
// becomes 160 to 200. The initial range 0 to 0 gives an empty rectangle, so clicks go to kRest.
void PhxSlimBar::GetButtonRect(RECT& r) const {
  ::GetClientRect(HWindow, &r);
  if (frameStyle_ != 0) ::InflateRect(&r, -2, -2);
  const int length = rangeEnd_ - rangeStart_;
  if (!vertical_) {
    if (r.left < rangeStart_) r.left = rangeStart_;
    if (r.right > rangeEnd_) r.right = rangeEnd_;
    if (r.right <= r.left) r.left = r.right - length;
  } else {
    if (r.top < rangeStart_) r.top = rangeStart_;
    if (r.bottom > rangeEnd_) r.bottom = rangeEnd_;
    if (r.bottom <= r.top) r.top = r.bottom - length;
  }
}

// Moving only: no size change, no z-order change, no activation.
void PhxSlimBar::SwapWith(TWindow* partner, int side) {
  if (!partner || !partner->HWindow || !HWindow) return;
  if (IsWindowVisible()) {
    if (side != 0) {
      const RECT s = ParentRectOf(HWindow);
      const RECT p = ParentRectOf(partner->HWindow);
      RECT placed = PartnerPlace(s, p.right - p.left, p.bottom - p.top, side);
      if (side <= 3)
        placed.left = p.left;
      else
        placed.top = p.top;
      ::SetWindowPos(partner->HWindow, nullptr, placed.left, placed.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    partner->Show(SW_SHOWNA);
    Show(SW_HIDE);
  } else {
    if (side != 0) {
      // The partner is measured here and not moved; hiding it leaves its rectangle in place, which
      // is where the unfolding branch later finds its size.
      const RECT s = SlimBarPlace(ParentRectOf(partner->HWindow), side);
      ::SetWindowPos(HWindow, nullptr, s.left, s.top, s.right - s.left, s.bottom - s.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    partner->Show(SW_HIDE);
    Show(SW_SHOWNA);
  }
}

// PtInRect leaves out the right and bottom edges: with a range of 20 to 40, x = 39 is the button
// and x = 40 the rest.
const PhxSlimBar::HandlerSet& PhxSlimBar::SetAt(POINT p) const {
  RECT b;
  GetButtonRect(b);
  return ::PtInRect(&b, p) ? sets_[kButton] : sets_[kRest];
}

LRESULT PhxSlimBar::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  const POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  const HandlerSet& s = SetAt(p);
  if (s.handler) s.handler(this, s.userData);
  return 0;
}

LRESULT PhxSlimBar::EvMouseMoveMsg(WPARAM, LPARAM) {
  SendMessage(WM_SETCURSOR, (WPARAM)HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return DefaultProcessing();
}

LRESULT PhxSlimBar::EvSetCursorMsg(WPARAM, LPARAM) {
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(HWindow, &p);
  const HandlerSet& s = SetAt(p);
  HCURSOR cursor = ::LoadCursorA(s.module, MAKEINTRESOURCEA(s.cursorId));
  if (!cursor) cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(cursor);
  return TRUE;
}

void PhxSlimBar::Paint(TDC& dc, bool, TRect&) {
  RECT client;
  ::GetClientRect(HWindow, &client);
  if (frameBackground_) PaintPaneBackground(dc, client, MainWindowOffset(HWindow));
  RECT r{client.left, client.top, client.right - 1, client.bottom - 1};
  const COLORREF light = ::GetSysColor(COLOR_3DLIGHT), dark = ::GetSysColor(COLOR_3DDKSHADOW),
                 high = ::GetSysColor(COLOR_3DHILIGHT), shadow = ::GetSysColor(COLOR_3DSHADOW);
  if (frameStyle_ == 2) {
    FrameLines(dc, r, light, dark);
    ::InflateRect(&r, -1, -1);
    FrameLines(dc, r, high, shadow);
  } else if (frameStyle_ == 1) {
    // On a 7-pixel strip the lines take columns 0, 1, 5 and 6, leaving 2 to 4, the thickness
    // GetButtonRect gives after its inset.
    if (vertical_) {
      Line(dc, r.left, r.top, r.left, r.bottom + 1, light);
      Line(dc, r.right, r.top, r.right, r.bottom + 1, dark);
      Line(dc, r.left + 1, r.top, r.left + 1, r.bottom + 1, high);
      Line(dc, r.right - 1, r.top, r.right - 1, r.bottom + 1, shadow);
    } else {
      Line(dc, r.left, r.top, r.right + 1, r.top, light);
      Line(dc, r.left, r.bottom, r.right + 1, r.bottom, dark);
      Line(dc, r.left, r.top + 1, r.right + 1, r.top + 1, high);
      Line(dc, r.left, r.bottom - 1, r.right + 1, r.bottom - 1, shadow);
    }
  }
  RECT button;
  GetButtonRect(button);
  ScopedGdiObject<HBRUSH> accent(::CreateSolidBrush(FocusFrameColor()));
  ::FillRect(dc, &button, accent.Get());
}

// ---- the grip ------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxSlimButton, TWindow)
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
END_RESPONSE_TABLE;

PhxSlimButton::PhxSlimButton(TWindow* parent, TWindow* target, UINT command)
    : TWindow(parent, nullptr), target_(target), command_(command) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  Attr.W = kWidth;
  Attr.H = 22;
  SetBkgndColor(TColor::Transparent);
}

void PhxSlimButton::Paint(TDC& dc, bool, TRect&) {
  HDC h = dc.GetHDC();
  RECT c;
  ::GetClientRect(HWindow, &c);
  RECT face{0, 0, kWidth, c.bottom};
  ::FillRect(h, &face, ::GetSysColorBrush(COLOR_BTNFACE));
  for (int y = 0; y < c.bottom; ++y) ::SetPixel(h, 8, y, RGB(0, 0, 0));
  for (int y = 2; y < c.bottom; y += 4) {
    ::SetPixel(h, 1, y, RGB(0, 0, 0));
    ::SetPixel(h, 5, y, RGB(0, 0, 0));
    ::SetPixel(h, 2, y + 1, RGB(255, 255, 255));
    ::SetPixel(h, 6, y + 1, RGB(255, 255, 255));
  }
}

LRESULT PhxSlimButton::EvLButtonDownMsg(WPARAM, LPARAM) {
  // Posted, so the command runs after this click has been handled and may hide the grip itself.
  // The target object must outlive the grip, as its window handle is read from it here.
  if (target_ && target_->HWindow && ::IsWindow(target_->HWindow))
    ::PostMessageA(target_->HWindow, WM_COMMAND, command_, 0);
  return 0;
}
