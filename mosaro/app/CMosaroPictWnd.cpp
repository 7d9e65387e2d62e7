#include "mosaro/app/CMosaroPictWnd.h"

#include <algorithm>

#include "mosaro/app/CMosaroDoc.h"
#include "platform/Scoped.h"

namespace mosaro {

namespace {

const UINT_PTR kHoldTimer = 1;  // a press held still on a picture that can be moved
const UINT_PTR kBeepTimer = 2;  // the second beep after a run that ended well

HCURSOR gCursors[kCursorSlots] = {};
int gScreenDepth = 0;

bool MakeBuffer(PictureBuffer& buffer, int width, int height) { return buffer.Create(width, height); }

POINT PointOf(LPARAM lp) { return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}; }

}  // namespace

int LoadSharedCursors(HWND frame) {
  ScopedGetDC dc(frame);
  ScopedGdiObject<HBITMAP> probe(CreateCompatibleBitmap(dc.Get(), 16, 16));
  BITMAP info = {};
  gScreenDepth = probe && GetObjectA(probe.Get(), sizeof info, &info) ? info.bmBitsPixel : 0;
  if (gScreenDepth == 0) return 0;
  for (int slot = 1; slot < kCursorSlots; ++slot) {
    const int id = CursorResourceOfSlot(slot);
    gCursors[slot] = id ? LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)) : LoadCursor(nullptr, IDC_ARROW);
  }
  return 1;
}

HCURSOR SharedCursor(int slot) {
  HCURSOR c = slot > 0 && slot < kCursorSlots ? gCursors[slot] : nullptr;
  return c ? c : LoadCursor(nullptr, IDC_ARROW);
}

int ScreenDepth() { return gScreenDepth ? gScreenDepth : 32; }

bool (*CMosaroPictWnd::createBuffer)(PictureBuffer&, int, int) = MakeBuffer;

CMosaroPictWnd::CMosaroPictWnd(TWindow* parent, int id) : TWindow(parent, nullptr) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN;
  Attr.Id = id;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 1;
}

CMosaroPictWnd::~CMosaroPictWnd() = default;

void CMosaroPictWnd::GetWindowClass(WNDCLASSA& wc) {
  TWindow::GetWindowClass(wc);
  // The pointer follows what lies under it; the picture paints its whole client.
  wc.hCursor = nullptr;
  wc.hbrBackground = nullptr;
}

void CMosaroPictWnd::SetDocument(CMosaroDoc* doc) {
  if (doc) doc_ = doc;
}

void CMosaroPictWnd::SetupWindow() {
  TWindow::SetupWindow();
  HINSTANCE inst = GetModuleHandleA(nullptr);
  // Scroll bar controls rather than the window's own: the picture keeps their room also
  // while the whole canvas shows (the bars then greyed).
  auto bar = [&](DWORD style, int id) {
    return CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, HWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
  };
  hbar_ = bar(SBS_HORZ, kHScrollId);
  vbar_ = bar(SBS_VERT, kVScrollId);
  Resized();
}

RECT CMosaroPictWnd::PictureArea() const {
  RECT c = {0, 0, 0, 0};
  if (HWindow) ::GetClientRect(HWindow, &c);
  const long bar = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{0, 0, std::max(0L, c.right - bar), std::max(0L, c.bottom - bar)};
}

void CMosaroPictWnd::InvalidatePicture() {
  if (!HWindow) return;
  const RECT pic = PictureArea();
  ::InvalidateRect(HWindow, &pic, FALSE);
}

RECT CMosaroPictWnd::PictureExtent() {
  doc_->Engine().UpdateBounds();
  const CRect b = doc_->Engine().GetBounds();
  RECT extent = {b.left, b.top, b.right, b.bottom};
  const RECT& f = doc_->OutputFrame();
  if (!IsRectEmpty(&f)) UnionRect(&extent, &extent, &f);
  return extent;
}

