/*
 * Picks a colour by hue, saturation and value from a two-dimensional field, a slider for the
 * component the field lacks, and a sample. In mode 0 the field spans hue and saturation and the
 * slider sets the value; in mode 1 it spans saturation and value for one hue, which the slider
 * sets. The field reports its moves to the panel, which joins the marker's components with the
 * slider's position, shows the result in the sample and tells its own owner once a choice is
 * final. SetColor on the panel runs the other way, from a colour to the three children.
 */
#include "rtx/colour/ColourMap.h"

#include <cstdio>
#include <cstring>

#include "rtx/controls/RColorSlider.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/DcPictures.h"

namespace {

// Calls HsvToRgb directly instead of the selectable converters, so the map stays HSV whichever
// model is chosen elsewhere.
uint32_t HsvRgb(int h, int s, int v) {
  int32_t t[3] = {h, s, v};
  HsvToRgb(t);
  return uint32_t(t[0] & 0xFF) << 16 | uint32_t(t[1] & 0xFF) << 8 | uint32_t(t[2] & 0xFF);
}

// Bytes go in blue, green, red order, as 24-bit DIB rows hold them.
void PutPixel(uint8_t* row, int x, uint32_t rgb) {
  row[3 * x] = uint8_t(rgb);
  row[3 * x + 1] = uint8_t(rgb >> 8);
  row[3 * x + 2] = uint8_t(rgb >> 16);
}

// DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and get 16.
int RowBytes(int width) { return (width * 3 + 3) & ~3; }

// A ring with a dot in the middle, 16 x 16, one bit a pixel (rows of two words).
const WORD kMarkerBits[16] = {0x0000, 0x07C0, 0x1830, 0x2008, 0x2008, 0x4004, 0x4004, 0x4104,
                              0x4004, 0x4004, 0x2008, 0x2008, 0x1830, 0x07C0, 0x0000, 0x0000};

}  // namespace

// The top is 255 and the bottom edge 0. Integer division makes the way back inexact: in a field
// 120 wide, hue 180 lands on x = 60, which MapHsvAtPoint reads as 179.
POINT MapMarkerFromHsv(int mode, int width, int height, const HsvTriple& c) {
  if (mode == 0) return POINT{width * c.h / 359, height - height * c.s / 255};
  return POINT{width * c.s / 255, height - height * c.v / 255};
}

// The component the field does not span is filled in: 255 for the value in mode 0, the given hue
// in mode 1. The panel replaces it with the slider's position. A field without area returns early,
// which avoids dividing by zero.
HsvTriple MapHsvAtPoint(int mode, int width, int height, int hue, int x, int y) {
  if (width <= 0 || height <= 0) return {};
  if (mode == 0) return HsvTriple{x * 359 / width, (height - y) * 255 / height, 255};
  return HsvTriple{hue, x * 255 / width, (height - y) * 255 / height};
}

// The first row gets the highest level, in line with MapHsvAtPoint, where y = 0 is the top of the
// scale. With h = 122 the levels run from 121 * 255 / 122 = 252 down to 0.
std::vector<uint8_t> BuildMapGradient(int mode, int w, int h, int hue) {
  std::vector<uint8_t> rows(size_t(RowBytes(w)) * size_t(h > 0 ? h : 0));
  for (int k = 0; k < h; ++k) {
    uint8_t* row = rows.data() + size_t(k) * RowBytes(w);
    for (int i = 0; i < w; ++i) {
      const int level = (h - 1 - k) * 255 / h;
      PutPixel(row, i, mode == 0 ? HsvRgb(i * 359 / w, level, 255) : HsvRgb(hue, i * 255 / w, level));
    }
  }
  return rows;
}

// Each row has one colour. Mode 0 ramps the value for the hue and saturation of c, so its pixels
// depend on c; mode 1 runs round the hues at full saturation and value and ignores c.
std::vector<uint8_t> BuildValueGradient(int mode, int w, int h, const HsvTriple& c) {
  std::vector<uint8_t> rows(size_t(RowBytes(w)) * size_t(h > 0 ? h : 0));
  for (int i = 0; i < h; ++i) {
    const uint32_t rgb = mode == 0 ? HsvRgb(c.h, c.s, i * 256 / h) : HsvRgb(i * 359 / h, 255, 255);
    uint8_t* row = rows.data() + size_t(i) * RowBytes(w);
    for (int x = 0; x < w; ++x) PutPixel(row, x, rgb);
  }
  return rows;
}

