#include "mosaro/app/CMosaroLayoutWnd.h"

#include <shellapi.h>

#include <algorithm>

#include "mosaro/app/CMosaroPictWnd.h"
#include "mosaro/app/CMosaroDoc.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace mosaro {

namespace {

// The grid's colours (red in the lowest byte).
const COLORREF kGreyFrame = 0x333333;
const COLORREF kDragFrame = 0x0064FF;     // orange: what a drag takes and where it goes
const COLORREF kFixedFrame = 0xFFC000;    // sky blue: a photo the composition has placed
const COLORREF kReferenceLine = 0xFF8040;
const COLORREF kReferenceFill = 0xFFE0C0;
const COLORREF kReferenceText = 0x801010;

POINT LayoutPoint(LPARAM lp) { return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}; }

}  // namespace

void RegisterDroppedFiles(CMosaroDoc& doc, HDROP drop, HWND mainWindow) {
  std::vector<std::string> paths;
  const UINT n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  if (n > 0 && mainWindow) ::SetForegroundWindow(mainWindow);
  for (UINT i = 0; i < n; ++i) {
    // A name longer than the buffer is skipped rather than cut.
    char name[MAX_PATH] = {};
    const UINT need = ::DragQueryFileA(drop, i, nullptr, 0);
    const UINT got = ::DragQueryFileA(drop, i, name, MAX_PATH);
    if (got > 0 && got == need) paths.push_back(name);
  }
  if (!paths.empty() && doc.Stage() == 0) doc.RegisterPhotos(paths);
  ::DragFinish(drop);
}

CMosaroLayoutWnd::CMosaroLayoutWnd(TWindow* parent, int id) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN;
  Attr.Id = id;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 1;
}

CMosaroLayoutWnd::~CMosaroLayoutWnd() {
  // The next layout stage shows the grid as it was left.
  if (doc_ && !centrePending_) {
    doc_->layoutZoom = layout_.zoom;
    doc_->layoutOffset = layout_.offset;
  }
}

void CMosaroLayoutWnd::GetWindowClass(WNDCLASSA& wc) {
  TWindow::GetWindowClass(wc);
  // The pointer follows what lies under it; the grid paints its whole client.
  wc.hCursor = nullptr;
  wc.hbrBackground = nullptr;
}

void CMosaroLayoutWnd::SetupWindow() {
  TWindow::SetupWindow();
  ::DragAcceptFiles(HWindow, TRUE);
}

bool CMosaroLayoutWnd::AttachDocument(CMosaroDoc* doc) {
  if (!doc) return false;
  doc_ = doc;
  layout_.zoom = doc->layoutZoom;
  if (doc->layoutOffset.x != -10000 || doc->layoutOffset.y != -10000) {
    layout_.offset = doc->layoutOffset;
    centrePending_ = false;
  }
  dragCell_ = targetCell_ = paintedTarget_ = menuCell_ = -1;
  return true;
}

SIZE CMosaroLayoutWnd::Client() const {
  RECT c = {0, 0, 0, 0};
  if (HWindow) ::GetClientRect(HWindow, &c);
  return SIZE{c.right, c.bottom};
}

SIZE CMosaroLayoutWnd::GridExtent() const { return LayoutExtent(LayoutGeometryOf(layout_.zoom), 17, 17); }

RECT CMosaroLayoutWnd::CellRect(int cell) const {
  RECT box = LayoutCellRect(LayoutGeometryOf(layout_.zoom), cell);
  OffsetRect(&box, layout_.offset.x, layout_.offset.y);
  return box;
}

int CMosaroLayoutWnd::CellAt(POINT p) const {
  const SIZE c = Client();
  if (p.x < 0 || p.y < 0 || p.x >= c.cx || p.y >= c.cy) return -1;
  for (int i = 0; i < CMosaroDoc::kCells; ++i) {
    const RECT box = CellRect(i);
    if (PtInRect(&box, p)) return i;
  }
  return -1;
}

void CMosaroLayoutWnd::InvalidateCell(int cell) {
  if (cell < 0 || !HWindow) return;
  RECT box = CellRect(cell);
  ::InvalidateRect(HWindow, &box, FALSE);
}

// ---- zoom and scrolling -------------------------------------------------------------------

