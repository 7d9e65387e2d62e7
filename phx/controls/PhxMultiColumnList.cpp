/*
 * Draws and runs a list whose items fill rows of columns_ cells from left to right. The scroll
 * record is shared by layout, painting, keys and mouse: its position is the top row, and a page of
 * 0 marks a list that does not page. A key moves the selection at once, while the mouse moves it
 * only on release over the pressed cell; both then tell the parent by WM_COMMAND. Changes of count
 * or size have to go through ComputeScroll, since cell positions follow from the top row.
 */
#include "phx/controls/PhxMultiColumnList.h"
#include "platform/Scoped.h"

#include <algorithm>

DEFINE_RESPONSE_TABLE1(PhxMultiListBox, TControl)
  EV_MESSAGE(WM_SETFONT, EvSetFontMsg),
  EV_MESSAGE(WM_GETFONT, EvGetFontMsg),
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCodeMsg),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_KILLFOCUS, EvKillFocusMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMoveMsg),
  EV_MESSAGE(WM_LBUTTONUP, EvLButtonUpMsg),
  EV_MESSAGE(WM_VSCROLL, EvVScrollMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_ENABLE, EvEnableMsg),
END_RESPONSE_TABLE;

void PhxMultiListBox::RegisterClass() {
  WNDCLASSA wc{};
  // An earlier list has already registered the class; the name is looked up so that this is done
  // once per program.
  if (::GetClassInfoA(::GetModuleHandleA(nullptr), kClassName, &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;  // never erased: all painting is the control's
  wc.lpszClassName = kClassName;
  ::RegisterClassA(&wc);
}

PhxMultiListBox::PhxMultiListBox(TWindow* parent, int resourceId, int columns, int count,
                                 TModule* module)
    : TControl(parent, resourceId, module), count_(count), columns_(std::max(1, columns)) {
  // Rounds up, so a partly filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
  // At least one column is kept, which rules out a division by zero.
  rows_ = (count_ + columns_ - 1) / columns_;
  scroll_.cbSize = sizeof scroll_;
  // SIF_DISABLENOSCROLL greys the bar instead of removing it when there is nothing to scroll, so
  // the client width stays the same.
  scroll_.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  RegisterClass();
}

PhxMultiListBox::~PhxMultiListBox() = default;

int PhxMultiListBox::GetCellWidth() { return GetClientRect().Width(); }

int PhxMultiListBox::GetRowHeight() {
  ScopedGetDC dc(GetHandle());
  // Zeroed, so that a failed query gives height 0, which VisibleRows checks before dividing.
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc.Get(), &tm);
  return tm.tmHeight + tm.tmExternalLeading;
}

void PhxMultiListBox::PaintBackground(HDC dc, const RECT& rect) {
  ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_WINDOW));
}

