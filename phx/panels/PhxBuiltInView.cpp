/*
 * Runs a resizable area holding two picture viewers, one beside or above the other. The view owns
 * the area's height and the splitter inside it owns the division between the viewers, kept as the
 * percentage of viewer 0. Program-wide functions reach the area through gView, and a request to
 * show photos passes through ShowPairFollowing and ShowPair to ShowEntry, which fills a pane
 * first, then adjusts the share and opens the area if it is closed. Both drags work alike: a press
 * creates a PhxDrawSplitter, and its registered message brings back the final position, which
 * becomes a height or a share.
 */
#include "phx/panels/PhxBuiltInView.h"

#include <algorithm>

#include "phx/core/base/PhxIds.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/BarDrawing.h"
#include "phx/controls/PhxDrawSplitter.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/PhxLocks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/panels/PhxQView.h"
#include "phx/panels/ViewerLayouts.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TDecoratedFrame.h"

namespace {

// Thickness in pixels of both drag strips: the one along the top of the area and the one between
// the viewers.
constexpr int kGap = 3;
// A press this many pixels to either side of an edge still counts as a press on it, even when it
// lands inside a viewer.
constexpr int kEdgeSlack = 5;
// A height drag that ends below this closes the area: 23 becomes 0, while 24 stays.
constexpr int kMinimumHeight = 24;

PhxBuiltInView* gView = nullptr;

// The result is in the parent's client coordinates, which SetWindowPos expects for a child window.
RECT ChildRect(HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool Near(int v, int edge) { return v >= edge - kEdgeSlack && v <= edge + kEdgeSlack; }

void PaintFrameBackground(HWND window, HDC dc) {
  RECT r;
  ::GetClientRect(window, &r);
  // The frame background runs on from the main window without a seam.
  POINT origin{0, 0};
  HWND main = GetMainWindowHandle();
  // Without a main window the origin stays at 0,0 and the background starts at this window's own
  // corner.
  if (main) ::MapWindowPoints(window, main, &origin, 1);
  PaintPaneBackground(dc, r, origin);
}

}  // namespace

// ---- arithmetic ---------------------------------------------------------------------------

void SplitViewerRects(const RECT& c, int share, int orientation, RECT& first, RECT& second) {
  // Both start as the whole client area, so only the edges at the division need to move. With a
  // width of 200 and a share of 50, the first spans 0 to 100 and the second 103 to 200.
  first = second = c;
  if (orientation == 1) {
    const int b = c.left + (c.right - c.left) * share / 100;
    first.right = b;
    // At share 0 the first viewer is empty and the gap is dropped too, so the second gets the full
    // width.
    second.left = b == c.left ? c.left : b + kGap;
    // At share 100 the gap would push the left edge past the right one, 203 against 200. Moving
    // the right edge along makes the rectangle empty instead of negative.
    if (second.left > c.right) second.right = second.left;
  } else {
    const int b = c.top + (c.bottom - c.top) * share / 100;
    first.bottom = b;
    second.top = b == c.top ? c.top : b + kGap;
    if (second.top > c.bottom) second.bottom = second.top;
  }
}

// Inverse of SplitViewerRects, turning the start of the gap into a percentage. Adding half the
// size rounds to the nearest: 200 of 300 gives 20150 / 300 = 67, where plain division would give
// 66.
int ShareFromGap(int p, int start, int size) {
  if (size <= 0) return 0;
  const int share = ((p - start) * 100 + size / 2) / size;
  return std::clamp(share, 0, 100);
}

// Tells whether remembered pointers still belong to the catalog. The album's items are read only
// after the album itself has been found in the list, and the entry is only compared, so keep this
// order.
bool IsEntryInCatalog(PhxData* catalog, PhxCategory* album, PhxItemInfo* entry) {
  if (!catalog || !album || !entry) return false;
  bool found = false;
  for (obj_list_item* a = catalog->Albums().First(); a && !found; a = a->Next())
    found = a == static_cast<obj_list_item*>(album);
  if (!found) return false;
  for (obj_list_item* e = album->Items().First(); e; e = e->Next())
    if (e == static_cast<obj_list_item*>(entry)) return true;
  return false;
}

// Puts record values beside the two pointers, so a change to the same entry can be told from the
// key. If either pointer is null, these values keep their defaults.
DisplayKey DisplayKey::Of(PhxCategory* album, PhxItemInfo* entry) {
  DisplayKey k;
  k.album = album;
  k.entry = entry;
  if (album && entry) {
    const ItemRecord& r = entry->Record();
    // The bits are masked but not shifted, so the value is 0, 8, 16 or 24.
    k.rotation = static_cast<int32_t>(r.flags & 0x18);
    if (!entry->IsPart()) {
      k.fileTime = r.time;
      k.fileDate = r.date;
    }
    k.name = r.name;
  }
  return k;
}

// ---- program-wide services ------------------------------------------------------------------

PhxBuiltInView* GetBuiltInView() { return gView && gView->HWindow ? gView : nullptr; }

// Yields null if the link, its callback or the window handle is missing, and also if the window is
// not a PhxPane.
PhxPane* ActiveAlbumPane() {
  const PhxAppLink* link = GetAppLink();
  if (!link || !link->currentAlbumPane) return nullptr;
  HWND h = link->currentAlbumPane();
  return h ? dynamic_cast<PhxPane*>(TWindow::GetWindowPtr(h)) : nullptr;
}

// The focus has to be on the main window or inside it, no progress may be running, and no window
// of this thread may hold the mouse, as during a drag.
bool ViewerMayAct() {
  HWND main = GetMainWindowHandle();
  HWND focus = ::GetFocus();
  if (!main || !focus || (focus != main && !::IsChild(main, focus))) return false;
  return !Progress::IsActive() && !::GetCapture();
}

// Marked items win over the focus. One mark leaves second null, and marks after the second are
// ignored.
void ViewerPairOf(PhxPane* pane, PhxItemInfo*& first, PhxItemInfo*& second) {
  first = second = nullptr;
  if (!pane) return;
  std::vector<PhxItemInfo*> marked;
  pane->MarkedItems(marked);
  if (!marked.empty()) {
    first = marked[0];
    if (marked.size() > 1) second = marked[1];
    return;
  }
  first = pane->Entry(pane->FocusIndex());
  // If the focus index yields no entry, the first entry of the pane stands in; first stays null if
  // that fails too.
  if (!first) first = pane->Entry(0);
}

void BuiltInViewerShowEntry(int n, PhxCategory* album, PhxItemInfo* entry) {
  if (PhxBuiltInView* v = GetBuiltInView()) v->ShowEntry(n, album, entry);
}

void BuiltInViewerShowPair(PhxCategory* album, PhxItemInfo* e1, PhxItemInfo* e2) {
  if (PhxBuiltInView* v = GetBuiltInView()) v->ShowPairFollowing(album, e1, e2);
}

void SetBuiltInViewerCurrent(PhxPane* pane, int index) {
  if (PhxBuiltInView* v = GetBuiltInView()) v->SetCurrent(pane, index);
}

// Returns true once a show request was made. Shift picks viewer 0 and is tested before Ctrl, which
// picks viewer 1; with neither key, DefaultViewer decides.
bool BuiltInViewerSync() {
  PhxBuiltInView* v = GetBuiltInView();
  PhxPane* pane = ActiveAlbumPane();
  if (!v || !pane || !pane->Album()) return false;
  int target = v->DefaultViewer();
  if (::GetKeyState(VK_SHIFT) < 0)
    target = 0;
  else if (::GetKeyState(VK_CONTROL) < 0)
    target = 1;
  PhxItemInfo *first, *second;
  ViewerPairOf(pane, first, second);
  if (!first) return false;
  // The first entry goes to the target viewer and the second to the other. With a single entry the
  // other argument is null, and ShowPair then leaves that viewer as it is.
  if (target == 0)
    BuiltInViewerShowPair(pane->Album(), first, second);
  else
    BuiltInViewerShowPair(pane->Album(), second, first);
  return true;
}

// Returns 1 if it opened the area, and 0 if there is none or it is already shown.
int OpenBuiltInViewerArea(int n, int share, int height) {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v || IsBuiltInViewerShown()) return 0;
  // If a layout was reapplied, no height is set here, only the share.
  if (ReapplyViewerLayout()) {
    v->Splitter()->SetShare(n, share);
    return 1;
  }
  // Without a given height the area takes a quarter of the parent's client height, for example 200
  // of 800.
  if (height <= 0) {
    RECT r{};
    ::GetClientRect(::GetParent(v->HWindow), &r);
    height = (r.bottom - r.top) / 4;
  }
  v->SetHeight(height);
  v->Splitter()->SetShare(n, share);
  return 1;
}

