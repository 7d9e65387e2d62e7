/*
 * Shows a scrolled grid of cells and turns the left button into clicks and row drops for a
 * subclass. Painting, hit testing and cell rectangles share the top row in scroll_, so a change to
 * it needs a repaint or a shift of the pixels. The message handlers check pressing_ before they
 * pass the pointer on; one press then runs from EvLButtonDown through EvMouseMove to EvLButtonUp
 * or CancelPress. Row and column numbers are what the subclass gets; it looks up the content
 * itself.
 */
#include "rtx/toolwindows/palettes/RMultiListBox.h"

#include <algorithm>

#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "rtx/core/base/DcDrawing.h"

namespace {

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void FillWindowColour(HDC dc, const RECT& r) {
  if (r.right > r.left && r.bottom > r.top) ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
}

// The program's closed-hand cursor while a cell is dragged.
constexpr int kDragCursor = 16;

}  // namespace

DEFINE_RESPONSE_TABLE1(RMultiListBox, TControl)
  EV_MESSAGE(WM_SETFONT, EvSetFontMsg),
  EV_MESSAGE(WM_GETFONT, EvGetFontMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUpMsg),
  EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureLostMsg),
  EV_MESSAGE(WM_CANCELMODE, EvCaptureLostMsg),
  EV_MESSAGE(WM_VSCROLL, EvVScrollMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
END_RESPONSE_TABLE;

// TWindow is a virtual base, built by the most derived class, so this initialiser is ignored when
// a subclass is created and the subclass has to pass parent and module itself.
RMultiListBox::RMultiListBox(TWindow* parent, int id, int columns, TModule* module)
    : TWindow(parent, nullptr, module), TControl(parent, id, nullptr, 0, 0, 0, 0, module), columns_(columns) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_CLIPSIBLINGS;
  Attr.ExStyle = WS_EX_CLIENTEDGE;
  scroll_.cbSize = sizeof scroll_;
  // SIF_DISABLENOSCROLL greys the bar instead of removing it when nothing scrolls, so the client
  // width, and a column width taken from it, stays the same.
  scroll_.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
}

void RMultiListBox::GetWindowClass(WNDCLASSA& wc) {
  TControl::GetWindowClass(wc);
  wc.hbrBackground = nullptr;  // the paint covers the whole client area
}

// ---- rows and scrolling ----

void RMultiListBox::ApplyScroll() {
  if (HWindow) ::SetScrollInfo(HWindow, SB_VERT, &scroll_, TRUE);
}

void RMultiListBox::SetRowCount(int rows, int top, bool redraw) {
  if (!HWindow) return;
  rows_ = rows;
  RECT c{};
  ::GetClientRect(HWindow, &c);
  const int h = RowHeight();
  const int visible = h > 0 ? c.bottom / h : 0;
  if (rows > 0 && visible < rows) {
    // nMax is the last row's index, not the count: 20 rows with 6 whole rows visible give nMax 19
    // and a highest top row of 14, which puts row 19 last on the page.
    scroll_.nMax = rows - 1;
    scroll_.nPage = (UINT)visible;
    scroll_.nPos = std::min(top, rows - visible);
  } else {
    scroll_.nMax = 0;
    scroll_.nPage = 0;
    scroll_.nPos = 0;
  }
  ApplyScroll();
  if (redraw) ::InvalidateRect(HWindow, nullptr, FALSE);
}

