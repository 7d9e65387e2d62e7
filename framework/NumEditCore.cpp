#include "framework/NumEditCore.h"

#ifdef FRAMEWORK_ALBUM_BUILD
// The album program keeps busy and clamp in fields of their own and reads fewer digits.
bool NumEditCore::Busy() const { return busy_; }
bool NumEditCore::Clamping() const { return clamp_; }
void NumEditCore::SetClamp(bool on) { clamp_ = on; }
void NumEditCore::SetDelayedCommit(bool) {}
void NumEditCore::SetBusy(bool on) { busy_ = on; }
static constexpr int kChangeChars = 4;
#else
bool NumEditCore::Busy() const { return (state_ & kBusy) != 0; }
bool NumEditCore::Clamping() const { return (state_ & kClamp) != 0; }
void NumEditCore::SetClamp(bool on) { state_ = on ? (state_ | kClamp) : (state_ & ~kClamp); }
void NumEditCore::SetDelayedCommit(bool on) {
  state_ = on ? (state_ | kDelayedCommit) : (state_ & ~kDelayedCommit);
}
void NumEditCore::SetBusy(bool on) { state_ = on ? (state_ | kBusy) : (state_ & ~kBusy); }
static constexpr int kChangeChars = 10;
#endif

void NumEditCore::Arm(unsigned milliseconds) {
  StopTimer();
  host_.ArmTimer(milliseconds);
  timer_ = kTimerId;
}

void NumEditCore::StopTimer() {
  if (timer_ == 0) return;
  host_.KillTimer();
  timer_ = 0;
}

void NumEditCore::SetValue(int value) {
  if (Busy()) return;
  SetBusy(true);
  value_ = value;
  host_.WriteText(host_.FormatValue(value));
  host_.MoveLinked(value);
  SetBusy(false);
}

void NumEditCore::SetRange(int minimum, int maximum) {
  if (Busy()) return;
  SetBusy(true);
  minimum_ = minimum;
  maximum_ = maximum;
  host_.ApplyValidatorRange(minimum, maximum);
  host_.RangeLinked(minimum, maximum);
  SetBusy(false);
}

// A change that differs from the value starts the pause; changes inside it are not looked
// at (the text is read when the timer fires).
void NumEditCore::OnTextChanged() {
  if (Busy()) return;
  const std::string text = host_.ReadText(kChangeChars);
  if (!text.empty()) {
    if (host_.ParseValue(text) == value_) return;
    SetBusy(true);
#ifdef FRAMEWORK_ALBUM_BUILD
    Arm(kCommitDelay);
#else
    Arm((state_ & kDelayedCommit) ? kCommitDelay : kQuickDelay);
#endif
    return;
  }
#ifndef FRAMEWORK_ALBUM_BUILD
  // An emptied field waits too, without blocking further typing.
  Arm(kCommitDelay);
#endif
}

void NumEditCore::OnTimer() {
  StopTimer();
#ifdef FRAMEWORK_ALBUM_BUILD
  CommitText(clamp_);
#else
  const std::string text = host_.ReadText(10);
  if (!text.empty()) {
    CommitText(Clamping());
    return;
  }
  if (!(state_ & kGraceUsed)) {
    // The user emptied the field: 2.7 more seconds to type a new value.
    SetBusy(true);
    Arm(kGraceDelay);
    state_ |= kGraceUsed;
    return;
  }
  state_ &= ~kGraceUsed;
  SetBusy(true);
  host_.WriteText(host_.FormatValue(value_));
  SetBusy(false);
#endif
}

void NumEditCore::CommitText(bool clamp) {
  SetBusy(true);
  int v = host_.ParseValue(host_.ReadText(14));
  if (v != value_) {
    if (clamp) {
      const int clamped = v < minimum_ ? minimum_ : (v > maximum_ ? maximum_ : v);
      if (clamped != v) {
        v = clamped;
        host_.WriteText(host_.FormatValue(v));
      }
    }
    if (v >= minimum_ && v <= maximum_) {
      value_ = v;
      if (host_.HasSlider()) {
        host_.MoveLinked(v);
        host_.SliderReleasedAt(v);
      } else {
        SetBusy(false);
        host_.AnnounceCommand(v);
      }
    }
  }
  SetBusy(false);
}
