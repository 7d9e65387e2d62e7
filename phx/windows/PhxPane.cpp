#include "phx/windows/PhxPane.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/Drawing.h"
#include "phx/windows/CellDC.h"
#include "platform/classlib/TDC.h"

int PhxPane::paneCount_ = 0;
HFONT PhxPane::font_ = nullptr;
int PhxPane::textHeight_ = 0;

namespace {

UINT WheelRollMessage() {
  static const UINT message = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
  return message;
}

const UINT kWheelRoll = WheelRollMessage();

bool IsDetailMode(int mode) { return mode == kViewDetails || mode == kViewDetailsMemo; }

}  // namespace

DEFINE_RESPONSE_TABLE1(PhxPane, TWindow)
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_MOUSEWHEEL, EvWheel),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_SETFOCUS, EvFocusMsg),
  EV_MESSAGE(WM_KILLFOCUS, EvFocusMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseMsg),
  EV_REGISTERED("MSWHEEL_ROLLMSG", EvWheelRoll),
END_RESPONSE_TABLE;

void FillItemArray(PhxCategory* album, std::vector<PhxItemInfo*>& out) {
  out.clear();
  if (!album) return;
  obj_list<PhxItemInfo>& items = album->Items();
  for (PhxItemInfo* e = items.First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e->IsShown()) out.push_back(e);
}

PhxPane::PhxPane(TWindow* parent, PhxData* catalog, PhxCategory* album)
    : TWindow(parent, nullptr), catalog_(catalog), album_(album) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  if (paneCount_++ == 0) {
    LOGFONTA lf{};
    SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
    font_ = CreateFontIndirectA(&lf);
  }
  Reload();
}

PhxPane::~PhxPane() {
  if (--paneCount_ == 0 && font_) {
    DeleteObject(font_);
    font_ = nullptr;
  }
}

void PhxPane::Reload() {
  try {
    if (album_) album_->LoadItems();
    FillItemArray(album_, entries_);
  } catch (const std::exception& e) {
    entries_.clear();
    ::MessageBoxA(HWindow, e.what(), nullptr, MB_OK | MB_ICONEXCLAMATION);
  }
  markedCount_ = 0;
  for (PhxItemInfo* e : entries_)
    if (e->IsMarked()) ++markedCount_;
  if (current_ >= Count()) current_ = std::max(0, Count() - 1);
  if (HWindow) {
    Relayout();
    Invalidate(false);
  }
}

void PhxPane::SetupWindow() {
  TWindow::SetupWindow();
  if (textHeight_ == 0) {
    HDC dc = GetDC(HWindow);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(HWindow, dc);
    textHeight_ = tm.tmHeight + tm.tmExternalLeading;
  }
  ComputeCellSize();
  Relayout();
}

void PhxPane::ComputeCellSize() {
  if (!album_) return;
  const AlbumRecord& r = album_->Record();
  const int mode = r.viewMode;
  const int thumb = r.cellSize > 0 ? r.cellSize : 96;
  const PaneCellSize s = ::ComputeCellSize(mode, thumb, textHeight_, true,
                                           album_->Columns().TotalWidth(mode));
  layout_.cellWidth = s.width;
  layout_.cellHeight = s.height;
  layout_.centred = !IsDetailMode(mode);
}

void PhxPane::SetViewMode(int mode) {
  if (!album_ || album_->Record().viewMode == mode) return;
  album_->Record().viewMode = mode;
  album_->SetChanged();
  ComputeCellSize();
  Relayout();
  EnsureVisible(current_);
  Invalidate(false);
}

void PhxPane::Relayout() {
  if (!HWindow) return;
  const TRect r = GetClientRect();
  ApplyChange(layout_.Relayout(r.Width(), r.Height(), Count()));
}

void PhxPane::ApplyChange(const PaneLayout::Change& change) {
  if (change.dx || change.dy) ScrollWindow(HWindow, change.dx, change.dy, nullptr, nullptr);
  if (change.invalidate || change.gridChanged) Invalidate(false);
  SetScrollBars();
}

void PhxPane::SetScrollBars() {
  SCROLLINFO v{sizeof(SCROLLINFO), SIF_ALL, 0, layout_.vertical.maximum,
               static_cast<UINT>(layout_.vertical.page), layout_.vertical.position, 0};
  SetScrollInfo(HWindow, SB_VERT, &v, TRUE);
  SCROLLINFO h{sizeof(SCROLLINFO), SIF_ALL, 0, layout_.horizontal.maximum,
               static_cast<UINT>(layout_.horizontal.page), layout_.horizontal.position, 0};
  SetScrollInfo(HWindow, SB_HORZ, &h, TRUE);
}

LRESULT PhxPane::EvSizeMsg(WPARAM, LPARAM) {
  Relayout();
  EnsureVisible(current_);
  return 0;
}

LRESULT PhxPane::EvVScroll(WPARAM wp, LPARAM) {
  const int target = layout_.VerticalTarget(LOWORD(wp), static_cast<short>(HIWORD(wp)));
  const int old = layout_.vertical.position;
  if (target != old) {
    ScrollWindow(HWindow, 0, layout_.cellHeight * (old - target), nullptr, nullptr);
    layout_.vertical.position = target;
    SetScrollBars();
  }
  return 0;
}

LRESULT PhxPane::EvHScroll(WPARAM wp, LPARAM) {
  const int target =
      layout_.HorizontalTarget(LOWORD(wp), static_cast<short>(HIWORD(wp)), GetClientRect().Width());
  const int old = layout_.horizontal.position;
  if (target != old) {
    ScrollWindow(HWindow, old - target, 0, nullptr, nullptr);
    layout_.horizontal.position = target;
    SetScrollBars();
  }
  return 0;
}

