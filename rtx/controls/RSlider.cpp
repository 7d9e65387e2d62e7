/*
 * Turns mouse, keyboard and numeric-edit input into a snapped value and paints it as a thumb on a
 * track. Input handlers do not store the value: they call ScrollAction, which sends a scroll
 * message to the parent, and the message comes back through the SB functions to SetPosition, which
 * snaps, moves the thumb, stores the value and tells the edit. The base class does this work,
 * while the horizontal and vertical classes convert between values and pixels. The thumb's
 * rectangle and region must move together, and the track is painted from the rectangle, so the
 * thumb moves before painting. guard_ stops the slider and its edit from answering each other
 * endlessly.
 */
#include "rtx/controls/RSlider.h"

#include <cstring>

#include "platform/Scoped.h"
#include "framework/RNumEdit.h"
#include "rtx/controls/ControlDrawing.h"
#include "rtx/controls/SliderGeometry.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/controls/ToolImages.h"

// ---- RSlider ----------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(RSlider, TScrollBar)
  EV_WM_SIZE,
  EV_WM_GETDLGCODE,
  EV_WM_ERASEBKGND,
  EV_WM_PAINT,
  EV_WM_LBUTTONDOWN,
  EV_WM_MOUSEMOVE,
  EV_WM_LBUTTONUP,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_KEYDOWN,
  EV_WM_ENABLE,
  // The value carried by a thumb message is the slider's own (16 bits, signed); there is
  // no scroll-bar tracking position to ask.
  CLASSLIB_ENTRY(NotifyAtChild, WM_COMMAND, 0, SB_THUMBPOSITION, self_.SBThumbPosition(short(HIWORD(wp_))); return 0;),
  CLASSLIB_ENTRY(NotifyAtChild, WM_COMMAND, 0, SB_THUMBTRACK, self_.SBThumbTrack(short(HIWORD(wp_))); return 0;),
END_RESPONSE_TABLE;

// TWindow is a virtual base, so the most derived class initialises it; the TWindow call here is
// skipped when an RHSlider or RVSlider is built, which is why those constructors repeat it.
RSlider::RSlider(TWindow* parent, int id, int x, int y, int w, int h, bool horizontal, int thumbW,
                 int thumbH, bool snap, int thumbImage, TModule* module)
    : TWindow(parent, nullptr, module),
      TScrollBar(parent, id, x, y, w, h, horizontal, module),
      snapToTicks(snap ? 1 : 0),
      thumbImage_(thumbImage),
      thumb_{0, 0, thumbW, thumbH},
      background_(ProgramWindowBackground()) {
  // Assigned whole, not added to, so no scroll-bar style bits from the base constructor remain.
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  Attr.W = w;
  Attr.H = h;
  SetBkgndColor(background_);
}

// A slider from a dialog resource starts without snapping, while both subclasses pass true for one
// made by position. The owner can change snapToTicks afterwards.
RSlider::RSlider(TWindow* parent, int resourceId, int thumbW, int thumbH, int thumbImage,
                 TModule* module)
    : TWindow(parent, nullptr, module),
      TScrollBar(parent, resourceId, module),
      snapToTicks(0),
      thumbImage_(thumbImage),
      thumb_{0, 0, thumbW, thumbH},
      background_(ProgramWindowBackground()) {
  SetBkgndColor(background_);
}

RSlider::~RSlider() {
  // The edit keeps a pointer to this slider and must drop it before the slider is gone;
  // ForgetNumEdit is the same step in the other direction.
  if (edit_) edit_->ForgetSlider();
  edit_ = nullptr;
  // The drag's DC is held from button-down to button-up, across messages, and released
  // there; only a slider destroyed mid-drag releases it here.
  if (dragDc_ && HWindow) ::ReleaseDC(HWindow, dragDc_);
}

void RSlider::SetupWindow() {
  TControl::SetupWindow();
  const SIZE c = Client();
  // This places the thumb along the track only. Layout then sets its distance across the track and
  // creates the region last, from the finished rectangle.
  const POINT at = ValueToThumbPos(position_);
  ::OffsetRect(&thumb_, at.x - thumb_.left, at.y - thumb_.top);
  (void)c;
  Layout();
}

SIZE RSlider::Client() const {
  // Before the window exists the size comes from Attr, so the geometry can already be worked out.
  RECT r{0, 0, Attr.W, Attr.H};
  if (HWindow) ::GetClientRect(HWindow, &r);
  return SIZE{r.right, r.bottom};
}

