/*
 * Lets the user shape the region on a reduced copy of the picture and shows the tile it gives.
 * KSTrimmingCtrl owns the scaled picture, the points and the region object that works on both;
 * attaching it, choosing a kind or dragging ends in its RenderTile, which renders and reduces the
 * tile, hands it to the tile preview and rewrites the size text. The pattern preview copies the
 * scaled picture, so the trimming control must be attached first. During a drag the outline is
 * erased and redrawn by inversion.
 */
#include "rtx/filters/second/KaleidoControls.h"

#include <algorithm>
#include <cstdio>

#include "platform/Scoped.h"
#include "rtx/core/base/DcPictures.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/filters/dialogs/FilterDialog.h"
#include "rtx/filters/dialogs/FilterDialogEx.h"
#include "rtx/filters/second/Kaleido.h"

namespace {

constexpr int kClosedHandCursor = 16, kOpenHandCursor = 22;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }

RECT HandleBox(KSPoint at) {
  // The box is 9 x 9 pixels with the vertex in the middle: for x = 100 it covers columns 96 to
  // 104, and right is 105, one past the last.
  const LONG left = at.x - 4, top = at.y - 4;
  return RECT{left, top, left + 9, top + 9};
}

// Moves and sizes a control to width x height about its centre, without redrawing.
void ResizeAboutCentre(HWND control, int32_t width, int32_t height) {
  RECT client{};
  ::GetClientRect(control, &client);
  if (client.right == width && client.bottom == height) return;
  RECT r{};
  ::GetWindowRect(control, &r);
  POINT at{r.left, r.top};
  ::ScreenToClient(::GetParent(control), &at);
  const int32_t x = at.x + (client.right - width) / 2, y = at.y + (client.bottom - height) / 2;
  // The border thickness is added back because SetWindowPos takes the outer size, while width and
  // height are meant for the client area.
  const int32_t borderX = (r.right - r.left) - client.right, borderY = (r.bottom - r.top) - client.bottom;
  ::SetWindowPos(control, nullptr, x, y, width + borderX, height + borderY,
                 SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// A 1-pixel frame on the outermost pixels of a picture drawn at (x, y).
void FramePicture(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
  const RECT r{x, y, x + width, y + height};
  ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOWFRAME));
}

// A picture of the given size with the bits (and mask flags) of model.
bool AllocLike(Colorpctldef* out, const Colorpctldef& model, int32_t width, int32_t height, bool withMask) {
  Colorpctldef picture{};
  picture.bits = model.bits;
  picture.flags = withMask ? model.flags : (model.flags & ~0x1200u);
  picture.width = (uint32_t)width;
  picture.height = (uint32_t)height;
  // The picture goes to out only once it has its memory, so a caller that gets false still holds
  // its old picture untouched.
  if (!AllocPictureBits(&picture)) return false;
  *out = picture;
  return true;
}

}  // namespace

int32_t FitScale(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight, int32_t unit) {
  if (sourceWidth == targetWidth && sourceHeight == targetHeight) return unit;
  if (sourceWidth <= 0 || sourceHeight <= 0) return unit;
  // 800 x 600 into 200 x 200 with unit 256 gives 64 and 85, and the smaller, 64, lets both sides
  // fit. The products are 64-bit so that large sides cannot overflow.
  const int64_t a = (int64_t)targetWidth * unit / sourceWidth, b = (int64_t)targetHeight * unit / sourceHeight;
  return (int32_t)std::max<int64_t>(1, std::min(a, b));
}

// ---- RDrawInvert ----

RDrawInvert::RDrawInvert(HDC dc) : dc_(dc) {
  // The pen and drawing mode found here go back in the destructor, so the object must not outlive
  // the device context. R2_NOT inverts the pixels under the pen whatever its colour.
  pen_ = ::SelectObject(dc_, ::GetStockObject(BLACK_PEN));
  rop_ = ::SetROP2(dc_, R2_NOT);
}

RDrawInvert::~RDrawInvert() {
  ::SetROP2(dc_, rop_);
  ::SelectObject(dc_, pen_);
}

void RDrawInvert::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ::MoveToEx(dc_, x0, y0, nullptr);
  ::LineTo(dc_, x1, y1);
}

void RDrawInvert::Polyline(const POINT* points, int32_t count) {
  if (count < 2) return;
  ::MoveToEx(dc_, points[0].x, points[0].y, nullptr);
  // LineTo leaves out its end pixel, so a shared vertex is inverted once, by the line that starts
  // there, and does not vanish by being inverted twice.
  for (int32_t i = 1; i < count; ++i) ::LineTo(dc_, points[i].x, points[i].y);
}

