/*
 * Drags a split line by inverting a rectangle on the parent's window DC. Inverting the same pixels
 * twice restores them, so shown_ must always tell whether the line is on the screen, and Show and
 * Hide are the pair that keeps it so. Mouse messages run through MoveTo and MoveBy until End posts
 * the result. Meanwhile the thread hook takes the line away before the parent handles a sent
 * message, and the timer brings it back. Positions are kept in screen coordinates.
 */
#include "phx/controls/PhxDrawSplitter.h"

#include "albumbase/PhxMessages.h"
#include "platform/classlib/TApplication.h"
#include "platform/Scoped.h"

namespace {
// The one hook of the thread and the splitter that installed it.
HHOOK gHook = nullptr;
PhxDrawSplitter* gHookOwner = nullptr;
}  // namespace

// Windows gives the same number for the same text throughout the session, so sender and receiver
// agree by calling this.
UINT PhxDrawSplitter::DoneMessage() { return ::RegisterWindowMessageA("PhxDrawSplitter_Done"); }

PhxDrawSplitter::PhxDrawSplitter(TWindow* parent, TWindow* notify, bool vertical)
    : TWindow(parent, nullptr), notify_(notify), vertical_(vertical ? 1 : 0), parent_(parent),
      doneMessage_(DoneMessage()) {
  RECT client{};
  // Size and limits are taken once, here; a parent without a window leaves both empty.
  if (parent && parent->GetHandle()) {
    ::GetClientRect(parent->GetHandle(), &client);
    limits_ = client;
    ::MapWindowPoints(parent->GetHandle(), nullptr, (POINT*)&limits_, 2);
  }
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  Attr.X = client.left;
  Attr.Y = client.top;
  Attr.W = client.right - client.left;
  Attr.H = client.bottom - client.top;
}

PhxDrawSplitter::~PhxDrawSplitter() {
  // Never leave the hook pointing at a deleted splitter.
  if (gHookOwner == this) {
    ::UnhookWindowsHookEx(gHook);
    gHook = nullptr;
    gHookOwner = nullptr;
  }
}

bool PhxDrawSplitter::OwnsHook() const { return gHook && gHookOwner == this; }

void PhxDrawSplitter::SetupWindow() {
  TWindow::SetupWindow();
  HWND parent = parent_->GetHandle();
  // This child covers the parent's client area, so with WS_CLIPCHILDREN on, drawing on the
  // parent's DC would be clipped away beneath it.
  savedStyle_ = (DWORD)::GetWindowLongA(parent, GWL_STYLE);
  ::SetWindowLongA(parent, GWL_STYLE, (LONG)(savedStyle_ & ~WS_CLIPCHILDREN));
  if (gHook) {
    ShowCaptionedBox(GetHandle(), "SetWindowsHookEx()を２重に懸けようとしています。", "危険", MB_OK);
    return;
  }
  gHookOwner = this;
  gHook = ::SetWindowsHookExA(WH_CALLWNDPROC, HookProc, nullptr, ::GetCurrentThreadId());
  // An owner is recorded only while a hook exists.
  if (!gHook) gHookOwner = nullptr;
}

void PhxDrawSplitter::CleanupWindow() {
  // Only the splitter that installed the hook removes it: a second one, which works
  // without it, must not take the first one's protection away.
  if (gHook && gHookOwner == this) {
    gHookOwner = nullptr;
    ::UnhookWindowsHookEx(gHook);
    gHook = nullptr;
  }
  if (parent_->GetHandle()) ::SetWindowLongA(parent_->GetHandle(), GWL_STYLE, (LONG)savedStyle_);
  TWindow::CleanupWindow();
}

LRESULT CALLBACK PhxDrawSplitter::HookProc(int code, WPARAM wp, LPARAM lp) {
  HHOOK hook = gHook;
  // A nonzero wParam means that the message was sent by the current thread.
  if (code == HC_ACTION && wp != 0 && gHookOwner) {
    const CWPSTRUCT* call = (const CWPSTRUCT*)lp;
    PhxDrawSplitter* owner = gHookOwner;
    // Setting the timer again under the same id restarts it, so a burst of messages ends in one
    // redraw once the queue is quiet.
    if (owner->dragging_ && owner->parent_ && call->hwnd == owner->parent_->GetHandle() && owner->GetHandle()) {
      owner->Hide();
      ::SetTimer(owner->GetHandle(), kShowTimer, 0, nullptr);
    }
  }
  return ::CallNextHookEx(hook, code, wp, lp);
}

void PhxDrawSplitter::BeginDrag(POINT start, const RECT& rect, bool show) {
  last_ = start;
  start_ = rect;
  track_ = rect;
  focusBefore_ = ::GetFocus();
  // Set before the capture and focus calls, so messages they send to the parent already find the
  // drag under way.
  dragging_ = 1;
  ::SetCapture(GetHandle());
  ::SetFocus(GetHandle());
  // Pending paints are finished first, so that the line is inverted over a complete picture.
  TApplication* app = TApplication::Current();
  if (app && app->GetMainWindow() && app->GetMainWindow()->GetHandle())
    ::UpdateWindow(app->GetMainWindow()->GetHandle());
  if (show) Show();
}

