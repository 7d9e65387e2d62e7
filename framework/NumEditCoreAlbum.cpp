// The album build's commit logic: busy and clamp in fields of their own, four digits read,
// always the full pause, and an emptied field left alone.
#include "framework/NumEditCore.h"

const int NumEditCore::kChangeChars = 4;

bool NumEditCore::Busy() const { return busy_; }
bool NumEditCore::Clamping() const { return clamp_; }
void NumEditCore::SetClamp(bool on) { clamp_ = on; }
void NumEditCore::SetDelayedCommit(bool) {}
void NumEditCore::SetBusy(bool on) { busy_ = on; }

unsigned NumEditCore::ChangeDelay() const { return kCommitDelay; }

void NumEditCore::FieldEmptied() {}

void NumEditCore::OnTimer() {
  StopTimer();
  CommitText(clamp_);
}