void RDrawInvert::Frame(const RECT& r) {
  ::MoveToEx(dc_, r.left, r.top, nullptr);
  ::LineTo(dc_, r.left, r.bottom - 1);
  ::LineTo(dc_, r.right - 1, r.bottom - 1);
  ::LineTo(dc_, r.right - 1, r.top);
  ::LineTo(dc_, r.left, r.top);
}

// ---- KSTilePreviewCtrl ----

DEFINE_RESPONSE_TABLE1(KSTilePreviewCtrl, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

KSTilePreviewCtrl::KSTilePreviewCtrl(FilterDialog* dialog, Kaleido* worker)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kKaleidoTilePreviewId), dialog_(dialog), worker_(worker) {}

KSTilePreviewCtrl::~KSTilePreviewCtrl() { FreePictureBits(&picture_); }

bool KSTilePreviewCtrl::SetTile(const Colorpctldef* tile) {
  RECT client{};
  if (HWindow) ::GetClientRect(HWindow, &client);
  const int32_t scale =
      std::min(256, FitScale((int32_t)tile->width, (int32_t)tile->height, client.right, client.bottom, 256));
  // A 300 x 100 tile in a 150 x 150 control has scale 128 and becomes 150 x 50; the cap of 256
  // above keeps small tiles at their own size.
  const int32_t width = std::max(1, (int32_t)tile->width * scale / 256);
  const int32_t height = std::max(1, (int32_t)tile->height * scale / 256);
  if (!picture_.pixels || (int32_t)picture_.width != width || (int32_t)picture_.height != height ||
      picture_.bits != tile->bits) {
    // The new buffer is made before the old one is freed, so a failure leaves the last preview on
    // show.
    Colorpctldef fresh{};
    if (!AllocLike(&fresh, *tile, width, height, false)) return false;
    FreePictureBits(&picture_);
    picture_ = fresh;
  }
  ExptoMEM(tile, width, height, reinterpret_cast<char*>(picture_.pixels), nullptr);
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  return true;
}

void KSTilePreviewCtrl::EvPaint() {
  PAINTSTRUCT ps;
  // BeginPaint runs even with no picture, since it validates the area; otherwise Windows would
  // keep sending WM_PAINT.
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (picture_.pixels) {
    RECT client{};
    ::GetClientRect(HWindow, &client);
    const int32_t x = (client.right - (int32_t)picture_.width) / 2, y = (client.bottom - (int32_t)picture_.height) / 2;
    DrawPicture(dc, x, y, &picture_, worker_->palette);
    FramePicture(dc, x, y, (int32_t)picture_.width, (int32_t)picture_.height);
  }
  ::EndPaint(HWindow, &ps);
}

// ---- KSTrimmingCtrl ----

DEFINE_RESPONSE_TABLE1(KSTrimmingCtrl, RControl)
  EV_WM_PAINT,
  EV_WM_SETCURSOR,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
  CLASSLIB_MSG(WM_CANCELMODE, self_.EvCancelMode(); return 0;),
  CLASSLIB_MSG(WM_CAPTURECHANGED, self_.EvCaptureChanged((HWND)lp_); return 0;),
END_RESPONSE_TABLE;

KSTrimmingCtrl::KSTrimmingCtrl(FilterDialog* dialog, Kaleido* worker)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kKaleidoTrimmingId), dialog_(dialog), worker_(worker) {}

KSTrimmingCtrl::~KSTrimmingCtrl() {
  delete region_;
  FreePictureBits(&scaled_);
  FreePictureBits(&tile_);
}

