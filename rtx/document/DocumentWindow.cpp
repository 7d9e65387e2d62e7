/*
 * Hosts bitmap documents in MDI child windows, where a window owns the frame, its pane the
 * scrolling, zoom and status items, and the pane's view the picture. Zoom is held in sixteenths
 * throughout, so 16 means 100 %. Zoom requests go from the free functions to the active window or
 * pane, then to the view, after which the window is fitted to the new size. Activation callbacks
 * maintain the active window and pane pointers, while a count of living windows drives what
 * happens with the first and last one: menus, palettes, the remembered tool and the undo chain.
 */
#include "rtx/document/DocumentWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/FrameworkHost.h"
#include "framework/RDocAppl.h"
#include "platform/Scoped.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadgetWindow.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/controls/DocumentDialogs.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/Layers.h"
#include "rtx/document/PictureDrawing.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/tools/EdBase.h"
#include "framework/PaneGeometry.h"

namespace {

int32_t ViewSide(int32_t pictureSide, int32_t zoom) { return ZoomedSide(pictureSide, zoom); }

// Set by OnActivated, and cleared by OnDeactivated and the destructor, so it is null between
// activations. GetActiveChild asks the MDI client instead and can answer differently while an
// activation is under way.
VDefWind* gActiveWindow = nullptr;

// Visits the image windows document by document, passing over documents and windows of other
// types. The callback must not destroy its window, because the link to the next one is read after
// the call. There is no early exit, so a search has to ignore later visits itself.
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
// Follows activation separately from the window pointer. The visible-rectangle tracking and the
// zoom-to-rectangle code work on this one.
VDefPane* gActivePane = nullptr;
// Raised first thing in the window's constructor and lowered first thing in its destructor. A
// value of 1 therefore means "the only window" during setup and activation, and 0 in the
// destructor means the last one is going.
int gWindowCount = 0;  // document windows alive

// The platform's horizontal scroll-bar height, the unit of the status items' sizes.
int ItemUnit() { return GetSystemMetrics(SM_CYHSCROLL); }

// A font like the default interface font at a height (0: the default font itself).
HFONT ItemFont(int height) {
  if (height == 0) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA font = {};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // A negative height asks GDI for a character height without internal leading, the same measure
  // that ItemFontHeight derives from the text metrics. A width of 0 lets GDI pick the width that
  // suits the height.
  font.lfHeight = -height;
  font.lfWidth = 0;
  return CreateFontIndirectA(&font);
}

void PaintItemText(TDC& dc, const TRect& bounds, const std::string& text) {
  HDC hdc = dc.GetHDC();
  const COLORREF oldColour = SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  // A text wider than its item is drawn in a smaller size of the font.
  const int height = ItemFontHeight(hdc, text, bounds.right - bounds.left);
  HFONT font = ItemFont(height);
  const ScopedGdiObject<HFONT> made(height ? font : nullptr);  // the stock font is not ours
  HGDIOBJ oldFont = SelectObject(hdc, font);
  RECT r = bounds;
  DrawTextA(hdc, text.c_str(), (int)text.size(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The old font goes back before the scoped object deletes the made one, since a font still
  // selected into a device context must not be deleted.
  SelectObject(hdc, oldFont);
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldColour);
}

void FillFace(TDC& dc, const TRect& bounds, COLORREF colour) {
  const ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(colour));
  RECT r = bounds;
  FillRect(dc.GetHDC(), &r, brush.Get());
}

// An item paints with the origin at its own top-left corner.
TRect FaceRect(const TRect& bounds) { return TRect(0, 0, bounds.Width(), bounds.Height()); }

const vdatadef* PictureOfItem(RDocPane* pane) {
  // Null for a pane of another type, in which case the items paint only their plain face.
  auto* p = dynamic_cast<VDefPane*>(pane);
  return p ? p->GetImageDocument()->Picture() : nullptr;
}

}  // namespace

// The child's rectangle in the parent's client coordinates, or an empty rectangle at the origin
// when the parent has no child with that id.
RECT GetChildRectById(HWND parent, int id) {
  RECT r = {0, 0, 0, 0};
  HWND child = ::GetDlgItem(parent, id);
  if (!child) return r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Finds the font height at which a text fits, with 0 standing for the unchanged default font. That
// font is measured first; if it is too wide, the search goes down from its own character height
// one pixel at a time. The result is never a made height below 6, so a very long text can still
// overrun its item at 6.
int ItemFontHeight(HDC dc, const std::string& text, int width) {
  // Two pixels each side stay free.
  const int room = width - 4;
  for (int height = 0;; height = height == 0 ? 0 : height - 1) {
    SIZE extent = {0, 0};
    TEXTMETRICA metrics = {};
    {
      // The font lives only in this inner block, so it is deselected and then deleted before the
      // next size is tried.
      HFONT font = ItemFont(height);
      const ScopedGdiObject<HFONT> made(height ? font : nullptr);  // the stock font is not ours
      const ScopedSelectObject selected(dc, font);
      GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &extent);
      GetTextMetricsA(dc, &metrics);
    }
    if (extent.cx <= room) return height;
    // The extra 1 makes up for the loop's own decrement. With a height of 12 and an internal
    // leading of 1 this gives 12, and the next round measures at 11, the default font's real
    // character height.
    if (height == 0) height = metrics.tmHeight - metrics.tmInternalLeading + 1;
    // Reaching the floor ends the search whether or not the text fits, which is what guarantees
    // that the loop terminates.
    if (height <= 6) return 6;
  }
}

// Whole multiples from 100 % up and fractions below: 32 gives "x2", 16 gives "x1" and 4 gives
// "1/4". A zoom of 0 or less gives "1/0" rather than dividing by zero.
std::string ZoomItemText(int32_t zoom) {
  char text[32];
  if (zoom >= 16) std::snprintf(text, sizeof text, "x%d", (int)(zoom / 16));
  else std::snprintf(text, sizeof text, "1/%d", (int)(zoom > 0 ? 16 / zoom : 0));
  return text;
}

