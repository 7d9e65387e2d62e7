/*
 * Moves values between the typed text, the stored number and the linked controls. The busy state
 * ties the methods together: while it is set, SetValue, SetRange and OnTextChanged return at once,
 * so text written here does not come back as a typed change.
 */
#include "framework/NumEditCore.h"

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
    // Busy stays set through the whole pause until CommitText clears it.
    SetBusy(true);
    Arm(ChangeDelay());
    return;
  }
  FieldEmptied();
}

void NumEditCore::CommitText(bool clamp) {
  SetBusy(true);
  int v = host_.ParseValue(host_.ReadText(14));
  if (v != value_) {
    if (clamp) {
      // With a range of 0 to 100, a typed 250 becomes 100 and the field is rewritten.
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
        // Cleared before the announcement so that its receiver can call SetValue or SetRange with
        // effect.
        SetBusy(false);
        host_.AnnounceCommand(v);
      }
    }
  }
  SetBusy(false);
}
