/*
 * Draws a ruler along one edge of a pane, with a mark that can be moved without repainting the
 * rest. Measure must run first, and again when the view's zoom, position or unit changes, because
 * it stores the origin, zoom, resolution and tick steps that ValueAt, PaneAt and Paint work from.
 * Paint walks the values one minor step at a time, and the horizontal ruler then adds the unit
 * box, from which the hit area is derived. The mark is drawn by inverting, so drawing and erasing
 * must stay paired.
 */
#include "framework/PaneRuler.h"

#include <algorithm>
#include <string>

#include "framework/FrameworkHost.h"
#include "framework/RDocPane.h"
#include "framework/RDocView.h"
#include "framework/SharedFont.h"
#include "platform/Scoped.h"

namespace {

SharedFont gRulerFont(10, "ＭＳ ゴシック");
SharedFont gVerticalRulerFont(10, "ＭＳ ゴシック", 900);

// The grey scheme is tested first, here and in the next two functions, so it wins when the host
// reports both schemes.
COLORREF SchemeBackground() {
  if (GetFrameworkHost().GreyScheme()) return kGreySurround;
  if (GetFrameworkHost().DarkScheme()) return RGB(0, 0, 0);
  return GetSysColor(COLOR_BTNFACE);
}

COLORREF SchemeText() {
  if (GetFrameworkHost().GreyScheme()) return RGB(0, 0, 0);
  if (GetFrameworkHost().DarkScheme()) return RGB(0xC0, 0xC0, 0xC0);
  return GetSysColor(COLOR_BTNTEXT);
}

COLORREF SchemePen() {
  if (GetFrameworkHost().GreyScheme()) return RGB(0, 0, 0);
  if (GetFrameworkHost().DarkScheme()) return RGB(0xC0, 0xC0, 0xC0);
  return GetSysColor(COLOR_WINDOWFRAME);
}

}  // namespace

HFONT PaneRuler::RulerFont() { return gRulerFont.Get(); }
HFONT PaneRuler::VerticalRulerFont() { return gVerticalRulerFont.Get(); }

PaneRuler::PaneRuler(RDocPane* pane, bool horizontal) : pane_(pane), horizontal_(horizontal) {
  rect_.SetEmpty();
  unitBox_.SetEmpty();
}

void PaneRuler::Clear() {
  rect_.SetEmpty();
  mark_ = kNoMark;
}

// Without a usable view or resolution the former measurements stay. A zoom of zero or less is
// stored all the same, which makes Paint draw nothing.
void PaneRuler::Measure() {
  RDocView* view = pane_ ? pane_->GetView() : nullptr;
  if (!view || !view->GetHandle()) return;
  const int resolution = view->GetResolution(horizontal_);
  if (resolution <= 0) return;
  zoom_ = view->GetZoom();
  resolution_ = resolution;
  // A zero width makes PaintUnitBox measure the unit name again. Nothing else resets it, so a new
  // unit needs a Measure before the next Paint.
  labelSize_ = SIZE{0, 0};
  TRect v = pane_->GetVisibleRect();
  ::MapWindowPoints(view->GetHandle(), pane_->GetHandle(), (POINT*)&v, 2);
  visible_ = v;
  // The picture origin in pane coordinates.
  POINT origin{0, 0};
  ::MapWindowPoints(view->GetHandle(), pane_->GetHandle(), &origin, 1);
  originX_ = origin.x;
  originY_ = origin.y;
  if (zoom_ <= 0) return;
  const int d = SmallestTickDistance(zoom_, GetFrameworkHost().RulerUnit(), resolution_);
  steps_ = ChooseRulerSteps(d);
}

// Works relative to the picture origin stored by Measure; PaneAt adds back the origin that is
// subtracted here.
int PaneRuler::ValueAt(int paneCoord, int unit) const {
  const int origin = horizontal_ ? originX_ : originY_;
  return (int)PaneToRulerValue(paneCoord - origin, zoom_, unit, resolution_);
}

int PaneRuler::PaneAt(long long value, int unit) const {
  const int origin = horizontal_ ? originX_ : originY_;
  return origin + (int)RulerValueToPane(value, zoom_, unit, resolution_);
}

// Follows the box as last painted, so it means nothing before the first Paint of a horizontal
// ruler.
TRect PaneRuler::UnitHitArea() const {
  return TRect(unitBox_.left - 2, unitBox_.top - 2, unitBox_.right + 3, unitBox_.bottom + 3);
}