// Neither moves position_ nor repaints: a position outside the new range stays until the next
// SetPosition. SliderSpan gives at least 1, so span_ can be divided by even for a range of 5 to 5.
void RSlider::SetRange(int minimum, int maximum, bool) {
  minimum_ = minimum;
  maximum_ = maximum;
  span_ = SliderSpan(minimum, maximum);
  if (!guard_ && edit_) {
    // The edit passes its range on to the slider, so this function can be entered again from the
    // call below; with the guard up, the inner call sets the fields and goes no further.
    guard_ = 1;
    edit_->SetRange(minimum, maximum);
    guard_ = 0;
  }
}

int RSlider::Snap(int value) const {
  return SnapSliderValue(value, minimum_, maximum_, tickStep, snapToTicks != 0);
}

// Ignored while guard_ is up, which is when the edit is being told a value and may report it back.
// The first call goes through even for an unchanged value, because forceRepaint_ starts at 1.
void RSlider::SetPosition(int position, bool) {
  if (guard_) return;
  // Scroll messages carry 16 bits, so the position is read as a signed 16-bit number: 65531
  // becomes -5. With a step of 10, 54 then snaps to 50.
  const int v = Snap(int16_t(uint16_t(position)));
  if (v == position_ && !forceRepaint_) return;
  forceRepaint_ = 0;
  if (HWindow) {
    if (dragging_ && dragDc_) {
      MoveThumb(dragDc_, v);
    } else {
      MoveThumb(ScopedGetDC(HWindow).Get(), v);
    }
  }
  position_ = v;
  TellEdit();
}

void RSlider::TellEdit() {
  if (!edit_ || guard_) return;
  guard_ = 1;
  edit_->SetValue(position_);
  guard_ = 0;
}

UINT RSlider::Transfer(void* buffer, TTransferDirection direction) {
  TScrollBarData data{};
  if (direction == tdGetData) {
    data = {minimum_, maximum_, position_};
    std::memcpy(buffer, &data, sizeof data);
  } else if (direction == tdSetData) {
    std::memcpy(&data, buffer, sizeof data);
    // The range goes first, because SetPosition snaps and clamps against the limits in force.
    SetRange(data.LowValue, data.HighValue);
    SetPosition(data.Position);
  }
  return sizeof data;
}

void RSlider::AttachNumEdit(RNumEdit* edit) {
  // The first edit attached stays. Since edit_ is set before AttachSlider is called, a call back
  // from the edit ends here, and the link can be started from either side.
  if (edit_ || !edit) return;
  edit_ = edit;
  edit->AttachSlider(this);
}

void RSlider::ForgetNumEdit(RNumEdit* edit) {
  if (edit_ == edit) edit_ = nullptr;
}

void RSlider::Layout() {
  // Created once and afterwards only shifted, so code that moves thumb_ must shift the region by
  // the same amount.
  if (!thumbRegion_) thumbRegion_.Reset(::CreateRectRgnIndirect(&thumb_));
}

void RSlider::MoveThumb(HDC dc, int value) {
  const POINT at = ValueToThumbPos(value);
  const int dx = at.x - thumb_.left, dy = at.y - thumb_.top;
  ::OffsetRect(&thumb_, dx, dy);
  if (thumbRegion_) ::OffsetRgn(thumbRegion_.Get(), dx, dy);
  // The track is drawn for the new value: the thumb's place decides the value bar.
  PaintTrack(dc);
  PaintThumb(dc);
}

void RSlider::PaintThumb(HDC dc) {
  // The thumb of the 9-pixel list: its pressed look (four images on) while dragging or disabled.
  const bool pressed = dragging_ || (HWindow && !::IsWindowEnabled(HWindow));
  if (!DrawThumbImage(dc, kSliderMarks, thumbImage_ + (pressed ? 4 : 0)))
    DrawPlainThumb(dc, pressed);
}

bool RSlider::DrawThumbImage(HDC dc, int list, int image) {
  HIMAGELIST images = ToolImageList(ToolImageListKind(list));
  if (!images || image < 0 || image >= ::ImageList_GetImageCount(images)) return false;
  // A failed draw also gives false, and the caller then paints the plain thumb.
  return ::ImageList_Draw(images, image, dc, thumb_.left, thumb_.top, ILD_TRANSPARENT) != FALSE;
}

