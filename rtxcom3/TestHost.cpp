/*
 * Plays the host for the library under test: HostAlloc enters each block it gives out in gLive and
 * HostFree takes it out again, while counters record the calls. An environment registered during
 * static initialization calls Install before the first test runs. Reset clears the counters and
 * the failure modes but not gLive, so a leaked block stays visible in Live.
 */
#include "rtxcom3/TestHost.h"

#include <stdlib.h>

#include <new>
#include <set>

#include <gtest/gtest.h>

namespace testhost {
namespace {

std::set<const void*> gLive;
long gAllocations = 0, gFrees = 0, gFailAfter = -1, gRanges = 0, gPositions = 0;
bool gThrow = false;
uint64_t gLargest = 0;

void* HostAlloc(uint32_t size) {
  if (size > gLargest) gLargest = size;
  if (gThrow) throw std::bad_alloc();
  // After FailAfter(2) two calls count down to 0 and the third returns null, as do later ones
  // until Reset; -1 passes both checks.
  if (gFailAfter == 0) return nullptr;
  if (gFailAfter > 0) --gFailAfter;
  // Blocks come zeroed, which tests rely on, and a request for 0 bytes still yields a distinct
  // block.
  void* p = calloc(1, size ? size : 1);
  if (!p) return nullptr;
  ++gAllocations;
  gLive.insert(p);
  return p;
}

void HostFree(void* block) {
  if (!block) return;
  ++gFrees;
  // A second free of the same block, or a foreign pointer, erases 0 entries and fails the test.
  EXPECT_EQ(1u, gLive.erase(block)) << "freed a block the host never gave out";
  free(block);
}

void HostRange(int32_t, int32_t) { ++gRanges; }
void HostPosition(int32_t) { ++gPositions; }

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { Install(); }
};
const auto* gEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

void Install() {
  const INITDEF_FC callbacks = {HostAlloc, HostFree, HostRange, HostPosition};
  InitComdll(&callbacks);
}

void Reset() {
  gAllocations = gFrees = gRanges = gPositions = 0;
  gFailAfter = -1;
  gThrow = false;
  gLargest = 0;
}
long Allocations() { return gAllocations; }
long Frees() { return gFrees; }
long Live() { return (long)gLive.size(); }
uint64_t LargestRequest() { return gLargest; }
bool Owns(const void* block) { return gLive.count(block) != 0; }
void Free(void* block) { HostFree(block); }
void FailAfter(long n) { gFailAfter = n; }
void ThrowOnAllocation() { gThrow = true; }
long RangeCalls() { return gRanges; }
long PositionCalls() { return gPositions; }

PictureTest::~PictureTest() {
  // Pictures from Make are freed here, so a test must not free them itself.
  for (Colorpctldef* p : made_) Free(p);
}

Colorpctldef* PictureTest::Make(int width, int height, int bitsAndFlags) {
  Colorpctldef* p = AllocPicMem(nullptr, width, height, bitsAndFlags);
  if (p) made_.push_back(p);
  return p;
}

Colorpctldef* PictureTest::Pattern(int width, int height, bool mask, int seed) {
  Colorpctldef* p = Make(width, height, 24 | (mask ? CPF_MASK : 0));
  // The value climbs by 7/5 per byte and wraps at 256; seed 0 begins 0, 1, 2, 4, 5.
  for (uint32_t i = 0; i < p->planeSize; ++i) p->pixels[i] = (unsigned char)((i * 7 + seed) / 5);
  if (mask)
    for (int i = 0; i < height * p->maskRowBytes; ++i) p->mask[i] = (unsigned char)(0xF0 ^ i);
  return p;
}

}  // namespace testhost
