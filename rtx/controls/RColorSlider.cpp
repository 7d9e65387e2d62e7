/*
 * Paints a slider track with a colour ramp, and a button that shows one colour. The ramp's pixels
 * are cached: a new hue empties the cache and the next PaintTrack rebuilds it. The colour button,
 * when framed, draws through RButton, which calls back its PaintFace; otherwise it fills its
 * client area flat.
 */
#include "rtx/controls/RColorSlider.h"

#include "platform/Scoped.h"
#include "rtx/controls/ColourRamp.h"
#include "rtx/core/base/DcDrawing.h"
#include "rtx/core/base/DcPictures.h"

namespace {
constexpr int kInset = 5;  // half the thumb
}

RColorSlider::RColorSlider(int rampType, TWindow* parent, int resourceId) : RHSlider(parent, resourceId), type_(rampType) {}

RColorSlider::RColorSlider(int rampType, TWindow* parent, int id, int x, int y, int w, int h)
    : RHSlider(parent, id, x, y, w, h), type_(rampType) {}

void RColorSlider::SetHue(int hue) {
  if (hue == hue_) return;
  hue_ = hue;
  ramp_.clear();
  if (HWindow) Invalidate(true);
}

void RColorSlider::PaintTrack(HDC dc) {
  RHSlider::PaintTrack(dc);
  if (ramp_.empty()) {
    RECT client;
    ::GetClientRect(HWindow, &client);
    rampWidth_ = client.right - 2 * kInset;
    rampHeight_ = thumb_.top - 4;
    // ramp_ is still empty here, so a later paint with more room tries again.
    if (rampWidth_ <= 0 || rampHeight_ <= 0) return;
    // Rows are padded to a multiple of 4 bytes: 101 pixels take 303 bytes, rounded up to 304.
    const int rowBytes = (rampWidth_ * 3 + 3) & ~3;
    ramp_.assign(size_t(rowBytes) * rampHeight_, 0);
    BuildColorRamp(ramp_.data(), rampWidth_, rampHeight_, rowBytes, type_, hue_);
    ++builds_;
  }
  if (!::IsWindowEnabled(HWindow)) return;
  DrawRgbRows(dc, kInset, 2, rampWidth_, rampHeight_, ramp_.data());
}

RsampleColor::RsampleColor(TWindow* parent, int resourceId, COLORREF colour)
    : RButton(parent, resourceId), colour_(colour) {}

RsampleColor::RsampleColor(TWindow* parent, int id, COLORREF colour, int x, int y, int w, int h)
    : RButton(parent, id, "", x, y, w, h), colour_(colour) {
  Attr.Style = (Attr.Style & ~WS_GROUP) | BS_OWNERDRAW;
}

void RsampleColor::SetColor(COLORREF colour) {
  colour_ = colour;
  // No erase is needed, as both ways of drawing fill the whole client area.
  if (HWindow) ::InvalidateRect(HWindow, nullptr, false);
}

void RsampleColor::ODADrawEntire(DRAWITEMSTRUCT& dis) {
  if (framed) {
    RButton::ODADrawEntire(dis);
    return;
  }
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour_));
  ::FillRect(dis.hDC, &client, brush.Get());
}

void RsampleColor::ODAFocus(DRAWITEMSTRUCT& dis) {
  if (framed) RButton::ODAFocus(dis);
}

void RsampleColor::ODASelect(DRAWITEMSTRUCT& dis) {
  if (framed) RButton::ODASelect(dis);
  else ODADrawEntire(dis);
}

void RsampleColor::PaintFace(HDC dc, const RECT& face) {
  // The margin of 2 keeps the default frame, already drawn on the face's edge, from being painted
  // over.
  RECT r = face;
  ::InflateRect(&r, -2, -2);
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(colour_));
  ::FillRect(dc, &r, brush.Get());
}