// ---- the numbers window ----

DEFINE_RESPONSE_TABLE1(CCodeInfo, TWindow)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

CCodeInfo::CCodeInfo(TWindow* owner)
    : TWindow(owner, ""),
      font_(::CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FIXED_PITCH, "ＭＳ ゴシック")) {
  // A disabled window gets no mouse input, so the popup cannot take the drag from the field. The
  // height holds six lines of 12.
  Attr.Style = WS_POPUP | WS_DISABLED;
  Attr.W = 32, Attr.H = 72;
}

void CCodeInfo::SetRgb(int r, int g, int b) {
  red = r, green = g, blue = b;
  if (HWindow) Invalidate(true);
}

void CCodeInfo::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  // RgbToHsv works in place, so it gets a copy and the red, green and blue members stay intact for
  // the last three lines.
  int32_t hsv[3] = {red, green, blue};
  RgbToHsv(hsv);
  const int values[6] = {hsv[0], hsv[1], hsv[2], red, green, blue};
  ::SetBkMode(dc, OPAQUE);
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  ::SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ was = ::SelectObject(dc, font_.Get());
  RECT all;
  ::GetClientRect(HWindow, &all);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
  for (int i = 0; i < 6; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%c:%3d", "HSVRGB"[i], values[i]);
    ::TextOutA(dc, 1, 12 * i, text, int(std::strlen(text)));
  }
  ::SelectObject(dc, was);
  ::EndPaint(HWindow, &ps);
}

// ---- the field ----

DEFINE_RESPONSE_TABLE1(WHSVcolormap, RControl)
  EV_WM_PAINT,
  EV_WM_ERASEBKGND,
  EV_WM_LBUTTONDOWN,
  EV_WM_RBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_RBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_MOUSEMOVE,
END_RESPONSE_TABLE;

WHSVcolormap::WHSVcolormap(TWindow* parent, int id, int mode, int x, int y, int w, int h)
    : RControl(parent, id, "", x, y, w, h), mode_(mode), width_(w), height_(h),
      markerBitmap_(::CreateBitmap(16, 16, 1, 1, kMarkerBits)) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  info_ = new CCodeInfo(this);
}

WHSVcolormap::~WHSVcolormap() = default;

// Windows sends double click messages only to classes with CS_DBLCLKS. The style belongs to the
// window class, so it affects the other windows of that class too.
void WHSVcolormap::SetupWindow() {
  RControl::SetupWindow();
  ::SetClassLongPtrA(HWindow, GCL_STYLE, ::GetClassLongPtrA(HWindow, GCL_STYLE) | CS_DBLCLKS);
}

// Drops the pixels without rebuilding them; the next EvPaint does that for the latest hue.
void WHSVcolormap::SetHue(int hue) {
  hue_ = hue;
  gradient_.clear();
  if (HWindow) Invalidate(false);
}

// Invalidates the marker's 15 x 15 square at its present place. A move therefore needs a call
// before marker_ changes, to clear the old place, and one after it to show the new one.
void WHSVcolormap::RepaintMarker() {
  if (!HWindow) return;
  const RECT r{marker_.x - 7, marker_.y - 7, marker_.x + 8, marker_.y + 8};
  ::InvalidateRect(HWindow, &r, false);
}

void WHSVcolormap::SetMarkerFromHsv(const HsvTriple& hsv) {
  RepaintMarker();
  marker_ = MapMarkerFromHsv(mode_, width_, height_, hsv);
  RepaintMarker();
}

HsvTriple WHSVcolormap::GetHsvAtMarker() const {
  return MapHsvAtPoint(mode_, width_, height_, hue_, marker_.x, marker_.y);
}