void CloseBuiltInViewer(int n) { BuiltInViewerShowEntry(n, nullptr, nullptr); }

// The two shares add up to 100, so viewer 1 gets the remainder of the splitter's value. Without an
// area the answer is 100.
int BuiltInViewerShare(int n) {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v) return 100;
  return n == 0 ? v->Splitter()->Share() : 100 - v->Splitter()->Share();
}

// Returns -1 without an area, 1 for a bar at the bottom and 0 otherwise. Viewer 0 speaks for both,
// since the setter below gives them the same position.
int GetBuiltInViewerBarPosition() {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v) return -1;
  return v->Splitter()->Viewer(0)->IsBarAtBottom() ? 1 : 0;
}

void SetBuiltInViewerBarPosition(int position) {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v) return;
  v->Splitter()->Viewer(0)->SetBarPosition(position);
  v->Splitter()->Viewer(1)->SetBarPosition(position);
}

// Closing sets the height to 0 but keeps the window, so an empty rectangle is what marks the area
// as closed.
bool IsBuiltInViewerShown() {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v || !::IsWindow(v->HWindow)) return false;
  RECT r;
  ::GetWindowRect(v->HWindow, &r);
  return !::IsRectEmpty(&r);
}

// The current item is that of the viewer holding the keyboard focus, directly or in a child
// window; if neither holds it, the result is null.
PhxItemInfo* BuiltInViewerCurrentItem() {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v) return nullptr;
  for (int n = 0; n < 2; ++n) {
    PhxBuiltInWindow* w = v->Splitter()->Viewer(n);
    HWND focus = ::GetFocus();
    if (w->HWindow && focus && (focus == w->HWindow || ::IsChild(w->HWindow, focus)))
      return w->Pane()->LiveEntry();
  }
  return nullptr;
}

