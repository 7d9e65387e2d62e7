#include "phx/slideshow/EffectChooser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "slidefiles/SlideTiming.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "platform/Scoped.h"
#include "platform/classlib/TListBox.h"

namespace effect {

SamplePictures SamplePicturesOf(PhxWind* album) {
  SamplePictures p;
  if (!album) return p;
  if (album->Catalog()) p.palette = album->Catalog()->ScreenPalette();
  PhxPane* pane = album->Pane();
  if (!pane) return p;
  PhxItemInfo* one = pane->Entry(0);
  PhxItemInfo* two = pane->Entry(1);
  if (one) one->EnsureThumbnail();
  if (two) two->EnsureThumbnail();
  // With one entry it is the second picture, drawn on black.
  if (one && two) {
    p.first = &one->Thumbnail();
    p.second = &two->Thumbnail();
  } else if (one) {
    p.second = &one->Thumbnail();
  }
  return p;
}

void DrawSamplePicture(HDC dc, const RECT& rect, const ImageRecord* picture, bool white) {
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(white ? WHITE_BRUSH : BLACK_BRUSH)));
  if (picture && picture->width > 0) DrawImage(dc, FitImageRect(*picture, rect), *picture);
}

namespace {

// Two one-pixel lines on each side: shadow and highlight outside, dark shadow and light inside.
void SunkenFrame(HDC dc, RECT r) {
  auto line = [dc](int x0, int y0, int x1, int y1, int colour) {
    ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(colour)));
    HGDIOBJ old = SelectObject(dc, pen.Get());
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
  };
  for (int inner = 0; inner < 2; ++inner) {
    const int topLeft = inner ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, bottomRight = inner ? COLOR_3DLIGHT : COLOR_3DHILIGHT;
    line(r.left, r.bottom - 1, r.left, r.top, topLeft);
    line(r.left, r.top, r.right, r.top, topLeft);
    line(r.right - 1, r.top + 1, r.right - 1, r.bottom, bottomRight);
    line(r.left + 1, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
    InflateRect(&r, -1, -1);
  }
}

void FrameRect(HDC dc, RECT r, COLORREF colour) {
  ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  ::FrameRect(dc, &r, brush.Get());
}

}  // namespace

DEFINE_RESPONSE_TABLE1(List, TControl)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMsg),
  EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCodeMsg),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
  EV_MESSAGE(WM_KILLFOCUS, EvKillFocusMsg),
  EV_MESSAGE(WM_SETFONT, EvSetFontMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDownMsg),
  EV_MESSAGE(WM_VSCROLL, EvVScrollMsg),
  EV_REGISTERED("PhxEffectSelection", EvCellDone),
END_RESPONSE_TABLE;

void List::RegisterClass() {
  WNDCLASSA wc{};
  if (::GetClassInfoA(GetModuleHandleA(nullptr), kClassName, &wc)) return;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
  wc.lpszClassName = kClassName;
  ::RegisterClassA(&wc);
}

List::List(TWindow* parent, int id, int columns, int rows, PhxWind* album, int initial)
    : TControl(parent, id),
      columns_(std::max(1, columns)),
      rows_(std::max(1, rows)),
      pictures_(SamplePicturesOf(album)),
      cells_(new std::unique_ptr<DrawThread>[size_t(columns_ * rows_)]),
      selected_(int(unsigned(initial) % unsigned(EffectCount()))) {
  RegisterClass();
}

List::~List() { StopAll(); }

