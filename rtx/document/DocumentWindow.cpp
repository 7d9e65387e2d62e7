#include "rtx/document/DocumentWindow.h"

#include "platform/classlib/TDC.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/PictureDrawing.h"

namespace {

int32_t ViewSide(int32_t pictureSide, int32_t zoom) {
  // Below 100 % a partial step still shows one screen pixel.
  return static_cast<int32_t>((static_cast<int64_t>(pictureSide) * zoom + 15) / 16);
}

// The room the window needs around its view: the pane's scroll bars and status row, the
// window's frame and caption.
TSize WindowExtra() {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  const int hbar = GetSystemMetrics(SM_CYHSCROLL);
  RECT r = {0, 0, bar, hbar};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW | WS_CHILD, FALSE, WS_EX_MDICHILD | WS_EX_CLIENTEDGE);
  return TSize(r.right - r.left, r.bottom - r.top);
}

}  // namespace

int32_t StepZoom(int32_t zoom, bool in) {
  for (int i = 0; i < 9; ++i) {
    if (kZoomSteps[i] != zoom) continue;
    if (in) return i < 8 ? kZoomSteps[i + 1] : zoom;
    return i > 0 ? kZoomSteps[i - 1] : zoom;
  }
  return zoom;
}

int32_t FittingZoom(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight) {
  for (int i = 3; i >= 0; --i)
    if (ViewSide(width, kZoomSteps[i]) <= areaWidth && ViewSide(height, kZoomSteps[i]) <= areaHeight)
      return kZoomSteps[i];
  return kZoomSteps[0];
}

// ---- VDefView ----

VDefView::VDefView(RDocPane* pane, VDefData* document, int32_t zoom)
    : RDocView(pane), image_(document), zoom_(zoom) {
  Attr.W = ViewSide(image_->Picture()->width, zoom_);
  Attr.H = ViewSide(image_->Picture()->height, zoom_);
}

int VDefView::GetResolution(bool horizontal) {
  return horizontal ? image_->Picture()->xDpi : image_->Picture()->yDpi;
}

void VDefView::Paint(TDC& dc, bool, TRect& rect) {
  // The damaged view rectangle in picture pixels, widened to whole pixels.
  const RECT picture = {
      static_cast<LONG>(static_cast<int64_t>(rect.left) * 16 / zoom_),
      static_cast<LONG>(static_cast<int64_t>(rect.top) * 16 / zoom_),
      static_cast<LONG>((static_cast<int64_t>(rect.right) * 16 + zoom_ - 1) / zoom_),
      static_cast<LONG>((static_cast<int64_t>(rect.bottom) * 16 + zoom_ - 1) / zoom_)};
  const Colorpctldef record = image_->Record();
  PaintPictureRect(dc.GetHDC(), 0, 0, static_cast<uint32_t>(zoom_), &record, picture,
                   image_->DrawingColourCount(), image_->Picture()->palette);
}

bool VDefView::SetZoom(int32_t zoom) {
  bool inTable = false;
  for (int32_t step : kZoomSteps) inTable = inTable || step == zoom;
  if (!inTable) return false;
  const int32_t w = ViewSide(image_->Picture()->width, zoom);
  const int32_t h = ViewSide(image_->Picture()->height, zoom);
  if (w > kMaxViewSide || h > kMaxViewSide) return false;
  zoom_ = zoom;
  image_->Picture()->viewZoom = zoom;
  Attr.W = w;
  Attr.H = h;
  if (HWindow) {
    ::SetWindowPos(HWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(HWindow, nullptr, FALSE);
  }
  return true;
}

// ---- VDefPane ----

VDefPane::VDefPane(RDocWind* window, VDefData* document, int32_t zoom) : RDocPane(window) {
  imageView_ = new VDefView(this, document, zoom);
}

bool VDefPane::SetZoom(int32_t zoom) {
  if (!imageView_->SetZoom(zoom)) return false;
  if (HWindow) Relayout();
  return true;
}

// ---- VDefWind ----

VDefWind::VDefWind(VDefData* document, int32_t areaWidth, int32_t areaHeight)
    : RDocWind(document) {
  if (areaWidth <= 0 || areaHeight <= 0) {
    RECT client = {0, 0, 800, 600};
    if (TWindow* mdi = document->GetMdiClient())
      if (mdi->GetHandle()) ::GetClientRect(mdi->GetHandle(), &client);
    areaWidth = client.right - client.left;
    areaHeight = client.bottom - client.top;
  }
  const TSize extra = WindowExtra();
  const vdatadef* picture = document->Picture();
  const int32_t zoom = FittingZoom(picture->width, picture->height, areaWidth - extra.cx,
                                   areaHeight - extra.cy);
  imagePane_ = new VDefPane(this, document, zoom);
  FitToPicture();
}

void VDefWind::FitToPicture() {
  const TSize extra = WindowExtra();
  VDefView* view = imagePane_->GetImageView();
  Attr.W = view->Attr.W + extra.cx;
  Attr.H = view->Attr.H + extra.cy;
  if (HWindow)
    ::SetWindowPos(HWindow, nullptr, 0, 0, Attr.W, Attr.H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool VDefWind::StepZoom(bool in) {
  const int32_t from = imagePane_->GetImageView()->GetZoom();
  const int32_t to = ::StepZoom(from, in);
  if (to == from || !imagePane_->SetZoom(to)) return false;
  if (!::IsZoomed(HWindow)) FitToPicture();
  return true;
}