void RSlider::DrawPlainThumb(HDC dc, bool pressed) {
  // Without the program's pictures (a host that never loaded them): a raised button face.
  FillSolidRect(dc, thumb_.left, thumb_.top, thumb_.right - thumb_.left, thumb_.bottom - thumb_.top,
                ::GetSysColor(COLOR_BTNFACE));
  Draw3dRect(dc, thumb_.left, thumb_.top, thumb_.right - 1, thumb_.bottom - 1, !pressed);
}

void RSlider::FillColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  // Right and bottom are exclusive. An empty or inverted rectangle draws nothing, so the painting
  // code need not check its edges on a very small control.
  if (right > left && bottom > top) FillSolidRect(dc, left, top, right - left, bottom - top, colour);
}

// Lets the parent set up the DC as for a static control, then reads the background colour back
// from it; the brush returned is not used. In one-shot mode background_ keeps its earlier value.
void RSlider::QueryColors(HDC dc) {
  if (HWND parent = HWindow ? ::GetParent(HWindow) : nullptr)
    ::SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)HWindow);
  if (!OneShotMode) background_ = ::GetBkColor(dc);
}

void RSlider::EvSize(UINT, const SIZE&) {
  DefaultProcessing();
  // The value is unchanged but its pixel place depends on the client size, so the thumb is moved
  // along the track here and across it in Layout.
  const POINT at = ValueToThumbPos(position_);
  const int dx = at.x - thumb_.left, dy = at.y - thumb_.top;
  ::OffsetRect(&thumb_, dx, dy);
  if (thumbRegion_) ::OffsetRgn(thumbRegion_.Get(), dx, dy);
  Layout();
}

// Without this a dialog would use the arrow keys to move the focus and EvKeyDown would not get
// them.
UINT RSlider::EvGetDlgCode(const MSG*) { return DLGC_WANTARROWS; }

// Reports the background as erased, which avoids flicker; PaintTrack fills the margins itself.
bool RSlider::EvEraseBkgnd(HDC) { return true; }

void RSlider::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  // The colours come first because the track is filled with background_, and the thumb is painted
  // last because it lies over the track.
  QueryColors(dc);
  PaintTrack(dc);
  PaintScale(dc);
  PaintThumb(dc);
  ::EndPaint(HWindow, &ps);
}

void RSlider::EvLButtonDown(UINT, const POINT& p) {
  const int code = HitTest(p);
  if (code >= 0 && code <= 3) {
    ScrollAction(code, 0);
  } else if (code == 4) {
    // A click on the track sets the value at once and starts no drag. Pressing at 80 and releasing
    // at 90 sends code 4 with 80, then code 8 with 90, and the position stays 80.
    ScrollAction(4, Snap(PointToValue(p)));
  } else if (code == 5) {
    // Set before PaintThumb, which chooses the pressed picture by it.
    dragging_ = 1;
    ::SetCapture(HWindow);
    dragDc_ = ::GetDC(HWindow);
    QueryColors(dragDc_);
    PaintThumb(dragDc_);
    const int v = Snap(PointToValue(p));
    // The parent hears of the drag before a value is tracked. Dragging from 50 to 60 sends 9 with
    // 50, 5 with 50, 5 with 60, 4 with 60 and 8 with 60.
    ScrollAction(kSliderDragStart, v);
    ScrollAction(SB_THUMBTRACK, v);
  }
  // SetPosition returns early for an unchanged value, so the edit is told here as well.
  TellEdit();
}

void RSlider::EvMouseMove(UINT modKeys, const POINT& p) {
  if (!dragging_) return;
  if (modKeys & MK_LBUTTON) {
    ScrollAction(SB_THUMBTRACK, Snap(PointToValue(p)));
    TellEdit();
  } else {
    // A move without the left button means its release never arrived here, so the drag is ended
    // now.
    EvLButtonUp(modKeys, p);
  }
}

