#include "rtx/document/DocumentWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/FrameworkHost.h"
#include "framework/RDocAppl.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadgetWindow.h"
#include "rtx/core/FrameworkSettings.h"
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

VDefWind* gActiveWindow = nullptr;
int gWindowCount = 0;  // document windows alive

// The platform's horizontal scroll-bar height, the unit of the status items' sizes.
int ItemUnit() { return GetSystemMetrics(SM_CYHSCROLL); }

void PaintItemText(TDC& dc, const TRect& bounds, const std::string& text) {
  HDC hdc = dc.GetHDC();
  const COLORREF oldColour = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  RECT r = bounds;
  DrawTextA(hdc, text.c_str(), (int)text.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(hdc, oldFont);
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldColour);
}

void FillFace(TDC& dc, const TRect& bounds, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  RECT r = bounds;
  FillRect(dc.GetHDC(), &r, brush);
  DeleteObject(brush);
}

const vdatadef* PictureOfItem(RDocPane* pane) {
  auto* p = dynamic_cast<VDefPane*>(pane);
  return p ? p->GetImageDocument()->Picture() : nullptr;
}

}  // namespace

std::string ZoomItemText(int32_t zoom) {
  char text[32];
  if (zoom >= 16) std::snprintf(text, sizeof text, "x%d", (int)(zoom / 16));
  else std::snprintf(text, sizeof text, "1/%d", (int)(zoom > 0 ? 16 / zoom : 0));
  return text;
}

std::string SizeItemText(const vdatadef& p, int unit) {
  const char* kind = p.bits == 1    ? "ﾓﾉｸﾛ"
                     : p.bits == 24 ? "ﾌﾙｶﾗｰ"
                     : (p.flags & kPictGrey) ? "ｸﾞﾚｰ"
                     : p.colourCount > 16 ? "256色"
                                          : "16色";
  char size[96];
  const double xDpi = p.xDpi > 0 ? p.xDpi : 72, yDpi = p.yDpi > 0 ? p.yDpi : 72;
  if (unit == 1)
    std::snprintf(size, sizeof size, "%.2f x %.2f cm", p.width * 2.54 / xDpi, p.height * 2.54 / yDpi);
  else if (unit == 2)
    std::snprintf(size, sizeof size, "%.2f x %.2f ｲﾝﾁ", p.width / xDpi, p.height / yDpi);
  else
    std::snprintf(size, sizeof size, "%d x %d ﾄﾞｯﾄ", (int)p.width, (int)p.height);
  return std::string(kind) + "　" + size;
}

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
  if (VDefDraw* display = image_->Display())
    display->Draw(dc.GetHDC(), picture, static_cast<uint32_t>(zoom_),
                  image_->Picture()->composite ? image_->Picture()->composite : image_->Picture()->pixels);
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

// ---- status items ----

void VDefBaseButton::GetDesiredSize(TSize& size) { size = TSize(ItemUnit(), ItemUnit()); }

void VDefBaseButton::PaintFace(TDC& dc) {
  const vdatadef* p = PictureOfItem(pane_);
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  if (p) {
    if (p->bits == 24) {
      const uint32_t v = p->background;
      colour = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    } else {
      const PalletDef& e = p->palette[p->background & 0xFF];
      colour = RGB(e.red, e.green, e.blue);
    }
  }
  FillFace(dc, GetBounds(), colour);
}

void VDefZoomButton::GetDesiredSize(TSize& size) { size = TSize(2 * ItemUnit(), ItemUnit()); }

void VDefZoomButton::PaintFace(TDC& dc) {
  FillFace(dc, GetBounds(), GetSysColor(COLOR_BTNFACE));
  auto* pane = dynamic_cast<VDefPane*>(pane_);
  if (pane) PaintItemText(dc, GetBounds(), ZoomItemText(pane->GetImageView()->GetZoom()));
}

void VDefSizeButton::GetDesiredSize(TSize& size) { size = TSize(9 * ItemUnit(), ItemUnit()); }

void VDefSizeButton::PaintFace(TDC& dc) {
  FillFace(dc, GetBounds(), GetSysColor(COLOR_BTNFACE));
  if (const vdatadef* p = PictureOfItem(pane_)) PaintItemText(dc, GetBounds(), SizeItemText(*p, unit_));
}

