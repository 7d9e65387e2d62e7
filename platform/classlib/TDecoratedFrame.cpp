/*
 * Keeps one list of decorations for each edge and turns the lists into layout constraints that
 * place them around the client window. Inserting or removing a decoration, or changing the client,
 * updates the lists or the client pointer, rebuilds the constraints and, once the frame's window
 * exists, lays it out. Later size changes only run the layout again. Menu highlights and hits on
 * the size grip are also passed through the decorations found in these lists.
 */
#include "platform/classlib/TDecoratedFrame.h"

#include <algorithm>

#include "platform/classlib/TStatusBar.h"

DEFINE_RESPONSE_TABLE2(TDecoratedFrame, TFrameWindow, TLayoutWindow)
  EV_WM_SIZE,
  EV_WM_MENUSELECT,
  EV_WM_NCHITTEST,
END_RESPONSE_TABLE;

// TWindow and TFrameWindow are virtual bases, so a further derived class constructs them itself
// and their initialisers here are skipped. InitFrame is therefore called in the body, where it
// runs in either case. The client is set last, through this class's SetClientWindow.
TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title, TWindow* clientWnd,
                                 bool trackMenuSelection, TModule* module)
    : TWindow(parent, title, module),
      TFrameWindow(parent, title, nullptr, false, module),
      TLayoutWindow(parent, title, module) {
  InitFrame(nullptr, false);
  InitDecorated(trackMenuSelection);
  if (clientWnd) SetClientWindow(clientWnd);
}

void TDecoratedFrame::InitDecorated(bool trackMenuSelection) {
  TrackMenuSelection = trackMenuSelection;
}

// None is the answer both for a decoration kept hidden and for a window that was never inserted.
TDecoratedFrame::TLocation TDecoratedFrame::GetLocation(TWindow& decoration) const {
  for (int loc = 0; loc < 5; ++loc) {
    auto& v = Decorations[loc];
    if (std::find(v.begin(), v.end(), &decoration) != v.end()) return (TLocation)loc;
  }
  return None;
}

void TDecoratedFrame::Insert(TWindow& decoration, TLocation location) {
  // Taken out of every list first, so a window is at one location at most and a repeated insert
  // puts it last.
  for (auto& v : Decorations) v.erase(std::remove(v.begin(), v.end(), &decoration), v.end());
  Decorations[location].push_back(&decoration);
  if (decoration.Parent != this) decoration.SetParent(this);
  if (location == None) {
    // The style bit decides visibility when the window is created later; a window that already
    // exists is hidden by the next line.
    decoration.Attr.Style &= ~WS_VISIBLE;
    if (decoration.HWindow) decoration.ShowWindow(SW_HIDE);
    RemoveChildLayoutMetrics(decoration);
  } else {
    decoration.Attr.Style |= WS_VISIBLE;
    if (HWindow && !decoration.HWindow) decoration.Create();
    if (decoration.HWindow && !decoration.IsWindowVisible()) decoration.ShowWindow(SW_SHOWNA);
  }
  RebuildMetrics();
  if (HWindow) Layout();
}

// Only ends the window's part in the layout: it is not hidden, destroyed or given another parent
// here.
void TDecoratedFrame::RemoveDecoration(TWindow& decoration) {
  for (auto& v : Decorations) v.erase(std::remove(v.begin(), v.end(), &decoration), v.end());
  RemoveChildLayoutMetrics(decoration);
  RebuildMetrics();
  if (HWindow) Layout();
}

// The former client is returned and not deleted here. A null w leaves the frame without a client.
TWindow* TDecoratedFrame::SetClientWindow(TWindow* w) {
  TWindow* old = ClientWnd;
  if (old) RemoveChildLayoutMetrics(*old);
  ClientWnd = w;
  if (w) AdoptClient(w);
  RebuildMetrics();
  if (HWindow) Layout();
  return old;
}