void PaneRuler::Paint(HDC dc, const RECT& update) {
  // A minor step of zero would divide by zero in the rounding below and keep the loop from
  // advancing.
  if (zoom_ <= 0 || rect_.IsEmpty() || steps_.minor <= 0) return;
  FrameworkHost& host = GetFrameworkHost();
  const int unit = host.RulerUnit();
  ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, host.DarkScheme() && !host.GreyScheme()
                                                        ? RGB(0xC0, 0xC0, 0xC0)
                                                        : GetSysColor(COLOR_WINDOWFRAME)));
  ScopedSelectObject selectPen(dc, pen.Get());
  ScopedSelectObject selectFont(dc, horizontal_ ? RulerFont() : VerticalRulerFont());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, SchemeText());
  // The clip covers ticks and labels only. It is lifted before the unit box, whose band may reach
  // past the right end of rect_.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);

  const int major = steps_.Major();
  const int back = 16 * steps_.perMajor;  // labels reaching into the update rectangle
  const int lowPane = (horizontal_ ? update.left : update.top) - back;
  const int highPane = horizontal_ ? update.right : update.bottom;
  long long v = ValueAt(lowPane, unit);
  // Rounds down to a multiple of the minor step, also before the origin, where % gives a negative
  // remainder: with a step of 5, -7 becomes -10.
  v -= ((v % steps_.minor) + steps_.minor) % steps_.minor;
  const long long end = ValueAt(highPane, unit);
  for (; v <= end; v += steps_.minor) {
    const int at = PaneAt(v, unit);
    const bool isMajor = v % major == 0;
    const int len = isMajor ? majorTick_ : minorTick_;
    if (horizontal_) {
      if (at < rect_.left || at >= rect_.right) continue;
      ::MoveToEx(dc, at, rect_.bottom - 1, nullptr);
      ::LineTo(dc, at, rect_.bottom - 1 - len);
    } else {
      if (at < rect_.top || at >= rect_.bottom) continue;
      ::MoveToEx(dc, rect_.right - 1, at, nullptr);
      ::LineTo(dc, rect_.right - 1 - len, at);
    }
    if (!isMajor) continue;
    const std::string label = RulerLabel(v, unit, major);
    if (horizontal_) {
      ::SetTextAlign(dc, TA_LEFT | TA_TOP);
      ::TextOutA(dc, at + 3, rect_.top + 1, label.c_str(), (int)label.size());
    } else {
      // Turned text runs upwards from its reference point.
      ::SetTextAlign(dc, TA_RIGHT | TA_TOP);
      ::TextOutA(dc, rect_.left + 1, at + 3, label.c_str(), (int)label.size());
    }
  }
  ::RestoreDC(dc, saved);
  if (horizontal_) PaintUnitBox(dc, unit);
  // The mark comes last so that it inverts the finished ruler.
  if (!GetFrameworkHost().OneShotMode()) DrawMark(dc);
}

void PaneRuler::PaintUnitBox(HDC dc, int unit) {
  const char* name = RulerUnitName(unit);
  const int len = lstrlenA(name);
  // Relies on the ruler font that Paint has selected into the DC.
  if (labelSize_.cx == 0) ::GetTextExtentPoint32A(dc, name, len, &labelSize_);
  int right = rect_.right - 7;
  // If there is room beyond the ruler's end, the box moves into it to keep clear of the last
  // label, but not past the limit by more than its margin allows. With 20 pixels of room, a label
  // of 25 and a name of 30, the shift is min(20, 64) = 20.
  if (rect_.right < rightLimit_) {
    SIZE major{};
    const std::string label = RulerLabel(ValueAt(visible_.right, unit), unit, steps_.Major());
    ::GetTextExtentPoint32A(dc, label.c_str(), (int)label.size(), &major);
    right += std::min<int>(rightLimit_ - rect_.right, major.cx + labelSize_.cx + 9);
  }
  const int top = rect_.top + 1;
  const int bottom = std::min<int>(top + labelSize_.cy, rect_.bottom - 2);
  unitBox_ = TRect(right - labelSize_.cx, top, right, bottom);
  const TRect hit = UnitHitArea();
  // The fill wipes out ticks and labels under the box, so the box has to be painted after them.
  RECT band{hit.left - 1, hit.top, rect_.right + 50, hit.bottom};
  {
    ScopedGdiObject<HBRUSH> back(::CreateSolidBrush(SchemeBackground()));
    ::FillRect(dc, &band, back.Get());
  }
  {
    ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, SchemePen()));
    ScopedSelectObject select(dc, pen.Get());
    ::MoveToEx(dc, hit.right - 1, hit.top, nullptr);
    ::LineTo(dc, hit.right - 1, hit.bottom - 1);
    ::LineTo(dc, hit.left - 1, hit.bottom - 1);
  }
  ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::ExtTextOutA(dc, unitBox_.left, unitBox_.top, ETO_CLIPPED, &unitBox_, name, len, nullptr);
}

void PaneRuler::DrawMark(HDC dc) {
  if (mark_ == kNoMark || rect_.IsEmpty()) return;
  // Inverting ignores the pen's colour, and a second call at the same place brings the old pixels
  // back.
  const int oldRop = ::SetROP2(dc, R2_NOT);
  {
    ScopedGdiObject<HPEN> pen(::CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME)));
    ScopedSelectObject select(dc, pen.Get());
    if (horizontal_) {
      ::MoveToEx(dc, mark_, rect_.top, nullptr);
      ::LineTo(dc, mark_, rect_.bottom);
    } else {
      ::MoveToEx(dc, rect_.left, mark_, nullptr);
      ::LineTo(dc, rect_.right, mark_);
    }
  }
  ::SetROP2(dc, oldRop);
}

void PaneRuler::MoveMark(int position) {
  const int origin = horizontal_ ? originX_ : originY_;
  // The kNoMark value is passed on unshifted, as adding the origin would turn it into an ordinary
  // position. Position 100 with the origin at 21 gives 121.
  const int mark = position == kNoMark ? kNoMark : position + origin;
  // Without a window the mark is only stored, and a later Paint draws it.
  if (!pane_ || !pane_->GetHandle()) {
    mark_ = mark;
    return;
  }
  ScopedGetDC dc(pane_->GetHandle());
  const bool draw = dc && !GetFrameworkHost().OneShotMode() && !rect_.IsEmpty();
  if (draw) DrawMark(dc.Get());  // inverting: drawing again erases
  // Changes only after the old line is erased, because DrawMark knows no position but the current
  // one.
  mark_ = mark;
  if (draw) DrawMark(dc.Get());
}