// An index out of range gives an empty rectangle. A valid one may lie outside the client area:
// with 3 columns and top row 1, item 7 is in column 1, one row down, while item 0 is one row above
// the top.
RECT PhxMultiListBox::CellRect(int index) {
  RECT r{0, 0, 0, 0};
  if (index < 0 || index >= count_) return r;
  const int w = GetCellWidth(), h = GetRowHeight();
  r.left = w * (index % columns_);
  r.top = h * (index / columns_ - TopRow());
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

int PhxMultiListBox::VisibleRows() {
  const int h = GetRowHeight();
  return h > 0 ? GetClientRect().Height() / h : 0;
}

// With keepTop the top row is kept as far as the new range allows, otherwise the list goes back to
// row 0. With 10 rows and 4 visible, the range is 0 to 9, the page 4 and the last possible top row
// 6.
void PhxMultiListBox::ComputeScroll(bool keepTop) {
  const int visible = VisibleRows();
  const int oldTop = scroll_.nPos;
  const bool oldNeeded = scroll_.nPage != 0;
  scroll_.nMin = 0;
  if (rows_ != 0 && rows_ > visible) {
    scroll_.nMax = rows_ - 1;
    scroll_.nPage = visible;
  } else {
    scroll_.nMax = 0;
    scroll_.nPage = 0;
  }
  int top = keepTop ? std::min(oldTop, std::max(0, rows_ - (int)scroll_.nPage)) : 0;
  if (scroll_.nPage == 0) top = 0;
  scroll_.nPos = top;
  ::SetScrollInfo(GetHandle(), SB_VERT, &scroll_, TRUE);
  // The pixels move with the top row: going from row 6 to row 4 shifts them down by two rows, and
  // only the uncovered strip is repainted.
  if (keepTop && top != oldTop)
    ::ScrollWindowEx(GetHandle(), 0, (oldTop - top) * GetRowHeight(), nullptr, nullptr, nullptr,
                     nullptr, SW_INVALIDATE);
  if (oldNeeded != (scroll_.nPage != 0)) Invalidate(false);
}

void PhxMultiListBox::SetupWindow() {
  TControl::SetupWindow();
  ComputeScroll(false);
}

void PhxMultiListBox::CleanupWindow() {
  // The press ends while the window handle still exists, because giving back the capture compares
  // against it.
  if (pressing_) CancelPress();
  TControl::CleanupWindow();
}

void PhxMultiListBox::SetItemCount(int count, bool redraw) {
  count_ = std::max(0, count);
  rows_ = (count_ + columns_ - 1) / columns_;
  // Before the window is created only the numbers change; SetupWindow computes the scroll range
  // later.
  if (!GetHandle()) return;
  SetSelection(selected_, false);
  ComputeScroll(true);
  if (redraw) Invalidate(false);
}

int PhxMultiListBox::SetSelection(int index, bool redraw) {
  // An empty list leaves the selected index as it was; the drawing methods skip it because it is
  // out of range.
  if (count_ <= 0) return selected_;
  index = std::max(0, std::min(index, count_ - 1));
  if (index != selected_) {
    const int old = selected_;
    // Set before the two cells are drawn, so that both are painted with the new selection in
    // place.
    selected_ = index;
    if (redraw) {
      RedrawItem(index);
      RedrawItem(old);
    }
  }
  return selected_;
}

void PhxMultiListBox::RedrawItem(int index) {
  if (index < 0 || index >= count_ || !GetHandle()) return;
  // Paints at once through a window DC, without waiting for WM_PAINT.
  ScopedGetDC dc(GetHandle());
  DrawItem(dc.Get(), CellRect(index), index);
}

// Each cell goes through a bitmap of its own size; without one, straight onto the screen.
void PhxMultiListBox::DrawItem(HDC dc, const RECT& rect, int index) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  ScopedCreateDC memory(w > 0 && h > 0 ? ::CreateCompatibleDC(dc) : nullptr);
  ScopedGdiObject<HBITMAP> bitmap(memory ? ::CreateCompatibleBitmap(dc, w, h) : nullptr);
  if (!memory || !bitmap) {
    memory.Reset();
    ScopedSelectObject font(dc, font_.Get());
    PaintItem(dc, rect, index);
    return;
  }
  // The selections end before the bitmap and the DC do.
  ScopedSelectObject selectedBitmap(memory.Get(), bitmap.Get());
  ScopedSelectObject selectedFont(memory.Get(), font_.Get());
  // PaintItem gets a rectangle at the origin here but the cell's real place in the direct case, so
  // it must draw relative to the rectangle it is given.
  PaintItem(memory.Get(), RECT{0, 0, w, h}, index);
  ::BitBlt(dc, rect.left, rect.top, w, h, memory.Get(), 0, 0, SRCCOPY);
}

// Answers the top row from before the call, even when it changes. Unlike ScrollTo, it moves no
// pixels but repaints the whole control, and only if asked.
int PhxMultiListBox::ClampTopRow(int row, bool redraw) {
  const int previous = scroll_.nPos;
  if (scroll_.nPage == 0) return previous;
  row = std::max(0, std::min(row, scroll_.nMax - (int)scroll_.nPage + 1));
  if (row != previous) {
    scroll_.nPos = row;
    ::SetScrollInfo(GetHandle(), SB_VERT, &scroll_, TRUE);
    if (redraw) Invalidate(false);
  }
  return previous;
}

void PhxMultiListBox::ScrollTo(int top) {
  // The last top row leaves a full page: 9 - (4 - 1) = 6 for 10 rows with 4 visible. The inner
  // maximum keeps a page of 0 from adding a row.
  top = std::max(0, std::min(top, scroll_.nMax - std::max((int)scroll_.nPage - 1, 0)));
  const int old = scroll_.nPos;
  if (top == old) return;
  scroll_.nPos = top;
  ::ScrollWindowEx(GetHandle(), 0, (old - top) * GetRowHeight(), nullptr, nullptr, nullptr,
                   nullptr, SW_INVALIDATE);
  ::SetScrollInfo(GetHandle(), SB_VERT, &scroll_, TRUE);
}