// The off-screen picture, a little larger than the desktop. Without memory for it the user
// is told once, and the stage shows no picture.
bool CMosaroPictWnd::InitBuffer() {
  if (!needsInit_) return true;
  needsInit_ = false;
  if (!doc_) return false;
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  const SIZE size = PictureBuffer::SizeForDesktop(desktop);
  if (!createBuffer(buffer_, size.cx, size.cy)) {
    // The stage then shows no picture: the window goes, its view keeps its tool bar.
    if (doc_->ui.messageBox) doc_->ui.messageBox(kNoMemory, MB_OK);
    ::DestroyWindow(HWindow);
    return false;
  }
  buffer_.SetMasks(BlockMasksForDepth(ScreenDepth()));
  bufferReady_ = true;
  FitZoom();
  Restart();
  composePending_ = true;
  return true;
}

void CMosaroPictWnd::RunPendingCompose() {
  composePending_ = false;
  if (!doc_ || doc_->Stage() == 0) return;
  // The new stage shows before the run begins.
  if (HWND top = ::GetAncestor(HWindow, GA_ROOT)) ::UpdateWindow(top);
  const int result = doc_->ComposeIfNeeded();
  // The reference photo is fixed before the first try: it and every photo placed after it
  // stay, shown and ready to be written, also when the run could not place the others.
  const bool fresh = result == 1 || doc_->Engine().GetFixedCount() > 0;
  // A run that ended well says so with two beeps, the second from a timer.
  if (result == 1 && IsRectEmpty(&doc_->OutputFrame())) {
    ::MessageBeep(MB_OK);
    ::SetTimer(HWindow, kBeepTimer, 100, nullptr);
  }
  if (fresh) {
    // A new composition: shown whole, the output frame fitted into what shows.
    if (IsRectEmpty(&doc_->OutputFrame())) {
      FitZoom();
      FitOutputFrameToView();
    }
  } else {
    // Nothing composed: no tentative placement stays, and the picture is emptied.
    doc_->Engine().CancelAllLayouts();
    doc_->UpdateViews(nullptr, 36);
  }
  FitToWindow();
  Restart();
  // The output form shows the size the run's picture gives.
  doc_->UpdateViews(nullptr, 11);
}

// The frame made anew from the composition's bounds, kept within what the window shows.
void CMosaroPictWnd::FitOutputFrameToView() {
  if (!doc_) return;
  doc_->SetOutputFrame(RECT{0, 0, 0, 0});
  doc_->FitOutputFrame(view_.VisibleComposition(), 6);
}

void CMosaroPictWnd::FitZoom() {
  if (!doc_) return;
  const RECT pic = PictureArea();
  if (pic.right <= 0 || pic.bottom <= 0) return;
  view_.FitZoom(PictureExtent(), SIZE{pic.right, pic.bottom});
  SyncScrollBars();
}

void CMosaroPictWnd::FitToWindow() {
  if (!doc_) return;
  const int zoom = view_.zoom;
  const POINT scroll = view_.scroll;
  FitZoom();
  InvalidatePicture();
  if (zoom != view_.zoom || scroll.x != view_.scroll.x || scroll.y != view_.scroll.y) Restart();
}

void CMosaroPictWnd::ZoomIn() {
  if (!doc_ || !CanZoomIn()) return;
  view_.ZoomIn(PictureExtent());
  SyncScrollBars();
  Restart();
  InvalidatePicture();
}

void CMosaroPictWnd::ZoomOut() {
  if (!doc_ || !CanZoomOut()) return;
  ClearBuffer();
  view_.ZoomOut(PictureExtent());
  SyncScrollBars();
  Restart();
  InvalidatePicture();
}

void CMosaroPictWnd::ScrollToPosition(int x, int y) {
  const POINT before = view_.scroll;
  view_.ScrollTo(POINT{-x, -y});
  if (view_.scroll.x == before.x && view_.scroll.y == before.y) return;
  SyncScrollBars();
  RecentreBuffer();
  InvalidatePicture();
}

int CMosaroPictWnd::HitTestPhotos(POINT c) {
  CVkompWrap& e = doc_->Engine();
  for (int i = 0; i < e.GetPhotoCount(); ++i)
    if (e.HitTestPhoto(e.GetPhoto(i), c.x, c.y, 1, 10)) return i;
  return -1;
}