void RSlider::EvLButtonUp(UINT, const POINT& p) {
  const int v = Snap(PointToValue(p));
  if (dragging_) {
    // Cleared before the scroll message, so that the SetPosition it leads to paints the thumb
    // unpressed and through an ordinary DC.
    dragging_ = 0;
    ScrollAction(SB_THUMBPOSITION, v);
    if (dragDc_) {
      QueryColors(dragDc_);
      // The thumb is painted once more because SetPosition does nothing when the value has not
      // changed, which would leave the pressed picture. The clip keeps the painting inside the
      // thumb.
      if (thumbRegion_) ::SelectClipRgn(dragDc_, thumbRegion_.Get());
      PaintThumb(dragDc_);
      ::ReleaseDC(HWindow, dragDc_);
      // Cleared so that the destructor does not release the DC a second time.
      dragDc_ = nullptr;
    }
    ::ReleaseCapture();
  }
  // Sent without a drag too, to close a click on the track.
  ScrollAction(SB_ENDSCROLL, v);
}

void RSlider::EvKeyDown(UINT key, UINT repeatCount, UINT) {
  // The virtual key codes from VK_PRIOR to VK_DOWN are consecutive, so after this test the default
  // case below is left with VK_RIGHT and VK_DOWN.
  if (key < VK_PRIOR || key > VK_DOWN) return;
  int code = 0;
  switch (key) {
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_END: code = SB_BOTTOM; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_LEFT: case VK_UP: code = SB_LINEUP; break;
    default: code = SB_LINEDOWN; break;
  }
  // A repeat count of 0 counts as one press. The message is handled before ScrollAction returns,
  // so each turn starts from the updated position_. With snapping to a step of 10, a line step
  // from 60 to 61 falls back to 60, while a page step gets through.
  for (UINT i = 0; i < (repeatCount ? repeatCount : 1); ++i) ScrollAction(code, position_);
  ScrollAction(SB_ENDSCROLL, position_);
}

// Thumb and track look different when disabled, so the whole control is repainted.
void RSlider::EvEnable(bool) { ::InvalidateRect(HWindow, nullptr, FALSE); }

// ---- RHSlider ---------------------------------------------------------------------------

namespace {
constexpr int kHThumb = 11;
// The distance from the thumb's edge to its middle pixel; the track's ends are inset by it, so the
// thumb's middle can reach both.
constexpr int kHHalf = kHThumb / 2;
constexpr int kVThumb = 9;
constexpr int kVHalf = kVThumb / 2;
}  // namespace

RHSlider::RHSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module, int thumbImage)
    : TWindow(parent, nullptr, module),
      RSlider(parent, id, x, y, w, h, true, kHThumb, kHThumb, true, thumbImage, module) {}

RHSlider::RHSlider(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), RSlider(parent, resourceId, kHThumb, kHThumb, 0, module) {}

// With a scale the track area is 21 pixels high whatever the control's height, unless
// fullHeightTrack is set.
int RHSlider::TrackHeight() const { return showScale && !fullHeightTrack ? 21 : Client().cy; }

void RHSlider::Layout() {
  trackEdge_ = TrackHeight() - kHThumb;
  // Taken before thumb_.top is overwritten, since the region needs the same shift. The thumb sits
  // at the bottom of the track area: 21 pixels with a scale put its top at 10.
  const int dy = trackEdge_ - thumb_.top;
  thumb_.top = trackEdge_;
  thumb_.bottom = trackEdge_ + kHThumb;
  if (thumbRegion_) ::OffsetRgn(thumbRegion_.Get(), 0, dy);
  RSlider::Layout();
}

POINT RHSlider::ValueToThumbPos(int value) {
  // The thumb travels the client width less its own: 150 pixels leave 139, and 50 in a range of 0
  // to 100 lies at 69. Returning the present top keeps a move purely horizontal.
  return POINT{SliderThumbOffset(value, minimum_, maximum_, Client().cx - kHThumb), thumb_.top};
}

int RHSlider::PointToValue(POINT p) {
  // The half thumb is taken off so that the pointer marks the thumb's middle: x 74 becomes 69,
  // which is 50 in the example above.
  return HSliderPointValue(p.x, kHHalf, minimum_, maximum_, Client().cx - kHThumb);
}

int RHSlider::HitTest(POINT p) { return ::PtInRect(&thumb_, p) ? 5 : 4; }

void RHSlider::ScrollAction(int code, int position) {
  HWND parent = HWindow ? ::GetParent(HWindow) : nullptr;
  if (!parent) return;
  ::SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(code, uint16_t(position)), (LPARAM)HWindow);
  // MoveThumb repaints only track and thumb; the end of an action repaints the whole control,
  // scale included.
  if (code == SB_ENDSCROLL) ::InvalidateRect(HWindow, nullptr, FALSE);
}

