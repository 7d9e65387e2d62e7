/*
 * Manages the area that shows one album window, or two side by side or stacked with a bar between
 * them. split_ holds the first window's share in ten-thousandths, while the place of a window is
 * read from the draggable edges marked on it. Parent notifications about created and destroyed
 * children keep the window list, the current window and the layout in step. A drag runs in a
 * separate splitter window, whose closing message is turned into a new split_ and a new layout. A
 * split close to either end closes the window that is squeezed out.
 */
#include "phx/core/base/PhxIds.h"
#include "phx/windows/PhxSpace.h"

#include <shellapi.h>

#include <algorithm>

#include "framework/RDocAppl.h"
#include "phx/controls/PhxDrawSplitter.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/controls/PhxSlimBar.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"

namespace {
// While this is null, ShowAlbum builds a plain PhxWind.
AlbumWindowMaker gAlbumWindowMaker = nullptr;

// Cursors of the program's own resources: over a button, moving a horizontal bar, moving a
// vertical bar.
constexpr int kButtonCursor = 4, kHorizontalMoveCursor = 5, kVerticalMoveCursor = 6;

// Indexed by edge number; true marks an edge from which the split can be dragged. kAlone marks
// both edges that FirstWind looks for, so a window filling the area counts as the first in either
// direction. kAloneSecond does the same for SecondWind.
constexpr bool kAlone[4] = {false, false, true, true};
constexpr bool kAloneSecond[4] = {true, true, false, false};
constexpr bool kFirstSideBySide[4] = {false, false, true, false};
constexpr bool kSecondSideBySide[4] = {true, false, false, false};
constexpr bool kFirstStacked[4] = {false, false, false, true};
constexpr bool kSecondStacked[4] = {false, true, false, false};

HINSTANCE SpaceProgramModule() { return ::GetModuleHandleA(nullptr); }

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

void BeginDragFromEdge(PhxSpace* owner, bool vertical) {
  if (owner) owner->BeginSplitDrag(vertical);
}

RDocAppl* ApplicationOf(PhxData* catalog) { return catalog ? catalog->GetApplication() : nullptr; }

}  // namespace

// Turns the centre of the bar into ten-thousandths of the extent: a bar from 396 to 404 in 800 has
// its centre at 400 and gives 5000. The product is taken in 64 bits because it would overflow an
// int from a centre of 214,749 on. Results outside 0 to 10000 are not clamped here; LayoutPair
// takes them to the nearer end.
int SplitPositionFromBar(int barStart, int barEnd, int extent) {
  if (extent <= 0) return 0;
  const int centre = barStart + (barEnd - barStart) / 2;
  return static_cast<int>(static_cast<int64_t>(centre) * 10000 / extent);
}

DEFINE_RESPONSE_TABLE1(PhxSpace, TWindow)
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_PARENTNOTIFY, EvParentNotifyMsg),
  EV_REGISTERED("PhxDrawSplitter_Done", EvSplitDone),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_SETCURSOR, EvSetCursorMsg),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(kAlbumDropMessage, EvAlbumDropMsg),
  EV_COMMAND(CM_COPY_FIRST_TO_SECOND, CmCopyFirstToSecond),
  EV_COMMAND(CM_MOVE_FIRST_TO_SECOND, CmMoveFirstToSecond),
  EV_COMMAND(CM_COPY_SECOND_TO_FIRST, CmCopySecondToFirst),
  EV_COMMAND(CM_MOVE_SECOND_TO_FIRST, CmMoveSecondToFirst),
  EV_COMMAND_ENABLE(CM_COPY_FIRST_TO_SECOND, CeTransfer),
  EV_COMMAND_ENABLE(CM_MOVE_FIRST_TO_SECOND, CeTransfer),
  EV_COMMAND_ENABLE(CM_COPY_SECOND_TO_FIRST, CeTransfer),
  EV_COMMAND_ENABLE(CM_MOVE_SECOND_TO_FIRST, CeTransfer),
END_RESPONSE_TABLE;

PhxSpace::PhxSpace(PhxData* catalog) : TWindow((TWindow*)nullptr, (const char*)nullptr), catalog_(catalog) {
  Attr.Id = kId;
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_GROUP | WS_TABSTOP;
  // The 3-D look: a client edge rather than a border.
  Attr.Style &= ~WS_BORDER;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  windows_.reserve(16);
  splitBar_ = new PhxSpaceSplitBar(this, this);
  slimBar_ = new PhxSlimBar(this, 0);
  slimBar_->SetFrameBackground(true);
}

