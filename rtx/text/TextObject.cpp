#include "rtx/text/TextObject.h"

#include <cstring>

#include "rtx/core/base/Memory.h"

uint32_t TextObjectSize(const void* text) {
  if (!text) return 0;
  uint32_t size = 0;
  std::memcpy(&size, text, sizeof size);
  return size;
}

void* TextObjectCopy(const void* text) {
  const uint32_t size = TextObjectSize(text);
  if (size < sizeof(uint32_t)) return nullptr;
  void* copy = AllocZeroed(size);
  if (copy) std::memcpy(copy, text, size);
  return copy;
}
