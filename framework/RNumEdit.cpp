/*
 * Puts a number field's logic, held in core_, onto a Windows edit control. Change and timer
 * messages go into core_, which reaches the control, its timer, the linked controls and the parent
 * through the host methods below. Those that touch a window check its handle first, so they do
 * nothing before creation.
 */
#include "framework/RNumEdit.h"

#include <commctrl.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "framework/FrameworkIds.h"
#include "platform/classlib/TValidator.h"

DEFINE_RESPONSE_TABLE1(RNumEdit, TEdit)
  EV_WM_TIMER,
  EV_NOTIFY_AT_CHILD(EN_CHANGE, EvChange),
END_RESPONSE_TABLE;

RNumEdit::RNumEdit(TWindow* parent, int resourceId, TModule* module)
    : TEdit(parent, resourceId, 0, module), core_(*this) {}

RNumEdit::RNumEdit(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TEdit(parent, id, "", x, y, w, h, 0, false, module), core_(*this) {}

RNumEdit::~RNumEdit() {
  core_.StopTimer();
  // The slider may still hold the pointer AttachSlider gave it, so it is told to drop it.
  if (slider_) slider_->ForgetNumEdit(this);
}

std::string RNumEdit::FormatValue(int value) { return std::to_string(value); }

int ParseWholeNumber(const char* text) {
  // Reading into 64 bits lets the checks below see the real size: 4294967346 becomes INT_MAX,
  // where a plain cast to int would give 50.
  const long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return (int)v;
}

int RNumEdit::ParseValue(const std::string& text) { return ParseWholeNumber(text.c_str()); }

void RNumEdit::MakeValidator() {
  SetValidator(new TRangeValidator(core_.Minimum(), core_.Maximum()));
}

void RNumEdit::AttachUpDown(TWindow* upDown) {
  if (!upDown_) upDown_ = upDown;
}

void RNumEdit::AttachSlider(NumEditSlider* slider) {
  if (slider_ || !slider) return;
  slider_ = slider;
  slider->AttachNumEdit(this);
}

void RNumEdit::EvTimer(UINT) { core_.OnTimer(); }
void RNumEdit::EvChange() { core_.OnTextChanged(); }

std::string RNumEdit::ReadText(int maxChars) {
  if (!GetHandle()) return std::string();
  // Room for 31 characters and the terminator, however many maxChars asks for.
  char buf[32] = {};
  ::GetWindowTextA(GetHandle(), buf, maxChars + 1 < (int)sizeof buf ? maxChars + 1 : (int)sizeof buf);
  return buf;
}

void RNumEdit::WriteText(const std::string& text) {
  if (GetHandle()) ::SetWindowTextA(GetHandle(), text.c_str());
}

void RNumEdit::ArmTimer(unsigned milliseconds) {
  // Setting the same timer id again replaces the running timer, so the full pause starts over.
  if (GetHandle()) ::SetTimer(GetHandle(), NumEditCore::kTimerId, milliseconds, nullptr);
}

void RNumEdit::KillTimer() {
  if (GetHandle()) ::KillTimer(GetHandle(), NumEditCore::kTimerId);
}

// The arguments are ignored and the limits read back from core_, so core_ must hold the new range
// before it calls this.
void RNumEdit::ApplyValidatorRange(int, int) { MakeValidator(); }

bool RNumEdit::HasSlider() {
  return slider_ != nullptr;
}

void RNumEdit::MoveLinked(int value) {
  if (slider_) slider_->SetPosition(value, true);
  if (upDown_ && upDown_->GetHandle()) ::SendMessageA(upDown_->GetHandle(), UDM_SETPOS32, 0, value);
}

void RNumEdit::RangeLinked(int minimum, int maximum) {
  if (slider_) slider_->SetRange(minimum, maximum, true);
  if (upDown_ && upDown_->GetHandle()) {
    ::SendMessageA(upDown_->GetHandle(), UDM_SETRANGE32, minimum, maximum);
  }
}

void RNumEdit::SliderReleasedAt(int value) {
  if (slider_) slider_->ScrollAction(4, value);
}

void RNumEdit::AnnounceCommand(int) {
  HWND parent = GetHandle() ? ::GetParent(GetHandle()) : nullptr;
  if (parent) {
    ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetId(), kNumEditCommitted),
                   (LPARAM)GetHandle());
  }
}
