/*
 * Divides a window into a fixed grid of panes with draggable bars between them. CreateStatic sets
 * the grid size, CreateView fills the cells, and rows and columns are kept as tracks with an
 * ideal, a minimum, a current size and a start. Ideals are requests: RecalcLayout has Share turn
 * them into current sizes and starts, then moves the panes. Hit testing and painting read those
 * results, while a drag writes new ideals and lays out again.
 */
#include "platform/classlib/docview/CSplitterWnd.h"

#include <algorithm>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"
#include "platform/classlib/docview/CObject.h"
#include "platform/classlib/docview/CView.h"

DEFINE_RESPONSE_TABLE1(CSplitterWnd, TWindow)
  EV_WM_SIZE,
  EV_WM_SETCURSOR,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
  EV_WM_CAPTURECHANGED,
END_RESPONSE_TABLE;

CSplitterWnd::CSplitterWnd() : TWindow() {}

CSplitterWnd::~CSplitterWnd() {}

bool CSplitterWnd::CreateStatic(TWindow* parent, int rows, int columns, DWORD style, UINT id) {
  // An existing window is refused, since the assignments below would throw away its tracks and
  // panes.
  if (!parent || rows < 1 || columns < 1 || rows > kMaxPanes || columns > kMaxPanes || HWindow) return false;
  Init(parent, nullptr, nullptr);
  if (Parent != parent) SetParent(parent);
  rows_.assign(rows, Track());
  columns_.assign(columns, Track());
  // One slot per cell, row after row: with 2 columns, row 1 column 0 is slot 2. Slots stay null
  // until CreateView fills them.
  panes_.assign(static_cast<size_t>(rows) * columns, nullptr);
  // The panes paint their own areas; the splitter only its bars and borders.
  Attr.Style = style | WS_CHILD | WS_CLIPCHILDREN;
  Attr.Id = static_cast<int>(id);
  // Success here means only that the grid is set up; CreateView still refuses until the window
  // exists.
  if (!parent->HWindow) return true;  // made with its parent
  try {
    return Create();
  } catch (const TXOwl&) {
    return false;
  }
}

void CSplitterWnd::GetWindowClass(WNDCLASSA& wc) {
  TWindow::GetWindowClass(wc);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
}

void CSplitterWnd::SetupWindow() {
  TWindow::SetupWindow();
  RecalcLayout();
}

// Only compares the pointer with the children and never follows it, so a slot may hold the address
// of a deleted pane.
bool CSplitterWnd::HasPane(TWindow* pane) const {
  // A pane its owner deleted has left the children: it is gone from the grid too.
  return pane && std::find(Children.begin(), Children.end(), pane) != Children.end();
}

TWindow* CSplitterWnd::GetPane(int row, int column) const {
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount()) return nullptr;
  TWindow* pane = panes_[static_cast<size_t>(row) * columns_.size() + column];
  return HasPane(pane) ? pane : nullptr;
}

bool CSplitterWnd::IsChildPane(HWND child, int* row, int* column) const {
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c) {
      TWindow* pane = GetPane(r, c);
      if (pane && child && pane->HWindow == child) {
        if (row) *row = r;
        if (column) *column = c;
        return true;
      }
    }
  return false;
}

// Makes a pane from its run-time class and puts it in the cell, replacing the one there. No layout
// is done here: the pane stays at 0,0 with its initial size until the next RecalcLayout.
bool CSplitterWnd::CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initial,
                              CCreateContext* context) {
  if (!HWindow || !viewClass || row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount()) return false;
  CObject* made = viewClass->CreateObject();
  // The class must make something that is also a TWindow. Anything else is deleted, and a null
  // from a class without a maker ends here too.
  TWindow* pane = dynamic_cast<TWindow*>(made);
  if (!pane) {
    delete made;
    return false;
  }
  TWindow*& slot = panes_[static_cast<size_t>(row) * columns_.size() + column];
  // The old pane goes before the new one is created, so a failure below leaves the cell empty,
  // with the new ideal sizes already stored.
  if (HasPane(slot)) delete slot;
  slot = nullptr;
  // The sizes belong to the whole column and row, so the last pane made in a column decides its
  // ideal width.
  columns_[column].ideal = std::max(0, static_cast<int>(initial.cx));
  rows_[row].ideal = std::max(0, static_cast<int>(initial.cy));
  pane->SetParent(this);
  pane->Attr.Style = (pane->Attr.Style & ~(WS_POPUP | WS_OVERLAPPEDWINDOW)) | WS_CHILD | WS_VISIBLE;
  pane->Attr.Id = IdFromRowCol(row, column);
  pane->Attr.X = pane->Attr.Y = 0;
  pane->Attr.W = columns_[column].ideal;
  pane->Attr.H = rows_[row].ideal;
  pane->Attr.Param = context;
  try {
    // A view joins the context's document as it is made, as a frame's own view does.
    auto* view = dynamic_cast<CView*>(pane);
    const RECT r = {0, 0, pane->Attr.W, pane->Attr.H};
    const bool made = view ? view->Create(this, static_cast<UINT>(pane->Attr.Id), r, context) != FALSE : pane->Create();
    if (!made) {
      delete pane;
      return false;
    }
  } catch (const TXOwl&) {
    delete pane;
    return false;
  }
  pane->Attr.Param = nullptr;  // the context lives only as long as the call
  slot = pane;
  return true;
}