// Sent, not posted: the parent's handler runs before this returns and finds the new selection
// already set.
void PhxMultiListBox::Notify() {
  HWND parent = ::GetParent(GetHandle());
  if (parent)
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetId(), kSelectionChanged), (LPARAM)GetHandle());
}

void PhxMultiListBox::OnPress(UINT, POINT point) {
  const RECT client = GetClientRect();
  int hit = -1;
  for (int i = 0; i < count_; ++i) {
    RECT cell = CellRect(i), inside;
    if (::IntersectRect(&inside, &cell, &client) && ::PtInRect(&cell, point)) {
      hit = i;
      break;
    }
  }
  // A press on empty ground or on the selected item starts nothing, so it brings no capture and no
  // notice.
  if (hit < 0 || hit == selected_) return;
  pressing_ = true;
  pressedItem_ = hit;
  // The release is tested against the cell's place at the time of the press, even if the list has
  // scrolled since.
  pressedRect_ = CellRect(hit);
  SetCapture();
}

void PhxMultiListBox::OnRelease(UINT, POINT point) {
  const int item = pressedItem_;
  const bool inside = ::PtInRect(&pressedRect_, point) != 0;
  // The press is over before the hooks and the parent's handler run, so a message they cause does
  // not find it still pending.
  pressing_ = false;
  pressedItem_ = -1;
  if (::GetCapture() == GetHandle()) ReleaseCapture();
  if (!inside) return;
  OnBeforeSelect(item);
  SetSelection(item, true);
  OnAfterSelect(item);
  Notify();
}

void PhxMultiListBox::CancelPress() {
  pressing_ = false;
  pressedItem_ = -1;
  if (::GetCapture() == GetHandle()) ReleaseCapture();
}

LRESULT PhxMultiListBox::EvSetFontMsg(WPARAM wp, LPARAM lp) {
  DefaultProcessing();
  font_.Reset();
  LOGFONTA lf;
  // The control makes and owns a copy, so the sender may delete its font. Without a valid font
  // none is held, and WM_GETFONT falls back to the default answer.
  if (wp && ::GetObjectA((HFONT)wp, sizeof lf, &lf)) font_.Reset(::CreateFontIndirectA(&lf));
  if (LOWORD(lp)) Invalidate(true);
  return 0;
}

LRESULT PhxMultiListBox::EvGetFontMsg(WPARAM, LPARAM) {
  return font_ ? (LRESULT)font_.Get() : DefaultProcessing();
}

LRESULT PhxMultiListBox::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (!dc) return 0;
  const RECT update = ps.rcPaint;
  // The class has no background brush, so every part of the update area must be covered here: the
  // cells, the unused places of the last row, and the strips to the right and below.
  if (count_ <= 0) {
    PaintBackground(dc, update);
  } else {
    RECT inside;
    for (int i = 0; i < count_; ++i) {
      const RECT cell = CellRect(i);
      if (::IntersectRect(&inside, &cell, &update)) DrawItem(dc, cell, i);
    }
    const int w = GetCellWidth(), h = GetRowHeight();
    // With 7 items in 3 columns, places 7 and 8 of the last row are filled with background.
    for (int i = count_; i < rows_ * columns_; ++i) {
      const RECT cell{w * (i % columns_), h * (i / columns_ - TopRow()),
                      w * (i % columns_ + 1), h * (i / columns_ - TopRow() + 1)};
      if (::IntersectRect(&inside, &cell, &update)) PaintBackground(dc, cell);
    }
    const RECT client = GetClientRect();
    const RECT right{w * columns_, client.top, client.right, client.bottom};
    if (::IntersectRect(&inside, &right, &update)) PaintBackground(dc, inside);
    // When the rows reach past the bottom, this rectangle is inverted and the intersection is
    // empty, so nothing is filled.
    const RECT below{client.left, h * (rows_ - TopRow()), std::min<LONG>(client.right, w * columns_),
                     client.bottom};
    if (::IntersectRect(&inside, &below, &update)) PaintBackground(dc, inside);
  }
  ::EndPaint(GetHandle(), &ps);
  return 0;
}