void BuiltInViewerRefresh() {
  PhxBuiltInView* v = GetBuiltInView();
  if (!v || !v->HWindow || !::IsWindow(v->HWindow)) return;
  for (int n = 0; n < 2; ++n) {
    PhxBuiltInWindow* w = v->Splitter()->Viewer(n);
    if (!w || !w->Bar()) continue;
    w->Bar()->ApplyDesignColours();
    w->Bar()->LoadDesignImages();
  }
}

bool BuiltInViewerCanEdit() {
  PhxItemInfo* e = BuiltInViewerCurrentItem();
  return e && !e->IsPart();
}

// The saved height is the one EvSizeMsg stored last. A negative value becomes 0, which starts the
// area closed.
TWindow* MakeBuiltInView(TWindow* frame, PhxData* catalog) {
  const int32_t saved = GetGeneralSettingsA().viewerSetting;
  return new PhxBuiltInView(frame, catalog, saved < 0 ? 0 : saved);
}

// ---- the area -------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxBuiltInView, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotifyMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_REGISTERED("PhxDrawSplitter_Done", EvDragDone),
END_RESPONSE_TABLE;

PhxBuiltInView::PhxBuiltInView(TWindow* frame, PhxData* catalog, int height)
    : TWindow(frame, nullptr), frame_(frame), catalog_(catalog) {
  Attr.Id = kId;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  Attr.H = height;
  SetBkgndColor(TColor(::GetSysColor(COLOR_BTNFACE)));
  splitter_ = new PhxBuiltInSplitter(this, catalog);
  gView = this;
}

PhxBuiltInView::~PhxBuiltInView() {
  // Clears the pointer only if it still names this object, so that a view constructed later stays
  // reachable.
  if (gView == this) gView = nullptr;
  delete drag_;
}

void PhxBuiltInView::SetupWindow() {
  TWindow::SetupWindow();
  ViewerSettingsBlock& b = GetViewerSettingsBlock();
  splitter_->PaneOf(0)->ApplySettings(b.viewer[0]);
  splitter_->PaneOf(1)->ApplySettings(b.viewer[1]);
  // The setting holds the share of viewer 1: a stored 30 gives viewer 0 a share of 70.
  // CleanupWindow makes the reverse conversion.
  splitter_->SetShare(1, b.share2);
  ::SetClassLongPtrA(HWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(::LoadCursorA(nullptr, IDC_SIZENS)));
}

void PhxBuiltInView::CleanupWindow() {
  GetViewerSettingsBlock().share2 = 100 - splitter_->Share();
  TWindow::CleanupWindow();
}