void PhxDrawSplitter::MoveTo(int x, int y) {
  int dx = x - last_.x, dy = y - last_.y;
  if (vertical_) dy = 0;
  else dx = 0;
  const POINT applied = MoveBy(dx, dy);
  // Advances by the distance really moved, not by the pointer's. A line stopped at a limit thus
  // waits until the pointer comes back to it.
  last_.x += applied.x;
  last_.y += applied.y;
}

namespace {
// One axis of MoveBy: the rectangle keeps touching the limits, never wholly outside.
void MoveAxis(LONG& low, LONG& high, int d, LONG limitLow, LONG limitHigh) {
  LONG newLow, newHigh;
  // The length is kept and a partial overhang is allowed. With a lower limit of 0, 4..8 moved by
  // -6 becomes -2..2, but moved by -20 it would lie wholly outside and becomes 0..4.
  if (high + d < limitLow) {
    newLow = limitLow;
    newHigh = high + (limitLow - low);
  } else {
    newLow = low + d;
    newHigh = high + d;
  }
  if (limitHigh < newLow) {
    newLow = limitHigh - (high - low);
    newHigh = limitHigh;
  }
  low = newLow;
  high = newHigh;
}
}  // namespace

POINT PhxDrawSplitter::MoveBy(int dx, int dy) {
  RECT r = track_;
  MoveAxis(r.left, r.right, dx, limits_.left, limits_.right);
  MoveAxis(r.top, r.bottom, dy, limits_.top, limits_.bottom);
  if (::EqualRect(&r, &track_)) return POINT{0, 0};
  const bool wasShown = shown_ != 0;
  // The old line must go before track_ changes, because Invert works on the current track_.
  Hide();
  const POINT applied{r.left - track_.left, r.top - track_.top};
  track_ = r;
  if (wasShown) Show();
  return applied;
}

void PhxDrawSplitter::Invert() {
  HWND parent = parent_->GetHandle();
  if (!parent) return;
  // A window DC starts at the window's outer corner, so the screen rectangle is shifted by that
  // corner.
  RECT w;
  ::GetWindowRect(parent, &w);
  RECT r = track_;
  ::OffsetRect(&r, -w.left, -w.top);
  ScopedGetWindowDC dc(parent);
  ::InvertRect(dc.Get(), &r);
}

void PhxDrawSplitter::Show() {
  if (shown_) return;
  Invert();
  shown_ = 1;
}

void PhxDrawSplitter::Hide() {
  if (!shown_) return;
  Invert();
  shown_ = 0;
}

// The show timer goes with the drag: one still waiting, or one set by a message the parent
// gets as the focus goes back, would draw the line again after the drag ended.
void PhxDrawSplitter::End(bool commit) {
  // Cleared first, so that messages caused by the steps below can no longer hide the line or bring
  // it back.
  dragging_ = 0;
  if (GetHandle()) ::KillTimer(GetHandle(), kShowTimer);
  Hide();
  if (::GetCapture() == GetHandle()) ::ReleaseCapture();
  // Posted, not sent: the receiver may destroy this splitter, which must not happen while End is
  // still running.
  if (notify_ && notify_->GetHandle()) ::PostMessageA(notify_->GetHandle(), doneMessage_, commit ? 1 : 0, 0);
  if (focusBefore_ && ::IsWindow(focusBefore_)) ::SetFocus(focusBefore_);
}

// The part of the tracking rectangle inside the update region is inverted again: the
// repaint underneath put the plain picture back there.
void PhxDrawSplitter::PaintTrack() {
  // Read before validating, which empties the update region; without validating, WM_PAINT would
  // keep coming.
  RECT update{};
  ::GetUpdateRect(GetHandle(), &update, FALSE);
  ::ValidateRect(GetHandle(), nullptr);
  if (!shown_) return;
  ::MapWindowPoints(GetHandle(), nullptr, (POINT*)&update, 2);
  RECT part;
  if (!::IntersectRect(&part, &update, &track_)) return;
  HWND parent = parent_->GetHandle();
  RECT w;
  ::GetWindowRect(parent, &w);
  ::OffsetRect(&part, -w.left, -w.top);
  ScopedGetWindowDC dc(parent);
  ::InvertRect(dc.Get(), &part);
}

LRESULT PhxDrawSplitter::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Claims the erasing as done, so the parent's picture stays visible through this window.
      return 1;
    case WM_PAINT:
      PaintTrack();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      // With the mouse captured, coordinates can be negative; the cast to short keeps -10 from
      // becoming 65526.
      POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
      ::ClientToScreen(GetHandle(), &p);
      // A release also moves the line first, so TrackRect holds the final position when End posts
      // its message.
      MoveTo(p.x, p.y);
      if (msg == WM_LBUTTONUP) End(true);
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_CANCELMODE:
      End(false);
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_ESCAPE) End(false);
      return 0;
    case WM_TIMER:
      if (wp == kShowTimer) {
        ::KillTimer(GetHandle(), kShowTimer);
        if (dragging_) Show();
        return 0;
      }
      break;
  }
  return TWindow::WindowProc(msg, wp, lp);
}