// ---- drawing ------------------------------------------------------------------------------

void CMosaroPictWnd::ShowDrawing() {
  HWND top = HWindow ? ::GetAncestor(HWindow, GA_ROOT) : nullptr;
  if (!top) return;
  if (Drawing()) ::SetPropA(top, kDrawingProp, reinterpret_cast<HANDLE>(1));
  else ::RemovePropA(top, kDrawingProp);
}

void CMosaroPictWnd::ClearBuffer() {
  if (bufferReady_) buffer_.ClearBuffer();
}

// While the engine runs the picture stays as it was: the engine is not touched until the
// run is over.
void CMosaroPictWnd::Restart() {
  if (!bufferReady_ || !doc_) return;
  if (doc_->InProgress()) {
    restartPending_ = true;
    return;
  }
  restartPending_ = false;
  const SIZE size = {buffer_.Width(), buffer_.Height()};
  buffer_.SetZoom(view_.zoom);
  buffer_.SetArea(PictureBuffer::AreaAround(view_, size));
  buffer_.Restart(doc_->Engine());
  ShowDrawing();
  InvalidatePicture();
}

void CMosaroPictWnd::RecentreBuffer() {
  if (!bufferReady_ || !doc_ || doc_->InProgress()) return;
  const SIZE size = {buffer_.Width(), buffer_.Height()};
  if (buffer_.Zoom() != view_.zoom) {
    Restart();
    return;
  }
  const RECT area = PictureBuffer::AreaAround(view_, size);
  if (area.left != buffer_.Area().left || area.top != buffer_.Area().top) buffer_.Recentre(doc_->Engine(), area);
  ShowDrawing();
}

void CMosaroPictWnd::QueuePhoto(const std::string& path) {
  if (bufferReady_ && !path.empty()) buffer_.QueuePhoto(path);
  ShowDrawing();
}

void CMosaroPictWnd::QueuePhotos(int minimumState) {
  if (bufferReady_ && doc_ && !doc_->InProgress()) buffer_.QueuePhotos(doc_->Engine(), minimumState);
}

void CMosaroPictWnd::EmptyQueue() {
  if (bufferReady_) buffer_.EmptyQueue();
  ShowDrawing();
}

// A photo whose tentative placement went: its blocks are drawn again in the next pass.
void CMosaroPictWnd::FreeTentativeBlocks() {
  if (bufferReady_ && doc_) buffer_.FreeTentativeBlocks(doc_->Engine());
}

int CMosaroPictWnd::DrawStep() {
  if (!HWindow || !bufferReady_ || !doc_ || doc_->Stage() == 0 || dragMode_ == 2 || doc_->InProgress()) return -2;
  if (restartPending_) {
    Restart();
    return 1;
  }
  if (!buffer_.Drawing()) {
    ShowDrawing();
    return -2;
  }
  const RECT pic = PictureArea();
  buffer_.DrawStep(doc_->Engine(),
                   [this](const CString& path) { return doc_->LoadPhotoPixels(path.c_str(), doc_->RotationOf(path.c_str())); });
  const RECT rows = buffer_.TakeChangedRows();
  const RECT& held = buffer_.Area();
  // The bitmap's row y shows at the client's row y + held.top - canvas.top + scroll.y.
  const long shift = pic.top + held.top - view_.canvas.top + view_.scroll.y;
  RECT band = {pic.left, rows.top + shift, pic.right, rows.bottom + shift}, shown;
  const bool overlay = doc_->Stage() == 2;
  if (buffer_.TakeRepaint() || overlay) {
    // The whole picture again (the output frame lies over it).
    if (buffer_.Drawing() && overlay && IntersectRect(&shown, &band, &pic)) ::InvalidateRect(HWindow, &shown, FALSE);
    else ::InvalidateRect(HWindow, &pic, FALSE);
    ::UpdateWindow(HWindow);
  } else if (!IsRectEmpty(&rows) && IntersectRect(&shown, &band, &pic)) {
    // The finished rows show at once.
    ScopedGetDC dc(HWindow);
    ScopedCreateDC mem(CreateCompatibleDC(dc.Get()));
    ScopedSelectObject picture(mem.Get(), buffer_.Bitmap());
    BitBlt(dc.Get(), shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, mem.Get(),
           shown.left - pic.left + view_.canvas.left - view_.scroll.x - held.left, shown.top - shift, SRCCOPY);
  }
  ShowDrawing();
  return 1;
}

