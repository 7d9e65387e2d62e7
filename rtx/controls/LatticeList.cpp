/*
 * Runs a scrolling grid of equal cells as a window and registers the two window classes that
 * dialog templates name. Messages come in through the response table to the Ev handlers, which
 * change grid_ (geometry, selection, top row, hover), then redraw or scroll, and for mouse events
 * tell the parent through Notify. The drawing methods paint into dc_, which EvPaint and
 * SetSelection each set for their own duration and put back afterwards. The geometry must be set
 * before the count, since the count brings the scroll bar and the picture up to date.
 */
#include "rtx/controls/LatticeList.h"

#include <optional>

#include "platform/Scoped.h"
#include "rtx/controls/ControlDrawing.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/DcDrawing.h"

namespace {

// A one-pixel outline, right and bottom inclusive.
void LatticeOutline(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  // An empty rectangle draws nothing: in a cell one pixel wide the inner ring of DrawMarkFrame
  // would run from x + 1 to x - 1.
  if (right < left || bottom < top) return;
  FillSolidRect(dc, left, top, right - left + 1, 1, colour);
  FillSolidRect(dc, left, bottom, right - left + 1, 1, colour);
  FillSolidRect(dc, left, top, 1, bottom - top + 1, colour);
  FillSolidRect(dc, right, top, 1, bottom - top + 1, colour);
}

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

DEFINE_RESPONSE_TABLE1(LatticeList, RControl)
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_VSCROLL,
  EV_WM_KEYDOWN,
  EV_WM_SETFOCUS,
  EV_WM_KILLFOCUS,
  EV_WM_TIMER,
END_RESPONSE_TABLE;

// TWindow is a virtual base, so this class has to construct it itself; the call RControl makes for
// it is skipped.
LatticeList::LatticeList(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, resourceId, module) {}

LatticeList::LatticeList(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style |= WS_BORDER | WS_VSCROLL | WS_TABSTOP;
}

void LatticeList::SetupWindow() {
  RControl::SetupWindow();
  // A count set before the window existed got no further than grid_, because SyncScroll returns
  // without a window, so the scroll bar catches up here.
  SyncScroll();
}

// Changes the grid only. The scroll range and the picture follow with the next SetCount.
void LatticeList::SetGeometry(int cellWidth, int cellHeight, int columns, int visibleRows) {
  grid_.SetGeometry(cellWidth, cellHeight, columns, visibleRows);
}

// The range ends at the last top row that still fills the window: 8 rows with 3 visible give 0 to
// 5.
void LatticeList::SyncScroll() {
  if (!HWindow) return;
  ::SetScrollRange(HWindow, SB_VERT, 0, grid_.rows - grid_.visibleRows, FALSE);
  ::SetScrollPos(HWindow, SB_VERT, grid_.top, TRUE);
}

void LatticeList::SetCount(int count) {
  grid_.SetCount(count);
  SyncScroll();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
}

void LatticeList::FitWindowSize() {
  if (!HWindow) return;
  int w = grid_.cellWidth * grid_.columns, h = grid_.cellHeight * grid_.visibleRows;
  if (::GetWindowLongA(HWindow, GWL_STYLE) & WS_BORDER) {
    w += 2 * ::GetSystemMetrics(SM_CXBORDER);
    h += 2 * ::GetSystemMetrics(SM_CYBORDER);
  }
  // The scroll bar takes its width out of the window, so it is added to keep all columns visible.
  w += ::GetSystemMetrics(SM_CXVSCROLL) + 2 * ::GetSystemMetrics(SM_CXBORDER);
  w += 2;  // the 3-D look
  h += 4;
  ::SetWindowPos(HWindow, nullptr, 0, 0, w, h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Also switches the list to multiple selection, after which GetSelection gives -1. It does not
// repaint.
void LatticeList::ClearMultiSelection() {
  grid_.multiple = 1;
  grid_.ClearBits();
}

int LatticeList::SelectItems(const uint16_t* indices, int count, bool on) {
  return grid_.SelectItems(indices, count, on);
}

// Moves the single selection or, in multiple mode, redraws one item from its bit, which the caller
// must have set before. Any negative index clears the selection. The parent is not told; only the
// mouse handlers do that.
void LatticeList::SetSelection(int index) {
  bool scrolled = false;
  // An item outside the visible rows is selected by scrolling to it, so the whole window is
  // repainted instead of two frames. With 4 columns and 3 visible rows, item 17 lies in row 4 and
  // becomes the top row.
  if (grid_.SelectHidden(index, scrolled)) {
    if (scrolled && HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
    if (HWindow) ::SetScrollPos(HWindow, SB_VERT, grid_.top, TRUE);
    return;
  }
  if (grid_.multiple && index < 0) grid_.ClearBits();
  std::optional<ScopedGetDC> client;
  if (HWindow) client.emplace(HWindow);
  HDC saved = dc_;
  // Without a window dc_ is null and DrawSelection returns at once, yet the selection is still
  // recorded.
  dc_ = client ? client->Get() : nullptr;
  if (!grid_.multiple) {
    // A new single selection also drops the mark, and its cell gets the plain frame back.
    if (grid_.marked >= 0) {
      DrawSelection(false, grid_.marked);
      grid_.marked = -1;
    }
    // The old frame must go while grid_.selected still names the old item.
    if (grid_.selected >= 0) DrawSelection(false, grid_.selected);
    grid_.selected = index;
    if (index >= 0) DrawSelection(true, index);
  } else if (index >= 0) {
    DrawSelection(grid_.IsSelected(index), index);
  }
  dc_ = saved;
}

// A cell is drawn only while it is on the visible rows.
static bool CellVisible(const LatticeGrid& g, int index) {
  const int cols = g.columns > 0 ? g.columns : 1;
  const int row = index / cols;
  // The test for a negative index is needed because division rounds towards zero: -1 / 4 is row 0,
  // which could pass as visible.
  return index >= 0 && row >= g.top && row < g.top + g.visibleRows;
}

// Face colour on the left and top, shadow on the right and bottom, then a one-pixel outline over
// the outer edge. Flat frames use the program background throughout. A 20-pixel cell with frame
// width 3 keeps 14 x 14 pixels inside.
void LatticeList::DrawCellFrame(int x, int y) {
  if (!dc_) return;
  const int w = frameWidth, W = grid_.cellWidth, H = grid_.cellHeight;
  const COLORREF face = flatFrames ? ProgramWindowBackground() : ::GetSysColor(COLOR_BTNFACE);
  const COLORREF shadow = flatFrames ? ProgramWindowBackground() : ::GetSysColor(COLOR_BTNSHADOW);
  FillSolidRect(dc_, x, y, W, w, face);
  FillSolidRect(dc_, x, y, w, H, face);
  FillSolidRect(dc_, x + w, y + H - w, W - w, w, shadow);
  FillSolidRect(dc_, x + W - w, y + w, w, H - w, shadow);
  if (!flatFrames) LatticeOutline(dc_, x, y, x + W - 1, y + H - 1, ::GetSysColor(COLOR_WINDOW));
}

// Two nested one-pixel rings, blue outside white. It needs dc_ to be set, as it is during EvPaint.
void LatticeList::DrawMarkFrame(int x, int y) {
  LatticeOutline(dc_, x, y, x + grid_.cellWidth - 1, y + grid_.cellHeight - 1, kBlue);
  LatticeOutline(dc_, x + 1, y + 1, x + grid_.cellWidth - 2, y + grid_.cellHeight - 2, kWhite);
}

// The base fills the cell with black; derived lists override this and draw into dc_ at x, y.
void LatticeList::DrawCell(int x, int y, int) {
  if (dc_) FillSolidRect(dc_, x, y, grid_.cellWidth, grid_.cellHeight, RGB(0, 0, 0));
}

// Both states cover the same band of frameWidth pixels, so deselecting needs only the plain frame
// and not the cell's content.
void LatticeList::DrawSelection(bool selected, int index) {
  if (!dc_ || !CellVisible(grid_, index)) return;
  const POINT at = grid_.CellOrigin(index);
  if (!selected) {
    DrawCellFrame(at.x, at.y);
    return;
  }
  const int w = frameWidth, W = grid_.cellWidth, H = grid_.cellHeight;
  // With frameWidth 3 the blue rings lie at offsets 0 and 1 and the white one at offset 2.
  for (int k = 0; k < w - 1; ++k)
    LatticeOutline(dc_, at.x + k, at.y + k, at.x + W - 1 - k, at.y + H - 1 - k, kBlue);
  LatticeOutline(dc_, at.x + w - 1, at.y + w - 1, at.x + W - w, at.y + H - w, kWhite);
}

void LatticeList::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  HDC saved = dc_;
  dc_ = dc;
  for (int r = 0; r < grid_.visibleRows; ++r) {
    for (int c = 0; c < grid_.columns; ++c) {
      // The index is not held to the item count: 30 items in 4 columns fill 8 rows, so the last
      // page also asks DrawCell for 30 and 31. Overrides must expect such indexes.
      const int i = (grid_.top + r) * grid_.columns + c;
      const int x = c * grid_.cellWidth, y = r * grid_.cellHeight;
      const RECT cell{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
      RECT overlap;
      if (!::IntersectRect(&overlap, &cell, &ps.rcPaint)) continue;
      DrawCell(x, y, i);
      bool framed = false;
      if (i == grid_.marked && showMark) {
        DrawMarkFrame(x, y);
        framed = true;
      }
      if (grid_.multiple && grid_.IsSelected(i)) {
        DrawSelection(true, i);
        framed = true;
      }
      if (!framed) DrawCellFrame(x, y);
    }
  }
  // Drawn after the loop so that it lies over the plain frame or the mark its cell has just
  // received.
  if (!grid_.multiple && grid_.selected >= 0) DrawSelection(true, grid_.selected);
  if (::GetFocus() == HWindow) {
    RECT client;
    ::GetClientRect(HWindow, &client);
    // The rectangle must match the one in ToggleFocusRect exactly: DrawFocusRect inverts pixels,
    // and a different size would leave lines behind.
    client.right -= 1;
    client.bottom -= 1;
    ::DrawFocusRect(dc, &client);
  }
  dc_ = saved;
  ::EndPaint(HWindow, &ps);
}

// SendMessage returns only after the parent has handled the notice, so callers store the new state
// first; the parent may read it from its handler.
void LatticeList::Notify(UINT code) {
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(Attr.Id ? Attr.Id : ::GetDlgCtrlID(HWindow), code),
                   (LPARAM)HWindow);
}

void LatticeList::EvLButtonDown(UINT, const POINT& p) {
  const int i = grid_.HitTest(p.x, p.y);
  if (i < 0) return;
  if (grid_.multiple) {
    if (i >= LatticeGrid::kMaxMulti) return;  // the set has no bit for it
    // The bit has to change before SetSelection, which reads it to choose the frame.
    grid_.PutBit(i, !grid_.IsSelected(i));
    grid_.lastToggled = i;
    SetSelection(i);
    Notify(kLatticeClicked);
    return;
  }
  // Clicking the selected item again sends no notice.
  if (i == grid_.selected) return;
  SetSelection(i);
  Notify(kLatticeClicked);
}

void LatticeList::EvLButtonDblClk(UINT, const POINT& p) {
  if (!grid_.multiple && grid_.HitTest(p.x, p.y) >= 0) Notify(kLatticeDoubleClicked);
}

void LatticeList::EvMouseMove(UINT, const POINT& p) {
  const int i = grid_.HitTest(p.x, p.y);
  if (i == grid_.hover) return;
  grid_.hover = i;
  // A window gets no mouse moves once the pointer has left it, so a timer watches for that. Using
  // the same id restarts the running timer.
  if (i != -1) ::SetTimer(HWindow, 1, 300, nullptr);
  Notify(kLatticeHover);
}

void LatticeList::EvTimer(UINT) {
  POINT p;
  ::GetCursorPos(&p);
  if (::WindowFromPoint(p) == HWindow) return;
  // Forgetting the item makes a return to the same cell count as a change.
  grid_.hover = -1;
  Notify(kLatticeHover);
}

// Drawing the inverted rectangle a second time removes it, so gaining and losing the focus can
// share this code.
void LatticeList::ToggleFocusRect() {
  RECT client;
  ::GetClientRect(HWindow, &client);
  client.right -= 1;
  client.bottom -= 1;
  const ScopedGetDC dc(HWindow);
  ::DrawFocusRect(dc.Get(), &client);
}

void LatticeList::EvSetFocus(HWND) { ToggleFocusRect(); }
void LatticeList::EvKillFocus(HWND) { ToggleFocusRect(); }

void LatticeList::EvKeyDown(UINT key, UINT, UINT) {
  if (grid_.multiple) return;  // no selected index to move from
  if (key == VK_PRIOR || key == VK_NEXT) {
    // Paging moves the view and leaves the selection alone. With 8 rows and 3 visible, the top row
    // goes from 0 to 3 and then 5.
    if (key == VK_PRIOR ? grid_.PageUp() : grid_.PageDown()) {
      ::SetScrollPos(HWindow, SB_VERT, grid_.top, TRUE);
      ::InvalidateRect(HWindow, nullptr, TRUE);
    }
    return;
  }
  // -2 means the key changes nothing, such as Right on the last item. With 4 columns, Down from
  // item 5 gives 9.
  const int target = grid_.KeyTarget(key);
  if (target != -2) SetSelection(target);
}

// Call it after grid_.top has moved by one row: rows is 1 when the content shifts down and -1 when
// it shifts up. The existing pixels are moved and the uncovered row is invalidated; with 20-pixel
// cells and 3 visible rows, scrolling down repaints from y = 40.
void LatticeList::LineScroll(int rows) {
  ::SetScrollPos(HWindow, SB_VERT, grid_.top, TRUE);
  ToggleFocusRect();
  ::ScrollWindow(HWindow, 0, rows * grid_.cellHeight, nullptr, nullptr);
  ToggleFocusRect();
  RECT client;
  ::GetClientRect(HWindow, &client);
  RECT band = rows > 0 ? RECT{0, 0, client.right - 1, grid_.cellHeight - 1}
                       : RECT{0, grid_.cellHeight * (grid_.visibleRows - 1), client.right, client.bottom};
  ::InvalidateRect(HWindow, &band, TRUE);
}

void LatticeList::EvVScroll(UINT code, UINT pos, HWND) {
  switch (code) {
    case SB_LINEUP:
      if (grid_.top > 0) {
        --grid_.top;
        LineScroll(1);
      }
      break;
    case SB_LINEDOWN:
      // Stops at a full last page: with 8 rows and 3 visible, top 4 may still go to 5, but 5 would
      // need 9 rows.
      if (grid_.rows >= grid_.top + grid_.visibleRows + 1) {
        ++grid_.top;
        LineScroll(-1);
      }
      break;
    case SB_PAGEUP:
    case SB_PAGEDOWN:
      EvKeyDown(code == SB_PAGEUP ? VK_PRIOR : VK_NEXT, 1, 0);
      break;
    case SB_THUMBPOSITION:
      // A position that would leave the last page short is refused, and SetScrollPos then returns
      // the thumb to the old row. With 8 rows and 3 visible, 5 is accepted and 6 is not.
      if (grid_.rows >= int(pos) + grid_.visibleRows) {
        grid_.top = int(pos);
        ::InvalidateRect(HWindow, nullptr, TRUE);
      }
      ::SetScrollPos(HWindow, SB_VERT, grid_.top, TRUE);
      break;
  }
}

// ---- Window classes ---------------------------------------------------------------------

namespace {
// The module that registered the frame class; null means there is nothing to unregister.
HINSTANCE gGrayFrameModule = nullptr;
}

void RegisterLatticeListClass(HINSTANCE module) {
  WNDCLASSA wc{};
  if (::GetClassInfoA(module, "LatticeList", &wc)) return;
  // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK and the double-click notice would
  // never come.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = "LatticeList";
  ::RegisterClassA(&wc);
}

LRESULT CALLBACK GrayFrameWndProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return ::DefWindowProcA(window, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  RECT r;
  ::GetClientRect(window, &r);
  const int w = r.right, h = r.bottom;
  // Too thin for a bevel, the frame becomes a single separator line, vertical when it is narrower
  // than tall.
  if (w < 10 || h < 10) {
    if (w < h)
      Draw3dLine(dc, 0, 0, 0, h, 1);
    else
      Draw3dLine(dc, 0, 0, w, 0, 1);
  } else {
    Draw3dLine(dc, 0, 0, w, 0, 0x8001);
    Draw3dLine(dc, w - 1, 0, w - 1, h, 0x8000);
    Draw3dLine(dc, w - 1, h - 1, 0, h - 1, 0x8000);
    Draw3dLine(dc, 0, h, 0, 0, 0x8001);
  }
  ::EndPaint(window, &ps);
  return 0;
}

void RegisterGrayFrameClass(HINSTANCE module) {
  WNDCLASSA wc{};
  // The bevel follows the window's edges, so any change of size has to repaint all of it.
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = GrayFrameWndProc;
  wc.hInstance = module;
  wc.lpszClassName = "RGrayFrame";
  // Registering a class that already exists fails, and the module remembered from the first time
  // then stays.
  if (::RegisterClassA(&wc)) gGrayFrameModule = module;
}

void UnregisterGrayFrameClass() {
  if (gGrayFrameModule) ::UnregisterClassA("RGrayFrame", gGrayFrameModule);
  gGrayFrameModule = nullptr;
}

void SizeSmallButton(HWND window) {
  ::SetWindowPos(window, nullptr, 0, 0, 15, 17, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
