/*
 * Shows a direction as a hand on a dial and turns pointer positions into whole degrees. The dial's
 * geometry is laid out at setup and on each size change, and both painting and pointing rely on
 * it. Press, move and release each convert the point, store the angle, mirror it into the linked
 * edit and repaint. The parent hears on release alone, while a cancelled drag puts the starting
 * angle back.
 */
#include "rtx/controls/AngleControl.h"

#include <cmath>

#include "platform/Scoped.h"
#include "framework/RNumEdit.h"
#include "rtx/core/FrameworkSettings.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

void AngleDial::Layout(const RECT& c) {
  // The shorter side decides, and the circle sits at the top left: a 41 by 31 client gives radius
  // 15, centre (14, 14) and a dial from 0 to 29.
  const int32_t w = (c.right - c.left) / 2, h = (c.bottom - c.top) / 2;
  radius = w < h ? w : h;
  centreX = c.left + radius - 1;
  centreY = c.top + radius - 1;
  dial = RECT{c.left, c.top, c.left + 2 * radius - 1, c.top + 2 * radius - 1};
}

POINT AngleDial::AngleToPoint(int32_t angle) const {
  // Screen y grows downwards, so the angle is negated to turn counter-clockwise: 90 becomes 270
  // degrees, whose sine of -1 puts the point one radius above the centre.
  const double phi = (360 - angle) * kPi / 180.0;
  return POINT{centreX + int32_t(std::trunc(std::cos(phi) * radius)),
               centreY + int32_t(std::trunc(std::sin(phi) * radius))};
}

int32_t AngleDial::PointToAngle(int32_t x, int32_t y, int32_t minimum, int32_t maximum) const {
  if (x == centreX && y == centreY) return minimum;
  const double dx = x - centreX, dy = y - centreY;
  const double d = std::sqrt(dx * dx + dy * dy);
  double a;
  // Near the vertical axis the cosine is used, elsewhere the sine, so neither inverse is taken
  // close to 1 or -1, where it loses precision. Each covers half a circle; the line after it
  // mirrors the other half.
  if (std::fabs(dx) < d / 2) {
    a = std::acos(dx / d);
    if (y < centreY) a = 2 * kPi - a;
  } else {
    a = std::asin(dy / d);
    if (x < centreX) a = kPi - a;
  }
  // Adding 360 lifts the negative arcsines of points up and to the right; 360 - g then flips to
  // counter-clockwise. A point straight above gives g = 270 and angle 90.
  const int32_t g = (int32_t(std::trunc(a * 180.0 / kPi + 0.5)) + 360) % 360;
  int32_t angle = g == 0 ? 0 : 360 - g;
  // The limits compare numbers, not arcs: with a range of 0 to 90, pointing at 350 gives 90.
  if (angle < minimum) angle = minimum;
  if (angle > maximum) angle = maximum;
  return angle;
}

DEFINE_RESPONSE_TABLE1(RAngleControl, RControl)
  EV_WM_PAINT,
  EV_WM_SIZE,
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONUP,
  EV_WM_MOUSEMOVE,
  CLASSLIB_MSG(WM_CANCELMODE, self_.EvCancelMode(); return 0;),
END_RESPONSE_TABLE;

RAngleControl::RAngleControl(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, nullptr, module), RControl(parent, resourceId, module) {}

void RAngleControl::SetupWindow() {
  RControl::SetupWindow();
  RECT c;
  ::GetClientRect(HWindow, &c);
  dial_.Layout(c);
}

void RAngleControl::TellEdit() {
  // A value the edit already holds is not written again, so an angle that came from the edit is
  // not sent back to it.
  if (edit_ && edit_->GetValue() != angle_) edit_->SetValue(angle_);
}

bool RAngleControl::SetAngle(int angle) {
  // An angle out of range is refused and changes nothing, whereas pointing is clamped to the
  // range.
  if (angle < minimum_ || angle > maximum_) return false;
  angle_ = angle;
  TellEdit();
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
  return true;
}

bool RAngleControl::SetRange(int minimum, int maximum) {
  if (!(minimum < maximum) || minimum < 0 || maximum > 359 || maximum - minimum > 359) return false;
  minimum_ = minimum;
  maximum_ = maximum;
  if (edit_) edit_->SetRange(minimum, maximum);
  return true;
}

