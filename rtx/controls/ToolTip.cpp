/*
 * Draws and runs the program's tool tips, and holds a few helpers that move child windows and fill
 * the area around a picture. Both kinds of tip go through Prepare, which checks the pointer and
 * the tip id, creates the window when needed and makes it the active one. The text is then
 * measured and placed, and ShowOrDelay shows the window or starts a timer. ToolTipWndProc brings
 * messages back to the object through a pointer in the window's extra bytes. gActiveTip and the
 * second extra-bytes slot let a new tip close the one before it. An id must be set before a tip
 * can show.
 */
#include "rtx/controls/ToolTip.h"

#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"
#include "rtx/core/FrameworkSettings.h"

namespace {

// Set only while Prepare is inside CreateWindowExA, because the first messages arrive before the
// window's slot 0 holds the object.
RToolTip* gCreating = nullptr;
HWND gActiveTip = nullptr;
const char kTipClass[] = "RtxToolTip";
constexpr UINT kShowDelayTimer = 2;

// Cuts at 80 bytes to leave room for the final zero: a length of 100 copies 80 and writes the zero
// at index 80.
void CopyText(char (&to)[81], const char* from, size_t length) {
  if (length > 80) length = 80;
  std::memcpy(to, from, length);
  to[length] = 0;
}

bool RegisterTipClass(HINSTANCE instance) {
  WNDCLASSA wc{};
  // A class can be registered only once per module, so a second tip stops here.
  if (::GetClassInfoA(instance, kTipClass, &wc)) return true;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_IME;
  wc.lpfnWndProc = ToolTipWndProc;
  // Slot 0 holds the tip for message routing, and kToolTipActiveSlot holds it for
  // CloseActiveToolTip.
  wc.cbWndExtra = 32;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kTipClass;
  return ::RegisterClassA(&wc) != 0;
}

}  // namespace

LRESULT CALLBACK ToolTipWndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  RToolTip* tip = msg == WM_CREATE || msg == WM_NCCREATE
                      ? gCreating
                      : reinterpret_cast<RToolTip*>(::GetWindowLongPtrA(window, 0));
  if (msg == WM_NCCREATE && tip) ::SetWindowLongPtrA(window, 0, LONG_PTR(tip));
  if (msg == WM_DESTROY) {
    ::SetWindowLongPtrA(window, 0, 0);
    // This also runs when the system destroys the tip along with its owner, so gActiveTip does not
    // keep a dead handle.
    if (gActiveTip == window) gActiveTip = nullptr;
    return ::DefWindowProcA(window, msg, wp, lp);
  }
  // window_ is assigned only after CreateWindowExA returns, so WM_CREATE is let through without
  // the handle comparison. Other messages sent during creation go to DefWindowProcA.
  if (tip && (msg == WM_CREATE || tip->Window() == window)) {
    LRESULT result = 0;
    if (tip->HandleMessage(msg, wp, lp, result)) return result;
  }
  return ::DefWindowProcA(window, msg, wp, lp);
}

HWND ActiveToolTipWindow() { return gActiveTip; }

void CloseActiveToolTip() {
  if (!gActiveTip || !::IsWindow(gActiveTip)) return;
  RToolTip* tip = reinterpret_cast<RToolTip*>(::GetWindowLongPtrA(gActiveTip, kToolTipActiveSlot));
  // Close is virtual, so the tip's own version runs. A tip with closable at 0 stays open.
  if (tip && tip->closable) tip->Close();
}

RToolTip::RToolTip() = default;

RToolTip::~RToolTip() {
  if (window_ && ::IsWindow(window_)) {
    ::SetWindowLongPtrA(window_, 0, 0);
    ::SetWindowLongPtrA(window_, kToolTipActiveSlot, 0);
    ::DestroyWindow(window_);
  }
}

// Puts the id back to -1, so Prepare refuses to show the tip until a new id is set. Texts, delay
// and the public size settings survive, and the font is fetched again on next use.
void RToolTip::Reset() {
  window_ = nullptr;
  owner_ = nullptr;
  tipId_ = shownId_ = -1;
  trigger_ = rect_ = RECT{};
  visible_ = 0;
  font_.Reset();
}

