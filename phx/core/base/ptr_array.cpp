/*
 * Keeps the pointers packed in one realloc'd block. Add, Insert and RemoveAt resize through
 * SetCount, which may move the block, so slots are shifted after growing and before shrinking.
 */
#include "phx/core/base/ptr_array.h"

#include <cstdlib>
#include <cstring>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"

// Zero granularity becomes 1, as GranulesFor divides by it.
ptr_array_base::ptr_array_base(int initialCount, uint32_t granularity)
    : granularity_(granularity ? granularity : 1) {
  SetCount(initialCount);
}

ptr_array_base::~ptr_array_base() { std::free(block_); }

// Rounds 4n up to whole granules: at granularity 1024, n = 256 gives 1, n = 257 gives 2, and 0
// gives 0.
int ptr_array_base::GranulesFor(int n) const {
  uint64_t quarterUnits = 4ull * (uint64_t)n;
  return (int)((quarterUnits + granularity_ - 1) / granularity_);
}

void ptr_array_base::SetCount(int n) {
  if (n < 0) return;
  int need = GranulesFor(n);
  if (need != granules_) {
    if (need == 0) {
      std::free(block_);
      block_ = nullptr;
    } else {
      size_t bytes = (size_t)need * granularity_ * sizeof(void*);
      // Dividing back catches a byte count that wrapped around size_t.
      if (bytes / sizeof(void*) / granularity_ != (size_t)need) ThrowMessage(kMsgOutOfMemory);
      void* grown = std::realloc(block_, bytes);
      if (!grown) ThrowMessage(kMsgOutOfMemory);  // realloc keeps the old block
      block_ = static_cast<void**>(grown);
    }
    granules_ = need;
  }
  count_ = n;
}

void ptr_array_base::Add(void* p) {
  if (IndexOf(p) >= 0) return;
  SetCount(count_ + 1);
  block_[count_ - 1] = p;
}

void ptr_array_base::Insert(int index, void* p) {
  // An index equal to count_ is refused too, so Insert cannot append.
  if (index < 0 || index >= count_ || IndexOf(p) >= 0) return;
  SetCount(count_ + 1);
  // count_ is already raised: inserting at 1 among 3 pointers moves 4 - 1 - 1 = 2.
  std::memmove(block_ + index + 1, block_ + index, (size_t)(count_ - 1 - index) * sizeof(void*));
  block_[index] = p;
}

void ptr_array_base::RemoveAt(int index) {
  if (index < 0 || index >= count_) return;
  std::memmove(block_ + index, block_ + index + 1, (size_t)(count_ - 1 - index) * sizeof(void*));
  SetCount(count_ - 1);
}

int ptr_array_base::IndexOf(const void* p) const {
  for (int i = 0; i < count_; ++i)
    if (block_[i] == p) return i;
  return -1;
}
