// The retouch program's pane: view frame, scroll bars, item bars and rulers.
#include "framework/RDocPane.h"

#include <algorithm>

#include "framework/FrameworkHost.h"
#include "framework/PaneGeometry.h"
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocItem.h"
#include "framework/RDocView.h"
#include "framework/RDocWind.h"
#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadget.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/classlib/TGdiObject.h"

namespace {

// Steps in pixels. SetScrollUnit multiplies them, and AutoScrollAt falls back to them when a bar
// is missing.
constexpr int kLineStep = 10;
constexpr int kPageStep = 100;

// The frame that clips the view: a plain child that paints nothing itself.
class PaneFrame : public TWindow {
 public:
  explicit PaneFrame(TWindow* parent) : TWindow(parent, nullptr) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    Attr.Id = kPaneFrame;
    SetBkgndColor(TColor(TColor::kNone));
  }
};

// Hands one computed axis to a scroll bar control. SetScrollInfo may limit the position it is
// given, so LayoutScrollBars reads the position back instead of relying on a.pos.
void ApplyAxis(TScrollBar* bar, const ScrollAxis& a) {
  if (!bar || !bar->GetHandle()) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  // With nothing to scroll, this flag keeps the bar in place as a disabled one instead of letting
  // Windows remove it.
  if (!a.enabled && a.max == 0) si.fMask |= SIF_DISABLENOSCROLL;
  si.nMin = a.min;
  si.nMax = a.max;
  si.nPage = (UINT)a.page;
  si.nPos = a.pos;
  ::SetScrollInfo(bar->GetHandle(), SB_CTL, &si, TRUE);
  ::EnableWindow(bar->GetHandle(), a.enabled);
}

}  // namespace

DEFINE_RESPONSE_TABLE1(RDocPane, TWindow)
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
  EV_WM_SIZE,
  EV_WM_SETFOCUS,
  EV_WM_LBUTTONDOWN,
END_RESPONSE_TABLE;

// Builds only the child objects. Their sizes are all zero here, because LayoutAll places them once
// the windows exist.
RDocPane::RDocPane(RDocWind* window)
    : TWindow(window, nullptr),
      window_(window),
      document_(window ? window->GetDocument() : nullptr),
      application_(window ? window->GetDocAppl() : nullptr),
      hRuler_(this, true),
      vRuler_(this, false) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (!(window && window->CreatedMaximised())) Attr.ExStyle |= WS_EX_CLIENTEDGE;
  SetBkgndColor(TColor(TColor::kNone));  // the paint handler fills the background
  // The item font is sized from the scroll bar height: with a bar of 17 pixels the height passed
  // is -12, and a negative value asks for character height, not cell height.
  const int barHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  const TGadget::TMargins none(TGadget::TMargins::Pixels, 0, 0, 0, 0);
  // Children are owned by this window object and go with it, also when a later one fails.
  hBar_ = new TScrollBar(this, kPaneHScroll, 0, 0, 0, 0, true);
  hBar_->LineMagnitude = kLineStep;
  hBar_->PageMagnitude = kPageStep;
  hItems_ = new TGadgetWindow(this, TGadgetWindow::Horizontal,
                              new TFont("ＭＳ Ｐゴシック", -(barHeight - 5), 0, 0, 0, FW_NORMAL,
                                        DEFAULT_PITCH | FF_DONTCARE, 0, 0, 0, SHIFTJIS_CHARSET));
  hItems_->Attr.Id = kPaneHItems;
  hItems_->Attr.Style &= ~WS_BORDER;
  hItems_->SetShrinkWrap(false, true);
  // No margins, because ItemsExtent adds up the gadgets alone and its sum is used as the length of
  // the bar.
  hItems_->SetMargins(none);
  vBar_ = new TScrollBar(this, kPaneVScroll, 0, 0, 0, 0, false);
  vBar_->LineMagnitude = kLineStep;
  vBar_->PageMagnitude = kPageStep;
  vItems_ = new TGadgetWindow(this, TGadgetWindow::Vertical, new TGadgetWindowFont(10));
  vItems_->Attr.Id = kPaneVItems;
  vItems_->Attr.Style &= ~WS_BORDER;
  vItems_->SetShrinkWrap(true, false);
  vItems_->SetMargins(none);
  frame_ = new PaneFrame(this);
  // Last, so the window is given a pane whose bars and frame are already there.
  if (window_) window_->AttachPane(this);
}

RDocPane::~RDocPane() {
  // window_ is null here when the window went first and called ForgetWindow, so a window being
  // destroyed is not called back.
  if (window_) window_->DetachPane(this);
}