// Clears both slots before DestroyWindow, so messages sent during destruction no longer reach this
// object. WM_DESTROY then clears gActiveTip if it was this window.
void RToolTip::Close() {
  if (window_ && ::IsWindow(window_)) {
    if (showTimer_) ::KillTimer(window_, kShowDelayTimer);
    ::SetWindowLongPtrA(window_, 0, 0);
    ::SetWindowLongPtrA(window_, kToolTipActiveSlot, 0);
    ::DestroyWindow(window_);
  }
  showTimer_ = 0;
  Reset();
}

void RToolTip::Hide() {
  if (!visible_) return;
  if (showTimer_) ::KillTimer(window_, kShowDelayTimer);
  showTimer_ = 0;
  ::ShowWindow(window_, SW_HIDE);
  // Forgetting the shown id lets Prepare accept the same tip id again; the window itself is kept
  // for reuse.
  shownId_ = -1;
  visible_ = 0;
}

// Drops the tip id as well, so SetTipId must be called after SetText and before Show. The window
// goes on painting shownText_ until Measure copies the new text over.
void RToolTip::SetText(const char* text) {
  CopyText(newText_, text ? text : "", text ? std::strlen(text) : 0);
  tipId_ = shownId_ = -1;
}

bool RToolTip::SetDelayedShow(bool on) {
  const bool was = delayedShow_ != 0;
  delayedShow_ = on;
  return was;
}

bool RToolTip::ParentHasPointer(HWND owner, POINT pointer) {
  if (!owner || !::IsWindow(owner)) return false;
  // With pointerCheck at 0, an existing owner window is enough and the pointer's place does not
  // matter.
  if (!pointerCheck) return true;
  RECT client;
  ::GetClientRect(owner, &client);
  POINT local = pointer;
  ::ScreenToClient(owner, &local);
  if (!::PtInRect(&client, local)) return false;
  if (::WindowFromPoint(pointer) != owner) {
    CloseActiveToolTip();  // another window lies on top there
    return false;
  }
  return true;
}

// Creates the status bar font once and caches it in font_. The stock font used on failure is not
// put there, since font_ owns what it holds.
HFONT RToolTip::StatusFont() {
  if (font_) return font_.Get();
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    font_.Reset(::CreateFontIndirectA(&metrics.lfStatusFont));
  return font_ ? font_.Get() : (HFONT)::GetStockObject(SYSTEM_FONT);
}

// Steps 1 to 4 of showing: pointer, ids, window, the one active tip.
bool RToolTip::Prepare(HINSTANCE instance, HWND owner) {
  POINT pointer;
  ::GetCursorPos(&pointer);
  if (!ParentHasPointer(owner, pointer)) return false;
  owner_ = owner;
  instance_ = instance;
  // Without an id, or with the id already shown, there is nothing to do. While a delay is pending,
  // repeated calls with one id therefore don't restart it.
  if (tipId_ == -1 || tipId_ == shownId_) return false;
  // The window is owned by the owner window and dies with it, so a handle that is not null may
  // still be stale.
  if (!window_ || !::IsWindow(window_)) {
    if (!RegisterTipClass(instance)) return false;
    gCreating = this;
    // Created hidden and with no size; ShowOrDelay or Place sizes it later. WS_DISABLED keeps it
    // from taking mouse and keyboard input.
    window_ = ::CreateWindowExA(0, kTipClass, "", WS_POPUP | WS_DISABLED | WS_BORDER, 0, 0, 0, 0,
                                owner, nullptr, instance, nullptr);
    gCreating = nullptr;
    if (!window_) return false;
  }
  // The old tip must be closed before gActiveTip changes, or the new one would be closed instead.
  // A tip that reuses its own active window is left alone.
  if (gActiveTip != window_) CloseActiveToolTip();
  gActiveTip = window_;
  ::SetWindowLongPtrA(window_, kToolTipActiveSlot, LONG_PTR(this));
  shownId_ = tipId_;
  return true;
}

void RToolTip::Show(HINSTANCE instance, HWND owner, POINT point, const RECT* trigger) {
  if (!Prepare(instance, owner)) return;
  trigger_ = trigger ? *trigger : RECT{};
  Measure(point);
  ShowOrDelay();
}

