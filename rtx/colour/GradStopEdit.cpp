/*
 * Edits a gradation's stops in place, in the record given to Bind. Inserting, recolouring and
 * removing look their position up with FindStop, which needs the positions in ascending order. The
 * count is kept both in count_ and in the low byte of stopWord, and SetCount writes the two
 * together. With no record bound the public edits change nothing.
 */
#include "rtx/colour/GradStopEdit.h"

#include "rtx/core/base/PictureRecord.h"

void GradStopEdit::Bind(GradationDef* gradation) {
  gradation_ = gradation;
  count_ = gradation ? (int)(gradation->stopWord & kGradationStopCountMask) : 0;
  // More than ten stops cannot fit the arrays, so such a record is treated as having none.
  if (count_ > kGradationMaxStops) count_ = 0;
}

void GradStopEdit::SetCount(int count) {
  count_ = count;
  gradation_->stopWord = (gradation_->stopWord & ~kGradationStopCountMask) | (uint32_t)count;
}

// With stops at 0, 50 and 100, position 50 gives 0x80000001 and position 70 gives 1.
uint32_t GradStopEdit::FindStop(int position) const {
  uint32_t after = 0;
  for (int i = 0; i < count_; ++i) {
    if (gradation_->positions[i] == position) return (uint32_t)i | kStopFound;
    if (gradation_->positions[i] < position) after = (uint32_t)i;
  }
  return after;
}

bool GradStopEdit::InsertStop(int position, uint32_t colour) {
  if (!gradation_) return false;
  const uint32_t found = FindStop(position);
  if (found & kStopFound) {
    gradation_->colours[found & ~kStopFound] = colour;
    return true;
  }
  if (count_ >= kGradationMaxStops) return false;
  // Below the first stop (a gradation from a file need not start at 0) it goes first.
  const int at = count_ == 0 || position < gradation_->positions[0] ? 0 : (int)found + 1;
  // Shifts from the top down so that no stop is overwritten before it is copied.
  for (int i = count_; i > at; --i) {
    gradation_->positions[i] = gradation_->positions[i - 1];
    gradation_->colours[i] = gradation_->colours[i - 1];
  }
  gradation_->positions[at] = (uint8_t)position;
  gradation_->colours[at] = colour;
  SetCount(count_ + 1);
  return true;
}

bool GradStopEdit::SetStopColor(int position, uint32_t colour) {
  if (!gradation_) return false;
  const uint32_t found = FindStop(position);
  if (!(found & kStopFound)) return false;
  gradation_->colours[found & ~kStopFound] = colour;
  return true;
}

bool GradStopEdit::RemoveStop(int position) {
  if (!gradation_) return false;
  const uint32_t found = FindStop(position);
  if (!(found & kStopFound)) return false;
  const int at = (int)(found & ~kStopFound);
  if (at == 0 || at == count_ - 1) return false;
  for (int i = at; i + 1 < count_; ++i) {
    gradation_->positions[i] = gradation_->positions[i + 1];
    gradation_->colours[i] = gradation_->colours[i + 1];
  }
  gradation_->positions[count_ - 1] = 0;
  SetCount(count_ - 1);
  return true;
}

void GradStopEdit::Reset() {
  if (!gradation_) return;
  const uint32_t background = gCurrentPicture ? gCurrentPicture->background : 0;
  gradation_->positions[0] = 0;
  gradation_->positions[1] = 100;
  gradation_->colours[0] = gradation_->colours[1] = background;
  SetCount(2);
}

void GradStopEdit::SpaceEvenly() {
  if (!gradation_ || count_ < 3) return;
  // Steps are in 1/256 percent, rounded by the 128. Four stops give 8533, so the inner ones land
  // at (8533 + 128) >> 8 = 33 and (17066 + 128) >> 8 = 67.
  const int step = 25600 / (count_ - 1);
  for (int i = 1; i + 1 < count_; ++i) gradation_->positions[i] = (uint8_t)((i * step + 128) >> 8);
}
