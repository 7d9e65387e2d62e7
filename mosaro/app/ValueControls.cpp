/*
 * Keeps an edit, a spin button and a slider on one integer, which the edit holds. Once the edit
 * has a window, a change goes through its text: EN_UPDATE leads to EnUpdate, which checks the
 * number, stores it and passes it to the partners. Scroll codes the parent hands back open a
 * change with BeginChange, and SB_ENDSCROLL closes it with Commit, which notifies the parent. The
 * windows should exist before Couple joins them, as it works on their handles.
 */
#include "mosaro/app/ValueControls.h"

#include <cstdlib>
#include <string>

namespace mosaro {

// A scroll notification the parent hands on to the control it came from.
#define MOSARO_SCROLL_AT_CHILD(code) \
  CLASSLIB_ENTRY(NotifyAtChild, WM_COMMAND, 0, code, self_.Scrolled(LOWORD(wp_)); return 0;)
// The codes share one handler, which tells them apart by the low word of wParam. SB_ENDSCROLL must
// stay in the list, as Scrolled calls Commit on that code alone.
#define MOSARO_SCROLL_CODES                                                                     \
  MOSARO_SCROLL_AT_CHILD(SB_LINEUP), MOSARO_SCROLL_AT_CHILD(SB_LINEDOWN),                       \
      MOSARO_SCROLL_AT_CHILD(SB_PAGEUP), MOSARO_SCROLL_AT_CHILD(SB_PAGEDOWN),                   \
      MOSARO_SCROLL_AT_CHILD(SB_THUMBPOSITION), MOSARO_SCROLL_AT_CHILD(SB_THUMBTRACK),           \
      MOSARO_SCROLL_AT_CHILD(SB_TOP), MOSARO_SCROLL_AT_CHILD(SB_BOTTOM), MOSARO_SCROLL_AT_CHILD(SB_ENDSCROLL)

DEFINE_RESPONSE_TABLE1(CSpinEditCtrl, CEdit)
  EV_NOTIFY_AT_CHILD(EN_UPDATE, EnUpdate),
END_RESPONSE_TABLE;

CSpinEditCtrl::CSpinEditCtrl(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent, nullptr, nullptr), CEdit(parent, id, "0", x, y, w, h) {
  // Read-only: the user changes the number through the spin or the slider, not by typing.
  Attr.Style = WS_CHILD | WS_VISIBLE | ES_CENTER | ES_READONLY | ES_AUTOHSCROLL;
  Attr.ExStyle |= WS_EX_STATICEDGE;
}

CSpinEditCtrl::CSpinEditCtrl(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), CEdit(parent, resourceId) {}

bool CSpinEditCtrl::Couple(TWindow* spin, TWindow* slider) {
  auto* s = dynamic_cast<CSpinEditButton*>(spin);
  auto* v = dynamic_cast<CValueSliderCtrl*>(slider);
  // Tested before anything is touched, so a partner of the wrong class leaves all three as they
  // were. A null partner is simply left out.
  if ((spin && !s) || (slider && !v)) return false;
  SetValue(value_);
  if (s) {
    spin_ = s;
    s->SetBuddy(HWindow);
    // Range before position: the control clips a position to the range it has at that moment, so
    // 500 would be lost under a smaller one.
    s->SetRange(min_, max_);
    s->SetPos32(value_);
    s->SetBase(10);
  }
  if (v) {
    slider_ = v;
    v->Bind(this);
    v->SetRange(min_, max_);
    v->SetPos(value_);
  }
  return true;
}

bool CSpinEditCtrl::SetRange(int minimum, int maximum) {
  // The span is limited as well as the ends: for a limit L, 0 to L is taken, but -L to L spans 2L
  // and is refused.
  if (maximum < minimum || minimum < -kLimit || maximum > kLimit || maximum - minimum > kLimit) return false;
  min_ = minimum;
  max_ = maximum;
  if (spin_) spin_->SetRange(minimum, maximum);
  if (slider_) slider_->SetRange(minimum, maximum);
  // The new limits are already stored, as SetValue tests against them: a value of 80 under a new
  // range of 0 to 50 becomes 50.
  if (value_ < min_) SetValue(min_);
  else if (value_ > max_) SetValue(max_);
  return true;
}

bool CSpinEditCtrl::SetValue(int value) {
  // Refused, not clipped; the old value stays.
  if (value < min_ || value > max_) return false;
  if (!HWindow) {
    value_ = value;
    return true;
  }
  char text[16] = {};
  GetWindowText(text, sizeof text);
  // The text must agree too before the work is skipped. An empty text also reads as 0 with atoi,
  // so text[0] makes sure that a 0 is really written.
  if (value == value_ && std::atoi(text) == value && text[0]) return true;
  SetWindowText(std::to_string(value).c_str());
  // The edit reports its new text with EN_UPDATE; where it did not, take it here.
  if (value_ != value) EnUpdate();
  return true;
}

void CSpinEditCtrl::EnUpdate() {
  char text[16] = {};
  GetWindowText(text, sizeof text);
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // Text without a leading number or outside the range is ignored and the last good value stays.
  if (end == text || parsed < min_ || parsed > max_) return;
  const int value = static_cast<int>(parsed);
  // Ends the circle: setting the spin makes it write the edit's text, which comes back here with
  // the value already stored. So value_ must be set before the partners are told.
  if (value == value_) return;
  value_ = value;
  if (spin_ && spin_->HWindow && spin_->GetPos32() != value) spin_->SetPos32(value);
  if (slider_ && slider_->HWindow && slider_->GetPos() != value) slider_->SetPos(value);
}

void CSpinEditCtrl::Commit() {
  if (!changing_) return;
  // Cleared before the message goes out, since the parent's handler runs inside SendMessage and
  // may come back to this control.
  changing_ = false;
  if (Parent && Parent->HWindow)
    ::SendMessageA(Parent->HWindow, WM_COMMAND, MAKEWPARAM(Attr.Id, kValueChanged), reinterpret_cast<LPARAM>(HWindow));
}

DEFINE_RESPONSE_TABLE1(CSpinEditButton, CSpinButtonCtrl)
  MOSARO_SCROLL_CODES,
END_RESPONSE_TABLE;

CSpinEditButton::CSpinEditButton(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent, nullptr, nullptr), CSpinButtonCtrl(parent, id, x, y, w, h) {
  // UDS_SETBUDDYINT is what carries a spin step into the edit: Scrolled itself passes no number
  // on.
  Attr.Style = WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_ALIGNRIGHT;
}

CSpinEditButton::CSpinEditButton(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), CSpinButtonCtrl(parent, resourceId) {}

void CSpinEditButton::Scrolled(UINT code) {
  // The edit is looked up through the buddy handle, so a spin that is not coupled yet does nothing
  // here.
  auto* edit = dynamic_cast<CSpinEditCtrl*>(GetWindowPtr(GetBuddy()));
  if (!edit) return;
  // The spin writes the buddy's text itself, which reaches the edit as a text change.
  if (code < SB_ENDSCROLL) edit->BeginChange();
  else if (code == SB_ENDSCROLL) edit->Commit();
}

DEFINE_RESPONSE_TABLE1(CValueSliderCtrl, CSliderCtrl)
  MOSARO_SCROLL_CODES,
END_RESPONSE_TABLE;

CValueSliderCtrl::CValueSliderCtrl(TWindow* parent, int id, int x, int y, int w, int h)
    : TWindow(parent, nullptr, nullptr), CSliderCtrl(parent, id, x, y, w, h, false) {
  Attr.Style |= TBS_AUTOTICKS | TBS_FIXEDLENGTH;
}

CValueSliderCtrl::CValueSliderCtrl(TWindow* parent, int resourceId)
    : TWindow(parent, nullptr, nullptr), CSliderCtrl(parent, resourceId) {}

bool CValueSliderCtrl::Bind(TWindow* edit) {
  auto* e = dynamic_cast<CSpinEditCtrl*>(edit);
  if (!e) return false;
  edit_ = e;
  return true;
}

void CValueSliderCtrl::Scrolled(UINT code) {
  if (!edit_) return;
  // Line steps and the dragged thumb move the value as they go; page steps and jumps
  // only when the movement ends.
  if (code == SB_LINEUP || code == SB_LINEDOWN || code == SB_THUMBTRACK || code == SB_ENDSCROLL) {
    // At the end of a movement the value is set before Commit, so the parent finds the final
    // number. A page step from 10 to 20 first only opens the change; SB_ENDSCROLL then sets 20 and
    // reports it.
    const int position = GetPos();
    if (position != edit_->GetValue()) edit_->SetValue(position);
  }
  if (code < SB_ENDSCROLL) edit_->BeginChange();
  else if (code == SB_ENDSCROLL) edit_->Commit();
}

}  // namespace mosaro