// EndSplitDrag normally frees the splitter; this covers a space that goes while a drag is still
// running.
PhxSpace::~PhxSpace() {
  if (splitter_) {
    splitter_->Destroy();
    delete splitter_;
  }
}

void PhxSpace::SetupWindow() {
  TWindow::SetupWindow();
  SendMessage(WM_SETCURSOR, (WPARAM)HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// ---- queries ------------------------------------------------------------------------------

PhxWind* PhxSpace::FirstWind() const {
  // The marks are the only record of the place: a marked right or bottom edge makes a window the
  // first, a marked left or top edge the second. Changing marks therefore moves a window to
  // another place for the whole class.
  for (PhxWind* w : windows_)
    if (w->EdgeSlot(PhxWind::kRight).IsSet() || w->EdgeSlot(PhxWind::kBottom).IsSet()) return w;
  return nullptr;
}

PhxWind* PhxSpace::SecondWind() const {
  for (PhxWind* w : windows_)
    if (w->EdgeSlot(PhxWind::kLeft).IsSet() || w->EdgeSlot(PhxWind::kTop).IsSet()) return w;
  return nullptr;
}

// Null starts the walk. A window that is last or not in the list ends it with null.
PhxWind* PhxSpace::NextWind(PhxWind* after) const {
  if (!after) return windows_.empty() ? nullptr : windows_.front();
  auto it = std::find(windows_.begin(), windows_.end(), after);
  if (it == windows_.end() || ++it == windows_.end()) return nullptr;
  return *it;
}

PhxWind* PhxSpace::WindFromHandle(HWND handle) const {
  if (!catalog_ || !handle) return nullptr;
  // The catalog's list is searched rather than windows_, because ChildCreated asks for a window
  // that has not been entered there yet.
  for (RDocWind* w = catalog_->FirstWindow(); w; w = w->listNext)
    if (w->HWindow == handle) return dynamic_cast<PhxWind*>(w);
  return nullptr;
}

PhxWind* PhxSpace::WindOfAlbum(PhxCategory* album) const {
  for (PhxWind* w : windows_)
    if (w->Album() == album) return w;
  return nullptr;
}

PhxCategory* PhxSpace::AlbumForSecondWindow() const {
  if (!catalog_) return nullptr;
  // A remembered album whose window is open already cannot give a second one.
  if (remembered_ && !WindOfAlbum(remembered_)) {
    // The remembered album may have left the catalog since, so its pointer is only compared, and
    // an album is followed only when it is met in the catalog's list.
    for (PhxCategory* a = catalog_->Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      if (a == remembered_ && a->IsShown()) return a;
  }
  // Else the first album the tree shows other than the current one: an album whose removal
  // is still undoable is out of it, and finishing that removal takes the album away.
  PhxCategory* first = nullptr;
  for (PhxCategory* a = catalog_->Albums().First(); a && !first; a = static_cast<PhxCategory*>(a->Next()))
    if (a->IsShown() && !(current_ && current_->Album() == a)) first = a;
  return first;
}

PhxWind* PhxSpace::HeldWind() const {
  if (held_ == 1) return FirstWind();
  if (held_ == 2) return SecondWind();
  return nullptr;
}

TWindow* PhxSpace::ActiveBar() const {
  if (slimInUse_) return slimBar_;
  return splitBar_;
}

// The split is applied to the room left beside the bar, so the bar stays inside the client area at
// both ends. With a width of 808, a bar of 8 and split_ 5000, it runs from 5000 * 800 / 10000 =
// 400 to 408.
TRect PhxSpace::GetSplitBarRect() const {
  TRect r = GetClientRect();
  const int t = slimInUse_ ? kSlimThickness : kSplitThickness;
  if (sideBySide_) {
    r.left = static_cast<int>(static_cast<int64_t>(split_) * (r.Width() - t) / 10000) + r.left;
    r.right = r.left + t;
  } else {
    r.top = static_cast<int>(static_cast<int64_t>(split_) * (r.Height() - t) / 10000) + r.top;
    r.bottom = r.top + t;
  }
  return r;
}

// ---- placing --------------------------------------------------------------------------------

void PhxSpace::SetEdgeMarks(PhxWind* w, const bool pattern[4]) {
  for (int edge = 0; edge < 4; ++edge) {
    PaneEdgeSlot& slot = w->EdgeSlot(edge);
    // The slot is cleared in full, so a window that changes places loses its old marks; otherwise
    // FirstWind and SecondWind could both return it.
    if (!pattern[edge]) {
      slot = PaneEdgeSlot();
      continue;
    }
    const bool vertical = edge == PhxWind::kLeft || edge == PhxWind::kRight;
    slot.owner = this;
    slot.cursor = ::LoadCursorA(SpaceProgramModule(), MAKEINTRESOURCEA(vertical ? kVerticalMoveCursor : kHorizontalMoveCursor));
    slot.callback = BeginDragFromEdge;
  }
}

// Copying the marks hands over the place itself, as well as the cursors and the drag callback.
void PhxSpace::CopyEdgeMarks(PhxWind* from, PhxWind* to) {
  for (int edge = 0; edge < 4; ++edge) to->EdgeSlot(edge) = from->EdgeSlot(edge);
}

// Windows move within the client without changing their z-order.
void PhxSpace::Place(PhxWind* w, const RECT& r, const bool pattern[4]) {
  // A null pattern keeps the place the window has. Marks are set even without a handle, so the
  // place is known before there is anything to move.
  if (pattern) SetEdgeMarks(w, pattern);
  if (w->HWindow)
    ::SetWindowPos(w->HWindow, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void PhxSpace::Fill(PhxWind* w, const bool pattern[4]) { Place(w, GetClientRect(), pattern); }

// Fits the windows to the client area after a change of size, split, direction or bar. A window on
// its own keeps its marks and fills the area, and split_ goes to the end that belongs to its
// place.
void PhxSpace::Layout() {
  PhxWind* first = FirstWind();
  PhxWind* second = SecondWind();
  if (first && second && first != second) {
    LayoutPair(first, second);
  } else if (first) {
    Fill(first, nullptr);
    // At either end LayoutSplitBar keeps the bar hidden, and PlaceNewWind lets the next window
    // replace this one instead of forming a pair.
    split_ = 10000;
  } else if (second) {
    Fill(second, nullptr);
    split_ = 0;
  }
  LayoutSplitBar();
}

void PhxSpace::LayoutPair(PhxWind* first, PhxWind* second) {
  // Up to five percent from an end the smaller window is closed: a split of 500 closes the first,
  // 501 keeps both. The same limits stand in PlaceNewWind and have to agree with these.
  if (split_ <= 500) {
    split_ = 0;
    CloseWind(first);
    // With these marks the remaining window counts as the first from now on, so the next Layout
    // takes split_ from 0 to 10000.
    Fill(second, kAlone);
    return;
  }
  if (split_ >= 9500) {
    split_ = 10000;
    CloseWind(second);
    Fill(first, kAlone);
    return;
  }
  // The bar's rectangle divides the area: in a client 808 wide with the bar at 400 to 408, the
  // first window gets 0 to 400 and the second 408 to 808.
  const TRect b = GetSplitBarRect();
  TRect one = GetClientRect(), two = GetClientRect();
  if (sideBySide_) {
    one.right = b.left;
    two.left = b.right;
    Place(first, one, kFirstSideBySide);
    Place(second, two, kSecondSideBySide);
  } else {
    one.bottom = b.top;
    two.top = b.bottom;
    Place(first, one, kFirstStacked);
    Place(second, two, kSecondStacked);
  }
}

void PhxSpace::LayoutSplitBar() {
  TWindow* bar = ActiveBar();
  // The bar is hidden first and shown again only when there is a pair, so each early return leaves
  // it out of sight.
  if (bar && bar->HWindow) bar->Show(SW_HIDE);
  if (windows_.size() < 2 || split_ < 1 || split_ > 9999) {
    // A hold protects one window of a pair, so it ends when no pair is shown.
    held_ = 0;
    return;
  }
  const TRect b = GetSplitBarRect();
  PhxWind* first = FirstWind();
  PhxWind* second = SecondWind();
  if (!slimInUse_) {
    if (!splitBar_->HWindow) return;
    splitBar_->SetDirection(sideBySide_ != 0);
    splitBar_->MoveWindow(b, true);
    splitBar_->SetFirstAlbum(first ? first->Album() : nullptr);
    splitBar_->SetSecondAlbum(second ? second->Album() : nullptr);
    splitBar_->LayoutSession();
    splitBar_->Show(SW_SHOWNA);
  } else {
    if (!slimBar_->HWindow) return;
    slimBar_->SetVertical(sideBySide_ ? 1 : 0);
    if (sideBySide_)
      slimBar_->SetPosition(b.top, b.top + 8);
    else
      slimBar_->SetPosition(b.left, b.left + 8);
    // The direction is asked for at the click, not when the button is set up. The bar keeps a
    // plain pointer to this space.
    slimBar_->SetButton(1, [](PhxSlimBar*, void* space) {
      auto* s = static_cast<PhxSpace*>(space);
      s->BeginSplitDrag(s->IsSideBySide());
    }, this, SpaceProgramModule(), sideBySide_ ? kVerticalMoveCursor : kHorizontalMoveCursor);
    slimBar_->SetButton(0, [](PhxSlimBar*, void* space) { static_cast<PhxSpace*>(space)->ToggleSlimBar(); }, this,
                        SpaceProgramModule(), kButtonCursor);
    slimBar_->MoveWindow(b, true);
    slimBar_->SetFrameStyle(0);
    slimBar_->Show(SW_SHOWNA);
  }
  SendMessage(WM_SETCURSOR, (WPARAM)HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// Gives a window just created its place, and may close others to make room. It expects w to be in
// windows_ already. With the split near an end w replaces what is shown, beside a single window it
// completes a pair, and with a pair open it takes over one of the two places.
void PhxSpace::PlaceNewWind(PhxWind* w) {
  PhxWind* p = nullptr;
  for (PhxWind* x : windows_)
    if (x != w) {
      p = x;
      break;
    }
  // The window in front until now is kept, because the choice further down needs it after current_
  // has changed.
  PhxWind* const active = current_;
  current_ = w;
  if (!p) {
    Fill(w, kAlone);
    return;
  }
  if (split_ >= 9500) {
    split_ = 10000;
    Fill(w, kAlone);
    // p is the first window other than w, so closing from there on leaves w alone.
    CloseWindsFrom(p, w);
    // Closing a window may pass the focus, and with it the activation, to another one, so w is
    // made current again.
    current_ = w;
    return;
  }
  if (split_ <= 500) {
    split_ = 0;
    Fill(w, kAloneSecond);
    CloseWindsFrom(p, w);
    current_ = w;
    return;
  }
  PhxWind* q = NextWind(p);
  // w is in the list as well and must not be taken for the second of the old pair.
  if (q == w) q = NextWind(q);
  if (!q) {
    // The new window normally goes second; holding Shift puts it first.
    if (KeyDown(VK_SHIFT))
      LayoutPair(w, p);
    else
      LayoutPair(p, w);
  } else {
    // A held place is kept and the other one replaced, whatever keys are down. Without a hold,
    // Shift replaces the first window and Ctrl the second. With neither, the window in front until
    // now goes: with A and B open and A in front, p is A and the new window takes its place; with
    // B in front, q is B and goes instead.
    PhxWind* old;
    if (held_ == 1)
      old = SecondWind();
    else if (held_ == 2 || KeyDown(VK_SHIFT))
      old = FirstWind();
    else if (KeyDown(VK_CONTROL))
      old = SecondWind();
    else if (p != active)
      old = q;
    else
      old = p;
    if (old && old != w) ReplaceWind(old, w);
  }
  current_ = w;
}

// Position and marks must be taken over before the close, because CloseWind deletes the old
// window. For a moment both windows carry the same marks; closing the old one ends that.
void PhxSpace::ReplaceWind(PhxWind* old, PhxWind* w) {
  if (old->HWindow) {
    // GetWindowRect gives screen coordinates, while Place needs them relative to this window's
    // client area.
    TRect r = old->GetWindowRect();
    ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&r), 2);
    Place(w, r, nullptr);
  }
  CopyEdgeMarks(old, w);
  CloseWind(old);
}

// ---- closing ----------------------------------------------------------------------------------

void PhxSpace::Forget(PhxWind* w) {
  // Nothing is freed, and a window no longer in the list does no harm. CloseWind relies on this,
  // since ChildDestroyed may have taken the window out already.
  windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end());
  if (current_ == w) current_ = nullptr;
}

// The window goes at once, as the application closes a document window: its album's
// entries are written and released before the next window is placed.
void PhxSpace::CloseWind(PhxWind* w) {
  if (!w) return;
  if (w->HWindow) {
    // Of the album's viewers and players only the frontmost outlives its window.
    if (PhxCategory* album = w->Album())
      if (AlbumViewers* viewers = album->GetViewerManager()) viewers->KeepFrontmost();
    // While this is above zero ChildDestroyed does not lay out. The callers are in the middle of
    // placing windows and finish the layout themselves.
    ++closing_;
    w->Destroy(0);
    Forget(w);
    // The object must last through Destroy, during which ChildDestroyed looks it up by its handle
    // and reads its album.
    delete w;
    --closing_;
    return;
  }
  Forget(w);
}

void PhxSpace::CloseWindsFrom(PhxWind* w, PhxWind* keep) {
  auto it = std::find(windows_.begin(), windows_.end(), w);
  if (it == windows_.end()) return;
  // CloseWind removes windows from windows_, which would invalidate the iterators, so the loop
  // runs over a copy.
  std::vector<PhxWind*> closing(it, windows_.end());
  for (PhxWind* x : closing)
    if (x != keep) CloseWind(x);
}

void PhxSpace::HideWind(PhxWind* w) {
  if (!w || !w->HWindow) return;
  // A window in neither place shows nowhere: the layout would close a shown one instead.
  if (windows_.size() < 2 || (w != FirstWind() && w != SecondWind())) {
    CloseWind(w);
    return;
  }
  // The split is moved fully to the other window's side, and Layout then closes w through
  // LayoutPair. Hiding the first window sets 0, hiding the second 10000.
  split_ = w == FirstWind() ? 0 : 10000;
  Layout();
}

// The loop ends because CloseWind takes a window out of windows_ whether or not it has a handle.
void PhxSpace::CloseAlbum() {
  while (!windows_.empty()) CloseWind(windows_.back());
}

// What is stored is the number of the place, not the window: 1 for the first, 2 for the second.
// Holding another window replaces an earlier hold, and a window in neither place is refused.
bool PhxSpace::Hold(PhxWind* w) {
  if (!w) return false;
  if (w == FirstWind()) {
    held_ = 1;
    return true;
  }
  if (w == SecondWind()) {
    held_ = 2;
    return true;
  }
  return false;
}

bool PhxSpace::Release(PhxWind* w) {
  // Only the window that is held can end the hold.
  if (!w || w != HeldWind()) return false;
  held_ = 0;
  return true;
}

void SetAlbumWindowMaker(AlbumWindowMaker maker) { gAlbumWindowMaker = maker; }

// ---- opening ----------------------------------------------------------------------------------

PhxWind* PhxSpace::ShowAlbum(PhxCategory* album) {
  if (!album) {
    CloseAlbum();
    return nullptr;
  }
  // An album the catalog cannot make active (its index file lies on a medium that is out,
  // and the user has been told so) gets no window: one opened would ask again on activation
  // and show an album that cannot be read. The window in front keeps its album active.
  if (catalog_ && !catalog_->SetActiveAlbum(album)) {
    if (current_ && current_->Album() && current_->Album() != album) catalog_->SetActiveAlbum(current_->Album());
    return nullptr;
  }
  // An album has one window at most here, so asking for it again brings the open one to the front.
  if (PhxWind* w = WindOfAlbum(album)) {
    if (current_ != w) OnWindActivated(w);
    return w;
  }
  PhxWind* w = gAlbumWindowMaker ? gAlbumWindowMaker(catalog_, album, this) : new PhxWind(catalog_, album, this);
  if (HWindow) {
    try {
      w->Create();  // placed when its creation is told to this window
    } catch (...) {
      // Create may fail after ChildCreated has entered the window, so it leaves the list before it
      // is deleted.
      Forget(w);
      delete w;
      throw;
    }
    // By now ChildCreated has placed the window, so the bar is told the album for the right place.
    OnWindActivated(w);
  }
  return w;
}

void PhxSpace::ShowPair(bool sideBySide) {
  SetSideBySide(sideBySide);
  // This has to be set before the second album is opened. PlaceNewWind forms a pair only between
  // 501 and 9499; from an end position it would replace the window already open.
  split_ = 5000;
  if (windows_.size() > 1) {
    Layout();
    return;
  }
  if (windows_.size() != 1) return;
  PhxCategory* album = AlbumForSecondWindow();
  // With no second album to show, Layout takes the split back to the end that fits the single
  // window.
  if (!album || WindOfAlbum(album)) {
    Layout();
    return;
  }
  // Opening the second album activates it, so the focus is given back to the window that had it.
  const HWND focus = ::GetFocus();
  ShowAlbum(album);
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

// Brings the catalog's active window and album, the caption, the tree's selection and the bar into
// line with w. A change of the window in front should go through here, or these fall out of step.
void PhxSpace::OnWindActivated(PhxWind* w) {
  if (!w) return;
  current_ = w;
  if (catalog_) {
    catalog_->ActivateWindow(w);
    if (w->Album()) catalog_->SetActiveAlbum(w->Album());
  }
  w->UpdateCaption();
  if (TWindow* frame = GetParentO()) {
    // The tree is looked up by its type among the frame's children at each call, so nothing is
    // kept that could outlive it.
    TWindow* tree = frame->FirstThat([](TWindow* c, void*) { return dynamic_cast<PhxTreeWin*>(c) != nullptr; });
    if (tree && tree->HWindow) dynamic_cast<PhxTreeWin*>(tree)->SelectAlbum(w->Album());
  }
  if (splitBar_->HWindow && splitBar_->IsWindowVisible()) {
    if (w == FirstWind())
      splitBar_->SetFirstAlbum(w->Album());
    else
      splitBar_->SetSecondAlbum(w->Album());
  }
}

// The main window hands the focus to this window when it comes back to the front (after a
// dialog or another program): the pane of the album window in front takes it on, so that
// its keys work again without a click.
LRESULT PhxSpace::EvSetFocusMsg(WPARAM, LPARAM) {
  PhxPane* pane = current_ ? current_->Pane() : nullptr;
  if (pane && pane->HWindow && ::IsWindowVisible(pane->HWindow)) ::SetFocus(pane->HWindow);
  return 0;
}

// The drop is taken as the pane's when the pane still exists; otherwise it is only finished.
LRESULT PhxSpace::EvAlbumDropMsg(WPARAM wp, LPARAM lp) {
  const HDROP drop = reinterpret_cast<HDROP>(wp);
  auto* pane = reinterpret_cast<PhxPane*>(lp);
  const std::vector<PhxPane*>& live = PhxPane::LivePanes();
  // The pane may be gone by the time the message comes, so its pointer is only compared with the
  // live panes until it is found among them.
  const bool there = pane && std::find(live.begin(), live.end(), pane) != live.end();
  if (!there || !pane->DropFiles(drop)) ::DragFinish(drop);
  return 0;
}

// Climbs from the pane to its album window and on to the space. A pane with other parents is
// ignored.
void NoteAlbumPaneFocused(TWindow* pane) {
  auto* w = pane ? dynamic_cast<PhxWind*>(pane->GetParentO()) : nullptr;
  auto* space = w ? dynamic_cast<PhxSpace*>(w->GetParentO()) : nullptr;
  if (space) space->OnWindActivated(w);
}

void PhxSpace::SetDocTitle(const char* text) {
  TWindow* frame = GetParentO();
  if (!frame || !frame->HWindow) return;
  // The frame's own title is read once, before the first change, so that null or empty text can
  // bring it back later.
  if (!frameTitleKept_) {
    frameTitle_ = frame->GetWindowText();
    frameTitleKept_ = true;
  }
  ::SetWindowTextA(frame->HWindow, text && *text ? text : frameTitle_.c_str());
}

// ---- the bars -------------------------------------------------------------------------------

void PhxSpace::ToggleSlimBar() {
  if (sideBySide_) {
    slimBar_->SetVertical(1);
    slimBar_->SwapWith(splitBar_, 5);
  } else {
    slimBar_->SetVertical(0);
    slimBar_->SwapWith(splitBar_, 2);
  }
  // Switched before Layout, which picks the bar and its thickness by this value.
  slimInUse_ = slimInUse_ ? 0 : 1;
  Layout();
}

void PhxSpace::RedrawSplitBar() {
  if (!splitBar_->HWindow) return;
  splitBar_->Rebuild();
  splitBar_->Invalidate();
}

void PhxSpace::FocusPlace(int place) {
  PhxWind* w = place == 0 ? FirstWind() : SecondWind();
  if (w && w->HWindow) w->SetFocus();
}

// ---- dragging the split ---------------------------------------------------------------------

bool PhxSpace::BeginSplitDrag(bool vertical) {
  // One drag at a time: a splitter still present means that the last one has not ended.
  if (splitter_ || !HWindow) return false;
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT track = GetWindowRect();
  // The track starts as a strip two pixels wide around the cursor, along the full length of the
  // window. "Vertical" describes the bar, which then moves left and right.
  if (vertical) {
    track.left = cursor.x - 1;
    track.right = cursor.x + 1;
  } else {
    track.top = cursor.y - 1;
    track.bottom = cursor.y + 1;
  }
  TWindow* main = GetParentO() ? GetParentO() : this;
  try {
    splitter_ = new PhxDrawSplitter(main, this, vertical);
    splitter_->Create();
    // The limits are converted to screen coordinates, in which the cursor and the track are given
    // too.
    TRect limits = GetClientRect();
    ::MapWindowPoints(HWindow, nullptr, reinterpret_cast<POINT*>(&limits), 2);
    splitter_->SetLimits(limits);
    // Noted before the focus is moved, so that EndSplitDrag can give it back.
    focusBeforeDrag_ = ::GetFocus();
    SetFocus();
    splitter_->BeginDrag(cursor, track, true);
  } catch (...) {
    // A splitter left behind here would make the check at the top refuse every later drag.
    if (splitter_) {
      splitter_->Destroy();
      delete splitter_;
      splitter_ = nullptr;
    }
    return false;
  }
  return true;
}

void PhxSpace::EndSplitDrag() {
  if (focusBeforeDrag_ && ::IsWindow(focusBeforeDrag_)) ::SetFocus(focusBeforeDrag_);
  focusBeforeDrag_ = nullptr;
  if (splitter_) {
    splitter_->Destroy();
    delete splitter_;
    splitter_ = nullptr;
  }
  SendMessage(WM_SETCURSOR, (WPARAM)HWindow, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

LRESULT PhxSpace::EvSplitDone(WPARAM wp, LPARAM) {
  if (!splitter_) return 0;
  // Both rectangles are copied now because EndSplitDrag deletes the splitter.
  const RECT start = splitter_->StartRect();
  const RECT track = splitter_->TrackRect();
  const int dx = track.left - start.left, dy = track.top - start.top;
  EndSplitDrag();
  TWindow* bar = ActiveBar();
  // The split changes only for a result of 1 with a real movement; otherwise the drag just ends.
  if (wp == 1 && (dx != 0 || dy != 0)) {
    TRect b = bar->HWindow ? bar->GetWindowRect() : TRect();
    ::MapWindowPoints(nullptr, HWindow, reinterpret_cast<POINT*>(&b), 2);
    // The bar is shifted by the distance dragged and its new centre gives the split: a bar at 400
    // to 408 in a client 808 wide, dragged by 202, has its centre at 606 and gives 606 * 10000 /
    // 808 = 7500.
    b.Offset(dx, dy);
    const TRect client = GetClientRect();
    split_ = sideBySide_ ? SplitPositionFromBar(b.left, b.right, client.Width())
                         : SplitPositionFromBar(b.top, b.bottom, client.Height());
    Layout();
  }
  bar = ActiveBar();
  if (bar->HWindow && bar->IsWindowVisible()) bar->Invalidate();
  return 0;
}

// ---- messages -----------------------------------------------------------------------------

LRESULT PhxSpace::EvEraseMsg(WPARAM wp, LPARAM) {
  RECT r;
  ::GetClientRect(HWindow, &r);
  ::FillRect((HDC)wp, &r, ::GetSysColorBrush(COLOR_APPWORKSPACE));
  // A non-zero answer tells Windows that the background has been erased.
  return 1;
}

LRESULT PhxSpace::EvSizeMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  Layout();
  return 0;
}

LRESULT PhxSpace::EvLButtonDownMsg(WPARAM, LPARAM) {
  BeginSplitDrag(sideBySide_ != 0);
  return 0;
}

LRESULT PhxSpace::EvSetCursorMsg(WPARAM, LPARAM) { return 0; }

LRESULT PhxSpace::EvParentNotifyMsg(WPARAM wp, LPARAM lp) {
  // The low word names the event and lp carries the child's handle for these two; other
  // notifications, such as mouse clicks in a child, are passed over.
  if (LOWORD(wp) == WM_CREATE) ChildCreated((HWND)lp);
  if (LOWORD(wp) == WM_DESTROY) ChildDestroyed((HWND)lp);
  return 0;
}

void PhxSpace::ChildCreated(HWND child) {
  PhxWind* w = WindFromHandle(child);
  // Notifications also come for the bars and for windows deeper down; only album windows directly
  // in this space go further.
  if (!w || w->GetParentO() != this) return;
  // Entered before PlaceNewWind, which counts on finding the new window in the list.
  if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(w);
  PlaceNewWind(w);
  LayoutSplitBar();
  w->UpdateCaption();
  // A count of 1 means that this is the catalog's first window. The space then gives up its client
  // edge, and SWP_FRAMECHANGED makes Windows apply the changed style. ChildDestroyed reverses
  // this.
  if (catalog_ && catalog_->CountWindows() == 1) {
    ModifyExStyle(WS_EX_CLIENTEDGE, 0);
    ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (RDocAppl* app = ApplicationOf(catalog_)) app->SetViewMode(1);
  }
}

void PhxSpace::ChildDestroyed(HWND child) {
  PhxWind* w = WindFromHandle(child);
  if (!w) return;
  Forget(w);
  // AlbumForSecondWindow offers this album first when a pair is asked for.
  if (w->Album() && w->Album()->IsShown()) remembered_ = w->Album();
  // Forget has cleared current_ only if the closed window was the current one; otherwise the
  // window in front stays.
  if (!current_ && !windows_.empty()) {
    current_ = windows_.front();
    current_->UpdateCaption();
  }
  // A window closed from elsewhere (its own close command) leaves no gap or bar behind:
  // the one left takes the area.
  if (!closing_ && HWindow && IsFlagSet(wfFullyCreated)) Layout();
  // The window being destroyed is still in the catalog's list, where WindFromHandle has just found
  // it, so 1 means that the last one is going.
  if (catalog_ && catalog_->CountWindows() == 1) {
    ModifyExStyle(0, WS_EX_CLIENTEDGE);
    ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (RDocAppl* app = ApplicationOf(catalog_)) app->SetViewMode(2);
    SetDocTitle(nullptr);
  }
}

namespace {
// The table is not copied, so it must stay alive while it is set. Null turns the transfer commands
// off.
const PaneTransfers* paneTransfers = nullptr;
}  // namespace

void SetPaneTransfers(const PaneTransfers* transfers) { paneTransfers = transfers; }

// Finds the two panes for a transfer command. Ids other than the two from first to second count as
// second to first. A true result also means that paneTransfers is set and both panes exist, on
// which Transfer and CeTransfer rely.
bool PhxSpace::TransferPanes(int id, PhxPane*& source, PhxPane*& target) const {
  PhxWind* first = FirstWind();
  PhxWind* second = SecondWind();
  if (!paneTransfers || !first || !second || first == second) return false;
  const bool forward = id == CM_COPY_FIRST_TO_SECOND || id == CM_MOVE_FIRST_TO_SECOND;
  source = (forward ? first : second)->Pane();
  target = (forward ? second : first)->Pane();
  return source && target;
}

void PhxSpace::Transfer(int id) {
  PhxPane* source = nullptr;
  PhxPane* target = nullptr;
  if (!TransferPanes(id, source, target)) return;
  if (id == CM_COPY_FIRST_TO_SECOND || id == CM_COPY_SECOND_TO_FIRST)
    paneTransfers->copy(source, target);
  else
    paneTransfers->move(source, target);
}

void PhxSpace::CeTransfer(TCommandEnabler& ce) {
  PhxPane* source = nullptr;
  PhxPane* target = nullptr;
  const int id = static_cast<int>(ce.GetId());
  const bool copy = id == CM_COPY_FIRST_TO_SECOND || id == CM_COPY_SECOND_TO_FIRST;
  // The panes are checked first, so canCopy and canMove are not called without a pair.
  ce.Enable(TransferPanes(id, source, target) &&
            (copy ? paneTransfers->canCopy(source, target) : paneTransfers->canMove(source, target)));
}