void VDefSizeButton::RightClicked(UINT, const TPoint& point) {
  if (!pane_ || !pane_->HWindow || !Window) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  AppendMenuA(menu, MF_STRING, kCmUnitDots, "ドット(&D)");
  AppendMenuA(menu, MF_STRING, kCmUnitCentimetres, "cm(&C)");
  AppendMenuA(menu, MF_STRING, kCmUnitInches, "インチ(&I)");
  CheckMenuItem(menu, (UINT)(kCmUnitDots + unit_), MF_BYCOMMAND | MF_CHECKED);
  POINT screen = {point.x, point.y};
  ClientToScreen(Window->HWindow, &screen);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, pane_->HWindow, nullptr);
  DestroyMenu(menu);
}

// ---- VDefPane ----

DEFINE_RESPONSE_TABLE1(VDefPane, RDocPane)
  EV_COMMAND_AND_ID(kCmUnitDots, CmUnit),
  EV_COMMAND_AND_ID(kCmUnitInches, CmUnit),
  EV_COMMAND_AND_ID(kCmUnitCentimetres, CmUnit),
END_RESPONSE_TABLE;

VDefPane::VDefPane(RDocWind* window, VDefData* document, int32_t zoom) : RDocPane(window) {
  imageView_ = new VDefView(this, document, zoom);
  lastOtherZoom_ = zoom == 16 ? 128 : zoom;
  if (!GetFrameworkHost().OneShotMode()) {
    AddItem(new VDefZoomButton(this, kZoomItemId), true);
    AddItem(new VDefBaseButton(this, kBaseItemId), true);
    AddItem(new VDefSizeButton(this, kSizeItemId), true);
  }
}

bool VDefPane::SetZoom(int32_t zoom) {
  if (zoom == imageView_->GetZoom()) return false;
  if (!imageView_->SetZoom(zoom)) return false;
  if (zoom != 16) lastOtherZoom_ = zoom;
  RefreshItem(kZoomItemId);
  SetScrollUnit(zoom <= 16 ? 1 : zoom / 16);
  if (HWindow) Relayout();
  return true;
}

bool VDefPane::ToggleActualSize() {
  if (lastOtherZoom_ == 16) return false;
  const bool changed = SetZoom(imageView_->GetZoom() != 16 ? 16 : lastOtherZoom_);
  if (changed) {
    if (auto* window = dynamic_cast<VDefWind*>(GetDocWindow())) window->FitToPicture();
  }
  return changed;
}

void VDefPane::ItemClicked(int itemId) {
  if (itemId == kZoomItemId) {
    ToggleActualSize();
  } else if (itemId == kBaseItemId) {
    // The background colour command of the program, for a picture that may be changed.
    if (!GetImageDocument()->IsReadOnly())
      if (HWND frame = ::GetAncestor(HWindow, GA_ROOT)) ::PostMessageA(frame, WM_COMMAND, 245, 0);
  }
}

void VDefPane::RefreshItem(int itemId) {
  if (RDocItem* item = FindItem(itemId)) item->Invalidate(false);
}

VDefSizeButton* VDefPane::SizeItem() { return dynamic_cast<VDefSizeButton*>(FindItem(kSizeItemId)); }

void VDefPane::CmUnit(WPARAM id) {
  VDefSizeButton* item = SizeItem();
  const int unit = (int)id - kCmUnitDots;
  if (!item || item->Unit() == unit) return;
  item->SetUnit(unit);
  RefreshItem(kSizeItemId);
}

// ---- VDefWind ----