void RToolTip::Measure(POINT point) {
  std::memcpy(shownText_, newText_, sizeof shownText_);
  ::InvalidateRect(window_, nullptr, TRUE);
  const ScopedGetDC dc(window_);
  HGDIOBJ old = ::SelectObject(dc.Get(), StatusFont());
  SIZE extent{};
  ::GetTextExtentPoint32A(dc.Get(), shownText_, int(std::strlen(shownText_)), &extent);
  ::SelectObject(dc.Get(), old);
  textWidth_ = extent.cx;
  textHeight_ = extent.cy;
  lineHeight_ = extent.cy;
  // A fixed size of 0 or more replaces the measured one. Otherwise a text 60 wide with no extra
  // width gives 64: the text, a one-pixel border on both sides and one pixel of margin on both
  // sides.
  const int w = fixedWidth >= 0 ? fixedWidth : textWidth_ + extraWidth + 4;
  const int h = fixedHeight >= 0 ? fixedHeight : textHeight_ + extraHeight + 4;
  rect_ = RECT{point.x, point.y, point.x + w, point.y + h};
}

void RToolTip::ShowOrDelay() {
  // A running timer means the delay was already started, so the window is shown at once.
  // QuorToolTip::OnTimer relies on this.
  if (!delayedShow_ || showTimer_) {
    ::SetWindowPos(window_, nullptr, rect_.left, rect_.top, rect_.right - rect_.left,
                   rect_.bottom - rect_.top, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    visible_ = 1;
  } else {
    showTimer_ = ::SetTimer(window_, kShowDelayTimer, UINT(showDelay_), nullptr);
  }
}

// Returning true ends the message with result; false passes it on to DefWindowProcA.
bool RToolTip::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      result = 0;
      return true;
    case WM_TIMER:
      OnTimer(UINT(wp));
      result = 0;
      return true;
    case WM_SETCURSOR:
      if (closeOnSetCursor) Close();
      return false;
  }
  return false;
}

void RToolTip::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window_, &ps);
  RECT client;
  ::GetClientRect(window_, &client);
  // The window class has no background brush, so the whole client area is filled here. The system
  // owns this brush, and it must not be deleted.
  HBRUSH back = ::GetSysColorBrush(COLOR_INFOBK);
  ::FillRect(dc, &client, back);
  ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, StatusFont());
  ::TextOutA(dc, 1, 1, shownText_, int(std::strlen(shownText_)));
  ::SelectObject(dc, old);
  ::EndPaint(window_, &ps);
}