// Joins the colour kind and the size in the chosen unit: 1 for centimetres, 2 for inches, other
// values for dots. The tests for kind run in order, so the grey flag matters only for pictures
// that are neither 1-bit nor 24-bit, and the colour count only for those that are not grey.
std::string SizeItemText(const vdatadef& p, int unit) {
  const char* kind = p.bits == 1    ? "ﾓﾉｸﾛ"
                     : p.bits == 24 ? "ﾌﾙｶﾗｰ"
                     : (p.flags & kPictGrey) ? "ｸﾞﾚｰ"
                     : p.colourCount > 16 ? "256色"
                                          : "16色";
  char size[96];
  // A picture without a resolution is taken as 72 dpi, which also keeps the divisions below from
  // dividing by zero. So 720 pixels then read as 10.00 inches or 25.40 cm.
  const double xDpi = p.xDpi > 0 ? p.xDpi : 72, yDpi = p.yDpi > 0 ? p.yDpi : 72;
  if (unit == 1)
    std::snprintf(size, sizeof size, "%.2f x %.2f cm", p.width * 2.54 / xDpi, p.height * 2.54 / yDpi);
  else if (unit == 2)
    std::snprintf(size, sizeof size, "%.2f x %.2f ｲﾝﾁ", p.width / xDpi, p.height / yDpi);
  else
    std::snprintf(size, sizeof size, "%d x %d ﾄﾞｯﾄ", (int)p.width, (int)p.height);
  return std::string(kind) + "　" + size;
}

// Scales a side and rounds up: 5 pixels at zoom 8 give (40 + 15) / 16 = 3. The product is taken in
// 64 bits so that a large picture at a high zoom does not overflow.
int32_t ZoomedSide(int32_t pictureSide, int32_t zoom) {
  // Below 100 % a partial step still shows one screen pixel.
  return static_cast<int32_t>((static_cast<int64_t>(pictureSide) * zoom + 15) / 16);
}

// The neighbouring entry of the zoom table. At either end, or for a zoom not in the table, the
// same value comes back, and callers read that as "nothing to do".
int32_t StepZoom(int32_t zoom, bool in) {
  for (int i = 0; i < 9; ++i) {
    if (kZoomSteps[i] != zoom) continue;
    if (in) return i < 8 ? kZoomSteps[i + 1] : zoom;
    return i > 0 ? kZoomSteps[i - 1] : zoom;
  }
  return zoom;
}

// Halves from 100 % until both sides are strictly smaller than the area, stopping at 2 even if the
// picture is still too big. A 1600 x 1200 picture in an 800 x 600 area gets 4: at 8 it would be
// exactly 800 wide, which does not count as fitting.
int32_t FittingZoom(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight) {
  int32_t zoom = 16;
  while (zoom > 2 && !(ViewSide(width, zoom) < areaWidth && ViewSide(height, zoom) < areaHeight)) zoom /= 2;
  return zoom;
}

// ---- VDefPane ----

// ---- status items ----

void VDefBaseButton::GetDesiredSize(TSize& size) { size = TSize(ItemUnit(), ItemUnit()); }

// Shows the picture's background colour, or the button face colour when there is no picture.
void VDefBaseButton::PaintFace(TDC& dc) {
  const vdatadef* p = PictureOfItem(pane_);
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  if (p) {
    if (p->bits == 24) {
      // A full-colour background keeps red in the high byte, the reverse of a COLORREF, so the
      // channels are taken apart and put together again: 0xFF8000 becomes RGB(255, 128, 0).
      const uint32_t v = p->background;
      colour = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    } else {
      // In the other depths the background is a palette index, and the mask keeps the lookup
      // within 256 entries.
      const PalletDef& e = p->palette[p->background & 0xFF];
      colour = RGB(e.red, e.green, e.blue);
    }
  }
  FillFace(dc, FaceRect(GetBounds()), colour);
}

void VDefZoomButton::GetDesiredSize(TSize& size) { size = TSize(2 * ItemUnit(), ItemUnit()); }

void VDefZoomButton::PaintFace(TDC& dc) {
  FillFace(dc, FaceRect(GetBounds()), GetSysColor(COLOR_BTNFACE));
  auto* pane = dynamic_cast<VDefPane*>(pane_);
  if (pane) PaintItemText(dc, FaceRect(GetBounds()), ZoomItemText(pane->GetImageView()->GetZoom()));
}

void VDefSizeButton::GetDesiredSize(TSize& size) { size = TSize(9 * ItemUnit(), ItemUnit()); }

void VDefSizeButton::PaintFace(TDC& dc) {
  FillFace(dc, FaceRect(GetBounds()), GetSysColor(COLOR_BTNFACE));
  if (const vdatadef* p = PictureOfItem(pane_)) PaintItemText(dc, FaceRect(GetBounds()), SizeItemText(*p, unit_));
}

// Offers the three units. The menu is owned by the pane, so the choice arrives there as a command
// and is carried out by CmUnit, not here.
void VDefSizeButton::RightClicked(UINT, const TPoint& point) {
  if (!pane_ || !pane_->HWindow || !Window) return;
  const ScopedMenu menu(CreatePopupMenu());
  if (!menu) return;
  AppendMenuA(menu.Get(), MF_STRING, CM_RTX_UNIT_DOTS, "ドット(&D)");
  AppendMenuA(menu.Get(), MF_STRING, CM_RTX_UNIT_CENTIMETRES, "cm(&C)");
  AppendMenuA(menu.Get(), MF_STRING, CM_RTX_UNIT_INCHES, "インチ(&I)");
  // The unit number doubles as an offset from the dots command, here and in CmUnit, so the three
  // command ids must keep the order dots, centimetres, inches.
  CheckMenuItem(menu.Get(), (UINT)(CM_RTX_UNIT_DOTS + unit_), MF_BYCOMMAND | MF_CHECKED);
  POINT screen = {point.x, point.y};
  ClientToScreen(Window->HWindow, &screen);
  TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, pane_->HWindow, nullptr);
}

// ---- VDefPane ----