// Fits the target into the control, builds the region on the reduced copy and renders the first
// tile. A second call replaces the old copy and region.
bool KSTrimmingCtrl::Attach(Colorpctldef* target, KSTilePreviewCtrl* tilePreview, bool restored) {
  target_ = target;
  tilePreview_ = tilePreview;
  RECT client{};
  ::GetClientRect(HWindow, &client);
  scale_ = FitScale((int32_t)target->width, (int32_t)target->height, client.right, client.bottom, 256);
  const int32_t width = std::max(1, (int32_t)(((int64_t)target->width * scale_) >> 8));
  const int32_t height = std::max(1, (int32_t)(((int64_t)target->height * scale_) >> 8));
  Colorpctldef scaled{};
  if (!AllocLike(&scaled, *target, width, height, true)) return false;
  FreePictureBits(&scaled_);
  scaled_ = scaled;
  ExptoMEM(target, width, height, reinterpret_cast<char*>(scaled_.pixels), reinterpret_cast<char*>(scaled_.mask));
  // The control takes the exact size of the reduced picture, so mouse positions in the client area
  // are picture coordinates with no offset.
  ResizeAboutCentre(HWindow, width, height);
  delete region_;
  // The region reads the picture's width and height when it is made, so scaled_ must be filled in
  // before this.
  region_ = CreateKaleidoRegion(worker_->kind, worker_, &scaled_, points_);
  if (!region_) return false;
  if (restored) {
    std::copy(worker_->trimmingPoints, worker_->trimmingPoints + 5, points_);
    // Normalize recomputes the dependent corners from the saved ones; a shape that then reaches
    // outside this reduced picture gives way to the default.
    region_->Normalize();
    if (!region_->AllInside()) region_->SetDefault();
  } else {
    region_->SetDefault();
  }
  UpdateHandles();
  return RenderTile();
}

bool KSTrimmingCtrl::RenderTile() {
  if (!region_) return false;
  int32_t width = 0, height = 0;
  region_->GetTileSize(&width, &height, worker_->overlap);
  if (width <= 0 || height <= 0) return false;
  // ReduceTile shrinks tile_ itself, so after a reduction below 100 the size usually differs here
  // and a full-size buffer is made again, which the rendering needs.
  if (!tile_.pixels || (int32_t)tile_.width != width || (int32_t)tile_.height != height) {
    Colorpctldef fresh{};
    if (!AllocLike(&fresh, scaled_, width, height, false)) return false;
    FreePictureBits(&tile_);
    tile_ = fresh;
  }
  region_->RenderTile(nullptr, 1, 1, &tile_);
  region_->ReduceTile(&tile_);
  if (tilePreview_) tilePreview_->SetTile(&tile_);
  UpdateSizeText();
  return true;
}

// Works out the tile's size at the target's full resolution without rendering: a temporary region
// is laid on a shallow copy of the target and asked for its size. The copy borrows the worker's
// backup pixels, so only the region is deleted.
void KSTrimmingCtrl::UpdateSizeText() {
  char text[32] = "";
  if (target_ && worker_->backup) {
    Colorpctldef whole = *target_;
    whole.pixels = worker_->backup;
    KSPoint points[5];
    // Undoes the scale: with scale_ 64 a point at 50 goes back to 200.
    for (int i = 0; i < 5; ++i) points[i] = {points_[i].x * 256 / scale_, points_[i].y * 256 / scale_};
    KSPolygon* region = CreateKaleidoRegion(region_->Kind(), worker_, &whole, points);
    if (region) {
      // Each point was rounded by itself, so the shape has to be made regular again before it is
      // measured.
      region->Normalize();
      int32_t width = 0, height = 0;
      region->GetTileSize(&width, &height, worker_->overlap);
      if (width > 0 && height > 0)
        std::snprintf(text, sizeof text, "%dx%d", std::max(1, width * worker_->reduction / 100),
                      std::max(1, worker_->reduction * height / 100));
      delete region;
    }
  }
  HWND parent = ::GetParent(HWindow);
  ::SetDlgItemTextA(parent, kKaleidoSizeTextId, text);
  ::UpdateWindow(::GetDlgItem(parent, kKaleidoSizeTextId));
}

// The new region is made before the old one goes, so a failure changes nothing. Making it leaves
// the shared points_ alone; SetDefault then replaces them, because the old kind's points may
// differ in number and shape.
int32_t KSTrimmingCtrl::SetKind(int32_t kind) {
  if (dragState_) return 0;
  KSPolygon* region = CreateKaleidoRegion(kind, worker_, &scaled_, points_);
  if (!region) return 0;
  delete region_;
  region_ = region;
  region_->SetDefault();
  UpdateHandles();
  RenderTile();
  ::InvalidateRect(HWindow, nullptr, FALSE);
  return 1;
}

void KSTrimmingCtrl::UpdateHandles() {
  handleA_ = handleB_ = RECT{};
  if (!region_) return;
  const KSKindInfo& info = KaleidoKindInfo(region_->Kind());
  if ((info.flags & 1) && info.vertexA >= 0) handleA_ = HandleBox(points_[info.vertexA]);
  if ((info.flags & 2) && info.vertexB >= 0) handleB_ = HandleBox(points_[info.vertexB]);
}