TWindow* RDocPane::GetViewWindow() const { return view_; }

void RDocPane::AttachView(RDocView* view) { view_ = view; }

void RDocPane::DetachView(RDocView* view) {
  // A view that has already been replaced by a later AttachView must not clear the pointer to its
  // successor.
  if (view_ == view) view_ = nullptr;
}

void RDocPane::SetupWindow() {
  TWindow::SetupWindow();
  // LayoutAll passes over parts without a handle, so it runs after the base class's setup.
  LayoutAll();
}

// Sums the gadget widths of a horizontal bar or the heights of a vertical one: two gadgets 20 wide
// give 40. A missing or empty bar gives 0.
int RDocPane::ItemsExtent(TGadgetWindow* bar, bool horizontal) const {
  int sum = 0;
  if (!bar) return 0;
  for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) {
    const TRect b = g->GetBounds();
    sum += horizontal ? b.Width() : b.Height();
  }
  return sum;
}

// Gathers every measurement afresh on each call and lets PanePartRect work out the rectangle, in
// client coordinates of the pane. Nothing is cached, so a change of the rulers, the centring or
// the view's size shows in the next call.
void RDocPane::GetLayout(int part, HWND& insertAfter, TRect& rect, UINT& flags) {
  PaneMetrics m;
  ::GetClientRect(GetHandle(), &m.client);
  m.hScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  m.vScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  m.hArrowWidth = ::GetSystemMetrics(SM_CXHSCROLL);
  m.hItemsWidth = ItemsExtent(hItems_, true);
  m.vItemsHeight = ItemsExtent(vItems_, false);
  m.rulers = GetFrameworkHost().RulersShown();
  m.centring = GetFrameworkHost().CenterPicture();
  m.maximised = window_ && window_->IsZoomed();
  m.haveView = frame_ && view_ && view_->GetHandle();
  if (m.haveView) {
    RECT vr;
    ::GetWindowRect(view_->GetHandle(), &vr);
    // The outer size of the view, from its window rectangle, so any border it has is counted.
    m.view = {vr.right - vr.left, vr.bottom - vr.top};
  }
  insertAfter = nullptr;
  flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // The frame goes below its siblings. SWP_NOZORDER has to be dropped for that, since with it
  // insertAfter would be ignored.
  if (part == kPaneFrame && m.haveView) {
    insertAfter = HWND_BOTTOM;
    flags = SWP_NOACTIVATE;
  }
  rect = PanePartRect(part, m);
}

// Places all five parts in one batch, so that the siblings move together, then brings the scroll
// bars and rulers into line with the new frame. Without a pane handle it does nothing.
void RDocPane::LayoutAll() {
  if (!GetHandle()) return;
  TWindow* parts[] = {hBar_, hItems_, vBar_, vItems_, frame_};
  const int ids[] = {kPaneHScroll, kPaneHItems, kPaneVScroll, kPaneVItems, kPaneFrame};
  HDWP batch = ::BeginDeferWindowPos(5);
  for (int i = 0; i < 5; ++i) {
    if (!parts[i] || !parts[i]->GetHandle()) continue;
    // Without a view there is nothing for the frame to clip, so it stays where it is.
    if (ids[i] == kPaneFrame && !view_) continue;
    HWND after;
    TRect r;
    UINT flags;
    GetLayout(ids[i], after, r, flags);
    if (batch) {
      // The returned handle can differ from the one passed in and replaces it. If it is null, the
      // batch is gone: nothing more is added and it is not ended.
      batch = ::DeferWindowPos(batch, parts[i]->GetHandle(), after, r.left, r.top, r.Width(),
                               r.Height(), flags);
    }
  }
  if (batch) ::EndDeferWindowPos(batch);
  // Only after the batch has ended, because both calls measure the frame where it really stands.
  LayoutScrollBars();
  PlaceRulers();
  // From here on EvSize and Relayout act. Until now they returned at once, so messages sent during
  // creation cannot start a layout.
  laidOut_ = true;
}

// The view calls this whenever it has moved or changed size. Only the frame depends on the view,
// so the bars keep their places. LayoutScrollBars may move the view and so lead back here; that
// ends once the view and the bars agree.
void RDocPane::Relayout() {
  if (!laidOut_ || !view_ || !frame_ || !frame_->GetHandle()) return;
  HWND after;
  TRect want;
  UINT flags;
  GetLayout(kPaneFrame, after, want, flags);
  RECT now;
  ::GetWindowRect(frame_->GetHandle(), &now);
  ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&now, 2);
  // The frame is moved only when its rectangle differs, which spares needless size messages and
  // repainting.
  if (!::EqualRect(&now, &want)) {
    ::SetWindowPos(frame_->GetHandle(), after, want.left, want.top, want.Width(), want.Height(),
                   flags);
  }
  LayoutScrollBars();
  PlaceRulers();
}

