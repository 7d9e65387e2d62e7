/*
 * Solves the children's layout constraints into rectangles and moves the children to them. Layout
 * copies Metrics into working records, then applies the constraints repeatedly, since one child's
 * edge may wait for another's. Each axis needs two known values, from which the rest follow. The
 * results go to Solved and then to the windows in one deferred batch, or into Attr for children
 * without a window handle. Setup and size changes both lead here, while changing metrics alone
 * moves nothing.
 */
#include "platform/classlib/TLayoutWindow.h"

#include <vector>

namespace {

// One axis of one child: its low edge, high edge, centre and extent, each known or not.
struct Axis {
  bool has[4] = {};  // low, high, centre, size
  int v[4] = {};
  // The first value to arrive stays, so neither a later constraint nor Complete can overwrite a
  // solved edge.
  void Set(int i, int value) {
    if (!has[i]) {
      has[i] = true;
      v[i] = value;
    }
  }
  // Fills in what follows from any two known values.
  void Complete() {
    // Two known values give the other two: low 10 and size 30 yield high 40 and centre 25.
    for (int pass = 0; pass < 2; ++pass) {
      if (has[0] && has[1]) { Set(3, v[1] - v[0]); Set(2, (v[0] + v[1]) / 2); }
      if (has[0] && has[3]) { Set(1, v[0] + v[3]); Set(2, v[0] + v[3] / 2); }
      if (has[1] && has[3]) { Set(0, v[1] - v[3]); Set(2, v[1] - v[3] / 2); }
      // The high edge is taken from the low edge plus the full size, so halving loses no pixel:
      // centre 25 and size 31 give 10 and 41.
      if (has[2] && has[3]) { Set(0, v[2] - v[3] / 2); Set(1, v[2] - v[3] / 2 + v[3]); }
      if (has[0] && has[2]) { Set(3, 2 * (v[2] - v[0])); Set(1, v[0] + 2 * (v[2] - v[0])); }
      if (has[1] && has[2]) { Set(3, 2 * (v[1] - v[2])); Set(0, v[1] - 2 * (v[1] - v[2])); }
    }
  }
  // Both edges are enough to place the child on this axis, and Complete derives them from any two
  // values.
  bool Done() const { return has[0] && has[1]; }
};

struct ChildState {
  TWindow* win;
  TLayoutMetrics m;
  TRect current;
  Axis x, y;
};

// The index of an edge within its axis, and whether it is on the horizontal axis.
void EdgeSlot(UINT edge, bool& horizontal, int& slot, bool preferHorizontal) {
  switch (edge) {
    case lmLeft: horizontal = true; slot = 0; break;
    case lmRight: horizontal = true; slot = 1; break;
    case lmTop: horizontal = false; slot = 0; break;
    case lmBottom: horizontal = false; slot = 1; break;
    case lmWidth: horizontal = true; slot = 3; break;
    case lmHeight: horizontal = false; slot = 3; break;
    // A centre belongs to neither axis by itself, so the axis of the constraint being solved
    // decides.
    default: horizontal = preferHorizontal; slot = 2; break;  // lmCenter
  }
}

int LayoutUnitPixels(int v) {
  // A layout unit is an eighth of the dialog font's height.
  return v * HIWORD(::GetDialogBaseUnits()) / 8;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(TLayoutWindow, TWindow)
  EV_WM_SIZE,
END_RESPONSE_TABLE;

TLayoutWindow::TLayoutWindow(TWindow* parent, const char* title, TModule* module)
    : TWindow(parent, title, module) {
  // TWindow is a virtual base, so when a further derived class is built the initialiser above is
  // skipped; this call still passes the arguments on.
  Init(parent, title, module);
}

void TLayoutWindow::SetChildLayoutMetrics(TWindow& child, const TLayoutMetrics& metrics) {
  // Replaces earlier metrics for the child. Layout dereferences the stored pointer, so the entry
  // has to be removed before the child is destroyed.
  Metrics[&child] = metrics;
}

bool TLayoutWindow::GetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics) const {
  auto it = Metrics.find(&child);
  if (it == Metrics.end()) return false;
  metrics = it->second;
  return true;
}

bool TLayoutWindow::RemoveChildLayoutMetrics(TWindow& child) {
  Solved.erase(&child);
  return Metrics.erase(&child) != 0;
}

void TLayoutWindow::SetupWindow() {
  TWindow::SetupWindow();
  Layout();
}

void TLayoutWindow::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  // A minimized window has no useful client area, and solving against it would collapse children
  // tied to the parent's size.
  if (sizeType != SIZE_MINIMIZED) Layout();
}