void PhxBuiltInView::Paint(TDC& dc, bool, TRect&) { PaintFrameBackground(HWindow, dc.GetHDC()); }

int PhxBuiltInView::Height() const {
  if (!HWindow) return Attr.H;
  RECT r;
  ::GetWindowRect(HWindow, &r);
  return r.bottom - r.top;
}

LRESULT PhxBuiltInView::EvSizeMsg(WPARAM wp, LPARAM lp) {
  DefaultProcessing();
  const int w = LOWORD(lp), h = HIWORD(lp);
  // The splitter starts below the top strip, which stays uncovered so that presses there reach
  // this window and start a height drag. At height 0 the maximum prevents a height of -3.
  if (splitter_->HWindow)
    ::SetWindowPos(splitter_->HWindow, nullptr, 0, kGap, w, std::max(0, h - kGap),
                   SWP_NOZORDER | SWP_NOACTIVATE);
  // Every size change is recorded, including 0 for a closed area.
  GetGeneralSettingsA().viewerSetting = h;
  (void)wp;
  return 0;
}

// The bottom edge stays in place and the top moves: with the bottom at 600, a height of 200 puts
// the top at 400. Before the window exists, only the creation height changes.
void PhxBuiltInView::SetHeight(int height) {
  if (!HWindow) {
    Attr.H = height;
    return;
  }
  RECT r = ChildRect(HWindow);
  ::SetWindowPos(HWindow, nullptr, r.left, r.bottom - height, r.right - r.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  Relayout();
}

void PhxBuiltInView::Relayout() {
  if (auto* frame = dynamic_cast<TDecoratedFrame*>(frame_)) frame->Layout();
}

// The viewer with the focus wins. Otherwise the larger one is chosen, and an even 50 goes to
// viewer 0.
int PhxBuiltInView::DefaultViewer() const {
  HWND focus = ::GetFocus();
  auto holds = [&](int n) {
    HWND w = splitter_->Viewer(n)->HWindow;
    return w && focus && (focus == w || ::IsChild(w, focus));
  };
  if (holds(0)) return 0;
  if (holds(1) || splitter_->Share() < 50) return 1;
  return 0;
}

void PhxBuiltInView::ShowEntry(int n, PhxCategory* album, PhxItemInfo* entry) {
  n = n ? 1 : 0;
  PhxBuiltInPane* mine = splitter_->PaneOf(n);
  PhxBuiltInPane* other = splitter_->PaneOf(1 - n);
  // A null album or entry empties this viewer. The other one takes the whole area if it has a
  // picture or any share; only when it has neither does the area close. Emptying both in turn
  // therefore ends at height 0.
  if (!album || !entry) {
    mine->Clear();
    const int s = BuiltInViewerShare(1 - n);
    if (other->HasPicture() || s != 0) {
      splitter_->SetShare(1 - n, 100);
    } else {
      other->Clear();
      SetHeight(0);
    }
    return;
  }
  mine->ShowEntry(album, entry);
  if (other->HasPicture()) {
    // A viewer squeezed to 5 percent or less would hardly show its new photo, so the area is
    // halved. A larger share is kept as it was.
    if (BuiltInViewerShare(n) <= 5) splitter_->SetShare(n, 50);
  } else {
    splitter_->SetShare(n, 100);
  }
  // Opening may reapply a layout, so the share just chosen is passed along to be set again. Height
  // 0 asks for the default quarter.
  if (!IsBuiltInViewerShown()) OpenBuiltInViewerArea(n, BuiltInViewerShare(n), 0);
}

// A null album empties both viewers, whereas a null entry with an album leaves its viewer
// unchanged.
void PhxBuiltInView::ShowPair(PhxCategory* album, PhxItemInfo* e1, PhxItemInfo* e2) {
  if (!album) {
    ShowEntry(0, nullptr, nullptr);
    ShowEntry(1, nullptr, nullptr);
    return;
  }
  if (e1) ShowEntry(0, album, e1);
  if (e2) ShowEntry(1, album, e2);
}

void PhxBuiltInView::ShowPairFollowing(PhxCategory* album, PhxItemInfo* e1, PhxItemInfo* e2) {
  const bool f1 = splitter_->PaneOf(0)->Follows(), f2 = splitter_->PaneOf(1)->Follows();
  // Swapping makes sense only if both entries are given, one of them is current, and exactly one
  // viewer follows. With both or neither following, the order given stands.
  if (album && album == currentAlbum_ && currentEntry_ && (currentEntry_ == e1 || currentEntry_ == e2) && e1 &&
      e2 && f1 != f2) {
    // The following viewer always receives the photo under the album pane's focus.
    const bool toFirst = currentEntry_ == e1;
    // Example: only viewer 1 follows and e1 is current, so toFirst is true and f1 false; the swap
    // sends e1 to viewer 1.
    if (toFirst != f1) std::swap(e1, e2);
  }
  ShowPair(album, e1, e2);
}

// Hands the entry to both panes as pending and remembers it for ShowPairFollowing, which compares
// these pointers to decide on a swap.
void PhxBuiltInView::SetCurrent(PhxPane* pane, int index) {
  PhxCategory* album = pane ? pane->Album() : nullptr;
  // A pane without a current entry passes a negative index: that is no entry.
  PhxItemInfo* entry = pane && index >= 0 && index < pane->Count() ? pane->Entry(index) : nullptr;
  splitter_->PaneOf(0)->SetPending(album, entry);
  splitter_->PaneOf(1)->SetPending(album, entry);
  currentAlbum_ = album;
  currentEntry_ = entry;
}

void PhxBuiltInView::FullScreen(int n) {
  // The photo opens in a quick viewer of its album of its own; the album pane and the marks
  // the user set there are not touched.
  PhxMonitoringLock lock;
  PhxBuiltInPane* pane = splitter_->PaneOf(n);
  PhxItemInfo* entry = pane->LiveEntry();
  PhxCategory* album = entry ? pane->Shown().album : nullptr;
  PhxQViewManager* viewers = QViewManagerOf(album);
  // The reachability check comes last because it may ask the user, which is pointless if nothing
  // could be opened anyway.
  if (!entry || !viewers || viewers->IsOpening() || !entry->CheckReachable(true)) return;
  // The reachability question pumps messages: the photo may have left meanwhile.
  if (pane->LiveEntry() != entry) return;
  viewers->CloseAll();
  viewers->Open(entry, album);
}

LRESULT PhxBuiltInView::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  // The casts to short keep negative coordinates negative.
  POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  ::ClientToScreen(HWindow, &p);
  BeginHeightDrag(p);
  return 0;
}