int32_t KSTrimmingCtrl::HitTest(POINT p) const {
  if (!region_) return 0;
  const KSKindInfo& info = KaleidoKindInfo(region_->Kind());
  if ((info.flags & 1) && Inside(handleA_, p)) return 1;
  if ((info.flags & 2) && Inside(handleB_, p)) return 2;
  if (region_->Contains(KSPoint{p.x, p.y})) return 3;
  return 0;
}

// Inverts the outline and the handle boxes, so a second call with the same points takes them away
// again. DragTo relies on this; other code that changes points_ has to repaint the control, as
// SetKind does.
void KSTrimmingCtrl::DrawOutline(HDC dc) {
  if (!region_) return;
  RDrawInvert invert(dc);
  POINT outline[5];
  const int32_t count = region_->VertexCount();
  for (int32_t i = 0; i < count; ++i) outline[i] = POINT{points_[i].x, points_[i].y};
  invert.Polyline(outline, count);
  if (!::IsRectEmpty(&handleA_)) invert.Frame(handleA_);
  if (!::IsRectEmpty(&handleB_)) invert.Frame(handleB_);
}

void KSTrimmingCtrl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (scaled_.pixels) {
    Colorpctldef plain = scaled_;
    plain.mask = nullptr;
    plain.flags &= ~0x1200u;
    HPALETTE palette = dialog_->DisplayPalette();
    HPALETTE was = palette ? ::SelectPalette(dc, palette, TRUE) : nullptr;
    if (palette) ::RealizePalette(dc);
    DrawPicture(dc, 0, 0, &plain, worker_->palette);
    FramePicture(dc, 0, 0, (int32_t)scaled_.width, (int32_t)scaled_.height);
    // Drawn after the picture, since it inverts what is there. BeginPaint clips both to the
    // invalid area, so the outline outside it stays correct.
    DrawOutline(dc);
    if (was) ::SelectPalette(dc, was, TRUE);
  }
  ::EndPaint(HWindow, &ps);
}

// The message carries no position, so the pointer is asked for. Returning true keeps the cursor
// set here; outside the region and its handles, and during a drag, the default handling decides.
bool KSTrimmingCtrl::EvSetCursor(HWND window, UINT hitTest, UINT) {
  if (!dragState_ && window == HWindow && hitTest == HTCLIENT && region_) {
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(HWindow, &p);
    const KSKindInfo& info = KaleidoKindInfo(region_->Kind());
    const char* shape = nullptr;
    switch (HitTest(p)) {
      case 1: shape = info.cursorA == 1 ? IDC_SIZEWE : IDC_SIZENWSE; break;
      case 2: shape = info.cursorB == 3 ? IDC_SIZENS : IDC_SIZEALL; break;
      case 3: ::SetCursor(FilterHandCursor(kOpenHandCursor)); return true;
      default: break;
    }
    if (shape) {
      ::SetCursor(::LoadCursorA(nullptr, shape));
      return true;
    }
  }
  return DefaultProcessing() != 0;
}

void KSTrimmingCtrl::EvLButtonDown(UINT, const POINT& p) {
  if (dragState_ || !region_) return;
  const int32_t hit = HitTest(p);
  if (!hit) return;
  dragState_ = hit;
  // Moves are computed from these starting points and the whole distance since the press, so
  // limits and rounding do not add up from move to move.
  std::copy(points_, points_ + region_->VertexCount(), dragCopy_);
  dragStart_ = p;
  ::SetCursor(FilterHandCursor(kClosedHandCursor));
  ::SetCapture(HWindow);
}

void KSTrimmingCtrl::EvMouseMove(UINT, const POINT& p) {
  if (dragState_) DragTo(p);
}

void KSTrimmingCtrl::EvLButtonUp(UINT, const POINT& p) {
  if (!dragState_) return;
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns. Without this flag EvCaptureChanged
  // would clear dragState_ and the last DragTo below would do nothing.
  releasing_ = true;
  ::ReleaseCapture();
  releasing_ = false;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  DragTo(p);
  dragState_ = 0;
}

void KSTrimmingCtrl::EvCancelMode() {
  if (!dragState_) return;
  releasing_ = true;
  ::ReleaseCapture();
  releasing_ = false;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  dragState_ = 0;
}