DEFINE_RESPONSE_TABLE1(VDefPane, RDocPane)
  EV_MESSAGE(WM_MOUSEACTIVATE, EvMouseActivate),
  EV_MESSAGE(WM_TIMER, EvTimerMessage),
  EV_MESSAGE(WM_NCHITTEST, EvHitTest),
  EV_MESSAGE(WM_NCLBUTTONDOWN, EvNcLButtonDown),
  EV_MESSAGE(WM_LBUTTONDOWN, EvPaneLButtonDown),
  EV_MESSAGE(WM_RBUTTONDOWN, EvPaneRButtonDown),
  EV_MESSAGE(WM_MOUSEMOVE, EvPaneMouseMove),
  EV_MESSAGE(WM_SIZE, EvPaneSize),
  EV_COMMAND_AND_ID(CM_RTX_UNIT_DOTS, CmUnit),
  EV_COMMAND_AND_ID(CM_RTX_UNIT_INCHES, CmUnit),
  EV_COMMAND_AND_ID(CM_RTX_UNIT_CENTIMETRES, CmUnit),
END_RESPONSE_TABLE;

VDefPane::VDefPane(RDocWind* window, VDefData* document, int32_t zoom) : RDocPane(window) {
  imageView_ = new VDefView(this, document, zoom);
  // Holds the zoom that ToggleActualSize switches to from 100 %, and so must never be 16. A pane
  // that starts at 100 % first toggles to 128, which is 800 %.
  lastOtherZoom_ = zoom == 16 ? 128 : zoom;
  // A one-shot run starts without status items; CreateStatusItems can add them later.
  if (!GetFrameworkHost().OneShotMode()) {
    AddItem(new VDefZoomButton(this, kZoomItemId), true);
    AddItem(new VDefBaseButton(this, kBaseItemId), true);
    AddItem(new VDefSizeButton(this, kSizeItemId), true);
  }
}

// Adds the items to a pane that was built without them. A pane that already has a window is also
// laid out again, so that the new items get their places before they are shown.
void VDefPane::CreateStatusItems() {
  if (FindItem(kZoomItemId)) return;  // they are there already
  if (HWindow) ::InvalidateRect(HWindow, nullptr, TRUE);
  AddItem(new VDefZoomButton(this, kZoomItemId), true);
  AddItem(new VDefBaseButton(this, kBaseItemId), true);
  AddItem(new VDefSizeButton(this, kSizeItemId), true);
  if (HWindow) {
    LayoutAll();
    ShowItemBars();
  }
}

// Returns false when the zoom is unchanged or the view refuses it, and nothing else has been
// altered then. The view changes first because the status text, the layout and the visible
// rectangle are worked out from its zoom.
bool VDefPane::SetZoom(int32_t zoom) {
  if (zoom == imageView_->GetZoom()) return false;
  if (!imageView_->SetZoom(zoom)) return false;
  if (zoom != 16) lastOtherZoom_ = zoom;
  RefreshItem(kZoomItemId);
  // Above 100 % the scroll unit is one enlarged picture pixel, for example 4 screen pixels at zoom
  // 64. At 100 % and below it is a single screen pixel.
  SetScrollUnit(zoom <= 16 ? 1 : zoom / 16);
  if (HWindow) Relayout();
  if (CurrentView() == imageView_) {
    NotifyToolZoomChanged();
    BuildGhostImage();  // a carried picture's ghost follows the zoom
  }
  return true;
}

// The square in the client's bottom-right corner, as wide and high as the system's scroll bars.
// Painting and hit testing share it, so the drawn grip and the active area stay the same.
RECT VDefPane::GripRect() const {
  RECT client = {0, 0, 0, 0};
  if (HWindow) ::GetClientRect(HWindow, &client);
  return RECT{client.right - GetSystemMetrics(SM_CXVSCROLL), client.bottom - GetSystemMetrics(SM_CYHSCROLL),
              client.right, client.bottom};
}

// A maximised or minimised window cannot be sized by its corner, so it gets neither the ridges nor
// the sizing hit code.
bool VDefPane::GripShown() const {
  const HWND window = window_ ? window_->HWindow : nullptr;
  return window && !::IsZoomed(window) && !::IsIconic(window);
}