bool RAngleControl::SetStyle(int style) {
  if (style < 0 || style > 2) return false;
  if (style == style_) return true;
  style_ = style;
  if (HWindow) ::InvalidateRect(HWindow, nullptr, FALSE);
  return true;
}

void RAngleControl::PaintDial(HDC dc) {
  RECT c;
  ::GetClientRect(HWindow, &c);
  const COLORREF back = ProgramWindowBackground();
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(back));
  ::FillRect(dc, &c, brush.Get());
  const ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT)));
  HGDIOBJ oldPen = ::SelectObject(dc, pen.Get());
  HGDIOBJ oldBrush = ::SelectObject(dc, brush.Get());
  ::Ellipse(dc, dial_.dial.left, dial_.dial.top, dial_.dial.right + 1, dial_.dial.bottom + 1);
  auto hand = [&](POINT p, bool mirrored) {
    ::MoveToEx(dc, dial_.centreX, dial_.centreY, nullptr);
    ::LineTo(dc, p.x, p.y);
    if (mirrored) {
      ::MoveToEx(dc, dial_.centreX, dial_.centreY, nullptr);
      ::LineTo(dc, 2 * dial_.centreX - p.x, 2 * dial_.centreY - p.y);
    }
  };
  hand(dial_.AngleToPoint(angle_), style_ >= 1);
  // The angle may pass 359 here, up to 449; sine and cosine repeat, so AngleToPoint needs no wrap.
  if (style_ == 2) hand(dial_.AngleToPoint(angle_ + 90), true);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

void RAngleControl::EvPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  PaintDial(dc);
  ::EndPaint(HWindow, &ps);
}

void RAngleControl::RepaintNow() {
  // Draws at once instead of waiting for WM_PAINT, so the hand keeps up with the pointer.
  const ScopedGetDC dc(HWindow);
  PaintDial(dc.Get());
}

void RAngleControl::EvSize(UINT, const SIZE&) {
  DefaultProcessing();
  RECT c;
  ::GetClientRect(HWindow, &c);
  dial_.Layout(c);
}

void RAngleControl::EvLButtonDown(UINT, const POINT& p) {
  const RECT& r = dial_.dial;
  if (dragging_ || p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return;
  dragging_ = 1;
  last_ = p;
  // Kept before the press changes the angle, for EvCancelMode to restore.
  startAngle_ = angle_;
  angle_ = dial_.PointToAngle(p.x, p.y, minimum_, maximum_);
  TellEdit();
  ::SetCapture(HWindow);
  RepaintNow();
}

void RAngleControl::EvMouseMove(UINT, const POINT& p) {
  if (!dragging_ || (p.x == last_.x && p.y == last_.y)) return;
  last_ = p;
  angle_ = dial_.PointToAngle(p.x, p.y, minimum_, maximum_);
  TellEdit();
  RepaintNow();
}

void RAngleControl::EvLButtonUp(UINT, const POINT& p) {
  if (!dragging_) return;
  // Cleared before the parent is told, so its handler finds Dragging() false and the final angle
  // in place.
  dragging_ = 0;
  angle_ = dial_.PointToAngle(p.x, p.y, minimum_, maximum_);
  ::ReleaseCapture();
  TellEdit();
  RepaintNow();
  if (HWND parent = ::GetParent(HWindow))
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(HWindow), 0), (LPARAM)HWindow);
}

void RAngleControl::EvCancelMode() {
  if (!dragging_) return;
  dragging_ = 0;
  angle_ = startAngle_;
  TellEdit();
  if (::GetCapture() == HWindow) ::ReleaseCapture();
  ::InvalidateRect(HWindow, nullptr, FALSE);
}

void RegisterAngleControlClass(HINSTANCE module) {
  WNDCLASSA wc{};
  if (::GetClassInfoA(module, "QUORANGLECONTROL", &wc)) return;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ClasslibInitWindowProc;
  wc.hInstance = module;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "QUORANGLECONTROL";
  ::RegisterClassA(&wc);
}
