// The library's set-up call, the host allocator it hands every block through, and the
// small memory functions the other parts use.
#include <stdlib.h>
#include <string.h>

#include "rtxcom3/ComInternal.h"

namespace {

// Until a host has called InitComdll the library still works on the run-time heap, so a
// forgotten set-up shows as blocks from the wrong heap rather than as a crash.
void* FallbackAlloc(uint32_t size) { return calloc(1, size ? size : 1); }
void FallbackFree(void* block) { free(block); }
void NoRange(int32_t, int32_t) {}
void NoPosition(int32_t) {}

INITDEF_FC gCallbacks = {FallbackAlloc, FallbackFree, NoRange, NoPosition};

}  // namespace

extern "C" void InitComdll(const INITDEF_FC* callbacks) {
  if (!callbacks) return;
  gCallbacks = *callbacks;
  if (!gCallbacks.allocate || !gCallbacks.free) {
    gCallbacks.allocate = FallbackAlloc;
    gCallbacks.free = FallbackFree;
  }
  if (!gCallbacks.progressRange) gCallbacks.progressRange = NoRange;
  if (!gCallbacks.progressPosition) gCallbacks.progressPosition = NoPosition;
}

const INITDEF_FC& ComCallbacks() { return gCallbacks; }

// The host's callbacks are the only code behind the library's C entries that can throw
// (a host written in C++ may allocate with new). Nothing thrown may pass through the
// library to the C caller: an allocation that throws is an allocation that failed, which
// every entry already reports as running out of memory.
void* ComAlloc(uint32_t size) {
  try {
    return gCallbacks.allocate(size);
  } catch (...) {
    return nullptr;
  }
}

void ComFree(void* block) {
  if (!block) return;
  try {
    gCallbacks.free(block);
  } catch (...) {
  }
}

void* ComAllocChecked(uint64_t size) {
  if (size > 0xFFFFFFF0u) return nullptr;
  return ComAlloc((uint32_t)size);
}

void ComFill(void* dst, int value, uint32_t n) { memset(dst, value & 0xFF, n); }

void ComZero(void* dst, uint32_t n) { memset(dst, 0, n); }

void ComMove(void* dst, const void* src, uint32_t n) { memmove(dst, src, n); }

void ComInvert(void* buffer, uint32_t n) {
  unsigned char* p = static_cast<unsigned char*>(buffer);
  for (uint32_t i = 0; i < n; ++i) p[i] = (unsigned char)~p[i];
}

uint64_t ComRowBytes(uint64_t width, int bits) {
  uint64_t bytes;
  if (bits == 24)
    bytes = width * 3;
  else if (bits == 8)
    bytes = width;
  else
    bytes = (width + 7) / 8;
  return (bytes + 3) & ~uint64_t(3);
}

uint64_t ComMaskRowBytes(uint64_t width, bool eightBit) {
  const uint64_t bytes = eightBit ? width : (width + 7) / 8;
  return (bytes + 3) & ~uint64_t(3);
}