void VDefPane::Paint(TDC& dc, bool erase, TRect& rect) {
  RDocPane::Paint(dc, erase, rect);
  if (GetFrameworkHost().OneShotMode()) return;
  const RECT r = GripRect();
  HDC hdc = dc.GetHDC();
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (!GripShown()) return;
  // Three diagonal ridges: a highlight line with two shadow lines beside it.
  const ScopedGdiObject<HPEN> light(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
  const ScopedGdiObject<HPEN> dark(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
  HGDIOBJ old = SelectObject(hdc, light.Get());
  for (int i = 0; i < 3; ++i) {
    const int offsets[3] = {4 * i, 4 * i + 1, 4 * i + 2};
    for (int k = 0; k < 3; ++k) {
      SelectObject(hdc, k == 0 ? light.Get() : dark.Get());
      MoveToEx(hdc, r.left + offsets[k], r.bottom, nullptr);
      LineTo(hdc, r.right, r.top + offsets[k]);
    }
  }
  // Both pens must be out of the device context before their scoped owners delete them.
  SelectObject(hdc, old);
}

// The corner between the scroll bars sizes the document window from its bottom-right.
LRESULT VDefPane::EvHitTest(WPARAM wp, LPARAM lp) {
  // Screen coordinates are negative on a monitor left of or above the primary one, so the words
  // are widened as signed values.
  POINT p = {(short)LOWORD(lp), (short)HIWORD(lp)};
  ::ScreenToClient(HWindow, &p);
  const RECT r = GripRect();
  if (!::PtInRect(&r, p)) return DefWindowProc(WM_NCHITTEST, wp, lp);
  if (GetFrameworkHost().OneShotMode() || !GripShown()) return HTNOWHERE;
  // This code makes Windows show the sizing cursor and send the press as a non-client one, which
  // EvNcLButtonDown then passes to the document window.
  return HTBOTTOMRIGHT;
}

// A press on the grip sizes the document window, not the pane inside it.
LRESULT VDefPane::EvNcLButtonDown(WPARAM wp, LPARAM lp) {
  if (wp == HTBOTTOMRIGHT && window_ && window_->HWindow) {
    ::SendMessageA(window_->HWindow, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, lp);
    return 0;
  }
  return DefWindowProc(WM_NCLBUTTONDOWN, wp, lp);
}

// Hands a mouse message on the pane's surround to the image view, so a tool can also start or
// continue outside the picture. The point is converted to view coordinates and may thus be
// negative or lie beyond the picture. Nothing is sent while another view is current.
void VDefPane::ForwardToView(UINT message, WPARAM wp, LPARAM lp) {
  if (CurrentView() != imageView_ || !imageView_->HWindow) return;
  POINT p = {(short)LOWORD(lp), (short)HIWORD(lp)};
  ::MapWindowPoints(HWindow, imageView_->HWindow, &p, 1);
  ::SendMessageA(imageView_->HWindow, message, wp, MAKELPARAM(p.x, p.y));
}

LRESULT VDefPane::EvPaneLButtonDown(WPARAM wp, LPARAM lp) {
  // A press on the rulers' unit corner switches the unit and goes no further.
  if (ClickRulerUnit(TPoint((short)LOWORD(lp), (short)HIWORD(lp)))) return 0;
  ForwardToView(WM_LBUTTONDOWN, wp, lp);
  return 0;
}

LRESULT VDefPane::EvPaneRButtonDown(WPARAM wp, LPARAM lp) {
  ForwardToView(WM_RBUTTONDOWN, wp, lp);
  return 0;
}

LRESULT VDefPane::EvPaneMouseMove(WPARAM wp, LPARAM lp) {
  ForwardToView(WM_MOUSEMOVE, wp, lp);
  return 0;
}

LRESULT VDefPane::EvPaneSize(WPARAM wp, LPARAM lp) {
  // The response table takes WM_SIZE away from the base class, so its handler is called by hand
  // before anything is measured.
  EvSize((UINT)wp, TSize((short)LOWORD(lp), (short)HIWORD(lp)));
  if (wp == SIZE_RESTORED && HWindow) {
    // The outer size, frame included, is what GetActivePaneSize reports. It keeps its last value
    // through other kinds of size message.
    RECT r;
    ::GetWindowRect(HWindow, &r);
    recordedSize_ = {r.right - r.left, r.bottom - r.top};
  }
  if (wp != SIZE_MINIMIZED) UpdateVisibleRect();
  return 0;
}

void VDefPane::ScrollTo(int x, int y, bool repaintNow) {
  RDocPane::ScrollTo(x, y, repaintNow);
  UpdateVisibleRect();
}

void VDefPane::Relayout() {
  RDocPane::Relayout();
  UpdateVisibleRect();
}

// Publishes the part of the picture on show, for the active pane only, so a background window that
// scrolls or is laid out cannot overwrite it. An empty visible area leaves the previous rectangle
// standing.
void VDefPane::UpdateVisibleRect() {
  if (gActivePane != this) return;
  const TRect visible = GetVisibleRect();
  if (visible.IsEmpty()) return;
  const RECT p = imageView_->ViewRectToPicture(visible);
  // The converted rectangle excludes its right and bottom edges while the published one includes
  // them: columns 0 to 100 become 0 to 99.
  VisiblePictRect = EdRect{p.left, p.right - 1, p.top, p.bottom - 1};
}

VDefPane::~VDefPane() {
  if (activationGuard_ && HWindow) GetViewPlatform().killTimer(HWindow, 1);
  if (gActivePane == this) gActivePane = nullptr;
}

// A click within half a second of an activation with the pointer over the pane is the
// activating click: it is swallowed.
void VDefPane::OnActivated() {
  // This has to come before the update below, which does nothing for a pane that is not the active
  // one.
  gActivePane = this;
  UpdateVisibleRect();
  const ViewPlatform& platform = GetViewPlatform();
  if (HWindow && platform.windowAtPointer() == HWindow && platform.startTimer(HWindow, 1, 500))
    activationGuard_ = 1;
}

void VDefPane::OnDeactivated() {
  // Another pane may already have taken over, and its pointer must then stay.
  if (gActivePane == this) gActivePane = nullptr;
  SetRulerMarks(0x80000000, 0x80000000);
}

LRESULT VDefPane::EvMouseActivate(WPARAM wp, LPARAM lp) {
  // The default handling runs even for a click about to be swallowed, and its answer is used when
  // no guard is set.
  const LRESULT answer = DefWindowProc(WM_MOUSEACTIVATE, wp, lp);
  if (!activationGuard_) return answer;
  activationGuard_ = 0;
  GetViewPlatform().killTimer(HWindow, 1);
  // The click is discarded, so it does not reach the current tool as a press. The guard is already
  // down, so the next click works normally.
  return MA_NOACTIVATEANDEAT;
}

LRESULT VDefPane::EvTimerMessage(WPARAM wp, LPARAM lp) {
  if (wp != 1) return DefWindowProc(WM_TIMER, wp, lp);
  activationGuard_ = 0;
  // Windows timers repeat until they are killed, and this one is meant to fire once.
  GetViewPlatform().killTimer(HWindow, 1);
  return 0;
}

// Switches between 100 % and the last other zoom, then fits the window. From zoom 64 it goes to
// 16, and the next call returns to 64.
bool VDefPane::ToggleActualSize() {
  if (lastOtherZoom_ == 16) return false;
  const bool changed = SetZoom(imageView_->GetZoom() != 16 ? 16 : lastOtherZoom_);
  if (changed) {
    if (auto* window = dynamic_cast<VDefWind*>(GetDocWindow())) window->FitToPicture();
  }
  return changed;
}

namespace {

// The bytes of picture data a document holds: its picture with the mask plane and every
// layer above the background with its transparency.
uint64_t DocumentDataBytes(VDefData* document) {
  const vdatadef* p = document->Picture();
  uint64_t bytes = (uint64_t)p->pixelBytes + p->maskBytes;
  if (const VDefLayerList* list = LayerListOf(p))
    for (int32_t i = 0; i < list->Count(); ++i) {
      const VDefLayer* layer = list->At(i);
      // The picture's own byte count has been added above, so only the upper layers are added
      // here.
      if (!layer || layer->IsBackground()) continue;
      // The cast comes before the multiplication so that the mask size is worked out in 64 bits.
      bytes += layer->picture.planeSize + (uint64_t)(uint32_t)layer->picture.maskRowBytes * layer->picture.height;
    }
  return bytes;
}

}  // namespace

void VDefPane::ItemClicked(int itemId) {
  if (itemId == kZoomItemId) {
    ToggleActualSize();
  } else if (itemId == kSizeItemId) {
    // The document information dialog.
    VDefData* document = GetImageDocument();
    char title[MAX_PATH] = "";
    document->GetTitle(title);
    const std::string path = document->GetPath();
    RunDocumentInfoDialog(path.c_str(), title, document->Picture(), DocumentDataBytes(document), this);
  } else if (itemId == kBaseItemId) {
    // The background colour command of the program, for a picture that may be changed.
    if (!GetImageDocument()->IsReadOnly())
      if (HWND frame = ::GetAncestor(HWindow, GA_ROOT)) ::PostMessageA(frame, WM_COMMAND, CM_RTX_BACKGROUND_COLOUR, 0);
  }
}

void VDefPane::RefreshItem(int itemId) {
  if (RDocItem* item = FindItem(itemId)) item->Invalidate(false);
}

VDefSizeButton* VDefPane::SizeItem() { return dynamic_cast<VDefSizeButton*>(FindItem(kSizeItemId)); }

// Takes up the choice from the size item's menu. Choosing the unit already in use, or having no
// size item, changes nothing.
void VDefPane::CmUnit(WPARAM id) {
  VDefSizeButton* item = SizeItem();
  const int unit = (int)id - CM_RTX_UNIT_DOTS;
  if (!item || item->Unit() == unit) return;
  item->SetUnit(unit);
  RefreshItem(kSizeItemId);
}

// ---- VDefWind ----

VDefWind::VDefWind(VDefData* document, int32_t areaWidth, int32_t areaHeight)
    : RDocWind(document) {
  ++gWindowCount;
  // Without a usable area from the caller the MDI client's size is used, or 800 x 600 while that
  // has no window yet.
  if (areaWidth <= 0 || areaHeight <= 0) {
    RECT client = {0, 0, 800, 600};
    if (TWindow* mdi = document->GetMdiClient())
      if (mdi->GetHandle()) ::GetClientRect(mdi->GetHandle(), &client);
    areaWidth = client.right - client.left;
    areaHeight = client.bottom - client.top;
  }
  // The picture's stored zoom; at 100 % from the top-left corner it is halved until the
  // picture fits the area.
  const vdatadef* picture = document->Picture();
  int32_t zoom = 16;
  // A stored zoom counts only if it is in the table; other values fall back to 100 %, because
  // StepZoom could not move on from them.
  for (int32_t step : kZoomSteps)
    if (step == picture->viewZoom) zoom = step;
  if (zoom == 16 && picture->viewX == 0 && picture->viewY == 0)
    zoom = FittingZoom(picture->width, picture->height, areaWidth, areaHeight);
  document->Picture()->viewZoom = zoom;
  // Kept in picture pixels, since the pane can scroll only once its window exists; SetupWindow
  // converts and applies it.
  startPosition_ = {picture->viewX, picture->viewY};
  imagePane_ = new VDefPane(this, document, zoom);
  // A one-shot run shows its picture over the whole screen. (The platform maximises a new
  // window itself while the active one is maximised.)
  if (GetFrameworkHost().OneShotMode()) Attr.Style |= WS_MAXIMIZE;
  // There is no window handle yet, so this call only works out the size with which the window will
  // be created. It reads the pane's view, so the pane must exist first.
  FitToPicture();
}

VDefWind* VDefWind::GetActiveChild() {
  VDefWind* found = nullptr;
  ForEachImageWindow([&](VDefWind* w) {
    if (found || !w->HWindow) return;
    // The MDI client is the window's parent and knows which of its children is active.
    if ((HWND)::SendMessageA(::GetParent(w->HWindow), WM_MDIGETACTIVE, 0, 0) == w->HWindow) found = w;
  });
  return found;
}

// Sizes the window so that pane, rulers, scroll bars and picture fit without scrolling, within the
// MDI client. Maximised and minimised windows are left alone. It runs before creation too, with
// system metrics and assumed styles in place of measured ones.
void VDefWind::FitToPicture() {
  if (HWindow && (::IsZoomed(HWindow) || ::IsIconic(HWindow))) return;
  const int r = ::RulersShown() ? 16 : 0;
  // The scroll bars' room: from each bar's inner edge to the pane's client edge.
  int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  if (const HWND paneWindow = imagePane_->HWindow) {
    RECT client;
    ::GetClientRect(paneWindow, &client);
    const RECT vbar = GetChildRectById(paneWindow, kPaneVScroll), hbar = GetChildRectById(paneWindow, kPaneHScroll);
    sw = client.right - vbar.left;
    sh = client.bottom - hbar.top;
  }
  VDefView* view = imagePane_->GetImageView();
  // The view's size has a floor of 220 by 40 pixels plus the rulers. With no rulers and 17-pixel
  // bars, a 300 x 200 view needs 327 x 227, while a view 50 wide still gets 17 + 10 + 220 = 247.
  RECT want = {0, 0, sw + r + 10 + std::max<int>(view->Attr.W, r + 220),
               sh + r + 10 + std::max<int>(view->Attr.H, r + 40)};
  // Grown by the pane's frame, then by the window's.
  const HWND pane = imagePane_->HWindow;
  AdjustWindowRectEx(&want, pane ? (DWORD)::GetWindowLongA(pane, GWL_STYLE) : WS_CHILD, FALSE,
                     pane ? (DWORD)::GetWindowLongA(pane, GWL_EXSTYLE) : 0);
  AdjustWindowRectEx(&want, HWindow ? (DWORD)::GetWindowLongA(HWindow, GWL_STYLE) : WS_OVERLAPPEDWINDOW | WS_CHILD,
                     FALSE, HWindow ? (DWORD)::GetWindowLongA(HWindow, GWL_EXSTYLE) : WS_EX_MDICHILD | WS_EX_CLIENTEDGE);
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
    // The only window moves to the client's top-left corner; others keep their place.
    if (document_ && gWindowCount == 1) x = y = 0;
  }
  if (client.right > 0) {
    // Trims the window at the client's edge rather than moving it: at x = 700 in a client 1000
    // wide, at most 300 remain.
    w = std::min<int>(w, client.right - x);
    h = std::min<int>(h, client.bottom - y);
  }
  Attr.W = w;
  Attr.H = h;
  if (HWindow) ::SetWindowPos(HWindow, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Moves the window out from under the tool palette when that stands at the client's left edge.
// With the initial flag the window goes to the top, right beside the palette; without it, it
// shifts right by the palette's width from where it is.
void VDefWind::KeepClearOfToolBox(bool initial) {
  if (!HWindow || ::IsZoomed(HWindow) || ::IsIconic(HWindow)) return;
  const HWND client = ::GetParent(HWindow);
  if (!client) return;
  // The palette's corner, or where it was last kept, in the client's coordinates. The
  // palette is 66 pixels wide; where the system's frames make it wider, the window keeps
  // clear of its whole width.
  constexpr int kPaletteWidth = 66;
  int room = kPaletteWidth;
  POINT palette{};
  if (const HWND tool = CommandPaletteWindow()) {
    RECT r{};
    ::GetWindowRect(tool, &r);
    palette = POINT{r.left, r.top};
    room = std::max<int>(room, r.right - r.left);
  } else {
    int16_t saved[2] = {};
    std::memcpy(saved, ProgramSettings + kToolWindowPositionTableOffset, sizeof saved);
    palette = POINT{saved[0], saved[1]};
  }
  ::ScreenToClient(client, &palette);
  // Docked means within 10 pixels of the client's left edge, on either side.
  const bool docked = palette.x >= -10 && palette.x <= 10;
  // With the palette elsewhere there is nothing to avoid, except that the only window, on an
  // initial call, still goes to the top-left corner.
  if (!docked && (!initial || gWindowCount > 1)) return;
  RECT mine{};
  ::GetWindowRect(HWindow, &mine);
  ::MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&mine), 2);
  RECT area{};
  ::GetClientRect(client, &area);
  RECT to = mine;
  if (initial) {
    const int x = docked ? palette.x + room : area.left;
    ::OffsetRect(&to, x - mine.left, area.top - mine.top);
  } else {
    ::OffsetRect(&to, room, 0);
  }
  ::IntersectRect(&to, &to, &area);
  if (::IsRectEmpty(&to)) return;
  ::SetWindowPos(HWindow, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool VDefWind::StepZoom(bool in) {
  const int32_t from = imagePane_->GetImageView()->GetZoom();
  const int32_t to = ::StepZoom(from, in);
  // A refused or unchanged zoom leaves the window's size as it was.
  if (to == from || !imagePane_->SetZoom(to)) return false;
  FitToPicture();
  return true;
}

namespace {

// The main frame greys the menus after File while no document window is open and enables
// them with the first one (its WM_USER+10).
constexpr UINT kGrayTopMenus = WM_USER + 10;
// It greys or enables one pop-up of its menu bar, by position, with its WM_USER+9.
constexpr UINT kGrayTopMenuItem = WM_USER + 9;
HWND MainFrameWindow() {
  TApplication* app = TApplication::Current();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  return main ? main->GetHandle() : nullptr;
}

}  // namespace

namespace {
void (*gCloseToolWindows)() = nullptr;
void (*gReopenToolWindows)() = nullptr;
// The palettes closed with the last document window come back with the next one.
bool gReopenToolWindowsPending = false;
}  // namespace

// Registers the callbacks that close and reopen the palettes. New callbacks start with nothing
// pending, so a closing done by the previous pair is not undone by these.
void SetToolWindowsFollowers(void (*close)(), void (*reopen)()) {
  gCloseToolWindows = close;
  gReopenToolWindows = reopen;
  gReopenToolWindowsPending = false;
}

int32_t RememberedToolCommand = 0;

namespace {
constexpr int32_t kScrollToolCommand = 10;
}  // namespace

bool NoToolIsCurrent() { return !CurrentTool() && ToolEvents.toolId == 0; }

// Starts the remembered tool again, if there is one and none is active. The command is posted, so
// a window still being set up is finished before the tool starts.
bool PostNextCommand() {
  if (!NoToolIsCurrent() || RememberedToolCommand <= 0) return false;
  HWND main = MainFrameWindow();
  return main && ::PostMessageA(main, WM_COMMAND, (WPARAM)RememberedToolCommand, 0);
}

void NotifyMaskCommand(int32_t command, const vdatadef* picture) {
  if (command != CM_RTX_MASK_DIRECT_EDIT || !picture) return;
  // The File menu is greyed while the mask is edited directly.
  const bool editing = (picture->flags & kPictMaskEdit) != 0;
  // Position 0 is the File menu; the last argument is 0 to grey it and 1 to enable it.
  if (HWND main = MainFrameWindow()) ::PostMessageA(main, kGrayTopMenuItem, 0, editing ? 0 : 1);
}

void EndDirectMaskEditing(vdatadef* picture) {
  if (!picture || !(picture->flags & kPictMaskEdit)) return;
  // The flag must be cleared before the notification, which reads it to decide whether the menu is
  // greyed.
  picture->flags &= ~kPictMaskEdit;
  NotifyMaskCommand(CM_RTX_MASK_DIRECT_EDIT, picture);
}

VDefWind::~VDefWind() {
  --gWindowCount;
  if (gActiveWindow == this) gActiveWindow = nullptr;
  if (gWindowCount == 0) {
    if (HWND main = MainFrameWindow()) ::PostMessageA(main, kGrayTopMenus, 1, 0);
    if (gCloseToolWindows) {
      gCloseToolWindows();
      gReopenToolWindowsPending = true;
    }
    // The tool ends with the last window and comes back with the next one.
    if (ToolEvents.toolId > 0) RememberedToolCommand = ToolEvents.toolId;
    ToolEvents.toolId = 0;
    DestroyCurrentTool();
  }
}

void VDefWind::SetupWindow() {
  RDocWind::SetupWindow();
  // The only window brings the remembered tool back, the scroll tool where that tool
  // cannot work: on a read-only picture, and for the tools that take the picture's own
  // colours (79-81) on a picture neither full-colour nor grey.
  if (gWindowCount == 1) {
    auto* image = dynamic_cast<VDefData*>(GetDocument());
    const vdatadef* p = image ? image->Picture() : nullptr;
    const bool fullColourOrGrey = p && (p->bits == 24 || (p->flags & kPictGrey));
    if (p && (p->flags & kPictReadOnly)) RememberedToolCommand = kScrollToolCommand;
    if (RememberedToolCommand >= 79 && RememberedToolCommand <= 81 && !fullColourOrGrey)
      RememberedToolCommand = kScrollToolCommand;
    PostNextCommand();
  }
  // The constructor's fit used assumed styles; now that the window exists, its real frame and
  // place count. Scrolling comes after both moves, so it works on the window's final size.
  FitToPicture();
  KeepClearOfToolBox(false);
  // The picture shows again where its view last showed it.
  if (startPosition_.x > 0 || startPosition_.y > 0) {
    const int32_t zoom = imagePane_->GetImageView()->GetZoom();
    // Picture pixels become view pixels: 100 gives 50 at zoom 8 and 400 at zoom 64, multiplied in
    // 64 bits to avoid overflow.
    imagePane_->ScrollTo(static_cast<int>(static_cast<int64_t>(startPosition_.x) * zoom / 16),
                         static_cast<int>(static_cast<int64_t>(startPosition_.y) * zoom / 16), false);
  }
}

void VDefWind::CloseWindow(int retVal) {
  // The running tool is ended while its window and picture still exist. A window closed in the
  // background leaves the active window's tool alone.
  if (GetActiveChild() == this)
    if (VDefView* view = CurrentView()) view->RunToolCommand(CM_RTX_END_TOOL);
  RDocWind::CloseWindow(retVal);
}

namespace {
void (*gDocumentActivated)() = nullptr;
}  // namespace

void SetDocumentActivatedListener(void (*listener)()) { gDocumentActivated = listener; }

namespace {
void (*gPlaneEditingEnded)() = nullptr;
// Picture flags of editing the mask and the transparency directly.
constexpr uint32_t kPlaneEditingFlags = kPictMaskEdit | kPictAlphaEdit;
}  // namespace

void SetPlaneEditingEndedListener(void (*listener)()) { gPlaneEditingEnded = listener; }

void VDefWind::OnActivated() {
  gActiveWindow = this;
  if (auto* document = dynamic_cast<VDefData*>(GetDocument())) {
    // The picture is made current before the pane and view are activated, so that they already
    // work on this window's picture.
    document->MakeCurrent();
    NotifyMaskCommand(CM_RTX_MASK_DIRECT_EDIT, document->Picture());
  }
  imagePane_->OnActivated();
  if (gWindowCount == 1)
    if (HWND main = MainFrameWindow()) ::SendMessageA(main, kGrayTopMenus, 0, 0);
  imagePane_->GetImageView()->Activate();
  if (gReopenToolWindowsPending && gWindowCount == 1 && gReopenToolWindows) {
    // Cleared before the call, so an activation caused by the palettes opening does not reopen
    // them again.
    gReopenToolWindowsPending = false;
    gReopenToolWindows();
  }
  if (gDocumentActivated) gDocumentActivated();
}

void VDefWind::OnDeactivated() {
  if (gActiveWindow == this) gActiveWindow = nullptr;
  imagePane_->OnDeactivated();
  imagePane_->GetImageView()->Deactivate();
  // Editing the mask or the transparency directly lasts while the picture's window is the
  // current one. It ends only after the view has let go of the tool, so that a selection
  // lifted from the mask goes back down into the mask, not into the picture.
  auto* document = dynamic_cast<VDefData*>(GetDocument());
  vdatadef* picture = document ? document->Picture() : nullptr;
  if (picture && (picture->flags & kPlaneEditingFlags)) {
    picture->flags &= ~kPictAlphaEdit;
    // Clears the mask flag itself and enables the File menu again, but only if the mask was being
    // edited.
    EndDirectMaskEditing(picture);
    if (gPlaneEditingEnded) gPlaneEditingEnded();
  }
  // The open step is closed while its picture is still current; the last window leaves no
  // chain behind.
  BeginUndoStep(-1);
  if (gWindowCount == 1) ClearUndoChain();
}

// ---- program-wide operations ----

VDefWind* GetActiveDocumentWindow() { return gActiveWindow; }

// Direction 0 zooms in and other values zoom out.
bool StepActiveZoom(int direction) {
  return gActiveWindow && gActiveWindow->StepZoom(direction == 0);
}

bool ToggleActualSize() { return gActiveWindow && gActiveWindow->GetImagePane()->ToggleActualSize(); }

bool RefitActiveDocumentWindow() {
  if (!gActiveWindow) return false;
  gActiveWindow->FitToPicture();
  if (gWindowCount == 1) gActiveWindow->KeepClearOfToolBox(true);
  return true;
}

bool KeepActiveDocumentWindowClearOfToolBox() {
  if (!gActiveWindow) return false;
  gActiveWindow->KeepClearOfToolBox(true);
  return true;
}

VDefPane* GetActivePane() { return gActivePane; }

bool IsActiveDocumentWindowMaximised() {
  return gActiveWindow && gActiveWindow->HWindow && ::IsZoomed(gActiveWindow->HWindow);
}

// Either pointer may be null if that side is not wanted.
bool GetActivePaneSize(int32_t* width, int32_t* height) {
  if (!gActivePane) return false;
  const SIZE s = gActivePane->RecordedSize();
  if (width) *width = s.cx;
  if (height) *height = s.cy;
  return true;
}

bool RecentreActiveView(bool takePointer) {
  if (!gActivePane) return false;
  if (!gActivePane->GetImageView()->CentreOn(takePointer)) return false;
  gActivePane->UpdateVisibleRect();
  return true;
}

// Recognised by its address, not by its values: an equal rectangle stored elsewhere is treated as
// a real one.
const EdRect kZoomOutRect = {-1, -1, -1, -1};

// Zooms in on a rectangle, in on a point, or out. A real rectangle replaces the caller's code: 0
// for one less than 2 wide, which is a click and zooms in one step, and at least 1 for a wider
// one, which picks a fitting zoom. Without a rectangle, a negative code zooms out and others zoom
// in.
bool ZoomActivePaneToRect(int32_t code, const EdRect* rect) {
  if (!gActivePane) return false;
  if (rect && rect != &kZoomOutRect) {
    const int32_t width = rect->right - rect->left;
    if (width < 2) {
      ZoomCentre = {rect->left, rect->top};
      code = 0;
    } else {
      ZoomCentre = {(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
      RECT client = {0, 0, 0, 0};
      if (gActivePane->HWindow) ::GetClientRect(gActivePane->HWindow, &client);
      code = std::max<int32_t>(1, client.right / width);
    }
  }
  if (rect == &kZoomOutRect || code < 0) return StepActiveZoom(1);
  if (rect && code != 0) {
    RECT client = {0, 0, 0, 0};
    if (gActivePane->HWindow) ::GetClientRect(gActivePane->HWindow, &client);
    const int32_t width = rect->right - rect->left;
    for (int i = 8; i >= 0; --i) {
      const int32_t z = kZoomSteps[i];
      // Goes from the largest zoom down and takes the first at which the pane shows more picture
      // columns than the rectangle is wide; the height plays no part. For 100 columns in a pane
      // 640 wide, 128 shows only 80, but 64 shows 160 and would do.
      if (width < client.right * 16 / z) {
        const bool changed = gActivePane->SetZoom(z);
        // The window is fitted even if the zoom was already right, though the result then is
        // false.
        RefitActiveDocumentWindow();
        return changed;
      }
    }
    return false;
  }
  return StepActiveZoom(0);
}

bool RefreshActivePaneRulers(bool full) {
  if (!gActivePane || !gActivePane->HWindow) return false;
  gActivePane->Refresh(full);
  return true;
}

VDefWind* OpenSecondWindow() {
  if (!gActiveWindow) return nullptr;
  auto* document = dynamic_cast<VDefData*>(gActiveWindow->GetDocument());
  if (!document) return nullptr;
  // Opening another window on the same document must not alter the drawing colours, so they are
  // copied here and put back at the end, on failure as well.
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
    // If the constructor threw, the pointer is still null and this does nothing; if creating the
    // window threw, the object is released here.
    delete window;
    window = nullptr;
  }
  std::memcpy(document->Picture()->drawColours, colours, sizeof colours);
  return window;
}


void RefreshAllPanes() {
  ForEachImageWindow([](VDefWind* w) {
    if (w->GetImagePane()->HWindow) w->GetImagePane()->Refresh(true);
  });
}

void RepaintBackgroundColourItems() {
  ForEachImageWindow([](VDefWind* w) {
    // More than one window can show the current picture, so the test is on the picture rather than
    // on the active window.
    if (w->GetImagePane()->GetImageDocument()->Picture() == gCurrentPicture) w->GetImagePane()->RefreshItem(kBaseItemId);
  });
}

void CreatePaneStatusItems() {
  ForEachImageWindow([](VDefWind* w) { w->GetImagePane()->CreateStatusItems(); });
}

void RelayoutDocumentWindows() {
  ForEachImageWindow([](VDefWind* w) {
    if (!w->GetImagePane()->HWindow) return;
    w->GetImagePane()->Relayout();
    // The surround is painted again too: its colour may be what changed.
    ::RedrawWindow(w->GetImagePane()->HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  });
  // A second pass, because fitting measures where the scroll bars stand, and the layout above has
  // to have placed them first.
  ForEachImageWindow([](VDefWind* w) {
    if (w->HWindow) w->FitToPicture();
  });
  if (gWindowCount == 1)
    ForEachImageWindow([](VDefWind* w) {
      if (w->HWindow) w->KeepClearOfToolBox(true);
    });
}

void PostBroadcastToDocumentWindows(int32_t flag) {
  // The active window serves only to find the MDI client, its parent, which receives the message;
  // without one nothing is posted.
  if (gActiveWindow && gActiveWindow->HWindow)
    ::PostMessageA(::GetParent(gActiveWindow->HWindow), kBroadcastToChildrenMessage, 0, (LPARAM)flag);
}

void RefreshOtherDocumentWindows(int32_t flag) {
  if (gWindowCount < 2) return;
  const VDefWind* active = VDefWind::GetActiveChild();
  ForEachImageWindow([&](VDefWind* w) {
    // When no child is active the pointer is null, and all the windows are refreshed.
    if (w != active) w->Refresh(flag);
  });
}

// The flag makes no difference here: the whole view is repainted, without erasing it first.
void VDefWind::Refresh(int32_t) {
  if (HWND view = imagePane_ ? imagePane_->GetImageView()->HWindow : nullptr) ::InvalidateRect(view, nullptr, FALSE);
}

void RepaintAllViews() {
  ForEachImageWindow([](VDefWind* w) {
    if (HWND view = w->GetImagePane()->GetImageView()->HWindow) ::InvalidateRect(view, nullptr, FALSE);
  });
}