void RHSlider::PaintTrack(HDC dc) {
  const SIZE c = Client();
  const int W = c.cx, A = TrackHeight(), T = trackEdge_, h = kHHalf;
  const int t = compactTrack ? T - 3 : (showScale ? 4 : 0);
  const bool oneShot = OneShotMode != 0;
  // These three fills cover the margins and the strip the thumb runs in, which removes the thumb
  // from its old place.
  FillColour(dc, 0, 0, h, T, background_);
  FillColour(dc, W - h, 0, W, T, background_);
  FillColour(dc, 0, T, W, A, background_);
  FillColour(dc, h - 2, t, W - h + 2, T - 1, ::GetSysColor(COLOR_BTNSHADOW));
  const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
  FillColour(dc, h - 1, t + 1, h, T - 1, text);
  FillColour(dc, h - 1, t + 1, W - h + 1, t + 2, text);
  if (!compactTrack)
    FillColour(dc, h, t + 2, W - h, T - 2, oneShot ? RGB(0, 0, 0) : ::GetSysColor(COLOR_BTNFACE));
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  FillColour(dc, W - h + 1, t, W - h + 2, T, light);
  FillColour(dc, h - 2, T - 1, W - h + 2, T, light);
  if (!compactTrack) {
    // The value bar starts at zero, not at the left end, when the range goes below zero. For -100
    // to 100 on 150 pixels, z is 100 * 139 / 200 = 69 and the bar starts at x 74. The product is
    // formed in 64 bits so that a large range cannot overflow it.
    const int z = minimum_ < 0 ? int(int64_t(-int64_t(minimum_)) * (W - kHThumb) / span_) : 0;
    const int centre = (thumb_.left + thumb_.right) / 2 + 1;
    const int from = h + z;
    // A gap of one pixel counts as none. In that example a thumb at 69 has its centre at 75
    // against a start of 74, so the value 0 shows no bar.
    if (centre - from > 1 || from - centre > 1) {
      const COLORREF bar = oneShot ? RGB(255, 255, 0) : RGB(0, 0, 255);
      FillColour(dc, from < centre ? from : centre, t + 2, from < centre ? centre : from, T - 2, bar);
    }
  }
  if (HWindow && !::IsWindowEnabled(HWindow)) FillRectBackgroundPattern(dc, 0, 0, W - 1, A - 1);
}

void RHSlider::PaintScale(HDC dc) {
  if (!showScale || tickStep < 1) return;  // no ticks without a step
  const SIZE c = Client();
  const int W = c.cx, A = TrackHeight(), T = trackEdge_;
  FillColour(dc, 0, kHThumb, W, A, background_);
  const COLORREF tick = OneShotMode ? RGB(255, 255, 255) : ::GetSysColor(COLOR_BTNTEXT);
  const int y1 = compactTrack ? T - 5 : 3;
  const int firstY0 = compactTrack ? 2 : 0, otherY0 = compactTrack ? 3 : 1;
  bool first = true;
  // The counter has 64 bits, so adding the step near the largest int cannot wrap and loop forever.
  for (int64_t v = minimum_; v < maximum_; v += tickStep) {
    const int x = ValueToThumbPos(int(v)).x + kHHalf;
    FillColour(dc, x, first ? firstY0 : otherY0, x + 1, y1, tick);
    first = false;
  }
  // The loop stops short of the maximum, which gets its own tick here: 0 to 25 in steps of 10 has
  // ticks at 0, 10, 20 and 25. The first and last ticks start one pixel higher than the others.
  FillColour(dc, W - kHHalf - 1, firstY0, W - kHHalf, y1, tick);
}

void RHSlider::PaintThumb(HDC dc) {
  // Normal and pressed images of the 11-pixel list, the other way round in the one-shot mode.
  const bool second = (dragging_ != 0) != (OneShotMode != 0);
  if (!DrawThumbImage(dc, kHSliderThumbs, thumbImage_ + (second ? 1 : 0))) DrawPlainThumb(dc, second);
  // PaintTrack laid its disabled pattern before the thumb was drawn over it, so the thumb needs
  // its own.
  if (HWindow && !::IsWindowEnabled(HWindow))
    FillRectBackgroundPattern(dc, thumb_.left, thumb_.top, thumb_.right - 1, thumb_.bottom - 1);
}

