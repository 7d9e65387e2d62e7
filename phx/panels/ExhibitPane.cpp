/*
 * Draws the model's cells as a grid and turns timer ticks, wheel notches and keys into row moves.
 * These meet in WM_VSCROLL, whose handler calls MoveRows; that shifts the model first and then the
 * pixels. The model's scroll state steers the timer: 0 steps up, 2 steps down, 1 stands still and
 * lets the movement keys work. The model's cell count and the geometry must agree, so a Recompute
 * has to be followed by a Resize of the model. The pane uses the model from its constructor on and
 * does not delete it.
 */
#include "phx/panels/ExhibitPane.h"

#include <cstdlib>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/windows/CellDC.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"

namespace PhxExhibit {

namespace {
// The older wheel drivers' message, registered once.
const UINT kOldWheelMessage = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
}  // namespace

// A speed outside 1 to 9 gives 1, a step on each tick. Speed 4 gives 6 ticks, nominally 360 ms.
int TicksPerStep(int speed) {
  static const int kTicks[] = {2, 3, 4, 6, 8, 12, 16, 24, 32};
  return speed >= 1 && speed <= 9 ? kTicks[speed - 1] : 1;
}

// Columns round down and the leftover width is halved for the margin; rows round up so that a
// partly visible row gets cells too. For 358 x 240 without names: 3 columns, 10 pixels over,
// margin 5, and (240 + 115) / 116 = 3 rows.
ExhibitGeometry ExhibitGeometry::For(int clientWidth, int clientHeight, bool names, int labelHeight) {
  ExhibitGeometry g;
  g.cellHeight = kPictureSize + 20 + (names ? labelHeight : 0);
  g.columns = clientWidth / g.cellWidth;
  g.rows = (clientHeight + g.cellHeight - 1) / g.cellHeight;
  g.leftMargin = (clientWidth % g.cellWidth) / 2;
  return g;
}

int ExhibitGeometry::HitTest(int x, int y) const {
  const int row = y / cellHeight;
  // Division truncates toward zero, so y = -5 would land in row 0 without the sign test.
  if (y < 0 || row >= rows) return -1;
  const int column = (x - leftMargin) / cellWidth;  // toward zero: the margin is column 0
  if (column >= columns) return -1;
  return column + row * columns;
}

RECT ExhibitGeometry::CellRect(int i) const {
  // A client area narrower than one cell has 0 columns, and the guards keep that from dividing by
  // zero.
  const int x = (columns ? i % columns : 0) * cellWidth + leftMargin;
  const int y = (columns ? i / columns : 0) * cellHeight;
  return RECT{x, y, x + cellWidth, y + cellHeight};
}

bool PostToOwnerDialog(HWND window, int id) {
  // A child window leads to its parent, a top-level one to its owner, so the climb continues past
  // the frame to a dialog that merely owns it.
  for (HWND w = window; w; w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : GetWindow(w, GW_OWNER)) {
    char name[16] = {};
    GetClassNameA(w, name, sizeof name);
    // "#32770" is the system's dialog class. The command is posted, so the calling handler
    // finishes before the dialog acts on it.
    if (lstrcmpA(name, "#32770") == 0) return PostMessageA(w, WM_COMMAND, static_cast<WPARAM>(id), 0) != 0;
  }
  return false;
}

DEFINE_RESPONSE_TABLE1(ExhibitPane, TWindow)
  EV_MESSAGE(WM_VSCROLL, EvVScrollMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClkMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
  EV_MESSAGE(WM_SETFOCUS, EvFocusMsg),
  EV_MESSAGE(WM_KILLFOCUS, EvFocusMsg),
  EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheelMsg),
  EV_MESSAGE(kOldWheelMessage, EvOldWheelMsg),
END_RESPONSE_TABLE;

ExhibitPane::ExhibitPane(TWindow* parent, ExhibitData* model, const RECT& r)
    : TWindow(parent, nullptr), model_(model) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Attr.X = r.left;
  Attr.Y = r.top;
  Attr.W = r.right - r.left;
  Attr.H = r.bottom - r.top;
  LOGFONTA font{};
  if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) {
    labelFont_.Reset(CreateFontIndirectA(&font));
    // lfHeight is negative when it gives a character height, hence the absolute value. If the
    // query fails, the default height stays and there is no label font.
    labelHeight_ = std::abs(font.lfHeight);
  }
  Recompute(Attr.W, Attr.H);
  // Thumbnails are drawn with the catalog's screen palette, as in the album panes.
  if (PhxGroup* group = model_->Group())
    if (PhxData* catalog = group->Catalog()) palette_ = catalog->ScreenPalette();
  // Passing cell 0's own album and index keeps the model's position while its grid takes the new
  // size.
  model_->Resize(geometry_.columns, geometry_.rows, model_->CellAlbum(0), model_->CellIndex(0));
}

ExhibitPane::~ExhibitPane() = default;

void ExhibitPane::Recompute(int width, int height) {
  geometry_ = ExhibitGeometry::For(width, height, model_->Names(), labelHeight_);
}

void ExhibitPane::SetupWindow() {
  TWindow::SetupWindow();
  StartTimer();
}