void List::SetupWindow() {
  TControl::SetupWindow();
  ::SetWindowLongPtrA(HWindow, GWL_EXSTYLE, ::GetWindowLongPtrA(HWindow, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  ::SetWindowPos(HWindow, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, CatalogRows() - 1, UINT(rows_), 0, 0};
  ::SetScrollInfo(HWindow, SB_VERT, &si, TRUE);
}

void List::CleanupWindow() {
  StopAll();
  TControl::CleanupWindow();
}

int List::CatalogRows() const { return (EffectCount() + columns_ - 1) / columns_; }

int List::ClampRow(int row) const { return row < 0 ? 0 : std::min(row, std::max(CatalogRows() - rows_, 0)); }

int List::RunningCells() const {
  int running = 0;
  for (int i = 0; i < Cells(); ++i)
    if (cells_[size_t(i)]) ++running;
  return running;
}

RECT List::PictureRect(int cell) const {
  const int x = mx_ + (cell % columns_) * (2 * mx_ + pw_), y = my_ + (cell / columns_) * (ph_ + 2 * my_ + textHeight_);
  return {x, y, x + pw_, y + ph_};
}

RECT List::CaptionRect(int cell) const {
  const RECT p = PictureRect(cell);
  return {p.left, p.bottom + 4, p.right, p.bottom + 4 + my_ + textHeight_};
}

void List::Layout() {
  const TRect client = GetClientRect();
  const int cw = client.Width() / columns_, ch = client.Height() / rows_ - textHeight_;
  pw_ = cw * 80 / 100;
  ph_ = std::max(ch * 80 / 100, 1);
  mx_ = (cw - pw_) / 2;
  my_ = (ch - ph_) / 2;
  firstRow_ = ClampRow(selected_ / columns_);
  ::SetScrollPos(HWindow, SB_VERT, firstRow_, TRUE);
  StartAll();
  Invalidate(true);
}

void List::StopCell(int cell) {
  std::unique_ptr<DrawThread> t = std::move(cells_[size_t(cell)]);
  if (!t) return;
  t->RequestStop();
  t->WaitForEnd();
  t->Release();
}

void List::StopAll() {
  ++busy_;
  for (int i = 0; i < Cells(); ++i) StopCell(i);
  if (hasLock_) DeleteCriticalSection(&lock_);
  hasLock_ = false;
  GdiFlush();
  if (sharedDc_) {
    if (sharedOldPalette_) SelectPalette(sharedDc_, sharedOldPalette_, TRUE);
    // Shared with the cell threads and kept from start to stop, so given back here, by hand,
    // once every thread has ended and its palette is out again.
    ::ReleaseDC(HWindow, sharedDc_);
  }
  sharedDc_ = nullptr;
  sharedOldPalette_ = nullptr;
  --busy_;
}

bool List::StartAll() {
  StopAll();
  ++busy_;
  bool ok = HWindow != nullptr && pw_ > 0;
  if (ok) {
    sharedDc_ = ::GetDC(HWindow);
    if (pictures_.palette) {
      sharedOldPalette_ = SelectPalette(sharedDc_, pictures_.palette, FALSE);
      RealizePalette(sharedDc_);
    }
    InitializeCriticalSection(&lock_);
    hasLock_ = true;
    const int count = std::min(Cells(), EffectCount() - firstRow_ * columns_);
    for (int i = 0; ok && i < count; ++i) {
      auto t = std::make_unique<DrawThread>(HWindow, pictures_.palette);
      if (!t->Setup("PhxEffectSelection", PictureRect(i), sharedDc_, &lock_)) {
        ok = false;
        break;
      }
      t->stepped = false;
      t->duration = kMovingMs;
      t->frameWait = kFrameMs;
      t->initialWait = kStillMs;
      t->finalWait = kStillMs;
      t->SetEffect(CellEffect(i));
      cells_[size_t(i)] = std::move(t);
    }
  }
  --busy_;
  if (!ok) {
    StopAll();
    // The chooser cannot show its previews: it closes as if cancelled.
    if (Parent) ::PostMessageA(Parent->HWindow, WM_CLOSE, 0, 0);
    return false;
  }
  ++busy_;
  ScopedGetDC dc(HWindow);
  for (int i = 0; i < Cells(); ++i) {
    const RECT p = PictureRect(i);
    if (cells_[size_t(i)]) {
      SunkenFrame(dc.Get(), {p.left - 2, p.top - 2, p.right + 1, p.bottom + 1});
      StartCell(i);
    } else {
      RECT area = p;
      InflateRect(&area, mx_, my_);
      ::InvalidateRect(HWindow, &area, TRUE);
    }
  }
  --busy_;
  return true;
}

void List::StartCell(int cell) {
  DrawThread* t = cells_[size_t(cell)].get();
  if (!t || t->IsRunning()) return;
  const RECT r{0, 0, t->Width(), t->Height()};
  EnterCriticalSection(&lock_);
  DrawSamplePicture(t->OldPicture().dc, r, reversed_ ? pictures_.second : pictures_.first, !reversed_);
  DrawSamplePicture(t->NewPicture().dc, r, reversed_ ? pictures_.first : pictures_.second, reversed_);
  GdiFlush();
  LeaveCriticalSection(&lock_);
  if (!t->Start()) StopCell(cell);
}

LRESULT List::EvCellDone(WPARAM, LPARAM lp) {
  if (busy_ > 0) return 0;
  int cell = -1;
  for (int i = 0; i < Cells(); ++i)
    if (reinterpret_cast<LPARAM>(cells_[size_t(i)].get()) == lp) cell = i;
  // A thread no longer in the grid (stopped by a scroll) has nothing to say.
  if (cell < 0) return 0;
  StopCell(cell);
  if (RunningCells() == 0) {
    reversed_ = !reversed_;
    StartAll();
  }
  return 0;
}

void List::DrawCaption(HDC dc, int cell) {
  const RECT r = CaptionRect(cell);
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  std::string name;
  if (CellEffect(cell) >= EffectCount() || !LoadEffectName(name, CellEffect(cell)) || name.empty()) return;
  HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(dc, TRANSPARENT);
  RECT text = r;
  DrawTextA(dc, name.c_str(), int(name.size()), &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (oldFont) SelectObject(dc, oldFont);
}

void List::DrawSelection(HDC dc, bool erase) {
  const int cell = selected_ - firstRow_ * columns_;
  if (cell < 0 || cell >= Cells()) return;
  const COLORREF colour = erase ? GetSysColor(COLOR_3DFACE) : RGB(0, 0, 255);
  for (int grow : {3, 4}) {
    RECT r = PictureRect(cell);
    InflateRect(&r, grow, grow);
    FrameRect(dc, r, colour);
  }
}

LRESULT List::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  for (int i = 0; i < Cells(); ++i) {
    const RECT p = PictureRect(i);
    if (CellEffect(i) < EffectCount()) {
      SunkenFrame(dc, {p.left - 2, p.top - 2, p.right + 1, p.bottom + 1});
      DrawCaption(dc, i);
    } else {
      const RECT area{p.left, p.top, p.right + mx_, p.bottom + my_ + textHeight_};
      FillRect(dc, &area, GetSysColorBrush(COLOR_3DFACE));
    }
  }
  DrawSelection(dc, false);
  ::EndPaint(HWindow, &ps);
  return 0;
}

void List::DrawFocus() {
  ScopedGetDC dc(HWindow);
  RECT r;
  ::GetClientRect(HWindow, &r);
  DrawFocusRect(dc.Get(), &r);
}

LRESULT List::EvSetFocusMsg(WPARAM, LPARAM) {
  DrawFocus();
  return 0;
}

LRESULT List::EvKillFocusMsg(WPARAM, LPARAM) {
  DrawFocus();
  return 0;
}

LRESULT List::EvSetFontMsg(WPARAM wp, LPARAM) {
  font_ = reinterpret_cast<HFONT>(wp);
  ScopedGetDC dc(HWindow);
  HGDIOBJ old = font_ ? SelectObject(dc.Get(), font_) : nullptr;
  TEXTMETRICA tm{};
  if (GetTextMetricsA(dc.Get(), &tm)) textHeight_ = tm.tmHeight;
  if (old) SelectObject(dc.Get(), old);
  return 0;
}

void List::SelectEffect(int n) {
  if (n < 0 || n >= EffectCount()) return;
  {
    ScopedGetDC dc(HWindow);
    DrawSelection(dc.Get(), true);
    selected_ = n;
    DrawSelection(dc.Get(), false);
  }
  const int row = n / columns_;
  if (row < firstRow_) ScrollTo(row);
  else if (row >= firstRow_ + rows_) ScrollTo(row - rows_ + 1);
}

void List::ScrollTo(int row) {
  const int r = ClampRow(row);
  if (r != firstRow_ && busy_ == 0) {
    ++busy_;
    ScopedGetDC dc(HWindow);
    DrawSelection(dc.Get(), true);
    firstRow_ = r;
    DrawSelection(dc.Get(), false);
    --busy_;
    StartAll();
    ++busy_;
    if (hasLock_) {
      EnterCriticalSection(&lock_);
      for (int i = 0; i < Cells(); ++i) DrawCaption(dc.Get(), i);
      GdiFlush();
      LeaveCriticalSection(&lock_);
    }
    --busy_;
  }
  ::SetScrollPos(HWindow, SB_VERT, firstRow_, TRUE);
}

LRESULT List::EvKeyDownMsg(WPARAM key, LPARAM) {
  switch (key) {
    case VK_LEFT: SelectEffect(selected_ - 1); break;
    case VK_RIGHT: SelectEffect(selected_ + 1); break;
    case VK_UP: SelectEffect(selected_ - columns_); break;
    case VK_DOWN: SelectEffect(selected_ + columns_); break;
    case VK_PRIOR: ScrollBy(-1); break;
    case VK_NEXT: ScrollBy(1); break;
    case VK_HOME: ScrollTo(0); break;
    case VK_END: ScrollTo(10000); break;
    default: return DefaultProcessing();
  }
  return 0;
}

LRESULT List::EvLButtonDownMsg(WPARAM, LPARAM lp) {
  ::SetFocus(HWindow);
  const int x = short(LOWORD(lp)), y = short(HIWORD(lp));
  const int cellWidth = 2 * mx_ + pw_, cellHeight = 2 * my_ + ph_ + textHeight_;
  if (cellWidth <= 0 || cellHeight <= 0 || x < 0 || y < 0) return 0;
  const int column = x / cellWidth, row = y / cellHeight;
  // The client is rarely a whole number of cells: a click in the strip right of the last
  // column or below the last row is in no cell, not in the next row's or page's.
  if (column >= columns_ || row >= rows_) return 0;
  const int n = column + columns_ * (row + firstRow_);
  if (n >= EffectCount() || n == selected_) return 0;
  ScopedGetDC dc(HWindow);
  DrawSelection(dc.Get(), true);
  selected_ = n;
  DrawSelection(dc.Get(), false);
  return 0;
}

LRESULT List::EvVScrollMsg(WPARAM wp, LPARAM) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: ScrollBy(-1); break;
    case SB_LINEDOWN: ScrollBy(1); break;
    case SB_PAGEUP: ScrollBy(-rows_); break;
    case SB_PAGEDOWN: ScrollBy(rows_); break;
    case SB_THUMBPOSITION: ScrollTo(short(HIWORD(wp))); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(1000); break;
    default: break;
  }
  return 0;
}