LRESULT PhxMultiListBox::EvSetFocusMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  focused_ = true;
  RedrawItem(selected_);
  return 0;
}

LRESULT PhxMultiListBox::EvKillFocusMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  focused_ = false;
  RedrawItem(selected_);
  return 0;
}

// Keys do not call the OnBeforeSelect and OnAfterSelect hooks that a mouse release calls.
LRESULT PhxMultiListBox::EvKeyDownMsg(WPARAM key, LPARAM) {
  if (count_ <= 0) return 0;
  const int visibleRows = std::max(1, std::min(VisibleRows(), rows_ - TopRow()));
  // One row less than is visible: 4 rows of 3 columns move by 9 items. A page step that would
  // leave the list is not taken at all, so item 14 of 20 stays selected on page down.
  const int page = (visibleRows - 1) * columns_;
  int next = selected_;
  switch (key) {
    case VK_PRIOR: if (selected_ - page >= 0) next = selected_ - page; break;
    case VK_NEXT: if (selected_ + page < count_) next = selected_ + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count_ - 1; break;
    case VK_LEFT: if (selected_ > 0) next = selected_ - 1; break;
    case VK_RIGHT: if (selected_ < count_ - 1) next = selected_ + 1; break;
    case VK_UP: if (selected_ - columns_ >= 0) next = selected_ - columns_; break;
    case VK_DOWN: if (selected_ + columns_ < count_) next = selected_ + columns_; break;
    default: return DefaultProcessing();
  }
  if (next == selected_) return 0;
  SetSelection(next, true);
  const int row = next / columns_;
  const int shown = std::max(1, VisibleRows());
  // Scrolls row by row until the selected row is in view. The guard limits the steps to the number
  // of rows, as ScrollTo moves nothing once it is at its limit.
  for (int guard = 0; guard < rows_ && row < TopRow(); ++guard) ScrollTo(TopRow() - 1);
  for (int guard = 0; guard < rows_ && row >= TopRow() + shown; ++guard) ScrollTo(TopRow() + 1);
  Notify();
  return 0;
}

LRESULT PhxMultiListBox::EvLButtonDownMsg(WPARAM keys, LPARAM lp) {
  SetFocus();
  if (!pressing_) OnPress((UINT)keys, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
  return 0;
}

LRESULT PhxMultiListBox::EvMouseMoveMsg(WPARAM keys, LPARAM lp) {
  if (!pressing_) return 0;
  // Escape is looked at only when the mouse moves, so a held press ends with the first movement
  // while the key is down.
  if (::GetKeyState(VK_ESCAPE) < 0)
    CancelPress();
  else
    OnPressMove((UINT)keys, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
  return 0;
}

LRESULT PhxMultiListBox::EvLButtonUpMsg(WPARAM keys, LPARAM lp) {
  // With the mouse captured the point may lie left of or above the client area, so both
  // coordinates are read as signed.
  if (pressing_) OnRelease((UINT)keys, POINT{(short)LOWORD(lp), (short)HIWORD(lp)});
  return 0;
}

LRESULT PhxMultiListBox::EvVScrollMsg(WPARAM wp, LPARAM) {
  int top = TopRow();
  switch (LOWORD(wp)) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    // Steps may overshoot either end, as ScrollTo limits the result. A page here is the full
    // visible height, without the row that the page keys keep.
    case SB_PAGEUP: top -= (int)scroll_.nPage; break;
    case SB_PAGEDOWN: top += (int)scroll_.nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = (short)HIWORD(wp); break;
    default: return 0;
  }
  ScrollTo(top);
  return 0;
}

LRESULT PhxMultiListBox::EvSizeMsg(WPARAM, LPARAM) {
  DefaultProcessing();
  // A taller window can pull the top row back: with 10 rows and top row 6, growing from 4 to 8
  // visible rows gives top row 2.
  ComputeScroll(true);
  return 0;
}

LRESULT PhxMultiListBox::EvEnableMsg(WPARAM wp, LPARAM) {
  DefaultProcessing();
  Invalidate(false);
  // Repaints at once, before the arrows of the scroll bar change state.
  UpdateWindow();
  ::EnableScrollBar(GetHandle(), SB_VERT, wp ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  return 0;
}