void CMosaroPictWnd::Paint(HDC dc) {
  RECT c;
  ::GetClientRect(HWindow, &c);
  const RECT pic = PictureArea();
  // The corner between the scroll bars.
  const RECT corner = {pic.right, pic.bottom, c.right, c.bottom};
  if (!IsRectEmpty(&corner)) FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  if (pic.right <= 0 || pic.bottom <= 0) return;
  // Drawn off the screen first: the output frame does not flicker over the picture.
  ScopedCreateDC mem(CreateCompatibleDC(dc));
  ScopedGdiObject<HBITMAP> bmp(CreateCompatibleBitmap(dc, pic.right, pic.bottom));
  ScopedSelectObject keep(mem.Get(), bmp.Get());
  FillRect(mem.Get(), &pic, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (bufferReady_) {
    ScopedCreateDC from(CreateCompatibleDC(dc));
    ScopedSelectObject picture(from.Get(), buffer_.Bitmap());
    const RECT& held = buffer_.Area();
    BitBlt(mem.Get(), 0, 0, pic.right, pic.bottom, from.Get(), view_.canvas.left - view_.scroll.x - held.left,
           view_.canvas.top - view_.scroll.y - held.top, SRCCOPY);
  }
  if (doc_) DrawOverlay(mem.Get(), pic);
  BitBlt(dc, 0, 0, pic.right, pic.bottom, mem.Get(), 0, 0, SRCCOPY);
}

// ---- scroll bars --------------------------------------------------------------------------

void CMosaroPictWnd::Resized() {
  if (!HWindow) return;
  const RECT pic = PictureArea();
  view_.client = SIZE{pic.right, pic.bottom};
  view_.ScrollTo(view_.scroll);
  if (hbar_) {
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    ::MoveWindow(hbar_, 0, pic.bottom, pic.right, bar, TRUE);
    ::MoveWindow(vbar_, pic.right, 0, bar, pic.bottom, TRUE);
    SyncScrollBars();
  }
  // A new size keeps what still shows.
  RecentreBuffer();
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

void CMosaroPictWnd::SyncScrollBars() {
  if (!hbar_) return;
  // Range 0 to the canvas size, a page the window, the position where the window looks;
  // a canvas that fits leaves the bar greyed.
  auto set = [](HWND bar, long size, long client, long offset) {
    SCROLLINFO now = {};
    now.cbSize = sizeof now;
    now.fMask = SIF_ALL;
    ::GetScrollInfo(bar, SB_CTL, &now);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = static_cast<int>(std::max(0L, size - 1));
    si.nPage = static_cast<UINT>(std::max(0L, client));
    si.nPos = static_cast<int>(std::max(0L, -offset));
    if (now.nMax != si.nMax || now.nPage != si.nPage || now.nPos != si.nPos || now.nMin != 0)
      ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
  };
  set(hbar_, view_.canvas.right - view_.canvas.left, view_.client.cx, view_.scroll.x);
  set(vbar_, view_.canvas.bottom - view_.canvas.top, view_.client.cy, view_.scroll.y);
}

void CMosaroPictWnd::ScrollByBar(HWND bar, int request) {
  const bool across = bar == hbar_;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(bar, SB_CTL, &si);
  const long size = across ? view_.canvas.right - view_.canvas.left : view_.canvas.bottom - view_.canvas.top;
  const long page = across ? view_.client.cx : view_.client.cy;
  const int position = ScrollBarPosition(request, si.nTrackPos, si.nPos, size, page);
  ScrollToPosition(across ? position : -view_.scroll.x, across ? -view_.scroll.y : position);
  ::UpdateWindow(HWindow);
}

// ---- mouse --------------------------------------------------------------------------------

void CMosaroPictWnd::ButtonDown(POINT p) {
  pressPoint_ = p;
  scrollAtPress_ = view_.scroll;
  ::SetCapture(HWindow);
  dragMode_ = 1;
  // Held still a moment on a picture that can be moved, the press takes hold of it.
  if (view_.Scrollable() && !::SetTimer(HWindow, kHoldTimer, 300, nullptr)) TakeHoldOfPicture();
}

void CMosaroPictWnd::MouseMove(POINT p, bool held) {
  if (!held) {
    const RECT area = PictureArea();
    if (p.x >= 0 && p.y >= 0 && p.x < area.right && p.y < area.bottom)
      ::SetCursor(SharedCursor(view_.Scrollable() ? 2 : 1));
    return;
  }
  if (dragMode_ == 1 && view_.Scrollable() && (p.x != pressPoint_.x || p.y != pressPoint_.y)) dragMode_ = 2;
  if (dragMode_ != 2) return;
  ::KillTimer(HWindow, kHoldTimer);
  // The picture follows the mouse.
  view_.ScrollTo(POINT{scrollAtPress_.x + p.x - pressPoint_.x, scrollAtPress_.y + p.y - pressPoint_.y});
  ::SetCursor(SharedCursor(12));
  SyncScrollBars();
  InvalidatePicture();
}

void CMosaroPictWnd::TakeHoldOfPicture() {
  ::KillTimer(HWindow, kHoldTimer);
  if (dragMode_ != 1 || !view_.Scrollable()) return;
  dragMode_ = 2;
  if (GetCapture() != HWindow) ::SetCapture(HWindow);
  ::SetCursor(SharedCursor(12));
}

void CMosaroPictWnd::ButtonUp(POINT p) {
  const int mode = dragMode_;
  dragMode_ = 0;
  if (mode == 2) {
    ::SetCursor(SharedCursor(2));
    RecentreBuffer();
    InvalidatePicture();
  } else if (mode == 1) {
    // A click: the forms' lists select the photo under it.
    const int i = HitTestPhotos(view_.WindowToComposition(p));
    if (i >= 0) doc_->UpdateViews(nullptr, ((i & 0xFFFF) << 16) | 14);
  }
}

LRESULT CMosaroPictWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(HWindow, &ps);
      Paint(dc);
      ::EndPaint(HWindow, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole from the off-screen picture
    case WM_SIZE:
      Resized();
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        ::SetCursor(SharedCursor(1));
        // The mouse-move that follows sets the pointer of what lies under it.
        return TRUE;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lp && (reinterpret_cast<HWND>(lp) == hbar_ || reinterpret_cast<HWND>(lp) == vbar_))
        ScrollByBar(reinterpret_cast<HWND>(lp), LOWORD(wp));
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT p = PointOf(lp);
      const RECT pic = PictureArea();
      if (doc_ && p.x >= 0 && p.y >= 0 && p.x < pic.right && p.y < pic.bottom) ButtonDown(p);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (doc_) MouseMove(PointOf(lp), (wp & MK_LBUTTON) != 0 && GetCapture() == HWindow);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
      // While a drag holds the mouse, the right button ends it as letting go would.
      if (msg == WM_RBUTTONDOWN && GetCapture() != HWindow) return 0;
      ::KillTimer(HWindow, kHoldTimer);
      if (GetCapture() == HWindow) ::ReleaseCapture();
      if (doc_) ButtonUp(PointOf(lp));
      return 0;
    case WM_TIMER:
      if (wp == kBeepTimer) {
        ::KillTimer(HWindow, kBeepTimer);
        ::MessageBeep(MB_OK);
      } else if (wp == kHoldTimer) {
        TakeHoldOfPicture();
      }
      return 0;
    case WM_DESTROY: {
      ::KillTimer(HWindow, kHoldTimer);
      if (GetCapture() == HWindow) ::ReleaseCapture();
      dragMode_ = 0;
      hbar_ = vbar_ = nullptr;  // gone with this window
      HWND top = ::GetAncestor(HWindow, GA_ROOT);
      if (top) ::RemovePropA(top, kDrawingProp);
      break;
    }
    default:
      break;
  }
  return TWindow::WindowProc(msg, wp, lp);
}

}  // namespace mosaro