void TLayoutWindow::Layout() {
  if (!HWindow) return;
  TRect client = GetClientRect();
  std::vector<ChildState> kids;
  // The map is ordered by window address, not by dependency, so the solver below cannot rely on a
  // sibling coming first.
  for (auto& kv : Metrics) {
    ChildState s;
    s.win = kv.first;
    s.m = kv.second;
    if (s.win->HWindow) {
      // Window rectangles are in screen coordinates; they are mapped to this window's client area,
      // where the constraints are solved.
      s.current = s.win->GetWindowRect();
      ::MapWindowPoints(nullptr, HWindow, (POINT*)&s.current, 2);
    } else {
      s.current = TRect(0, 0, s.win->Attr.W, s.win->Attr.H);
    }
    kids.push_back(s);
  }
  auto find = [&](TWindow* w) -> ChildState* {
    for (auto& k : kids)
      if (k.win == w) return &k;
    return nullptr;
  };
  // The value of an edge of another window, when known.
  auto other = [&](TWindow* w, UINT edge, bool preferH, int& out) -> bool {
    bool h;
    int slot;
    EdgeSlot(edge, h, slot, preferH);
    // The parent counts as an axis starting at 0: a client width of 200 gives right edge 200,
    // centre 100 and width 200.
    if (w == lmParent) {
      Axis a;
      a.Set(0, 0);
      a.Set(1, h ? client.Width() : client.Height());
      a.Complete();
      out = a.v[slot];
      return true;
    }
    ChildState* s = find(w);
    if (!s) {  // a sibling without metrics: where it is now
      if (!w->HWindow) return false;
      TRect r = w->GetWindowRect();
      ::MapWindowPoints(nullptr, HWindow, (POINT*)&r, 2);
      Axis a;
      a.Set(0, h ? r.left : r.top);
      a.Set(1, h ? r.right : r.bottom);
      a.Complete();
      out = a.v[slot];
      return true;
    }
    Axis& a = h ? s->x : s->y;
    // False means not known yet, and the constraint is tried again in the next round.
    if (!a.has[slot]) return false;
    out = a.v[slot];
    return true;
  };
  auto apply = [&](ChildState& s, const TLayoutConstraint& c, bool horizontal) -> bool {
    bool h;
    int slot;
    EdgeSlot(c.MyEdge, h, slot, horizontal);
    Axis& a = h ? s.x : s.y;
    // Already fixed by an earlier constraint or derived by Complete, so this constraint has
    // nothing to add.
    if (a.has[slot]) return true;
    int value = c.Units == lmLayoutUnits ? LayoutUnitPixels(c.Value) : c.Value;
    int o = 0;
    switch (c.Relationship) {
      case lmAsIs: {
        Axis cur;
        cur.Set(0, h ? s.current.left : s.current.top);
        cur.Set(1, h ? s.current.right : s.current.bottom);
        cur.Complete();
        a.Set(slot, cur.v[slot]);
        return true;
      }
      case lmAbsolute:
        a.Set(slot, value);
        return true;
      case lmPercentOf:
        if (!other(c.RelWin, c.OtherEdge, h, o)) return false;
        // The percentage is used as given, without unit conversion: 25 percent of a width of 200
        // is 50.
        a.Set(slot, o * c.Value / 100);
        return true;
      case lmAbove:
        if (!other(c.RelWin, c.OtherEdge, h, o)) return false;
        // Also serves lmLeftOf, which has the same value: a sibling's left edge at 100 with a
        // margin of 8 puts this right edge at 92.
        a.Set(slot, o - value);
        return true;
      case lmBelow:
        if (!other(c.RelWin, c.OtherEdge, h, o)) return false;
        a.Set(slot, o + value);
        return true;
      case lmSameAs:
        if (!other(c.RelWin, c.OtherEdge, h, o)) return false;
        a.Set(slot, o + value);
        return true;
    }
    return false;
  };
  // Rounds go on while some value becomes known. A known value is never cleared, so the loop ends,
  // and a cycle of ties simply stops making progress.
  bool progress = true;
  while (progress) {
    progress = false;
    for (auto& s : kids) {
      if (s.x.Done() && s.y.Done()) continue;
      const TLayoutConstraint* cs[4] = {&s.m.X, &s.m.Width, &s.m.Y, &s.m.Height};
      bool hor[4] = {true, true, false, false};
      for (int i = 0; i < 4; ++i) {
        Axis before = hor[i] ? s.x : s.y;
        apply(s, *cs[i], hor[i]);
        Axis& after = hor[i] ? s.x : s.y;
        after.Complete();
        for (int k = 0; k < 4; ++k)
          if (after.has[k] != before.has[k]) progress = true;
      }
    }
  }
  Solved.clear();
  HDWP batch = ::BeginDeferWindowPos((int)kids.size());
  for (auto& s : kids) {
    // Each axis falls back separately: an unsolved one keeps its current edges even when the other
    // was solved.
    TRect r = s.current;
    if (s.x.Done()) r.left = s.x.v[0], r.right = s.x.v[1];
    if (s.y.Done()) r.top = s.y.v[0], r.bottom = s.y.v[1];
    // Constraints can cross when the parent is small; the size is then held at zero, with the left
    // or top edge kept.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    Solved[s.win] = r;
    if (!s.win->HWindow) {
      s.win->Attr.X = r.left;
      s.win->Attr.Y = r.top;
      s.win->Attr.W = r.Width();
      s.win->Attr.H = r.Height();
      continue;
    }
    if (r == s.current) continue;
    // DeferWindowPos may return a different handle, so the result has to replace batch for the
    // next call.
    if (batch)
      batch = ::DeferWindowPos(batch, s.win->HWindow, nullptr, r.left, r.top, r.Width(),
                               r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (batch) ::EndDeferWindowPos(batch);
}