DEFINE_RESPONSE_TABLE1(Sample, TStatic)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMsg),
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
  EV_MESSAGE(WM_SETFONT, EvSetFontMsg),
  EV_REGISTERED("PhxEffectStatic", EvPreviewDone),
END_RESPONSE_TABLE;

Sample::Sample(TWindow* parent, int resourceId, const uint8_t choice[4], PhxWind* album)
    : TStatic(parent, resourceId), pictures_(SamplePicturesOf(album)) {
  std::memcpy(selection, choice, sizeof selection);
}

Sample::Sample(TWindow* parent, int id, const RECT& rect, const uint8_t choice[4], PhxWind* album)
    : TStatic(parent, id, "", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
      pictures_(SamplePicturesOf(album)) {
  std::memcpy(selection, choice, sizeof selection);
}

Sample::~Sample() { Stop(); }

void Sample::CleanupWindow() {
  Stop();
  TStatic::CleanupWindow();
}

void Sample::Restart() {
  ::SetTimer(HWindow, kTimer, UINT(pause + (selection[0] == 1 ? effectTime : 0)), nullptr);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void Sample::Stop() {
  if (HWindow) ::KillTimer(HWindow, kTimer);
  std::unique_ptr<DrawThread> t = std::move(thread_);
  if (!t) return;
  t->RequestStop();
  t->WaitForEnd();
  t->Release();
}

RECT Sample::PictureArea() const {
  RECT r;
  ::GetClientRect(HWindow, &r);
  r.bottom -= textHeight_ + 6;
  return {r.left + 2, r.top + 2, r.right - 1, r.bottom - 1};
}

std::string Sample::ShownName() const {
  std::string name;
  if (selection[0] != 1) LoadEffectName(name, ChooseEffectNumber(selection));
  return name;
}

void Sample::Play() {
  Stop();
  auto t = std::make_unique<DrawThread>(HWindow, pictures_.palette);
  const RECT area = PictureArea();
  if (!t->Setup("PhxEffectStatic", area, nullptr, nullptr)) return;  // until the next Restart
  t->stepped = false;
  t->duration = selection[0] == 1 ? 0 : effectTime;
  t->frameWait = 40;
  if (selection[0] != 1) t->SetEffect(ChooseEffectNumber(selection));
  const RECT r{0, 0, t->Width(), t->Height()};
  DrawSamplePicture(t->OldPicture().dc, r, reversed_ ? pictures_.second : pictures_.first, !reversed_);
  DrawSamplePicture(t->NewPicture().dc, r, reversed_ ? pictures_.first : pictures_.second, reversed_);
  GdiFlush();
  if (t->Start()) thread_ = std::move(t);
  else t->Release();
}

LRESULT Sample::EvTimerMsg(WPARAM id, LPARAM) {
  if (id != kTimer) return DefaultProcessing();
  ::KillTimer(HWindow, kTimer);
  Play();
  return 0;
}

LRESULT Sample::EvPreviewDone(WPARAM, LPARAM lp) {
  if (!thread_ || reinterpret_cast<LPARAM>(thread_.get()) != lp) return 0;
  Stop();
  reversed_ = !reversed_;
  Restart();
  return 0;
}

LRESULT Sample::EvSetFontMsg(WPARAM wp, LPARAM) {
  font_ = reinterpret_cast<HFONT>(wp);
  ScopedGetDC dc(HWindow);
  HGDIOBJ old = font_ ? SelectObject(dc.Get(), font_) : nullptr;
  TEXTMETRICA tm{};
  if (GetTextMetricsA(dc.Get(), &tm)) textHeight_ = tm.tmHeight;
  if (old) SelectObject(dc.Get(), old);
  return 0;
}

// Drawn off screen and copied in one piece, so the name and frame never flicker.
LRESULT Sample::EvPaintMsg(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  RECT client;
  ::GetClientRect(HWindow, &client);
  ScopedCreateDC memory(CreateCompatibleDC(dc));
  ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, std::max<int>(client.right, 1), std::max<int>(client.bottom, 1)));
  HGDIOBJ oldBitmap = SelectObject(memory.Get(), bitmap.Get());
  HPALETTE oldMemoryPalette = nullptr, oldPalette = nullptr;
  if (pictures_.palette) {
    oldMemoryPalette = SelectPalette(memory.Get(), pictures_.palette, FALSE);
    RealizePalette(memory.Get());
    oldPalette = SelectPalette(dc, pictures_.palette, TRUE);
    RealizePalette(dc);
  }
  FillRect(memory.Get(), &client, GetSysColorBrush(COLOR_3DFACE));
  const RECT strip{client.left, client.bottom - textHeight_ - 6, client.right, client.bottom};
  SunkenFrame(memory.Get(), {client.left, client.top, client.right, strip.top});
  const std::string name = ShownName();
  if (!name.empty()) {
    HGDIOBJ oldFont = font_ ? SelectObject(memory.Get(), font_) : nullptr;
    SetTextColor(memory.Get(), GetSysColor(COLOR_BTNTEXT));
    SetBkMode(memory.Get(), TRANSPARENT);
    RECT text = strip;
    DrawTextA(memory.Get(), name.c_str(), int(name.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) SelectObject(memory.Get(), oldFont);
  }
  if (!Playing()) {
    const RECT area = PictureArea();
    DrawSamplePicture(memory.Get(), area, reversed_ ? pictures_.second : pictures_.first, !reversed_);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY);
  if (oldMemoryPalette) SelectPalette(memory.Get(), oldMemoryPalette, TRUE);
  if (oldPalette) SelectPalette(dc, oldPalette, TRUE);
  SelectObject(memory.Get(), oldBitmap);
  ::EndPaint(HWindow, &ps);
  return 0;
}

DEFINE_RESPONSE_TABLE1(Dialog, PhxDialogBase)
  EV_CHILD_NOTIFY(Dialog::kGroupsId, LBN_SELCHANGE, GroupChanged),
END_RESPONSE_TABLE;

Dialog::Dialog(TWindow* parent, int current, PhxWind* album)
    : PhxDialogBase(kId, parent),
      current_(int(unsigned(current) % unsigned(EffectCount()))),
      list_(new effect::List(this, kListId, 3, 2, album, current_)),
      groups_(new TListBox(this, kGroupsId)) {}

void Dialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  manager_.FillGroupList(groups_->HWindow, current_);
  ::SetWindowLongPtrA(groups_->HWindow, GWL_EXSTYLE, ::GetWindowLongPtrA(groups_->HWindow, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  ::SetWindowPos(groups_->HWindow, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  list_->Layout();
}

void Dialog::GroupChanged() {
  const LRESULT index = ::SendMessageA(groups_->HWindow, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  char text[128] = "";
  if (::SendMessageA(groups_->HWindow, LB_GETTEXTLEN, WPARAM(index), 0) >= LRESULT(sizeof text)) return;
  ::SendMessageA(groups_->HWindow, LB_GETTEXT, WPARAM(index), LPARAM(text));
  if (const EffectGroup* group = manager_.FindGroupByName(text)) list_->ScrollTo(manager_.GroupFirstEffect(group) / list_->Columns());
}

}  // namespace effect
