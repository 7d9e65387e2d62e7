// The retouch build's commit logic: busy, clamp and the delay choice in state bits, ten
// digits read, a quick commit without the delay bit, and a grace period for an emptied
// field before the value comes back.
#include "framework/NumEditCore.h"

const int NumEditCore::kChangeChars = 10;

bool NumEditCore::Busy() const { return (state_ & kBusy) != 0; }
bool NumEditCore::Clamping() const { return (state_ & kClamp) != 0; }
void NumEditCore::SetClamp(bool on) { state_ = on ? (state_ | kClamp) : (state_ & ~kClamp); }
void NumEditCore::SetDelayedCommit(bool on) {
  state_ = on ? (state_ | kDelayedCommit) : (state_ & ~kDelayedCommit);
}
void NumEditCore::SetBusy(bool on) { state_ = on ? (state_ | kBusy) : (state_ & ~kBusy); }

unsigned NumEditCore::ChangeDelay() const {
  return (state_ & kDelayedCommit) ? kCommitDelay : kQuickDelay;
}

// An emptied field waits too, without blocking further typing.
void NumEditCore::FieldEmptied() { Arm(kCommitDelay); }

void NumEditCore::OnTimer() {
  StopTimer();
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
}