// Presses inside child windows are reported here, which lets the top edge be caught a few pixels
// into a viewer. Nothing starts while the mouse is already captured.
LRESULT PhxBuiltInView::EvParentNotifyMsg(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) != WM_LBUTTONDOWN || ::GetCapture()) return DefaultProcessing();
  POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  POINT screen = p;
  ::ClientToScreen(HWindow, &screen);
  const int orientation = splitter_->Orientation();
  for (int n = 0; n < 2; ++n) {
    // Side by side, both viewers touch the top of the area. Stacked, only viewer 0 does, and the
    // top of viewer 1 belongs to the splitter's gap.
    if (n == 1 && orientation != 1) break;
    PhxBuiltInPane* pane = splitter_->PaneOf(n);
    if (!pane->HWindow || !::IsWindowVisible(pane->HWindow)) continue;
    RECT r;
    ::GetWindowRect(pane->HWindow, &r);
    if (r.right > r.left && screen.x >= r.left && screen.x < r.right && Near(screen.y, r.top)) {
      BeginHeightDrag(screen);
      break;
    }
  }
  return DefaultProcessing();
}

// A splitter drag within limits, started at the bar; none when its window cannot be made.
static PhxDrawSplitter* StartSplitterDrag(TWindow* owner, TWindow* target, bool vertical, const RECT& limits,
                                          POINT screen, const RECT& bar) {
  PhxDrawSplitter* drag = nullptr;
  try {
    drag = new PhxDrawSplitter(owner, target, vertical);
    drag->SetLimits(limits);
    // The throw sends a failed creation through the same cleanup as an exception, so the caller
    // gets either a running drag that it owns or null.
    if (!drag->Create()) throw 0;
    drag->BeginDrag(screen, bar, false);
  } catch (...) {
    delete drag;
    drag = nullptr;
  }
  return drag;
}