// Writes whole metrics for each placed decoration and the client, so ties changed by hand must be
// set again after a call. Width and Height hold either a size kept as it is or the position of the
// right or bottom edge. With a top bar 26 high and a left box 48 wide, the box starts at y 26 and
// the client at (48, 26).
void TDecoratedFrame::RebuildMetrics() {
  const auto& top = Decorations[Top];
  const auto& bottom = Decorations[Bottom];
  const auto& left = Decorations[Left];
  const auto& right = Decorations[Right];
  TWindow* lastTop = top.empty() ? nullptr : top.back();
  TWindow* lastBottom = bottom.empty() ? nullptr : bottom.back();
  auto tieTop = [&](TEdgeConstraint& c) {
    if (lastTop) c.Below(lastTop); else c.SameAs(lmParent, lmTop);
  };
  auto tieBottom = [&](TEdgeConstraint& c) {
    if (lastBottom) c.Above(lastBottom); else c.SameAs(lmParent, lmBottom);
  };
  for (size_t i = 0; i < top.size(); ++i) {
    TLayoutMetrics m;
    m.X.SameAs(lmParent, lmLeft);
    m.Width.SameAs(lmParent, lmRight);
    if (i == 0) m.Y.SameAs(lmParent, lmTop); else m.Y.Below(top[i - 1]);
    m.Height.AsIs();
    SetChildLayoutMetrics(*top[i], m);
  }
  for (size_t i = 0; i < bottom.size(); ++i) {
    TLayoutMetrics m;
    m.X.SameAs(lmParent, lmLeft);
    m.Width.SameAs(lmParent, lmRight);
    if (i == 0) m.Y.SameAs(lmParent, lmBottom); else m.Y.Above(bottom[i - 1]);
    m.Height.AsIs();
    SetChildLayoutMetrics(*bottom[i], m);
  }
  for (size_t i = 0; i < left.size(); ++i) {
    TLayoutMetrics m;
    if (i == 0) m.X.SameAs(lmParent, lmLeft); else m.X.RightOf(left[i - 1]);
    m.Width.AsIs();
    tieTop(m.Y);
    tieBottom(m.Height);
    SetChildLayoutMetrics(*left[i], m);
  }
  for (size_t i = 0; i < right.size(); ++i) {
    TLayoutMetrics m;
    // With the width kept, this constraint on X fixes the right edge, and the left edge follows
    // from it.
    if (i == 0) m.X.SameAs(lmParent, lmRight); else m.X.LeftOf(right[i - 1]);
    m.Width.AsIs();
    tieTop(m.Y);
    tieBottom(m.Height);
    SetChildLayoutMetrics(*right[i], m);
  }
  if (ClientWnd) {
    TLayoutMetrics m;
    if (left.empty()) m.X.SameAs(lmParent, lmLeft); else m.X.RightOf(left.back());
    if (right.empty()) m.Width.SameAs(lmParent, lmRight); else m.Width.LeftOf(right.back());
    tieTop(m.Y);
    tieBottom(m.Height);
    SetChildLayoutMetrics(*ClientWnd, m);
  }
}

void TDecoratedFrame::SetupWindow() {
  TFrameWindow::SetupWindow();
  RebuildMetrics();
  Layout();
}

void TDecoratedFrame::Layout() { TLayoutWindow::Layout(); }

void TDecoratedFrame::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  // A minimized frame has no useful client area to divide; restoring it sends another size
  // message.
  if (sizeType != SIZE_MINIMIZED) Layout();
}

UINT TDecoratedFrame::EvNCHitTest(const TPoint& screen) {
  UINT hit = TWindow::EvNCHitTest(screen);
  // Only a sizable frame that is not maximized can be dragged by the grip; hits outside the client
  // area keep their own meaning.
  if (hit != HTCLIENT || IsZoomed() || !(GetStyle() & WS_THICKFRAME)) return hit;
  for (TWindow* w : Decorations[Bottom])
    if (auto* bar = dynamic_cast<TStatusBar*>(w))
      if (bar->IsOverSizeGrip(screen)) return HTBOTTOMRIGHT;
  return hit;
}

void TDecoratedFrame::EvMenuSelect(UINT item, UINT flags, HMENU menu) {
  if (TrackMenuSelection) {
    TMessageBar* bar = nullptr;
    // The first message bar found is used, in the order of the location values.
    for (auto& v : Decorations)
      for (TWindow* w : v)
        if (!bar) bar = dynamic_cast<TMessageBar*>(w);
    if (bar) {
      // This pair of values is how the platform reports that the menu has closed.
      if (flags == 0xFFFF && !menu)
        bar->SetHintText(nullptr);  // the menu closed
      else if (flags & (MF_POPUP | MF_SEPARATOR))
        bar->SetHintText("");
      else
        bar->SetHintText(GetModule()->LoadString(item).c_str());
    }
  }
  TWindow::EvMenuSelect(item, flags, menu);
}