int RMultiListBox::EnsureRowVisible(int row) {
  const int page = (int)scroll_.nPage;
  if (page == 0 || (row >= scroll_.nPos && row < scroll_.nPos + page)) return row;
  // Holds the top to the last full page. With nMax 19 and page 6, row 17 gives 19 < 23, so the top
  // becomes 14; row 10 passes the test and becomes the top itself.
  if (scroll_.nMax < row + page) row = scroll_.nMax - page + 1;
  scroll_.nPos = row;
  ApplyScroll();
  if (IsScrollable() && HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
  return row;
}

void RMultiListBox::Scroll(int code, int thumb) {
  const int top = scroll_.nPos, page = (int)scroll_.nPage;
  int next = top;
  switch (code) {
    case SB_LINEUP: next = top - 1; break;
    case SB_LINEDOWN: next = top + 1; break;
    case SB_PAGEUP: next = top - page; break;
    case SB_PAGEDOWN: next = top + page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: next = thumb; break;
    default: break;
  }
  // The highest top row is nMax - (page - 1), here 19 - 5 = 14. In a list that does not scroll
  // both are 0, which holds next at 0.
  next = std::max(0, std::min(next, scroll_.nMax - std::max(page - 1, 0)));
  if (next == top) return;
  ::ScrollWindow(HWindow, 0, (top - next) * RowHeight(), nullptr, nullptr);
  // The shift above needs the old top: from 3 to 5 it is (3 - 5) rows, so upwards. Windows
  // invalidates the uncovered strip, and nPos must be new before the next WM_PAINT fills it.
  scroll_.nPos = next;
  ApplyScroll();
}

LRESULT RMultiListBox::EvVScrollMsg(WPARAM wp, LPARAM) {
  Scroll(LOWORD(wp), (short)HIWORD(wp));
  return 0;
}

LRESULT RMultiListBox::EvSizeMsg(WPARAM, LPARAM lp) {
  DefaultProcessing();
  const bool was = IsScrollable();
  const int h = RowHeight();
  const int visible = h > 0 ? HIWORD(lp) / h : 0;
  const int old = scroll_.nPos;
  if (rows_ != 0 && visible < rows_) {
    scroll_.nMax = rows_ - 1;
    scroll_.nPos = std::min(scroll_.nPos, rows_ - visible);
    scroll_.nPage = (UINT)visible;
  } else {
    scroll_.nMax = 0;
    scroll_.nPos = 0;
    scroll_.nPage = 0;
  }
  ApplyScroll();
  // A taller window near the end pulls the top row back: 20 rows at top 14, now with 9 visible, go
  // to top 11, and the picture moves down by 3 rows.
  if (old != scroll_.nPos) ::ScrollWindow(HWindow, 0, (old - scroll_.nPos) * h, nullptr, nullptr);
  if (was != IsScrollable()) ::InvalidateRect(HWindow, nullptr, FALSE);
  return 0;
}

// ---- cells ----

int RMultiListBox::ColumnWidth(int) {
  RECT c{};
  if (HWindow) ::GetClientRect(HWindow, &c);
  return c.right;
}

// Measured afresh at each call, so a new font needs no cached height updated. Answers 0 without a
// window, which is why callers test it before dividing.
int RMultiListBox::RowHeight() {
  if (!HWindow) return 0;
  HDC dc = ::GetDC(HWindow);
  HGDIOBJ old = font_ ? ::SelectObject(dc, font_) : nullptr;
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(HWindow, dc);
  return tm.tmHeight + tm.tmExternalLeading;
}

bool RMultiListBox::CanPress(int, int) { return true; }
// An override has to cover its whole cell, as nothing is erased beneath it, and to draw by the
// rectangle passed in, which normally starts at 0,0 of a bitmap and not at the cell's place.
void RMultiListBox::DrawCell(HDC, const RECT&, int, int, bool) {}
void RMultiListBox::OnRelease(int, int) {}
void RMultiListBox::OnClick(int, int) {}
void RMultiListBox::OnDrop(int, int, int, int) {}
bool RMultiListBox::CanDrag(int, int) { return true; }

RECT RMultiListBox::CellRect(int row, int column) {
  int left = 0;
  for (int c = 0; c < column; ++c) left += ColumnWidth(c);
  const int h = RowHeight();
  const int top = (row - scroll_.nPos) * h;
  return RECT{left, top, left + ColumnWidth(column), top + h};
}

bool RMultiListBox::HitTest(POINT p, int* row, int* column, RECT* cell) {
  *row = *column = -1;
  *cell = RECT{};
  if (!HWindow) return false;
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const int h = RowHeight();
  if (h <= 0) return false;
  for (int r = scroll_.nPos; r < rows_ && (r - scroll_.nPos) * h < client.bottom; ++r) {
    int x = 0;
    for (int c = 0; c < columns_; ++c) {
      const int w = ColumnWidth(c);
      const RECT rect{x, (r - scroll_.nPos) * h, x + w, (r - scroll_.nPos) * h + h};
      x += w;
      RECT overlap{};
      if (!::IntersectRect(&overlap, &rect, &client)) continue;
      if (Inside(rect, p)) {
        *row = r;
        *column = c;
        *cell = rect;
        return true;
      }
    }
  }
  return false;
}

void RMultiListBox::DrawCellBuffered(HDC dc, const RECT& cell, int row, int column, bool pressed) {
  const int w = cell.right - cell.left, h = cell.bottom - cell.top;
  ScopedGdiObject<HBITMAP> bitmap(w > 0 && h > 0 ? ::CreateCompatibleBitmap(dc, w, h) : nullptr);
  ScopedCreateDC memory(bitmap ? ::CreateCompatibleDC(dc) : nullptr);
  if (!bitmap || !memory) {
    HGDIOBJ old = font_ ? ::SelectObject(dc, font_) : nullptr;
    DrawCell(dc, cell, row, column, pressed);
    if (old) ::SelectObject(dc, old);
    return;
  }
  // Declared last and so destroyed first: the selection ends, then the DC goes, then the bitmap,
  // since GDI does not delete a bitmap still selected into a DC.
  ScopedSelectObject chosen(memory.Get(), bitmap.Get());
  HGDIOBJ old = font_ ? ::SelectObject(memory.Get(), font_) : nullptr;
  DrawCell(memory.Get(), RECT{0, 0, w, h}, row, column, pressed);
  if (old) ::SelectObject(memory.Get(), old);
  ::BitBlt(dc, cell.left, cell.top, w, h, memory.Get(), 0, 0, SRCCOPY);
}

// Draws at once, outside WM_PAINT. The pressed look is read from the press fields, so they must be
// up to date before the call.
void RMultiListBox::RedrawCell(int row, int column) {
  if (!HWindow) return;
  HDC dc = ::GetDC(HWindow);
  DrawCellBuffered(dc, CellRect(row, column), row, column,
                   pressing_ && row == pressedRow_ && column == pressedColumn_ && shownPressed_);
  ::ReleaseDC(HWindow, dc);
}

void RMultiListBox::Paint(TDC& tdc, bool, TRect& rect) {
  HDC dc = tdc;
  const RECT paint = rect;
  if (columns_ <= 0 || rows_ <= 0) {
    FillWindowColour(dc, paint);
    return;
  }
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const int h = RowHeight();
  int width = 0;
  for (int c = 0; c < columns_; ++c) width += ColumnWidth(c);
  int y = 0;
  for (int row = scroll_.nPos; row < rows_ && y < client.bottom; ++row, y += h) {
    int x = 0;
    for (int c = 0; c < columns_; ++c) {
      const RECT cell{x, y, x + ColumnWidth(c), y + h};
      x = cell.right;
      RECT overlap{};
      if (::IntersectRect(&overlap, &cell, &paint))
        DrawCellBuffered(dc, cell, row, c, pressing_ && row == pressedRow_ && c == pressedColumn_ && shownPressed_);
    }
  }
  // With no class brush, the area without cells is filled here. y is now the bottom of the last
  // row drawn; the lower area ends at width, so it does not overlap the strip on the right.
  RECT strip{}, right{width, 0, client.right, client.bottom};
  if (width < client.right && ::IntersectRect(&strip, &right, &paint)) FillWindowColour(dc, strip);
  RECT below{0, y, std::min(width, (int)client.right), client.bottom};
  if (y < client.bottom && ::IntersectRect(&strip, &below, &paint)) FillWindowColour(dc, strip);
}

// ---- the font ----

LRESULT RMultiListBox::EvSetFontMsg(WPARAM wp, LPARAM lp) {
  DefaultProcessing();
  font_ = (HFONT)wp;
  if (LOWORD(lp) && HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  return 0;
}

LRESULT RMultiListBox::EvGetFontMsg(WPARAM, LPARAM) {
  if (font_) return (LRESULT)font_;
  return DefaultProcessing();
}

// ---- press, click, drag and drop ----

LRESULT RMultiListBox::EvLButtonDownMsg(WPARAM wp, LPARAM lp) {
  if (!pressing_) EvLButtonDown((UINT)wp, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
  return 0;
}

// The casts to short keep the sign: under capture the pointer can be left of or above the client
// area, and -5 would otherwise arrive as 65531.
LRESULT RMultiListBox::EvMouseMoveMsg(WPARAM wp, LPARAM lp) {
  if (!pressing_) return 0;
  if (::GetKeyState(VK_ESCAPE) < 0) CancelPress();
  else EvMouseMove((UINT)wp, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
  return 0;
}

LRESULT RMultiListBox::EvLButtonUpMsg(WPARAM wp, LPARAM lp) {
  if (pressing_) EvLButtonUp((UINT)wp, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
  return 0;
}

LRESULT RMultiListBox::EvCaptureLostMsg(WPARAM, LPARAM) {
  if (pressing_) CancelPress();
  return 0;
}

void RMultiListBox::EvLButtonDown(UINT, POINT p) {
  int row = -1, column = -1;
  RECT cell{};
  if (!HitTest(p, &row, &column, &cell) || !CanPress(row, column)) return;
  pressing_ = true;
  pressedRect_ = cell;
  pressedRow_ = row;
  pressedColumn_ = column;
  shownPressed_ = true;
  feedbackDrawn_ = false;
  feedback_ = cell;
  dragging_ = false;
  canDrag_ = CanDrag(row, column);
  ::SetCapture(HWindow);
  RedrawCell(row, column);
}

// Inverting restores the pixels only if feedback_ is the same both times, so the frame must be
// erased before feedback_ changes.
void RMultiListBox::ToggleFeedback() {
  HDC dc = ::GetDC(HWindow);
  const int previous = ::SetROP2(dc, R2_NOT);
  DrawFrame(dc, feedback_.left, feedback_.top - 1, feedback_.right - 1, feedback_.bottom - 1, 2);
  ::SetROP2(dc, previous);
  ::ReleaseDC(HWindow, dc);
  feedbackDrawn_ = !feedbackDrawn_;
}

void RMultiListBox::EraseFeedback() {
  if (feedbackDrawn_) ToggleFeedback();
}

void RMultiListBox::EvMouseMove(UINT, POINT p) {
  const bool inside = Inside(pressedRect_, p);
  // Crossing the cell's edge just switches the pressed look; a drag begins with a later move
  // outside. dragging_ stays set on the way back in, so a release there neither drops nor clicks.
  if (inside != shownPressed_) {
    shownPressed_ = inside;
    EraseFeedback();
    RedrawCell(pressedRow_, pressedColumn_);
    return;
  }
  if (!canDrag_ || inside) return;
  EraseFeedback();
  int row = -1, column = -1;
  RECT cell{};
  // Away from a pressable cell the frame stays erased and dropRow_ keeps its old value;
  // EvLButtonUp tests feedbackDrawn_ so that this old target is not used.
  if (!HitTest(p, &row, &column, &cell) || !CanPress(row, column)) return;
  dropRow_ = row;
  dropColumn_ = column;
  const int h = pressedRect_.bottom - pressedRect_.top;
  feedback_.left = pressedRect_.left;
  feedback_.right = pressedRect_.right;
  feedback_.top = p.y - h / 2;
  feedback_.bottom = feedback_.top + h;
  ToggleFeedback();
  dragging_ = true;
  ::SetCursor(::LoadCursorA(GetModule() ? (HINSTANCE)*GetModule() : nullptr, MAKEINTRESOURCEA(kDragCursor)));
}

void RMultiListBox::EvLButtonUp(UINT, POINT p) {
  shownPressed_ = false;
  const bool inside = Inside(pressedRect_, p);
  // Copied because a subclass call that loses the capture runs CancelPress, which sets the fields
  // to -1.
  const int row = pressedRow_, column = pressedColumn_;
  if (dragging_) {
    if (feedbackDrawn_ && dropRow_ != row) OnDrop(dropRow_, dropColumn_, row, column);
    EraseFeedback();
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  } else {
    if (inside) OnRelease(row, column);
    RedrawCell(row, column);
    if (inside) OnClick(row, column);
  }
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise make EvCaptureLostMsg
  // cancel the finished press.
  pressing_ = false;
  dragging_ = false;
  pressedRow_ = pressedColumn_ = -1;
  if (::GetCapture() == HWindow) ::ReleaseCapture();
}

// shownPressed_ is cleared first so that the redraw shows the cell released, and pressing_ before
// ReleaseCapture so that its message does not lead back in here.
void RMultiListBox::CancelPress() {
  shownPressed_ = false;
  if (pressedRow_ >= 0) RedrawCell(pressedRow_, pressedColumn_);
  if (dragging_) {
    EraseFeedback();
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  }
  pressing_ = false;
  dragging_ = false;
  pressedRow_ = pressedColumn_ = -1;
  if (HWindow && ::GetCapture() == HWindow) ::ReleaseCapture();
}

void RMultiListBox::CleanupWindow() {
  // Done while the window still exists, as the cancel draws in it and gives back its capture.
  if (pressing_) CancelPress();
  TControl::CleanupWindow();
}