VDefWind::VDefWind(VDefData* document, int32_t areaWidth, int32_t areaHeight)
    : RDocWind(document) {
  ++gWindowCount;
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
  if (HWindow && (::IsZoomed(HWindow) || ::IsIconic(HWindow))) return;
  const int r = ::RulersShown() ? 16 : 0;
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  VDefView* view = imagePane_->GetImageView();
  RECT want = {0, 0, sw + r + 10 + std::max<int>(view->Attr.W, r + 220),
               sh + r + 10 + std::max<int>(view->Attr.H, r + 40)};
  // Grown by the pane's frame, then by the window's.
  const HWND pane = imagePane_->HWindow;
  AdjustWindowRectEx(&want, pane ? (DWORD)GetWindowLongA(pane, GWL_STYLE) : WS_CHILD, FALSE,
                     pane ? (DWORD)GetWindowLongA(pane, GWL_EXSTYLE) : 0);
  AdjustWindowRectEx(&want, HWindow ? (DWORD)GetWindowLongA(HWindow, GWL_STYLE) : WS_OVERLAPPEDWINDOW | WS_CHILD,
                     FALSE, HWindow ? (DWORD)GetWindowLongA(HWindow, GWL_EXSTYLE) : WS_EX_MDICHILD | WS_EX_CLIENTEDGE);
  int w = want.right - want.left, h = want.bottom - want.top;
  int x = 0, y = 0;
  RECT client = {0, 0, 0, 0};
  TWindow* mdi = document_ ? document_->GetMdiClient() : nullptr;
  if (mdi && mdi->GetHandle()) ::GetClientRect(mdi->GetHandle(), &client);
  if (HWindow) {
    RECT mine;
    ::GetWindowRect(HWindow, &mine);
    ::MapWindowPoints(nullptr, ::GetParent(HWindow), reinterpret_cast<POINT*>(&mine), 2);
    x = mine.left;
    y = mine.top;
    if (document_ && gWindowCount == 1) x = y = 0;
  }
  if (client.right > 0) {
    w = std::min<int>(w, client.right - x);
    h = std::min<int>(h, client.bottom - y);
  }
  Attr.W = w;
  Attr.H = h;
  if (HWindow) ::SetWindowPos(HWindow, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool VDefWind::StepZoom(bool in) {
  const int32_t from = imagePane_->GetImageView()->GetZoom();
  const int32_t to = ::StepZoom(from, in);
  if (to == from || !imagePane_->SetZoom(to)) return false;
  FitToPicture();
  return true;
}

VDefWind::~VDefWind() {
  --gWindowCount;
  if (gActiveWindow == this) gActiveWindow = nullptr;
}

void VDefWind::OnActivated() { gActiveWindow = this; }

void VDefWind::OnDeactivated() {
  if (gActiveWindow == this) gActiveWindow = nullptr;
}

// ---- program-wide operations ----

VDefWind* GetActiveDocumentWindow() { return gActiveWindow; }

bool StepActiveZoom(int direction) {
  return gActiveWindow && gActiveWindow->StepZoom(direction == 0);
}

bool ToggleActualSize() { return gActiveWindow && gActiveWindow->GetImagePane()->ToggleActualSize(); }

bool RefitActiveDocumentWindow() {
  if (!gActiveWindow) return false;
  gActiveWindow->FitToPicture();
  return true;
}

VDefWind* OpenSecondWindow() {
  if (!gActiveWindow) return nullptr;
  auto* document = dynamic_cast<VDefData*>(gActiveWindow->GetDocument());
  if (!document) return nullptr;
  uint8_t colours[sizeof document->Picture()->drawColours];
  std::memcpy(colours, document->Picture()->drawColours, sizeof colours);
  VDefWind* window = nullptr;
  try {
    window = new VDefWind(document);
    if (!window->Create()) {
      delete window;
      window = nullptr;
    }
  } catch (...) {
    delete window;
    window = nullptr;
  }
  std::memcpy(document->Picture()->drawColours, colours, sizeof colours);
  return window;
}

namespace {

template <typename F>
void ForEachImageWindow(F f) {
  RDocAppl* app = GetDocAppl();
  if (!app) return;
  for (int i = 0; i < app->CountDocuments(); ++i) {
    RDocData* d = app->DocumentAt(i);
    if (!dynamic_cast<VDefData*>(d)) continue;
    for (RDocWind* w = d->FirstWindow(); w; w = w->listNext)
      if (auto* v = dynamic_cast<VDefWind*>(w)) f(v);
  }
}

}  // namespace

void RefreshAllPanes() {
  ForEachImageWindow([](VDefWind* w) {
    if (w->GetImagePane()->HWindow) w->GetImagePane()->Refresh(true);
  });
}

void RepaintAllViews() {
  ForEachImageWindow([](VDefWind* w) {
    if (HWND view = w->GetImagePane()->GetImageView()->HWindow) ::InvalidateRect(view, nullptr, FALSE);
  });
}