// Derives both axes from the frame's client size, the view's size and the view's offset in the
// frame. A view scrolled by 300 stands at -300, so bar position and offset have opposite signs.
void RDocPane::LayoutScrollBars() {
  if (!view_ || !frame_ || !view_->GetHandle() || !frame_->GetHandle()) return;
  RECT fr, vr;
  ::GetClientRect(frame_->GetHandle(), &fr);
  ::GetWindowRect(view_->GetHandle(), &vr);
  POINT pos{vr.left, vr.top};
  ::ScreenToClient(frame_->GetHandle(), &pos);
  const ScrollAxis h = ScrollAxisFor(fr.right, vr.right - vr.left, pos.x);
  const ScrollAxis v = ScrollAxisFor(fr.bottom, vr.bottom - vr.top, pos.y);
  ApplyAxis(hBar_, h);
  ApplyAxis(vBar_, v);
  const int px = hBar_ && hBar_->GetHandle() ? ::GetScrollPos(hBar_->GetHandle(), SB_CTL) : 0;
  const int py = vBar_ && vBar_->GetHandle() ? ::GetScrollPos(vBar_->GetHandle(), SB_CTL) : 0;
  // The position the bar accepted wins. If a view scrolled to 300 shrinks until it fits, the bar
  // reports 0 and the view is moved back to the origin.
  if (px != -pos.x || py != -pos.y) {
    ::SetWindowPos(view_->GetHandle(), nullptr, -px, -py, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Moves the view so that the point (x, y) of it lies at the frame's top left corner, as far as the
// bars' ranges allow. Moving the view sends WM_MOVE, so Relayout runs before the bars are set
// below.
void RDocPane::ScrollTo(int x, int y, bool repaintNow) {
  if (!view_ || !view_->GetHandle()) return;
  auto clampFor = [](TScrollBar* bar, int wanted) {
    // An axis without a bar cannot be scrolled and stays at 0.
    if (!bar || !bar->GetHandle()) return 0;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(bar->GetHandle(), SB_CTL, &si);
    // The page counts against the range: with a range of 0 to 1999 and a page of 400 the last
    // position is 1600.
    return ClampScrollPos(wanted, si.nMin, si.nMax, (int)si.nPage);
  };
  x = clampFor(hBar_, x);
  y = clampFor(vBar_, y);
  ::SetWindowPos(view_->GetHandle(), nullptr, -x, -y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (hBar_ && hBar_->GetHandle()) ::SetScrollPos(hBar_->GetHandle(), SB_CTL, x, TRUE);
  if (vBar_ && vBar_->GetHandle()) ::SetScrollPos(vBar_->GetHandle(), SB_CTL, y, TRUE);
  // Paints at once instead of waiting for the message loop, so the picture keeps up with the
  // thumb. The pane itself needs this only for the rulers, which its own Paint draws.
  if (repaintNow) {
    if (frame_ && frame_->GetHandle()) ::UpdateWindow(frame_->GetHandle());
    if (GetFrameworkHost().RulersShown()) ::UpdateWindow(GetHandle());
  }
}

// Reads the new position from the bars, not from the message. Both axes go to ScrollTo, the
// unmoved one with its present value.
void RDocPane::ScrollNotify(TScrollBar* bar, UINT code) {
  if (code > SB_BOTTOM) return;  // SB_ENDSCROLL and others
  if (code == SB_THUMBPOSITION && bar && bar->GetHandle()) {
    ::InvalidateRect(bar->GetHandle(), nullptr, TRUE);
  }
  const int x = hBar_ && hBar_->GetHandle() ? ::GetScrollPos(hBar_->GetHandle(), SB_CTL) : 0;
  const int y = vBar_ && vBar_->GetHandle() ? ::GetScrollPos(vBar_->GetHandle(), SB_CTL) : 0;
  ScrollTo(x, y, true);
}

void RDocPane::EvHScroll(UINT code, UINT pos, HWND ctl) {
  TWindow::EvHScroll(code, pos, ctl);  // the bar moves its own thumb first
  // Only the pane's own bar counts; scroll messages of other controls end with the base class.
  if (hBar_ && ctl == hBar_->GetHandle()) ScrollNotify(hBar_, code);
}

void RDocPane::EvVScroll(UINT code, UINT pos, HWND ctl) {
  TWindow::EvVScroll(code, pos, ctl);
  if (vBar_ && ctl == vBar_->GetHandle()) ScrollNotify(vBar_, code);
}

void RDocPane::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  // Size messages that arrive before the first layout are ignored, since SetupWindow lays
  // everything out.
  if (laidOut_) LayoutAll();
}

void RDocPane::EvSetFocus(HWND lost) {
  TWindow::EvSetFocus(lost);
  // The pane takes no keys itself and passes the keyboard on to the view.
  if (view_ && view_->GetHandle()) ::SetFocus(view_->GetHandle());
}

void RDocPane::EvLButtonDown(UINT modKeys, const TPoint& p) {
  if (ClickRulerUnit(p)) return;
  TWindow::EvLButtonDown(modKeys, p);
}

// Searches the horizontal bar first. The first gadget with the id settles the result, so if that
// gadget is not an RDocItem the answer is null and the search does not go on.
RDocItem* RDocPane::FindItem(int id) {
  for (TGadgetWindow* bar : {hItems_, vItems_}) {
    if (!bar) continue;
    for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) {
      if (g->GetId() == id) return dynamic_cast<RDocItem*>(g);
    }
  }
  return nullptr;
}

void RDocPane::AddItem(RDocItem* item, bool horizontal) {
  TGadgetWindow* bar = horizontal ? hItems_ : vItems_;
  if (!bar || !item) return;
  bar->Insert(*item);
  // Before the bar's window exists the item is only inserted; afterwards the bar must be laid out
  // again to give it a place.
  if (bar->GetHandle()) bar->LayoutSession();
}

// The visible part in the view's own client coordinates. A view scrolled to (300, 200) in a frame
// of 400 x 300 gives (300, 200, 700, 500). The result is empty when a window is missing or nothing
// overlaps.
TRect RDocPane::GetVisibleRect() {
  TRect out;
  out.SetEmpty();
  if (!view_ || !view_->GetHandle() || !frame_ || !frame_->GetHandle()) return out;
  RECT vr, fr;
  ::GetClientRect(view_->GetHandle(), &vr);
  ::GetClientRect(frame_->GetHandle(), &fr);
  ::MapWindowPoints(frame_->GetHandle(), view_->GetHandle(), (POINT*)&fr, 2);
  if (!::IntersectRect(&out, &vr, &fr)) out.SetEmpty();
  return out;
}

bool RDocPane::AutoScrollAtCursor() {
  TPoint c;
  ::GetCursorPos(&c);
  return AutoScrollAt(c);
}

// Returns true when the point is inside the frame or there is no frame, and false when it is
// outside, even if the view was already at its end and could not move.
bool RDocPane::AutoScrollAt(const TPoint& screenPoint) {
  if (!frame_ || !frame_->GetHandle()) return true;
  POINT c = screenPoint;
  ::ScreenToClient(frame_->GetHandle(), &c);
  RECT fr;
  ::GetClientRect(frame_->GetHandle(), &fr);
  if (::PtInRect(&fr, c)) return true;
  const int px = hBar_ && hBar_->GetHandle() ? ::GetScrollPos(hBar_->GetHandle(), SB_CTL) : 0;
  const int py = vBar_ && vBar_->GetHandle() ? ::GetScrollPos(vBar_->GetHandle(), SB_CTL) : 0;
  // The step grows with the distance but not beyond a page: from 300, a point 25 pixels left of
  // the frame leads to 280, and one 2000 pixels left takes off just 100.
  const int dx = AutoScrollStep(c.x, fr.left, fr.right, hBar_ ? hBar_->LineMagnitude : kLineStep,
                                hBar_ ? hBar_->PageMagnitude : kPageStep);
  const int dy = AutoScrollStep(c.y, fr.top, fr.bottom, vBar_ ? vBar_->LineMagnitude : kLineStep,
                                vBar_ ? vBar_->PageMagnitude : kPageStep);
  ScrollTo(px + dx, py + dy, true);
  return false;
}

void RDocPane::PlaceRulers() {
  if (!frame_ || !view_ || !frame_->GetHandle() || !view_->GetHandle()) return;
  if (GetFrameworkHost().RulersShown()) {
    RECT fr;
    ::GetWindowRect(frame_->GetHandle(), &fr);
    ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&fr, 2);
    // A strip 16 pixels high, ending 5 above the frame and reaching 5 past it on both sides. A
    // frame with left 30, top 30 and right 430 gives (25, 9, 435, 25).
    hRuler_.SetRect(TRect(fr.left - 5, fr.top - 21, fr.right + 5, fr.top - 5));
    if (vBar_ && vBar_->GetHandle()) {
      RECT br;
      ::GetWindowRect(vBar_->GetHandle(), &br);
      ::MapWindowPoints(nullptr, GetHandle(), (POINT*)&br, 2);
      hRuler_.SetRightLimit(br.left);
    }
    vRuler_.SetRect(TRect(fr.left - 21, fr.top - 5, fr.left - 5, fr.bottom + 5));
    // Measured only after the rectangles and the right limit are set.
    hRuler_.Measure();
    vRuler_.Measure();
  } else {
    // Clearing empties the rectangles, by which ClickRulerUnit knows that there is nothing to
    // click.
    hRuler_.Clear();
    vRuler_.Clear();
  }
  ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

// A full refresh also places or clears the rulers, as needed after they are switched. Otherwise
// they keep their rectangles and are only measured again.
void RDocPane::Refresh(bool full) {
  if (!frame_ || !view_) return;
  if (full) {
    PlaceRulers();
  } else if (GetFrameworkHost().RulersShown()) {
    hRuler_.Measure();
    vRuler_.Measure();
    ::InvalidateRect(GetHandle(), nullptr, FALSE);
  }
}

void RDocPane::RefreshAll() {
  if (!GetHandle()) return;
  ::RedrawWindow(GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Takes positions in the view's pixels; PaneRuler::kNoMark removes a mark.
void RDocPane::SetRulerMarks(int x, int y) {
  if (!GetFrameworkHost().RulersShown()) return;
  hRuler_.MoveMark(x);
  vRuler_.MoveMark(y);
}

// Returns true when the click was used up, so that EvLButtonDown does not pass it on.
bool RDocPane::ClickRulerUnit(const TPoint& point) {
  if (!GetFrameworkHost().RulersShown() || hRuler_.GetRect().IsEmpty()) return false;
  const TRect hit = hRuler_.UnitHitArea();
  if (!::PtInRect(&hit, point)) return false;
  // The unit runs 0, 1, 2 and back to 0. It belongs to the host, not to this pane, so the other
  // panes have to follow.
  GetFrameworkHost().SetRulerUnit((GetFrameworkHost().RulerUnit() + 1) % 3);
  // Every image window measures and redraws its rulers in the new unit.
  if (RDocAppl* app = application_) {
    for (int i = 0; RDocData* doc = app->DocumentAt(i); ++i) {
      for (int j = 0; RDocWind* w = doc->WindowAt(j); ++j) {
        if (RDocPane* pane = w->GetPane()) pane->Refresh(true);
      }
    }
  } else {
    Refresh(true);
  }
  return true;
}

// Always starts from the constants, so calls do not add up: 3 gives steps of 30 and 300, and 1
// afterwards gives 10 and 100 again. AutoScrollAt uses the same values.
void RDocPane::SetScrollUnit(int n) {
  for (TScrollBar* bar : {hBar_, vBar_}) {
    if (!bar) continue;
    bar->LineMagnitude = kLineStep * n;
    bar->PageMagnitude = kPageStep * n;
  }
}

void RDocPane::ShowScrollBars(bool show) {
  for (TScrollBar* bar : {hBar_, vBar_}) {
    if (bar && bar->GetHandle()) ::ShowWindow(bar->GetHandle(), show ? SW_SHOWNA : SW_HIDE);
  }
}

void RDocPane::ShowItemBars() {
  if (hItems_ && hItems_->GetHandle()) hItems_->LayoutSession();
  ShowScrollBars(true);
}

// Fills the background that the constructor told the base class to leave alone. The one-shot mode
// is asked first and so overrides both colour schemes.
void RDocPane::Paint(TDC& dc, bool, TRect& rect) {
  FrameworkHost& host = GetFrameworkHost();
  COLORREF fill;
  if (host.OneShotMode()) {
    fill = host.PictureSurround(true);
  } else if (host.GreyScheme()) {
    fill = kGreySurround;
  } else if (host.DarkScheme()) {
    fill = RGB(0, 0, 0);
  } else {
    fill = ::GetSysColor(COLOR_BTNFACE);
  }
  {
    ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(fill));
    ::FillRect(dc, &rect, brush.Get());
  }
  if (host.OneShotMode() || !host.RulersShown()) return;
  // The rulers are drawn straight onto the pane, so they have to come after the fill.
  hRuler_.Paint(dc, rect);
  vRuler_.Paint(dc, rect);
}
