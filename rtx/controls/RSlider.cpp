#include "rtx/controls/RSlider.h"

#include <commctrl.h>

#include "framework/RNumEdit.h"

RSlider::RSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : RControl(parent, id, nullptr, x, y, w, h, module) {
  Attr.Style |= WS_TABSTOP | TBS_HORZ | TBS_NOTICKS;
}

RSlider::RSlider(TWindow* parent, int resourceId, TModule* module)
    : RControl(parent, resourceId, module) {}

RSlider::~RSlider() {
  if (edit_) edit_->ForgetSlider();
}

const char* RSlider::GetClassName() { return TRACKBAR_CLASSA; }

void RSlider::SetupWindow() {
  RControl::SetupWindow();
  SendMessage(TBM_SETRANGEMIN, FALSE, minimum_);
  SendMessage(TBM_SETRANGEMAX, TRUE, maximum_);
  SendMessage(TBM_SETPOS, TRUE, position_);
}

void RSlider::SetRange(int minimum, int maximum, bool redraw) {
  minimum_ = minimum;
  maximum_ = maximum;
  if (GetHandle()) {
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
  }
}

void RSlider::SetPosition(int position, bool redraw) {
  position_ = position;
  if (GetHandle()) SendMessage(TBM_SETPOS, redraw, position);
}

void RSlider::ScrollAction(int code, int position) {
  HWND parent = GetHandle() ? ::GetParent(GetHandle()) : nullptr;
  if (parent) ::SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(code, position), (LPARAM)GetHandle());
}

void RSlider::AttachNumEdit(RNumEdit* edit) {
  if (edit_ || !edit) return;
  edit_ = edit;
  edit->AttachSlider(this);
}

void RSlider::ForgetNumEdit(RNumEdit* edit) {
  if (edit_ == edit) edit_ = nullptr;
}
