// Progress and cancel polling: the Esc key and the left button cancel a long run; the
// progress display is told a position made from the work counters.
#include "mosaro/engine/VkCore.h"

namespace {

// The system's key state in the reader's calling convention (they differ in 32 bits).
SHORT AsyncKeyState(int virtualKey) { return ::GetAsyncKeyState(virtualKey); }

}  // namespace

int CVkCore::ResetProgress() {
  for (int32_t& c : counters) c = 0;
  lastPosition = 0;
  return 0;
}

int CVkCore::PollProgress() {
  if (progressState == 0) return 0;
  if (progressState == -1) return 1;
  KeyStateReader read = keyReader_ ? keyReader_ : AsyncKeyState;
  // Only a key held down now counts: the "pressed since the last call" bit also reports
  // presses made in other programs before this run began (an Esc that closed the album
  // program's dialog would otherwise ask at once whether to stop).
  int key = 0;
  if (read(VK_LBUTTON) & 0x8000) key |= 1;
  if (read(VK_ESCAPE) & 0x8000) key |= 27;
  if (progressState == 1) {
    if (key) progressState = -1;
    return key;
  }
  if (progressState != 2) return 0;
  int64_t sum = 0;
  for (int32_t c : counters) sum += c;
  int position = (int)(sum % 20735);
  if (position <= 0) {
    counters[7] += 200;
    position += 200;
  }
  position = vk::Clamp(position, 1, 20735);
  if (key == 0 && position == lastPosition) return 0;
  lastPosition = position;
  int answer = callback ? callback->StepProgress(key, position) : 2;
  progressState = answer;
  if (answer == -2 && key) progressState = -1;
  return key;
}

void CVkCore::UpdateViews(CView* sender, LPARAM hint, CObject* object) {
  if (progressState >= 2 && (hint == 41 || hint == 97)) return;
  if (callback) callback->UpdateAllViews(sender, hint, object);
}