void WHSVcolormap::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  if (gradient_.empty()) gradient_ = BuildMapGradient(mode_, width_, height_, hue_);
  if (!gradient_.empty()) DrawRgbRows(dc, 0, 0, width_, height_, gradient_.data());
  // A one-bit source takes the text colour for 0 bits and the background colour for 1 bits, so the
  // XOR keeps the field under black and inverts it under the white ring and dot. No marker is
  // drawn during a drag; ButtonUp clears dragging_ and then repaints.
  if (!dragging_ && markerBitmap_.Get()) {
    const ScopedCreateDC memory(::CreateCompatibleDC(dc));
    const ScopedSelectObject marker(memory.Get(), markerBitmap_.Get());
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::BitBlt(dc, marker_.x - 7, marker_.y - 7, 15, 15, memory.Get(), 0, 0, SRCINVERT);
  }
  ::EndPaint(HWindow, &ps);
}

// SendMessage returns after the parent has handled the code, and the panel reads the marker while
// handling it, so marker_ must be up to date before this call.
void WHSVcolormap::Tell(UINT code) {
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(Attr.Id, code), (LPARAM)HWindow);
}

void WHSVcolormap::ButtonDown(UINT keys, const TPoint& p) {
  if (!Inside(p)) return;
  dragging_ = true;
  // With both buttons held MK_LBUTTON is set, and the drag counts as a left one.
  rightButton_ = !(keys & MK_LBUTTON);
  moves_ = 0;
  RepaintMarker();
  marker_ = p;
  Tell(kMapMoved);
  // The capture brings the release here even when it happens outside the field, so the drag can
  // end.
  SetCapture();
}