void ExhibitPane::StartTimer() {
  if (HWindow) SetTimer(kScrollTimer, kScrollTickMs);
}

void ExhibitPane::StopTimer() {
  if (HWindow) KillTimer(kScrollTimer);
}

LRESULT ExhibitPane::EvTimerMsg(WPARAM wp, LPARAM lp) {
  if (wp != kScrollTimer) return DefaultProcessing();
  // The timer is off during the step and restarted afterwards, so a slow repaint delays the next
  // tick. At speed 2 the first two ticks only count and the third moves a row.
  StopTimer();
  if (++ticks_ >= TicksPerStep(model_->Speed())) {
    if (model_->ScrollState() == 0) ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
    if (model_->ScrollState() == 2) ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    ticks_ = 0;
  }
  StartTimer();
  (void)lp;
  return 0;
}

void ExhibitPane::MoveRows(int r) {
  if (r == 0) return;
  const int cells = std::abs(r) * geometry_.columns;
  const int moved = r < 0 ? model_->ScrollBack(cells) : model_->ScrollForward(cells);
  // A full move keeps each photo in its column, so the window's pixels can be scrolled. A shorter
  // one, such as 1 cell of 3 near the end, shifts photos sideways and needs a full repaint.
  if (moved == cells)
    ScrollWindow(HWindow, 0, -r * geometry_.cellHeight, nullptr, nullptr);
  else if (moved > 0)
    Invalidate(false);
  UpdateWindow();
}

LRESULT ExhibitPane::EvVScrollMsg(WPARAM wp, LPARAM) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: MoveRows(-1); break;
    case SB_LINEDOWN: MoveRows(1); break;
    // A page is one row less than the grid, so one row stays in view.
    case SB_PAGEUP: MoveRows(-(geometry_.rows - 1)); break;
    case SB_PAGEDOWN: MoveRows(geometry_.rows - 1); break;
    default: break;
  }
  return 0;
}

// Posts one row move per whole notch and drops the rest: -240 gives two moves down, 300 two moves
// up.
void ExhibitPane::Wheel(int delta) {
  for (; delta >= WHEEL_DELTA; delta -= WHEEL_DELTA) ::PostMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
  for (; delta <= -WHEEL_DELTA; delta += WHEEL_DELTA) ::PostMessageA(HWindow, WM_VSCROLL, SB_LINEDOWN, 0);
}

LRESULT ExhibitPane::EvMouseWheelMsg(WPARAM wp, LPARAM) {
  // The high word is signed: -120 arrives as 65416 and needs the cast to short.
  const int delta = static_cast<short>(HIWORD(wp));
  if (std::abs(delta) < WHEEL_DELTA) return DefaultProcessing();
  Wheel(delta);
  return 0;
}

LRESULT ExhibitPane::EvOldWheelMsg(WPARAM wp, LPARAM) {
  // This message carries the delta in the whole of wParam, not in its high word.
  const int delta = static_cast<int>(static_cast<INT_PTR>(wp));
  if (std::abs(delta) < WHEEL_DELTA) return DefaultProcessing();
  Wheel(delta);
  return 0;
}