void RToolTip::OnTimer(UINT id) {
  if (id == kShowDelayTimer) {
    ::KillTimer(window_, kShowDelayTimer);
    // A window timer repeats until killed, so one tick is used and the timer is dropped. The tip
    // appears at the rectangle worked out when Show was called.
    showTimer_ = 0;
    ::SetWindowPos(window_, nullptr, rect_.left, rect_.top, rect_.right - rect_.left,
                   rect_.bottom - rect_.top, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    visible_ = 1;
  }
}

// ---- QuorToolTip ------------------------------------------------------------------------

void QuorToolTip::Close() {
  if (window_ && ::IsWindow(window_)) {
    ::SetWindowLongPtrA(window_, 0, 0);
    ::SetWindowLongPtrA(window_, kToolTipActiveSlot, 0);
    ::DestroyWindow(window_);  // its show-delay timer ends with it
  }
  showTimer_ = 0;
  Reset();
}

// Leaves shownId_ alone, unlike SetText, so setting the id already on show makes the next Show do
// nothing.
int32_t QuorToolTip::SetTextId(int32_t id) {
  const int32_t previous = tipId_;
  tipId_ = id;
  return previous;
}

void QuorToolTip::Show(HINSTANCE instance, HWND owner) {
  if (!Prepare(instance, owner)) return;
  // The lines must be loaded before Place, which needs their width and height.
  LoadLines();
  POINT p;
  ::GetCursorPos(&p);
  Place(p);
}

void QuorToolTip::LoadLines() {
  // Room for four lines of 80 bytes and the final zero.
  char text[321] = "";
  ::LoadStringA(instance_, UINT(tipId_), text, sizeof text);
  std::memset(lines_, 0, sizeof lines_);
  const char* at = text;
  for (int i = 0; i < 4 && at; ++i) {
    const char* end = std::strchr(at, '\n');
    CopyText(lines_[i], at, end ? size_t(end - at) : std::strlen(at));
    at = end ? end + 1 : nullptr;
  }
  const ScopedGetDC dc(window_);
  HGDIOBJ old = ::SelectObject(dc.Get(), StatusFont());
  width_ = height_ = 0;
  for (int i = 0; i < 4; ++i) {
    SIZE e{};
    ::GetTextExtentPoint32A(dc.Get(), lines_[i], int(std::strlen(lines_[i])), &e);
    if (e.cx > width_) width_ = e.cx;
    height_ += e.cy;
    if (i == 0) lineHeight_ = e.cy;
  }
  ::SelectObject(dc.Get(), old);
}

void QuorToolTip::Place(POINT pointer) {
  int w = width_, h = height_;
  if (w != 0) {
    w += 2;
    h += 2;
  }
  // The tip starts 18 pixels below the pointer and is pushed back when it would cross the edge.
  // With a screen width of 1920, a tip 100 wide at x 1900 moves to 1819 and ends at 1919.
  int x = pointer.x, y = pointer.y + 18;
  const int cx = ::GetSystemMetrics(SM_CXFULLSCREEN), cy = ::GetSystemMetrics(SM_CYFULLSCREEN);
  if (x + w > cx) x = cx - w - 1;
  if (y + h > cy) y = cy - h - 1;
  rect_ = RECT{x, y, x + w, y + h};
  ::SetWindowPos(window_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  ShowOrDelay();
}

// Places the tip at the pointer's present position, not where it was when Show was called.
// showTimer_ must stay set until Place returns, or ShowOrDelay would start another delay instead
// of showing.
void QuorToolTip::OnTimer(UINT id) {
  if (id != 2) {
    RToolTip::OnTimer(id);
    return;
  }
  POINT p;
  ::GetCursorPos(&p);
  Place(p);  // shows at once: the timer still runs
  ::KillTimer(window_, 2);
  showTimer_ = 0;
}

void QuorToolTip::Paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window_, &ps);
  RECT client;
  ::GetClientRect(window_, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_INFOBK));
  ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = ::SelectObject(dc, StatusFont());
  for (int i = 0; i < 4; ++i) {
    // Rows are spaced by the height of the first line: at 13 pixels, row 2 runs from 27 to 40.
    RECT line{1, 1 + i * lineHeight_, client.right, 1 + (i + 1) * lineHeight_};
    ::DrawTextA(dc, lines_[i], -1, &line, DT_SINGLELINE);
  }
  ::SelectObject(dc, old);
  ::EndPaint(window_, &ps);
}

// ---- Window utilities -------------------------------------------------------------------

void MoveChildWindowBy(HWND parent, HWND child, int dx, int dy, int dw, int dh) {
  RECT r;
  if (!child || !::GetWindowRect(child, &r)) return;
  // GetWindowRect gives screen coordinates but MoveWindow expects the parent's client coordinates,
  // hence the conversion.
  POINT at{r.left + dx, r.top + dy};
  ::ScreenToClient(parent, &at);
  ::MoveWindow(child, at.x, at.y, r.right - r.left + dw, r.bottom - r.top + dh, FALSE);
}

void MoveDlgItemBy(HWND parent, int id, int dx, int dy, int dw, int dh) {
  MoveChildWindowBy(parent, ::GetDlgItem(parent, id), dx, dy, dw, dh);
}

// The inactive case is decided first, so the grey scheme affects only the active window.
COLORREF PictureSurroundColour(bool active) {
  if (!active) return kOneShotBackground;
  return GreyScheme() ? kGreySurround : RGB(0, 0, 0);
}

void FillAroundImage(HDC dc, const RECT& rect, bool active) {
  // Declared before the selection so that it is destroyed after it: a brush must not be deleted
  // while selected into a DC.
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(PictureSurroundColour(active)));
  ScopedSelectObject selected(dc, brush.Get());
  ::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
}