// ---- RVSlider ---------------------------------------------------------------------------

RVSlider::RVSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module, int thumbImage)
    : TWindow(parent, nullptr, module),
      RSlider(parent, id, x, y, w, h, false, kVThumb, kVThumb, true, thumbImage, module) {}

RVSlider::RVSlider(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), RSlider(parent, resourceId, kVThumb, kVThumb, 4, module) {}

void RVSlider::Layout() {
  trackEdge_ = Client().cx - kVThumb;
  // The horizontal layout turned on its side: the thumb keeps to the right edge, and the region
  // gets the shift worked out before thumb_.left changes.
  const int dx = trackEdge_ - thumb_.left;
  thumb_.left = trackEdge_;
  thumb_.right = trackEdge_ + kVThumb;
  if (thumbRegion_) ::OffsetRgn(thumbRegion_.Get(), dx, 0);
  RSlider::Layout();
}

POINT RVSlider::ValueToThumbPos(int value) {
  return POINT{thumb_.left, SliderThumbOffset(value, minimum_, maximum_, Client().cy - kVThumb)};
}

int RVSlider::PointToValue(POINT p) {
  // Values grow downwards, with the minimum at the top, which agrees with the Up key lowering the
  // value.
  return VSliderPointValue(p.y, kVHalf, minimum_, maximum_, Client().cy - kVThumb);
}

int RVSlider::HitTest(POINT p) { return ::PtInRect(&thumb_, p) ? 5 : 4; }

void RVSlider::ScrollAction(int code, int position) {
  HWND parent = HWindow ? ::GetParent(HWindow) : nullptr;
  // No repaint at the end of an action, as this class has no scale.
  if (parent) ::SendMessageA(parent, WM_VSCROLL, MAKEWPARAM(code, uint16_t(position)), (LPARAM)HWindow);
}

void RVSlider::PaintTrack(HDC dc) {
  const SIZE c = Client();
  const int W = c.cx, H = c.cy, T = trackEdge_, h = kVHalf;
  FillColour(dc, 0, 0, T, h, background_);
  FillColour(dc, T, 0, W, H, background_);
  FillColour(dc, 0, H - h, T, H, background_);
  const COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
  FillColour(dc, 0, h, T - 1, h + 1, text);
  FillColour(dc, 0, H - h - 1, T - 1, H - h, text);
  FillColour(dc, 0, h, 1, H - h, text);
  FillColour(dc, T - 2, h, T - 1, H - h, text);
  FillColour(dc, 1, h + 1, 2, H - h - 1, ::GetSysColor(COLOR_BTNSHADOW));
  FillColour(dc, 2, h + 1, T - 2, H - h - 1, ::GetSysColor(COLOR_BTNFACE));
  FillColour(dc, T - 1, h, T, H - h, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  // The place of zero along the height: for -50 to 50 on 100 pixels, 50 * 91 / 100 = 45, so the
  // bar starts at y 49.
  const int z = minimum_ < 0 ? int(int64_t(-int64_t(minimum_)) * (H - kVThumb) / span_) : 0;
  const int centre = (thumb_.top + thumb_.bottom) / 2 + 1;
  const int from = h + z;
  if (centre != from)
    FillColour(dc, 2, from < centre ? from : centre, T - 2, from < centre ? centre : from, RGB(0, 0, 255));
  if (HWindow && !::IsWindowEnabled(HWindow)) FillRectBackgroundPattern(dc, 0, 0, W - 1, H - 1);
}

void RVSlider::PaintThumb(HDC dc) {
  if (!DrawThumbImage(dc, kSliderMarks, thumbImage_ + (dragging_ ? 1 : 0))) DrawPlainThumb(dc, dragging_ != 0);
}

// ---- Classes ----------------------------------------------------------------------------

void RegisterSliderClasses(HINSTANCE module) {
  for (const char* name : {"RHSlider", "RVSlider", "RColorSlider"}) {
    WNDCLASSA wc{};
    // A class already registered is left as it is, so calling this again does no harm.
    if (::GetClassInfoA(module, name, &wc)) continue;
    // With this style the second press of a quick pair arrives as a double-click, which the
    // slider's empty handler swallows, so it starts neither a drag nor a jump.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ClasslibInitWindowProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    ::RegisterClassA(&wc);
  }
}
