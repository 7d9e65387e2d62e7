/*
 * Hands out zeroed heap blocks while counting their bytes, and copies, fills, swaps and combines
 * plain byte ranges. Allocation adds the heap's own size of a block to a shared atomic counter and
 * raises the peak if needed; freeing subtracts the same measure, so the two must be used as a
 * pair. The counters use relaxed order because they only count and guard no other data. The range
 * routines share no state.
 */
#include "rtx/core/base/Memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int64_t> gInUse{0};
std::atomic<int64_t> gPeak{0};

}  // namespace

// The 4 spare bytes let row walkers read one word past a plane's last byte without
// leaving the block; they are zero like the rest.
void* AllocZeroed(uint32_t n) {
  // The largest n taken is 0xFFFFFFFB, which keeps n + 4 within 32 bits even where size_t is no
  // wider.
  if (n > UINT32_MAX - 4) return nullptr;
  void* block = std::calloc(static_cast<size_t>(n) + 4, 1);
  if (!block) return nullptr;
  const auto size = (int64_t)_msize(block);
  const int64_t now = gInUse.fetch_add(size, std::memory_order_relaxed) + size;
  int64_t peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends once this thread's total is stored or another
  // thread has stored one at least as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return block;
}

int32_t FreeBlock(void* block) {
  // The size is read before the free, since _msize needs a live block.
  if (block) gInUse.fetch_sub((int64_t)_msize(block), std::memory_order_relaxed);
  std::free(block);
  return 0;
}

int64_t BytesInUse() { return gInUse.load(std::memory_order_relaxed); }
int64_t PeakBytesInUse() { return gPeak.load(std::memory_order_relaxed); }
void ResetPeakBytesInUse() { gPeak.store(gInUse.load(std::memory_order_relaxed), std::memory_order_relaxed); }

void MemMove(void* destination, const void* source, uint32_t n) {
  if (n) std::memmove(destination, source, n);
}

int32_t MemSet(void* block, int32_t value, uint32_t n) {
  if (n) std::memset(block, value & 0xFF, n);
  return value;
}

int32_t MemZero(void* block, uint32_t n) {
  if (n) std::memset(block, 0, n);
  return 0;
}

void SwapMemory(void* a, void* b, uint32_t n) {
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  // Whole planes are swapped on undo: 64 bytes a round through a local keeps it to
  // vector moves.
  for (; n >= 64; n -= 64, pa += 64, pb += 64) {
    unsigned char t[64];
    std::memcpy(t, pa, 64);
    std::memcpy(pa, pb, 64);
    std::memcpy(pb, t, 64);
  }
  // The last n mod 64 bytes go singly: of 150, two rounds take 128 and this loop 22.
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char t = pa[i];
    pa[i] = pb[i];
    pb[i] = t;
  }
}

void SwapInts(int32_t* a, int32_t* b) {
  int32_t t = *a;
  *a = *b;
  *b = t;
}

namespace {

template <typename Op>
void ByteLogic(const void* source, void* destination, uint32_t n, Op op) {
  // __restrict promises the compiler that the blocks do not overlap, so callers must keep them
  // apart.
  const auto* __restrict s = static_cast<const unsigned char*>(source);
  auto* __restrict d = static_cast<unsigned char*>(destination);
  for (uint32_t i = 0; i < n; ++i) d[i] = op(d[i], s[i]);
}

}  // namespace

void InvertBytes(void* block, uint32_t n) {
  auto* d = static_cast<unsigned char*>(block);
  for (uint32_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(~d[i]);
}

void AndNotBytes(const void* source, void* destination, uint32_t n) {
  ByteLogic(source, destination, n,
            [](unsigned char d, unsigned char s) { return static_cast<unsigned char>(d & ~s); });
}

void AndBytes(const void* source, void* destination, uint32_t n) {
  ByteLogic(source, destination, n,
            [](unsigned char d, unsigned char s) { return static_cast<unsigned char>(d & s); });
}

void XorBytes(const void* source, void* destination, uint32_t n) {
  ByteLogic(source, destination, n,
            [](unsigned char d, unsigned char s) { return static_cast<unsigned char>(d ^ s); });
}

void OrBytes(const void* source, void* destination, uint32_t n) {
  ByteLogic(source, destination, n,
            [](unsigned char d, unsigned char s) { return static_cast<unsigned char>(d | s); });
}