void ExhibitPane::DrawCellNow(int i) {
  if (i < 0 || !HWindow) return;
  ScopedGetDC dc(HWindow);
  const RECT r = geometry_.CellRect(i);
  // PaintCells counts touching edges as overlap, so the exact rectangle would repaint the
  // neighbours too; one pixel less on each side leaves just this cell.
  PaintCells(dc.Get(), RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void ExhibitPane::SelectAndShow(int i) {
  // The old index must be read before SelectCell replaces it, so that the cell losing the mark is
  // redrawn as well.
  const int before = model_->CurrentCellIndex();
  if (!model_->SelectCell(i)) return;
  if (before >= 0) DrawCellNow(before);
  DrawCellNow(i);
}

LRESULT ExhibitPane::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  ::SetFocus(HWindow);
  const int i = geometry_.HitTest(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
  // A click on an empty cell or outside the grid leaves both the pick and the scrolling as they
  // were.
  if (model_->CellAlbum(i)) {
    SelectAndShow(i);
    model_->SetScrollState(1);
  }
  return 0;
}

LRESULT ExhibitPane::EvLButtonDblClkMsg(WPARAM, LPARAM lp) {
  StopTimer();
  const int i = geometry_.HitTest(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
  if (model_->SelectCell(i)) {
    DrawCellNow(i);
    model_->SetScrollState(1);
    PostToOwnerDialog(HWindow, IDOK);
    return 0;
  }
  StartTimer();
  return 0;
}

LRESULT ExhibitPane::EvSizeMsg(WPARAM, LPARAM) {
  StopTimer();
  const LRESULT result = DefaultProcessing();
  StartTimer();
  return result;
}

LRESULT ExhibitPane::EvFocusMsg(WPARAM, LPARAM) {
  const LRESULT result = DefaultProcessing();
  // The focus mark depends on GetFocus at paint time, so the picked cell is redrawn on gain and
  // loss alike. Without a pick the index is -1 and nothing is drawn.
  DrawCellNow(model_->CurrentCellIndex());
  return result;
}

void ExhibitPane::MoveBack(int n) {
  int i = model_->CurrentCellIndex();
  if (i == -1) {
    ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
    return;
  }
  if (i < n) {
    ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEUP, 0);
    // The scroll is sent, not posted, so the model has already moved. With 3 columns, Left from
    // cell 0 gives 0 + 3 - 1 = 2, just before the old photo, now in cell 3.
    i = i + geometry_.columns - n;
  } else {
    i -= n;
  }
  SelectAndShow(i);
}

void ExhibitPane::MoveForward(int n) {
  int i = model_->CurrentCellIndex();
  if (i == -1) {
    ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    return;
  }
  if (i < model_->CellCount() - n) {
    i += n;
  } else {
    ::SendMessageA(HWindow, WM_VSCROLL, SB_LINEDOWN, 0);
    // With 9 cells in 3 columns, Right from cell 8 scrolls a row and picks 8 + 1 - 3 = 6. If the
    // target is empty, SelectCell fails and the pick stays on its photo.
    i = i + n - geometry_.columns;
  }
  SelectAndShow(i);
}

LRESULT ExhibitPane::EvKeyDownMsg(WPARAM wp, LPARAM) {
  const bool stopped = model_->ScrollState() == 1;
  if (wp == VK_ESCAPE) {
    if (stopped)
      PostToOwnerDialog(HWindow, IDCANCEL);
    else
      model_->SetScrollState(1);
    return 0;
  }
  // While the grid is running, Escape is the one key that acts: it stops the grid, and a second
  // press cancels the view.
  if (!stopped) return 0;
  switch (wp) {
    case VK_RETURN: PostToOwnerDialog(HWindow, IDOK); break;
    case VK_PRIOR: ::SendMessageA(HWindow, WM_VSCROLL, SB_PAGEUP, 0); break;
    case VK_NEXT: ::SendMessageA(HWindow, WM_VSCROLL, SB_PAGEDOWN, 0); break;
    case VK_LEFT: MoveBack(1); break;
    case VK_UP: MoveBack(geometry_.columns); break;
    case VK_RIGHT: MoveForward(1); break;
    case VK_DOWN: MoveForward(geometry_.columns); break;
    default: break;
  }
  return 0;
}

void ExhibitPane::SetNames(bool on) {
  if (model_->Names() == on) return;
  StopTimer();
  // The flag must change before Recompute, which reads it for the cell height. With a label height
  // of 12, cells grow from 116 to 128 and a height of 240 holds 2 rows, not 3.
  model_->SetNamesFlag(on);
  PhxCategory* album = model_->CellAlbum(0);
  const int index = model_->CellIndex(0);
  RECT client{0, 0, Attr.W, Attr.H};
  if (HWindow) ::GetClientRect(HWindow, &client);
  Recompute(client.right, client.bottom);
  model_->Resize(geometry_.columns, geometry_.rows, album, index);
  if (HWindow) {
    Invalidate(false);
    UpdateWindow();
  }
  StartTimer();
}

void ExhibitPane::Paint(TDC& dc, bool, TRect& rect) {
  StopTimer();
  PaintCells(dc, rect);
  StartTimer();
}

void ExhibitPane::PaintCells(HDC dc, const RECT& area) {
  HPALETTE oldPalette = nullptr;
  if (palette_) {
    oldPalette = SelectPalette(dc, palette_, FALSE);
    RealizePalette(dc);
  }
  {
    // The inner block destroys the CellDC before the old palette is selected back into dc.
    CellDC cell(dc, geometry_.cellWidth, geometry_.cellHeight, palette_, nullptr);
    CellLayout layout;
    layout.style.viewMode = 10321;
    layout.style.sizeSelector = 0;
    const int16_t text = model_->Names() ? 1 : 0;
    layout.style.pictureShadow = text;
    layout.style.title = text;
    layout.style.textShadow = static_cast<int16_t>(2 * text);
    layout.style.border = static_cast<int16_t>(2 * text);
    layout.style.wallpaperIndex = 0;
    layout.thumb = kPictureSize;
    layout.font = labelFont_.Get();
    layout.g = labelHeight_;
    layout.plain = 1;
    cell.SetLayout(layout);
    cell.PaintBackground(POINT{0, 0});
    const bool focused = HWindow && GetFocus() == HWindow;
    for (int i = 0; i < model_->CellCount(); ++i) {
      const RECT r = geometry_.CellRect(i);
      if (r.right < area.left || r.left > area.right || r.bottom < area.top || r.top > area.bottom) continue;
      if (PhxItemInfo* entry = model_->CellEntry(i)) {
        const bool current = model_->IsCurrentCell(i);
        cell.PaintItem(entry, current);
        if (current && focused) cell.PaintFocus();
      }
      cell.BlitTo(r.left, r.top);
      // One CellDC serves all cells, so its background is renewed after each blit; an empty cell
      // is then blitted as plain background over the photo that stood there.
      cell.PaintBackground(POINT{0, 0});
    }
  }
  if (palette_) SelectPalette(dc, oldPalette, FALSE);
}

}  // namespace PhxExhibit