bool CMosaroLayoutWnd::IsScrollable() const {
  const SIZE c = Client(), t = GridExtent();
  return c.cx < t.cx || c.cy < t.cy;
}

void CMosaroLayoutWnd::SyncScrollBars() {
  if (!HWindow) return;
  const SIZE c = Client(), t = GridExtent();
  auto set = [&](int bar, long total, long page, long offset) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = static_cast<int>(total - 1);
    si.nPage = static_cast<UINT>(std::max(0L, page));
    si.nPos = static_cast<int>(std::max(0L, -offset));
    ::SetScrollInfo(HWindow, bar, &si, TRUE);
  };
  set(SB_HORZ, t.cx, c.cx, layout_.offset.x);
  set(SB_VERT, t.cy, c.cy, layout_.offset.y);
}

void CMosaroLayoutWnd::ScrollToPosition(int x, int y) {
  const SIZE c = Client(), t = GridExtent();
  POINT offset = layout_.offset;
  if (c.cx < t.cx) offset.x = -std::min(std::max(0L, static_cast<long>(x)), t.cx - c.cx);
  if (c.cy < t.cy) offset.y = -std::min(std::max(0L, static_cast<long>(y)), t.cy - c.cy);
  if (offset.x == layout_.offset.x && offset.y == layout_.offset.y) return;
  layout_.offset = offset;
  SyncScrollBars();
  ::InvalidateRect(HWindow, nullptr, FALSE);
  ::UpdateWindow(HWindow);
}

void CMosaroLayoutWnd::ScrollByBar(int bar, int request) {
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(HWindow, bar, &si);
  const bool across = bar == SB_HORZ;
  const SIZE c = Client(), t = GridExtent();
  const int position = ScrollBarPosition(request, si.nTrackPos, si.nPos, across ? t.cx : t.cy, across ? c.cx : c.cy);
  if (across) ScrollToPosition(position, -layout_.offset.y);
  else ScrollToPosition(-layout_.offset.x, position);
}

