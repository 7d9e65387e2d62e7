#include "mosaro/app/CMosaroLayoutWnd.h"

#include <algorithm>

#include "mosaro/app/CMosaroPictWnd.h"
#include "mosaro/app/MosaroDoc.h"
#include "mosaro/app/PictureBuffer.h"
#include "platform/Scoped.h"

namespace mosaro {

namespace {

POINT LayoutPoint(LPARAM lp) { return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}; }

// Pixels as the engine keeps them (red in the lowest byte) drawn without conversion.
void DrawPacked(HDC dc, const RECT& to, const uint32_t* pixels, int w, int h) {
  PackedBitmapInfo bi = PackedHeader(w, h);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, w, h, pixels,
                reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

CMosaroLayoutWnd::CMosaroLayoutWnd(TWindow* parent, int id) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN;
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

bool CMosaroLayoutWnd::AttachDocument(MosaroDoc* doc) {
  if (!doc) return false;
  doc_ = doc;
  layout_.zoom = doc->layoutZoom;
  if (doc->layoutOffset.x != -10000 || doc->layoutOffset.y != -10000) {
    layout_.offset = doc->layoutOffset;
    centrePending_ = false;
  }
  dragCell_ = menuCell_ = -1;
  return true;
}

SIZE CMosaroLayoutWnd::Client() const {
  RECT c = {0, 0, 0, 0};
  if (HWindow) ::GetClientRect(HWindow, &c);
  return SIZE{c.right, c.bottom};
}

RECT CMosaroLayoutWnd::CellRect(int cell) const {
  RECT box = LayoutCellRect(LayoutGeometryOf(layout_.zoom), cell);
  OffsetRect(&box, layout_.offset.x, layout_.offset.y);
  return box;
}

int CMosaroLayoutWnd::CellAt(POINT p) const {
  const SIZE c = Client();
  if (p.x < 0 || p.y < 0 || p.x >= c.cx || p.y >= c.cy) return -1;
  for (int i = 0; i < MosaroDoc::kCells; ++i) {
    const RECT box = CellRect(i);
    if (PtInRect(&box, p)) return i;
  }
  return -1;
}

void CMosaroLayoutWnd::CentreOnce() {
  const SIZE c = Client();
  if (!centrePending_ || c.cx == 0 || c.cy == 0) return;
  centrePending_ = false;
  layout_.Centre(c);
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::FitLayout() {
  if (!doc_) return;
  // The occupied block: every photo and the reference cell.
  int r0 = 16, r1 = 0, c0 = 16, c1 = 0;
  for (int i = 0; i < MosaroDoc::kCells; ++i)
    if (i == doc_->ReferenceCell() || !doc_->Cell(i).empty()) {
      r0 = std::min(r0, i / 17);
      r1 = std::max(r1, i / 17);
      c0 = std::min(c0, i % 17);
      c1 = std::max(c1, i % 17);
    }
  layout_.Fit(Client(), c0, r0, c1, r1);
  centrePending_ = false;
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::ZoomIn() {
  CentreOnce();
  layout_.ZoomIn(Client());
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::ZoomOut() {
  CentreOnce();
  layout_.ZoomOut(Client());
  ::InvalidateRect(HWindow, nullptr, TRUE);
}

void CMosaroLayoutWnd::SetMenuPoint(POINT client) { menuCell_ = CellAt(client); }

bool CMosaroLayoutWnd::CanRemoveAtMenuPoint() const {
  return doc_ && menuCell_ >= 0 && !doc_->Cell(menuCell_).empty();
}

void CMosaroLayoutWnd::RemoveAtMenuPoint() {
  if (CanRemoveAtMenuPoint()) doc_->RemoveFromGrid(menuCell_);
}

bool CMosaroLayoutWnd::CanRemoveAll() const {
  if (!doc_) return false;
  for (int cell = 0; cell < MosaroDoc::kCells; ++cell)
    if (!doc_->Cell(cell).empty()) return true;
  return false;
}

void CMosaroLayoutWnd::RemoveAllPhotos() {
  if (!doc_) return;
  for (int cell = 0; cell < MosaroDoc::kCells; ++cell)
    if (!doc_->Cell(cell).empty()) doc_->RemoveFromGrid(cell);
}

void CMosaroLayoutWnd::BeginListDrag(const std::string& path) {
  if (!doc_ || path.empty() || doc_->BeginListDrag(path, 1) != 0) return;
  ::SetCapture(HWindow);
  ::SetCursor(SharedCursor(13));
}

void CMosaroLayoutWnd::Paint(HDC dc, const RECT& area) {
  ScopedGdiObject<HBRUSH> back(CreateSolidBrush(RGB(96, 96, 104)));
  FillRect(dc, &area, back.Get());
  if (!doc_) return;
  CentreOnce();
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (int cell = 0; cell < MosaroDoc::kCells; ++cell) {
    const RECT box = CellRect(cell);
    if (box.right <= 0 || box.bottom <= 0 || box.left >= area.right || box.top >= area.bottom) continue;
    const bool reference = cell == doc_->ReferenceCell();
    ScopedGdiObject<HBRUSH> fill(CreateSolidBrush(reference ? RGB(168, 216, 255) : RGB(128, 128, 136)));
    FillRect(dc, &box, fill.Get());
    CKpic* photo = doc_->Cell(cell).empty() ? nullptr : doc_->Engine().GetPhotoByPath(doc_->Cell(cell).c_str());
    if (photo && photo->IsLoaded()) {
      // The photo's proportions kept, centred in the cell with a small margin.
      const int bw = box.right - box.left - 8, bh = box.bottom - box.top - 8;
      int w = bw, h = bw * photo->Height() / std::max(1, photo->Width());
      if (h > bh) {
        h = bh;
        w = bh * photo->Width() / std::max(1, photo->Height());
      }
      RECT inner;
      inner.left = box.left + (box.right - box.left - w) / 2;
      inner.top = box.top + (box.bottom - box.top - h) / 2;
      inner.right = inner.left + w;
      inner.bottom = inner.top + h;
      DrawPacked(dc, inner, photo->pixels.GetData(), photo->Width(), photo->Height());
    }
    if (reference) {
      RECT text = box;
      SetTextColor(dc, RGB(0, 0, 160));
      DrawTextA(dc, "基準", -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
    }
  }
  SelectObject(dc, oldFont);
}

// Whether the point lies in the cell's border: outside the cell shrunk by the grid's gaps
// (pressed there, the reference cell gives up its marker rather than its photo).
bool CMosaroLayoutWnd::OnCellBorder(POINT p, int cell) const {
  if (cell < 0 || cell >= MosaroDoc::kCells) return false;
  const LayoutGeometry g = LayoutGeometryOf(layout_.zoom);
  const RECT box = CellRect(cell);
  RECT inner = box;
  InflateRect(&inner, -g.gapX, -g.gapY);
  return PtInRect(&box, p) && !PtInRect(&inner, p);
}

void CMosaroLayoutWnd::ButtonDown(WPARAM keys, POINT p) {
  const int cell = CellAt(p);
  if (cell < 0 || !doc_) return;
  dragReference_ = (keys & MK_SHIFT) != 0 || doc_->Cell(cell).empty() ||
                   (cell == doc_->ReferenceCell() && OnCellBorder(p, cell));
  if (dragReference_ && cell != doc_->ReferenceCell()) return;
  if (!dragReference_ && doc_->Cell(cell).empty()) return;
  dragCell_ = cell;
  ::SetCapture(HWindow);
  // The marker, a photo from the reference cell, or a photo from another cell.
  ::SetCursor(SharedCursor(dragReference_ ? 14 : cell == doc_->ReferenceCell() ? 12 : 13));
}

void CMosaroLayoutWnd::ButtonUp(POINT p) {
  if (!doc_) return;
  const int from = dragCell_;
  const std::string path = doc_->DraggedPhoto();
  dragCell_ = -1;
  doc_->EndListDrag();
  if (GetCapture() == HWindow) ::ReleaseCapture();
  if (doc_->Stage() != 0 || (from < 0 && path.empty())) return;
  const int to = CellAt(p);
  const SIZE c = Client();
  const bool inside = p.x >= 0 && p.y >= 0 && p.x < c.cx && p.y < c.cy;
  if (from >= 0 && dragReference_) {
    if (to >= 0) doc_->MoveReference(to);
  } else if (from >= 0) {
    // Dropped outside the window: the photo leaves the grid.
    if (to >= 0) doc_->PlacePhoto(doc_->Cell(from), to);
    else if (!inside) doc_->RemoveFromGrid(from);
  } else if (to >= 0 && !doc_->PlacePhoto(path, to) && doc_->ui.messageBox) {
    doc_->ui.messageBox("配置画面に配置できる写真の枚数は最大１６枚です。", MB_OK | MB_ICONEXCLAMATION);
  }
}

void CMosaroLayoutWnd::MouseMove(WPARAM keys, POINT p) {
  if (!doc_ || GetCapture() == HWindow || (keys & MK_LBUTTON)) return;
  // The button is up: whatever was dragged from the list was let go elsewhere.
  doc_->EndListDrag();
  // Over a cell that holds a photo, or the reference cell: what a press there would move.
  const int cell = CellAt(p);
  if (cell < 0 || (doc_->Cell(cell).empty() && cell != doc_->ReferenceCell())) return;
  const bool marker = cell == doc_->ReferenceCell() &&
                      (doc_->Cell(cell).empty() || (keys & MK_SHIFT) || OnCellBorder(p, cell));
  ::SetCursor(SharedCursor(marker ? 4 : 3));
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
      CentreOnce();
      ::InvalidateRect(HWindow, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        ::SetCursor(SharedCursor(1));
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
    case WM_DESTROY:
      if (GetCapture() == HWindow) ::ReleaseCapture();
      dragCell_ = -1;
      break;
    default:
      break;
  }
  return TWindow::WindowProc(msg, wp, lp);
}

}  // namespace mosaro