LRESULT PhxPane::Wheel(int delta, UINT msg, WPARAM wp, LPARAM lp) {
  const int rows = WheelRows(delta);
  if (rows == 0) return DefWindowProc(msg, wp, lp);
  for (int i = 0; i < std::abs(rows); ++i)
    ::PostMessageA(HWindow, WM_VSCROLL, rows > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return 0;
}

LRESULT PhxPane::EvWheel(WPARAM wp, LPARAM lp) {
  return Wheel(static_cast<short>(HIWORD(wp)), WM_MOUSEWHEEL, wp, lp);
}

LRESULT PhxPane::EvWheelRoll(WPARAM wp, LPARAM lp) {
  return Wheel(static_cast<int>(wp), kWheelRoll, wp, lp);
}

LRESULT PhxPane::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  ::SetFocus(HWindow);
  const int i = HitTest(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
  if (i >= 0) SetCurrent(i);
  return 0;
}

LRESULT PhxPane::EvFocusMsg(WPARAM, LPARAM) {
  RedrawItem(current_);
  return 0;
}

bool PhxPane::IsItemVisible(int i) const {
  if (i < 0 || i >= Count() || !HWindow) return false;
  int x, y;
  layout_.CellOrigin(i, x, y);
  const RECT cell{x, y, x + layout_.cellWidth, y + layout_.cellHeight};
  RECT client, common;
  ::GetClientRect(HWindow, &client);
  return IntersectRect(&common, &cell, &client) != 0;
}

void PhxPane::SetCurrent(int i) {
  if (i == current_ || i < 0 || i >= Count()) return;
  const int old = current_;
  current_ = i;
  RedrawItem(old);
  RedrawItem(i);
}

void PhxPane::EnsureVisible(int i) {
  if (!HWindow || i < 0 || i >= Count() || layout_.cellHeight <= 0) return;
  int x, y;
  layout_.CellOrigin(i, x, y);
  const TRect r = GetClientRect();
  const int right = x + layout_.cellWidth, bottom = y + layout_.cellHeight;
  int pos = layout_.horizontal.position;
  if (x < r.left && right < r.right) pos -= r.left - x;
  else if (right > r.right && x > r.left) pos += right - r.right;
  if (pos != layout_.horizontal.position) ::SendMessageA(HWindow, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
  const int h = layout_.cellHeight;
  int row = layout_.vertical.position;
  if (y < r.top) row -= (r.top - y + h - 1) / h;
  else if (bottom > r.bottom) row += r.Height() > h ? (bottom - r.bottom + h - 1) / h : (y - r.top + h - 1) / h;
  if (row != layout_.vertical.position) ::SendMessageA(HWindow, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, row), 0);
}

// One cell drawn off-screen by the album's display style and copied in one piece; the
// caret as a focus rectangle while the pane has the focus.
void PhxPane::PaintCell(CellDC& cell, int i, const RECT& update) {
  int x, y;
  layout_.CellOrigin(i, x, y);
  const RECT r{x, y, x + layout_.cellWidth, y + layout_.cellHeight};
  RECT common;
  if (!IntersectRect(&common, &r, &update)) return;
  PhxItemInfo* e = Entry(i);
  cell.PaintBackground(POINT{-x, -y});
  if (e) {
    try {
      cell.PaintItem(e, e->IsMarked());
    } catch (const std::exception&) {
      // A picture that cannot be had leaves its cell empty rather than stopping the paint.
    }
    if (i == current_ && GetFocus() == HWindow) cell.PaintFocus();
  }
  cell.BlitTo(x, y);
}

std::unique_ptr<CellDC> PhxPane::MakeCellDC(HDC target) {
  auto cell = std::make_unique<CellDC>(target, layout_.cellWidth, layout_.cellHeight,
                                       catalog_ ? catalog_->ScreenPalette() : nullptr,
                                       album_ ? &album_->Columns() : nullptr);
  if (album_) cell->SetStyle(*album_, font_, textHeight_, false);
  return cell;
}

void PhxPane::Paint(TDC& dc, bool, TRect& update) {
  HDC target = dc.GetHDC();
  const TRect client = GetClientRect();
  const int w = layout_.cellWidth, h = layout_.cellHeight;
  HRGN rest = CreateRectRgn(client.left, client.top, client.right, client.bottom);
  if (w > 0 && h > 0 && layout_.columns > 0) {
    std::unique_ptr<CellDC> cell = MakeCellDC(target);
    const int first = std::max(0, static_cast<int>((update.top + layout_.FirstRow() * h - layout_.top) / h));
    const int last = std::min(layout_.rows, static_cast<int32_t>((update.bottom + layout_.FirstRow() * h - layout_.top) / h));
    for (int i = first * layout_.columns; i < (last + 1) * layout_.columns; ++i) PaintCell(*cell, i, update);
    cell.reset();
    int gx, gy;
    layout_.CellOrigin(0, gx, gy);
    HRGN grid = CreateRectRgn(gx, gy, gx + layout_.columns * w, gy + layout_.rows * h);
    CombineRgn(rest, rest, grid, RGN_DIFF);
    DeleteObject(grid);
  }
  FillRgn(target, rest, GetSysColorBrush(COLOR_WINDOW));
  DeleteObject(rest);
}

void PhxPane::RedrawItem(int i) {
  if (!HWindow || i < 0 || i >= Count() || layout_.cellWidth <= 0) return;
  HDC dc = GetDC(HWindow);
  const TRect client = GetClientRect();
  {
    std::unique_ptr<CellDC> cell = MakeCellDC(dc);
    PaintCell(*cell, i, client);
  }
  ReleaseDC(HWindow, dc);
}