void WHSVcolormap::EvMouseMove(UINT, const TPoint& p) {
  if (!dragging_ || !Inside(p)) return;
  RepaintMarker();
  marker_ = p;
  Tell(kMapMoved);
  // The first move after a press leaves the popup as it is; from the second on it follows the
  // pointer.
  if (++moves_ < 2 || !info_ || !info_->GetHandle()) return;
  const HsvTriple c = GetHsvAtMarker();
  const uint32_t rgb = HsvRgb(c.h, c.s, c.v);
  POINT at{p.x + 20, p.y + 20};
  ::ClientToScreen(HWindow, &at);
  ::SetWindowPos(info_->GetHandle(), nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  info_->SetRgb(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
  ::UpdateWindow(info_->GetHandle());
}

void WHSVcolormap::ButtonUp(const TPoint& p) {
  if (dragging_) {
    dragging_ = false;
    RepaintMarker();
    // A release outside the field ends the drag without kMapDragEnded: the marker stays at the
    // last point inside and the panel does not store a colour.
    if (Inside(p)) {
      marker_ = p;
      Tell(kMapDragEnded);
    }
    ReleaseCapture();
    if (info_ && info_->GetHandle()) ::ShowWindow(info_->GetHandle(), SW_HIDE);
    Invalidate(false);
  } else if (doubleClick_) {
    doubleClick_ = false;
    if (Inside(p)) marker_ = p;
    Tell(kMapDoubleClicked);
  }
}

// ---- the value or hue slider ----

ValSlider::ValSlider(TWindow* parent, int id, int mode, int x, int y, int w, int h)
    : RVSlider(parent, id, x, y, w, h), mode_(mode) {}

ValSlider::ValSlider(TWindow* parent, int resourceId, int mode)
    : RVSlider(parent, resourceId), mode_(mode) {}

// In mode 0 a new hue or saturation changes the ramp, so it is rebuilt each time; the hue ramp of
// mode 1 is built once and kept. Without a window there is no client size to build from, so a call
// after creation is needed before PaintTrack has a gradient to draw.
void ValSlider::SetColor(const HsvTriple& hsv) {
  hsv_ = hsv;
  if (mode_ == 0) {
    SetPosition(hsv.v, true);
    gradient_.clear();
  } else {
    SetPosition(hsv.h, true);
  }
  if (gradient_.empty() && HWindow) {
    RECT client;
    ::GetClientRect(HWindow, &client);
    gradientWidth_ = trackEdge_ - 2 - 2;
    gradientHeight_ = client.bottom - 9 - 1;
    if (gradientWidth_ > 0 && gradientHeight_ > 0)
      gradient_ = BuildValueGradient(mode_, gradientWidth_, gradientHeight_, hsv_);
    Invalidate(false);
  }
}

// The gradient covers the base class's track, so it comes second. A disabled slider keeps the
// plain track.
void ValSlider::PaintTrack(HDC dc) {
  RVSlider::PaintTrack(dc);
  if (HWindow && !::IsWindowEnabled(HWindow)) return;
  if (!gradient_.empty()) DrawRgbRows(dc, 2, 5, gradientWidth_, gradientHeight_, gradient_.data());
}

// ---- the panel ----

DEFINE_RESPONSE_TABLE1(SqureCMap, CCWin)
  EV_WM_VSCROLL,
END_RESPONSE_TABLE;

SqureCMap::SqureCMap(TWindow* parent, int id, int mode, int x, int y, bool large)
    : CCWin(parent, id, x, y, 0, 0), mode_(mode) {
  const int e = large ? 360 : 120, f = large ? 256 : 122;
  Attr.W = e + 24, Attr.H = f + 27;
  sample_ = new RsampleColor(this, kMapSampleId, COLORREF(0x1000000), 0, 2, e, 20);
  map_ = new WHSVcolormap(this, kMapFieldId, mode, 0, 26, e, f);
  // The slider starts 3 above the field and is 8 taller. Without a border its gradient has f - 2
  // rows starting at 23 + 5 = 28, so it ends level with the field at 26 + f.
  slider_ = new ValSlider(this, kMapSliderId, mode, e + 4, 23, 20, f + 8);
  slider_->tickStep = 1;
  slider_->snapToTicks = 0;
}

void SqureCMap::SetupWindow() {
  CCWin::SetupWindow();
  slider_->SetRange(0, mode_ == 1 ? 359 : 255, true);
}

// colour_ keeps the given colour exactly, while marker and slider positions are rounded. Nothing
// is notified from here.
void SqureCMap::SetColor(uint32_t value) {
  colour_ = value & 0xFFFFFF;
  sample_->SetColor(SwapRedBlue(colour_));
  int32_t t[3] = {int32_t(colour_ >> 16), int32_t(colour_ >> 8 & 0xFF), int32_t(colour_ & 0xFF)};
  RgbToHsv(t);
  const HsvTriple hsv{t[0], t[1], t[2]};
  if (mode_ == 1) map_->SetHue(hsv.h);
  map_->SetMarkerFromHsv(hsv);
  slider_->SetColor(hsv);
}

void SqureCMap::ShowInSample(const HsvTriple& c) {
  const uint32_t rgb = HsvRgb(c.h, c.s, c.v);
  sample_->SetColor(SwapRedBlue(rgb));
}

LRESULT SqureCMap::EvCommand(UINT id, HWND control, UINT code) {
  if (int(id) != kMapFieldId) return CCWin::EvCommand(id, control, code);
  // colour_ stays as the last pick stored it; the double click only passes it on.
  if (code == kMapDoubleClicked) {
    Notify(kPanelPickedAndClose);
    return 0;
  }
  if (code != kMapMoved && code != kMapDragEnded) return 0;
  HsvTriple c = map_->GetHsvAtMarker();
  if (mode_ == 0)
    c.v = slider_->GetPosition();
  else
    c.h = slider_->GetPosition();
  slider_->SetColor(c);
  // Set before Notify, like colour_ below, so that the owner finds both current when it is told.
  ground_ = map_->RightButtonDrag() ? 1 : 0;
  if (code == kMapDragEnded) {
    colour_ = HsvRgb(c.h, c.s, c.v);
    Notify(kPanelPicked);
  }
  ShowInSample(c);
  return 0;
}

// Tracking only previews the colour in the sample; SB_THUMBPOSITION stores and reports it. In mode
// 1 the field must follow the hue, while in mode 0 it is drawn at value 255 throughout and needs
// no change.
void SqureCMap::EvVScroll(UINT code, UINT pos, HWND control) {
  if (control != slider_->GetHandle() || (code != SB_THUMBPOSITION && code != SB_THUMBTRACK)) return;
  // The slider reports the value it moved to.
  if (slider_->GetPosition() != int(pos)) slider_->SetPosition(int(pos), true);
  HsvTriple c = map_->GetHsvAtMarker();
  if (mode_ == 0) {
    c.v = slider_->GetPosition();
  } else {
    c.h = slider_->GetPosition();
    map_->SetHue(c.h);
  }
  ShowInSample(c);
  if (code == SB_THUMBPOSITION) {
    colour_ = HsvRgb(c.h, c.s, c.v);
    ground_ = 0;
    Notify(kPanelPicked);
  }
}
