/*
 * Makes a gadget act as a push button for either mouse button. A press captures the mouse and
 * draws the item down, and moves while it is held follow whether the pointer is over the item. The
 * release gives up the capture, raises the item and reports the click to the pane or to
 * RightClicked.
 */
#include "framework/RDocItem.h"

#include "framework/RDocPane.h"
#include "platform/classlib/TDC.h"
#include "platform/classlib/TGadgetWindow.h"
#include "platform/classlib/TGdiObject.h"

RDocItem::RDocItem(RDocPane* pane, int id)
    : TGadget(id, Plain),
      pane_(pane),
      view_(pane ? pane->GetView() : nullptr),
      document_(pane ? pane->GetDocument() : nullptr) {
  SetShrinkWrap(false, false);
  TrackMouse = true;
}

void RDocItem::SetPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  Invalidate(true);
}

void RDocItem::Invalidate(bool updateNow) {
  TGadget::Invalidate(true);
  // The flag chooses between painting at once and waiting for the next paint message; the
  // invalidation itself is the same either way.
  if (updateNow) Update();
}

void RDocItem::PaintFace(TDC& dc) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  ::FillRect(dc, &r, face);
}

void RDocItem::Paint(TDC& dc) {
  PaintFace(dc);
  BorderStyle = pressed_ ? ButtonDn : ButtonUp;
  PaintBorder(dc);
}

void RDocItem::LButtonDown(UINT, const TPoint&) {
  // While one button is held, a press of the other is ignored, so only one click is ever in
  // progress.
  if (leftHeld_ || rightHeld_) return;
  leftHeld_ = true;
  if (Window) Window->GadgetSetCapture(*this);
  SetPressed(true);
}

void RDocItem::RButtonDown(UINT, const TPoint&) {
  if (leftHeld_ || rightHeld_) return;
  rightHeld_ = true;
  if (Window) Window->GadgetSetCapture(*this);
  SetPressed(true);
}

void RDocItem::MouseMove(UINT, const TPoint& p) {
  if (!leftHeld_ && !rightHeld_) return;
  SetPressed(PtIn(p));
}

void RDocItem::LButtonUp(UINT, const TPoint&) {
  if (!leftHeld_) return;
  leftHeld_ = false;
  if (Window) Window->GadgetReleaseCapture(*this);
  // MouseMove clears pressed_ when the pointer leaves the item, so releasing outside cancels the
  // click.
  if (!pressed_) return;
  SetPressed(false);
  if (pane_) pane_->ItemClicked(GetId());
}

void RDocItem::RButtonUp(UINT modKeys, const TPoint& p) {
  if (!rightHeld_) return;
  rightHeld_ = false;
  if (Window) Window->GadgetReleaseCapture(*this);
  SetPressed(false);
  if (PtIn(p)) RightClicked(modKeys, p);
}