void CMosaroLayoutWnd::Resized() {
  const SIZE c = Client();
  if (!doc_ || c.cx == 0 || c.cy == 0) return;
  if (centrePending_) CentreOnce();
  else layout_.Clamp(c);
  SyncScrollBars();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::CentreOnce() {
  const SIZE c = Client();
  if (!centrePending_ || c.cx == 0 || c.cy == 0) return;
  centrePending_ = false;
  layout_.Centre(c);
  SyncScrollBars();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::FitLayout() {
  if (!doc_) return;
  // The occupied block: every photo and the reference cell.
  int r0 = 16, r1 = 0, c0 = 16, c1 = 0;
  for (int i = 0; i < CMosaroDoc::kCells; ++i)
    if (i == doc_->ReferenceCell() || !doc_->Cell(i).empty()) {
      r0 = std::min(r0, i / 17);
      r1 = std::max(r1, i / 17);
      c0 = std::min(c0, i % 17);
      c1 = std::max(c1, i % 17);
    }
  layout_.Fit(Client(), c0, r0, c1, r1);
  centrePending_ = false;
  SyncScrollBars();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::ZoomIn() {
  CentreOnce();
  layout_.ZoomIn(Client());
  SyncScrollBars();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::ZoomOut() {
  CentreOnce();
  layout_.ZoomOut(Client());
  SyncScrollBars();
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

// ---- the grid's photos --------------------------------------------------------------------

void CMosaroLayoutWnd::SetMenuPoint(POINT client) { menuCell_ = CellAt(client); }

bool CMosaroLayoutWnd::CanRemoveAtMenuPoint() const {
  return doc_ && menuCell_ >= 0 && !doc_->Cell(menuCell_).empty();
}

void CMosaroLayoutWnd::RemoveAtMenuPoint() {
  if (CanRemoveAtMenuPoint()) doc_->RemoveFromGrid(menuCell_);
}

bool CMosaroLayoutWnd::CanRemoveAll() const {
  if (!doc_) return false;
  for (int cell = 0; cell < CMosaroDoc::kCells; ++cell)
    if (!doc_->Cell(cell).empty()) return true;
  return false;
}

void CMosaroLayoutWnd::RemoveAllPhotos() {
  if (!doc_) return;
  for (int cell = 0; cell < CMosaroDoc::kCells; ++cell)
    if (!doc_->Cell(cell).empty()) doc_->RemoveFromGrid(cell);
}

// ---- painting -----------------------------------------------------------------------------

void CMosaroLayoutWnd::Paint(HDC dc, const RECT& area) {
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!doc_) return;
  CentreOnce();
  SetBkMode(dc, TRANSPARENT);
  ScopedSelectObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (int cell = 0; cell < CMosaroDoc::kCells; ++cell) {
    const RECT box = CellRect(cell);
    if (box.right > area.left && box.bottom > area.top && box.left < area.right && box.top < area.bottom)
      PaintCell(dc, cell);
  }
  paintedTarget_ = targetCell_;
}

// A cell: what a drag shows at its target, the reference decoration, the frame by what the
// cell holds, and the photo's display picture (or its file name while it has none, or while
// it is being dragged away from here).
void CMosaroLayoutWnd::PaintCell(HDC dc, int cell) {
  const LayoutGeometry g = LayoutGeometryOf(layout_.zoom);
  const RECT box = CellRect(cell);
  bool dragMark = cell == dragCell_;
  int content = cell;
  if (dragCell_ >= 0 && cell == targetCell_) {
    dragMark = true;
    content = dragCell_;
  }
  // The marker dragged leaves no photo behind it, and shows where it would go.
  const bool marker = dragReference_ && dragCell_ >= 0 && content == dragCell_;
  CKpic* photo = nullptr;
  if (!marker && !doc_->Cell(content).empty()) photo = doc_->Engine().GetPhotoByPath(doc_->Cell(content).c_str());
  if (doc_->ListDragging() == 1 && cell == targetCell_) {
    dragMark = true;
    photo = doc_->Engine().GetPhotoByPath(doc_->DraggedPhoto().c_str());
  }
  int kind = 0;  // 3 the display picture, 1 the file name
  if (photo) kind = photo->displayImage.GetSafeHandle() ? 3 : 1;
  if (photo && cell == dragCell_ && cell != targetCell_) kind = 1;
  const bool decorated = cell == doc_->ReferenceCell() || marker;
  RECT inner = box;
  if (decorated) {
    InflateRect(&inner, -g.gapY / 2, -g.gapY / 2);
    ScopedGdiObject<HBRUSH> fill(CreateSolidBrush(kReferenceFill));
    ScopedGdiObject<HPEN> line(CreatePen(PS_SOLID, g.gapY, kReferenceLine));
    ScopedSelectObject brush(dc, fill.Get());
    ScopedSelectObject pen(dc, line.Get());
    Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
    RECT text = inner;
    SetTextColor(dc, kReferenceText);
    DrawTextA(dc, "基準", -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  const COLORREF frameColour = dragMark ? kDragFrame : kind >= 1 && photo->layoutState >= 3 ? kFixedFrame : kGreyFrame;
  ScopedGdiObject<HPEN> frame(CreatePen(PS_SOLID, 1, frameColour));
  {
    ScopedSelectObject pen(dc, frame.Get());
    ScopedSelectObject brush(dc, GetStockObject(kind == 3 || decorated ? NULL_BRUSH : WHITE_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
  }
  if (kind == 3) {
    RECT to = inner;
    InflateRect(&to, -2, -2);
    BITMAP info = {};
    ::GetObjectA(photo->displayImage.GetSafeHandle(), sizeof info, &info);
    ScopedCreateDC mem(CreateCompatibleDC(dc));
    ScopedSelectObject picture(mem.Get(), photo->displayImage.GetSafeHandle());
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem.Get(), 0, 0, info.bmWidth,
               info.bmHeight, SRCCOPY);
  } else if (kind == 1) {
    // From the last "\" on, the "\" included.
    const std::string& path = photo->path.c_str();
    const size_t slash = sjis::LastIndexOf(path.c_str(), '\\');
    if (slash != std::string::npos) {
      RECT text = inner;
      SetTextColor(dc, RGB(0, 0, 0));
      DrawTextA(dc, path.c_str() + slash, -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
}

// ---- mouse --------------------------------------------------------------------------------

// Whether the point lies in the cell's border: outside the cell shrunk by the grid's gaps
// (pressed there, the reference cell gives up its marker rather than its photo).
bool CMosaroLayoutWnd::OnCellBorder(POINT p, int cell) const {
  if (cell < 0 || cell >= CMosaroDoc::kCells) return false;
  const LayoutGeometry g = LayoutGeometryOf(layout_.zoom);
  const RECT box = CellRect(cell);
  RECT inner = box;
  InflateRect(&inner, -g.gapX, -g.gapY);
  return PtInRect(&box, p) && !PtInRect(&inner, p);
}

void CMosaroLayoutWnd::ButtonDown(WPARAM keys, POINT p) {
  if (!doc_) return;
  scrollAtPress_ = layout_.offset;
  pressPoint_ = POINT{p.x - layout_.offset.x, p.y - layout_.offset.y};
  dragMode_ = 1;
  dragCursor_ = 12;
  const int cell = CellAt(p);
  const int reference = doc_->ReferenceCell();
  if (cell >= 0 && (!doc_->Cell(cell).empty() || cell == reference)) {
    dragReference_ = cell == reference && (doc_->Cell(cell).empty() || (keys & MK_SHIFT) || OnCellBorder(p, cell));
    // The marker, a photo from the reference cell, or a photo from another cell.
    dragCursor_ = dragReference_ ? 14 : cell == reference ? 12 : 13;
    dragMode_ = 0;
    dragCell_ = cell;
    paintedTarget_ = cell;
  }
  if (dragMode_ == 1 && !IsScrollable()) dragMode_ = -1;
  if (dragMode_ == -1) return;
  ::SetCapture(HWindow);
  ::SetCursor(SharedCursor(dragCursor_));
}

void CMosaroLayoutWnd::MouseMove(WPARAM keys, POINT p) {
  if (!doc_) return;
  if (!(keys & MK_LBUTTON)) {
    if (GetCapture() == HWindow) return;
    // The button is up: whatever was dragged from the list was let go elsewhere.
    doc_->EndListDrag();
    // Over a cell that holds a photo, or the reference cell: what a press there would move.
    const int cell = CellAt(p);
    if (cell < 0 || (doc_->Cell(cell).empty() && cell != doc_->ReferenceCell())) return;
    const bool marker = cell == doc_->ReferenceCell() &&
                        (doc_->Cell(cell).empty() || (keys & MK_SHIFT) || OnCellBorder(p, cell));
    ::SetCursor(SharedCursor(marker ? 4 : 3));
    return;
  }
  // A photo coming in from the list while the grid is full: the user is told once, and the
  // drag ends here.
  if (dragCell_ < 0 && dragMode_ == 0 && doc_->ListDragging() == 1 && doc_->PlacedCount() >= CMosaroDoc::kMaxPlaced) {
    doc_->EndListDrag();
    if (doc_->ui.messageBox)
      doc_->ui.messageBox("配置画面に配置できる写真の枚数は最大１６枚です。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A photo dragged from the layout form's list comes in with the button held.
  if (!GetCapture() && dragMode_ != -1) {
    ::SetCapture(HWindow);
    ::SetCursor(SharedCursor(dragCell_ < 0 && doc_->ListDragging() == 1 ? 13 : dragCursor_));
  }
  if (dragMode_ == 1) {
    // The grid point pressed stays under the mouse.
    ScrollToPosition(pressPoint_.x - p.x, pressPoint_.y - p.y);
    return;
  }
  const SIZE c = Client();
  if (p.x < 0 || p.y < 0 || p.x >= c.cx || p.y >= c.cy) {
    if (targetCell_ >= 0) InvalidateCell(targetCell_);
    targetCell_ = -1;
    return;
  }
  if (dragCell_ < 0 && doc_->ListDragging() != 1) return;
  // In a gap between cells the target stays.
  const int cell = CellAt(p);
  if (cell >= 0) targetCell_ = cell;
  if (targetCell_ != paintedTarget_) {
    InvalidateCell(paintedTarget_);
    InvalidateCell(targetCell_);
  }
}

void CMosaroLayoutWnd::ButtonUp(POINT p) {
  if (!doc_) return;
  if (GetCapture() == HWindow) ::ReleaseCapture();
  const int mode = dragMode_;
  dragMode_ = 0;
  if (mode == 1) {
    ScrollToPosition(pressPoint_.x - p.x, pressPoint_.y - p.y);
    return;
  }
  const int from = dragCell_;
  const int target = targetCell_;
  const bool listDrop = doc_->ListDragging() == 1;
  const std::string path = doc_->DraggedPhoto();
  dragCell_ = targetCell_ = -1;
  doc_->EndListDrag();
  InvalidateCell(from);
  InvalidateCell(target);
  if (doc_->Stage() != 0) return;
  const SIZE c = Client();
  if (p.x < 0 || p.y < 0 || p.x >= c.cx || p.y >= c.cy) {
    // Dropped outside the window: the photo leaves the grid (the marker stays where it was).
    if (from >= 0 && !dragReference_) doc_->RemoveFromGrid(from);
    return;
  }
  int to = CellAt(p);
  if (to < 0) to = target;
  // The photo in the cell let go over is selected everywhere (a press and release on a
  // photo selects it); a photo moved or dropped there is.
  auto photoIndex = [&](const std::string& photo) {
    return photo.empty() ? -1 : doc_->Engine().FindPhoto(photo.c_str());
  };
  int selected = to >= 0 ? photoIndex(doc_->Cell(to)) : -1;
  if (from < 0 && !listDrop) to = -1;
  if (to >= 0 && from >= 0) {
    // Onto its own cell nothing changes; the marker moves, a photo swaps with what was there.
    if (to != from && dragReference_) {
      doc_->MoveReference(to);
    } else if (to != from) {
      const std::string moved = doc_->Cell(from);
      doc_->PlacePhoto(moved, to);
      selected = photoIndex(moved);
    }
  } else if (to >= 0) {
    if (!doc_->DropListPhoto(path, to)) {
      if (doc_->ui.messageBox)
        doc_->ui.messageBox("配置画面に配置できる写真の枚数は最大１６枚です。", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    selected = photoIndex(path);
  }
  // The stage's prompt comes back in the message bar.
  if (doc_->ui.statusText) doc_->ui.statusText(std::string());
  if (selected >= 0) doc_->UpdateViews(nullptr, (selected << 16) + 14);
}

LRESULT CMosaroLayoutWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(HWindow, &ps);
      RECT c;
      ::GetClientRect(HWindow, &c);
      if (c.right > 0 && c.bottom > 0) {
        // Drawn off the screen first: the grid does not flicker as it is dragged over.
        ScopedCreateDC mem(CreateCompatibleDC(dc));
        ScopedGdiObject<HBITMAP> bmp(CreateCompatibleBitmap(dc, c.right, c.bottom));
        ScopedSelectObject keep(mem.Get(), bmp.Get());
        Paint(mem.Get(), c);
        BitBlt(dc, 0, 0, c.right, c.bottom, mem.Get(), 0, 0, SRCCOPY);
      }
      ::EndPaint(HWindow, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole
    case WM_SIZE:
      Resized();
      return 0;
    case WM_HSCROLL:
      ScrollByBar(SB_HORZ, LOWORD(wp));
      return 0;
    case WM_VSCROLL:
      ScrollByBar(SB_VERT, LOWORD(wp));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        ::SetCursor(SharedCursor(IsScrollable() ? 2 : 1));
        // The mouse-move that follows sets the pointer of what lies under it.
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      ButtonDown(wp, LayoutPoint(lp));
      return 0;
    case WM_LBUTTONUP:
      ButtonUp(LayoutPoint(lp));
      return 0;
    case WM_RBUTTONDOWN:
      // While a drag holds the mouse, the right button ends it as letting go would.
      if (GetCapture() == HWindow) ButtonUp(LayoutPoint(lp));
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(wp, LayoutPoint(lp));
      return 0;
    case WM_DROPFILES:
      if (doc_) RegisterDroppedFiles(*doc_, reinterpret_cast<HDROP>(wp), ::GetAncestor(HWindow, GA_ROOT));
      else ::DragFinish(reinterpret_cast<HDROP>(wp));
      return 0;
    case WM_DESTROY:
      if (GetCapture() == HWindow) ::ReleaseCapture();
      dragCell_ = targetCell_ = -1;
      break;
    default:
      break;
  }
  return TWindow::WindowProc(msg, wp, lp);
}

}  // namespace mosaro