// The capture taken by another window (another program came to the front, a window of
// this one took the mouse) ends the drag as cancel mode does: the region stays where the
// last move left it and the pointer no longer drags it.
void KSTrimmingCtrl::EvCaptureChanged(HWND newCapture) {
  if (!dragState_ || releasing_ || newCapture == HWindow) return;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  dragState_ = 0;
}

void KSTrimmingCtrl::DragTo(POINT p) {
  const int32_t dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
  KSPoint moved[5];
  std::copy(points_, points_ + 5, moved);
  switch (dragState_) {
    case 1: region_->DragHandleA(dx, dy, dragCopy_, moved); break;
    case 2: region_->DragHandleB(dx, dy, dragCopy_, moved); break;
    case 3: region_->MoveBy(dx, dy, dragCopy_, moved); break;
    default: return;
  }
  {
    ScopedGetDC dc(HWindow);
    // The order matters: the old outline is inverted away while points_ and the handle boxes still
    // describe it, then both change, then the new outline is drawn.
    DrawOutline(dc.Get());
    std::copy(moved, moved + 5, points_);
    if (region_->VertexCount() == 5) points_[4] = points_[0];
    UpdateHandles();
    DrawOutline(dc.Get());
  }
  RenderTile();
  if (tilePreview_) ::UpdateWindow(tilePreview_->HWindow);
  if (dialog_->Sample()) dialog_->Sample()->Refresh();
}

// ---- KSPreviewCtrl ----

DEFINE_RESPONSE_TABLE1(KSPreviewCtrl, RControl)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

KSPreviewCtrl::KSPreviewCtrl(FilterDialog* dialog, Kaleido* worker)
    : TWindow(dialog, nullptr, nullptr), RControl(dialog, kKaleidoPreviewId), dialog_(dialog), worker_(worker) {}

KSPreviewCtrl::~KSPreviewCtrl() { FreePictureBits(&picture_); }

// Takes its own copy because Picture gives it out for writing, while the trimming control goes on
// rendering from the original. Until the trimming control has its scaled picture there is nothing
// to copy and the result is false.
bool KSPreviewCtrl::Attach(KSTrimmingCtrl* trimming) {
  const Colorpctldef* scaled = trimming->ScaledPicture();
  if (!scaled) return false;
  Colorpctldef copy{};
  if (!CopyPicture(&copy, scaled)) return false;
  FreePictureBits(&picture_);
  picture_ = copy;
  ResizeAboutCentre(HWindow, (int32_t)picture_.width, (int32_t)picture_.height);
  trimming_ = trimming;
  return true;
}

void KSPreviewCtrl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (picture_.pixels) {
    Colorpctldef plain = picture_;
    plain.mask = nullptr;
    plain.flags &= ~0x1200u;
    DrawPicture(dc, 0, 0, &plain, worker_->palette);
  }
  ::EndPaint(HWindow, &ps);
}

// ---- KSTypeList ----

KSTypeList::KSTypeList(TWindow* parent) : TWindow(parent, nullptr, nullptr), LatticeList(parent, kKaleidoTypeListId) {
  SetGeometry(81, 81, 5, 1);
}

KSTypeList::~KSTypeList() { FreeBitmaps(); }

void KSTypeList::FreeBitmaps() {
  for (HBITMAP& bitmap : bitmaps_) {
    if (bitmap) ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
}

// Goes on past a bitmap that fails to load: its cell stays blank and the result is false.
bool KSTypeList::LoadBitmaps() {
  FreeBitmaps();
  bool all = true;
  for (int32_t kind = 0; kind < kKaleidoKinds; ++kind) {
    bitmaps_[kind] = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(KaleidoKindInfo(kind).bitmap));
    if (!bitmaps_[kind]) all = false;
  }
  return all;
}

void KSTypeList::DrawCell(int x, int y, int index) {
  if (!dc_) return;
  const RECT cell{x, y, x + grid_.cellWidth, y + grid_.cellHeight};
  ::FillRect(dc_, &cell, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (index >= 0 && index < kKaleidoKinds && bitmaps_[index]) {
    // The old bitmap goes back into the memory context before that is deleted, so the list's own
    // bitmap is not left selected and can be deleted later.
    HDC memory = ::CreateCompatibleDC(dc_);
    HGDIOBJ was = ::SelectObject(memory, bitmaps_[index]);
    ::BitBlt(dc_, x + 3, y + 3, 75, 75, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, was);
    ::DeleteDC(memory);
  }
  DrawCellFrame(x, y);
}