void PhxBuiltInView::BeginHeightDrag(POINT screen) {
  // One drag at a time: drag_ stays set until EvDragDone clears it.
  if (drag_ || !frame_ || !frame_->HWindow) return;
  RECT bar;
  ::GetWindowRect(HWindow, &bar);
  RECT limits = bar;
  bar.bottom = bar.top + kGap;
  // The limits reach over the album windows above.
  if (auto* frame = dynamic_cast<TFrameWindow*>(frame_))
    if (TWindow* client = frame->GetClientWindow())
      if (client->HWindow) {
        RECT c;
        ::GetWindowRect(client->HWindow, &c);
        ::UnionRect(&limits, &limits, &c);
      }
  drag_ = StartSplitterDrag(frame_, this, false, limits, screen, bar);
}

// The top is in the parent's coordinates. With the bottom at 600, a top of 450 gives 150, while
// 580 gives 20 and closes the area; a top below the bottom edge closes it as well.
void PhxBuiltInView::FinishHeightDrag(int top) {
  RECT r = ChildRect(HWindow);
  int height = r.bottom - top;
  if (height < kMinimumHeight) height = 0;
  ::SetWindowPos(HWindow, nullptr, r.left, r.bottom - height, r.right - r.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOCOPYBITS);
  ::InvalidateRect(HWindow, nullptr, TRUE);
  Relayout();
}

LRESULT PhxBuiltInView::EvDragDone(WPARAM wp, LPARAM) {
  PhxDrawSplitter* drag = drag_;
  // Cleared before the resize, so the member no longer refers to an object about to be deleted.
  drag_ = nullptr;
  // A zero wp discards the position, but the drag window is still destroyed below. The track
  // rectangle has to be read before that.
  if (drag && wp) {
    POINT p{drag->TrackRect().left, drag->TrackRect().top};
    ::ScreenToClient(::GetParent(HWindow), &p);
    FinishHeightDrag(p.y);
  }
  if (drag) {
    drag->Destroy();
    delete drag;
  }
  return 0;
}

// ---- the splitter ---------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(PhxBuiltInSplitter, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotifyMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_REGISTERED("PhxDrawSplitter_Done", EvDragDone),
END_RESPONSE_TABLE;

PhxBuiltInSplitter::PhxBuiltInSplitter(TWindow* parent, PhxData* catalog) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  SetBkgndColor(TColor(::GetSysColor(COLOR_BTNFACE)));
  viewers_[0] = new PhxBuiltInWindow(this, 778, catalog);
  viewers_[1] = new PhxBuiltInWindow(this, 779, catalog);
  // Each pane refers to the other, so both viewers must exist before they are linked.
  viewers_[0]->Pane()->SetPartner(viewers_[1]->Pane());
  viewers_[1]->Pane()->SetPartner(viewers_[0]->Pane());
}

PhxBuiltInSplitter::~PhxBuiltInSplitter() { delete drag_; }

PhxBuiltInPane* PhxBuiltInSplitter::PaneOf(int n) const { return Viewer(n)->Pane(); }

void PhxBuiltInSplitter::Paint(TDC& dc, bool, TRect&) { PaintFrameBackground(HWindow, dc.GetHDC()); }

void PhxBuiltInSplitter::SetShare(int n, int value) {
  // Only viewer 0's share is stored, so a value of 30 for viewer 1 becomes 70. Without a window
  // Layout returns at once, and the share waits for a later layout.
  share_ = n == 0 ? value : 100 - value;
  share_ = std::clamp<int32_t>(share_, 0, 100);
  Layout();
}

