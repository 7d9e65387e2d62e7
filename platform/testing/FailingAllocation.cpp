#include "platform/testing/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations left before the failing one; negative when none is to fail.
std::atomic<long> gLeft{-1};

void* Allocate(std::size_t size) {
  long left = gLeft.load();
  while (left >= 0) {
    if (gLeft.compare_exchange_weak(left, left - 1)) {
      if (left == 0) throw std::bad_alloc();
      break;
    }
  }
  if (size == 0) size = 1;
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace suitetest {

void FailAllocationAfter(long succeeding) { gLeft.store(succeeding < 0 ? 0 : succeeding); }
void StopFailingAllocations() { gLeft.store(-1); }

}  // namespace suitetest

// The program's own operator new (the array and no-throw forms call this one); the
// library's operator delete frees with free, as its own operator new allocates with malloc.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