// Only records the wishes; the panes move at the next RecalcLayout. Negative values become 0.
void CSplitterWnd::SetColumnInfo(int column, int ideal, int minimum) {
  if (column < 0 || column >= GetColumnCount()) return;
  columns_[column].ideal = std::max(0, ideal);
  columns_[column].minimum = std::max(0, minimum);
}

void CSplitterWnd::GetColumnInfo(int column, int& current, int& minimum) const {
  current = minimum = 0;
  if (column < 0 || column >= GetColumnCount()) return;
  current = columns_[column].current;
  minimum = columns_[column].minimum;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum) {
  if (row < 0 || row >= GetRowCount()) return;
  rows_[row].ideal = std::max(0, ideal);
  rows_[row].minimum = std::max(0, minimum);
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const {
  current = minimum = 0;
  if (row < 0 || row >= GetRowCount()) return;
  current = rows_[row].current;
  minimum = rows_[row].minimum;
}

// Each track but the last takes its ideal size (at least its minimum) while the tracks
// after it keep their minimums; the last takes the rest. A window too small for all the
// minimums gives the earlier tracks theirs first.
void CSplitterWnd::Share(std::vector<Track>& tracks, int length) {
  // What is left for the tracks after both outer borders and the bars between them. For example,
  // 200 left with a first track of ideal 150 and a second of minimum 80 gives 120 and 80.
  int remaining = std::max(0, length - 2 * kBorder - (static_cast<int>(tracks.size()) - 1) * kBar);
  int position = kBorder;
  for (size_t i = 0; i < tracks.size(); ++i) {
    Track& t = tracks[i];
    int size = remaining;
    if (i + 1 < tracks.size()) {
      int reserve = 0;
      for (size_t j = i + 1; j < tracks.size(); ++j) reserve += tracks[j].minimum;
      size = std::min(std::max(t.ideal, t.minimum), remaining - reserve);
      // When the reserve leaves too little, the track still gets its minimum as far as the space
      // goes: 50 left with minimums 30 and 80 gives 30 and 20.
      size = std::max(size, std::min(t.minimum, remaining));
      size = std::max(size, 0);
    }
    t.current = size;
    t.start = position;
    position += size + kBar;
    remaining -= size;
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!HWindow || rows_.empty()) return;
  RECT client;
  ::GetClientRect(HWindow, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  Share(columns_, client.right);
  Share(rows_, client.bottom);
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c)
      if (TWindow* pane = GetPane(r, c))
        if (pane->HWindow)
          ::MoveWindow(pane->HWindow, columns_[c].start, rows_[r].start, columns_[c].current, rows_[r].current, TRUE);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

// Sets at most one of row and column, to the track before the bar, and the other to -1. Columns
// are tested first, so a point where two bars cross counts as a column bar. The last track has no
// bar after it.
bool CSplitterWnd::HitBar(POINT p, int* row, int* column) const {
  if (row) *row = -1;
  if (column) *column = -1;
  for (size_t c = 0; c + 1 < columns_.size(); ++c) {
    const int from = columns_[c].start + columns_[c].current;
    if (p.x >= from && p.x < from + kBar) {
      if (column) *column = static_cast<int>(c);
      return true;
    }
  }
  for (size_t r = 0; r + 1 < rows_.size(); ++r) {
    const int from = rows_[r].start + rows_[r].current;
    if (p.y >= from && p.y < from + kBar) {
      if (row) *row = static_cast<int>(r);
      return true;
    }
  }
  return false;
}

void CSplitterWnd::Paint(TDC& dc, bool, TRect&) {
  // A sunken edge round every pane, in the border and bar space.
  for (const Track& r : rows_)
    for (const Track& c : columns_) {
      // Reaches kBorder beyond the pane on each side, so the edge is drawn outside the pane's own
      // area.
      RECT edge = {c.start - kBorder, r.start - kBorder, c.start + c.current + kBorder, r.start + r.current + kBorder};
      ::DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
}

void CSplitterWnd::EvSize(UINT sizeType, const TSize& size) {
  TWindow::EvSize(sizeType, size);
  RecalcLayout();
}

bool CSplitterWnd::EvSetCursor(HWND hWndCursor, UINT hitTest, UINT mouseMsg) {
  if (hWndCursor == HWindow && hitTest == HTCLIENT) {
    POINT p;
    ::GetCursorPos(&p);
    ::ScreenToClient(HWindow, &p);
    int row, column;
    // During a drag HitBar is not called and row and column stay unset; the next line therefore
    // looks at the drag fields first and reads column only when neither is set.
    if (dragColumn_ >= 0 || dragRow_ >= 0 || HitBar(p, &row, &column)) {
      const bool across = dragColumn_ >= 0 || (dragRow_ < 0 && column >= 0);
      ::SetCursor(::LoadCursorA(nullptr, across ? IDC_SIZEWE : IDC_SIZENS));
      return true;
    }
  }
  return TWindow::EvSetCursor(hWndCursor, hitTest, mouseMsg);
}

void CSplitterWnd::EvLButtonDown(UINT, const TPoint& p) {
  int row, column;
  if (!HitBar(p, &row, &column)) return;
  dragRow_ = row;
  dragColumn_ = column;
  // Remembers where in the bar it was gripped, so that it does not jump: a bar starting at 100 and
  // pressed at 102 gives 2, and a move to 150 then puts its start at 148.
  dragOffset_ = column >= 0 ? p.x - (columns_[column].start + columns_[column].current)
                            : p.y - (rows_[row].start + rows_[row].current);
  // With the capture, moves and the button's release arrive here even when the mouse is over a
  // pane or outside the window.
  SetCapture();
}

// The bar after track `bar` goes to `position` (its first pixel): the tracks on both
// sides change by the same amount, neither below its minimum.
void CSplitterWnd::MoveBar(std::vector<Track>& tracks, int bar, int position) {
  Track& a = tracks[bar];
  Track& b = tracks[bar + 1];
  const int both = a.current + b.current;
  int size = position - a.start;
  // The order of the limits matters: when both minimums do not fit, the track before the bar wins.
  // With start 0, sizes 100 and 60 and minimums 20 and 30, position 150 is held to 130, leaving
  // 30.
  size = std::min(size, both - b.minimum);
  size = std::max(size, a.minimum);
  size = std::max(0, std::min(size, both));
  // Only the ideals change; the caller's RecalcLayout turns them into current sizes.
  a.ideal = size;
  b.ideal = both - size;
}

void CSplitterWnd::EvMouseMove(UINT, const TPoint& p) {
  // Without the capture no drag is under way, and plain moves over the window are ignored.
  if (::GetCapture() != HWindow) return;
  if (dragColumn_ >= 0) MoveBar(columns_, dragColumn_, p.x - dragOffset_);
  else if (dragRow_ >= 0) MoveBar(rows_, dragRow_, p.y - dragOffset_);
  else return;
  RecalcLayout();
  ::UpdateWindow(HWindow);
}

void CSplitterWnd::EvLButtonUp(UINT modKeys, const TPoint& p) {
  if (dragColumn_ < 0 && dragRow_ < 0) return;
  // Takes in the final position while the capture is still held; after the release EvMouseMove
  // would ignore it.
  EvMouseMove(modKeys, p);
  ReleaseCapture();  // ends the drag through WM_CAPTURECHANGED
}

void CSplitterWnd::EvCaptureChanged(HWND) {
  // Also runs when another window takes the capture, which ends the drag with the bar where the
  // last move left it.
  dragRow_ = dragColumn_ = -1;
}