void PhxBuiltInSplitter::Layout() {
  if (!HWindow) return;
  RECT c;
  ::GetClientRect(HWindow, &c);
  // Orientation 1 places the viewers side by side when the area is wider than high; 2 stacks them,
  // also for a square.
  orientation_ = c.right - c.left > c.bottom - c.top ? 1 : 2;
  RECT r[2];
  SplitViewerRects(c, share_, orientation_, r[0], r[1]);
  for (int n = 0; n < 2; ++n)
    if (viewers_[n]->HWindow)
      ::SetWindowPos(viewers_[n]->HWindow, nullptr, r[n].left, r[n].top, r[n].right - r[n].left,
                     r[n].bottom - r[n].top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

LRESULT PhxBuiltInSplitter::EvSizeMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  RECT c;
  ::GetClientRect(HWindow, &c);
  const int orientation = c.right - c.left > c.bottom - c.top ? 1 : 2;
  // This comparison has to come before Layout, which overwrites orientation_. The cursors are
  // changed only when the orientation does.
  if (orientation != orientation_) {
    HCURSOR ns = ::LoadCursorA(nullptr, IDC_SIZENS), we = ::LoadCursorA(nullptr, IDC_SIZEWE);
    // The cursors match what a press near an edge does: side by side, the top edges change the
    // height and the facing edges move the gap; stacked, sizing is vertical throughout.
    if (orientation == 1) {
      PaneOf(0)->SetEdgeCursors(nullptr, we, ns, nullptr);
      PaneOf(1)->SetEdgeCursors(we, nullptr, ns, nullptr);
    } else {
      PaneOf(0)->SetEdgeCursors(nullptr, nullptr, ns, ns);
      PaneOf(1)->SetEdgeCursors(nullptr, nullptr, ns, nullptr);
    }
    ::SetClassLongPtrA(HWindow, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(orientation == 1 ? we : ns));
  }
  Layout();
  return 0;
}

// The point is in the splitter's client coordinates. With a gap from 100 to 103, slack 0 accepts
// 100 to 102 and slack 5 accepts 95 to 107.
bool PhxBuiltInSplitter::NearGap(POINT p, int slack) const {
  RECT a = ChildRect(viewers_[0]->HWindow), b = ChildRect(viewers_[1]->HWindow);
  if (orientation_ == 1) {
    if (p.y < a.top || p.y >= a.bottom) return false;
    return (p.x >= a.right - slack && p.x < b.left + slack);
  }
  if (p.x < a.left || p.x >= a.right) return false;
  return p.y >= a.bottom - slack && p.y < b.top + slack;
}

LRESULT PhxBuiltInSplitter::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  // A press that reaches the splitter itself needs no slack, unlike one reported from inside a
  // viewer.
  if (NearGap(p, 0)) {
    ::ClientToScreen(HWindow, &p);
    BeginDrag(p);
  }
  return 0;
}

LRESULT PhxBuiltInSplitter::EvParentNotifyMsg(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == WM_LBUTTONDOWN && !::GetCapture()) {
    POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
    if (NearGap(p, kEdgeSlack)) {
      ::ClientToScreen(HWindow, &p);
      BeginDrag(p);
    }
  }
  return DefaultProcessing();
}

void PhxBuiltInSplitter::BeginDrag(POINT screen) {
  if (drag_) return;
  HWND main = GetMainWindowHandle();
  TWindow* owner = main ? TWindow::GetWindowPtr(main) : nullptr;
  // The bar is the gap strip, derived from the far edge of viewer 0. It and the limits are then
  // mapped to the screen, since the press position is in screen coordinates too.
  RECT bar = viewers_[0]->HWindow ? ChildRect(viewers_[0]->HWindow) : RECT{};
  if (orientation_ == 1) {
    bar.left = bar.right;
    bar.right += kGap;
  } else {
    bar.top = bar.bottom;
    bar.bottom += kGap;
  }
  ::MapWindowPoints(HWindow, nullptr, reinterpret_cast<POINT*>(&bar), 2);
  RECT limits;
  ::GetClientRect(HWindow, &limits);
  ::MapWindowPoints(HWindow, nullptr, reinterpret_cast<POINT*>(&limits), 2);
  // The main window owns the drag window if it can be found, otherwise the splitter does. The
  // limits confine the drag to the splitter's own area.
  drag_ = StartSplitterDrag(owner ? owner : this, this, orientation_ == 1, limits, screen, bar);
}

// The point is the start of the gap, so its distance from the client edge is the size of viewer 0:
// 50 of 200 gives 25.
void PhxBuiltInSplitter::FinishDrag(POINT p) {
  RECT c;
  ::GetClientRect(HWindow, &c);
  share_ = orientation_ == 1 ? ShareFromGap(p.x, c.left, c.right - c.left)
                             : ShareFromGap(p.y, c.top, c.bottom - c.top);
  Layout();
}

LRESULT PhxBuiltInSplitter::EvDragDone(WPARAM wp, LPARAM) {
  PhxDrawSplitter* drag = drag_;
  drag_ = nullptr;
  if (drag && wp) {
    POINT p{drag->TrackRect().left, drag->TrackRect().top};
    ::ScreenToClient(HWindow, &p);
    FinishDrag(p);
  }
  if (drag) {
    drag->Destroy();
    delete drag;
  }
  return 0;
}
