/*
 * These tests check which allocator the library's picture blocks come from. InitComdll stores the
 * callbacks process-wide, so the second test swaps in a counting pair and then reinstalls the test
 * host before it finishes.
 */
#include <gtest/gtest.h>

#include "rtxcom3/TestHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

long gOtherAllocations = 0;
void* OtherAlloc(uint32_t size) {
  ++gOtherAllocations;
  return calloc(1, size);
}
void OtherFree(void* block) { free(block); }

TEST(InitComdll, BlocksComeFromTheHostAndGoBackThroughIt) {
  testhost::Reset();
  Colorpctldef* pic = AllocPicMem(nullptr, 16, 16, 24 | CPF_MASK);
  ASSERT_NE(nullptr, pic);
  EXPECT_EQ(1, testhost::Allocations());
  EXPECT_TRUE(testhost::Owns(pic));
  // The allocator zero-fills: the planes start black and transparent.
  for (uint32_t i = 0; i < pic->planeSize; ++i) ASSERT_EQ(0, pic->pixels[i]);
  testhost::Free(pic);
  EXPECT_EQ(0, testhost::Live());
}

TEST(InitComdll, SecondCallReplacesTheCallbacks) {
  // InitComdll replaces the two null progress callbacks with functions that do nothing.
  const INITDEF_FC other = {OtherAlloc, OtherFree, nullptr, nullptr};
  InitComdll(&other);
  gOtherAllocations = 0;
  testhost::Reset();
  Colorpctldef* pic = AllocPicMem(nullptr, 4, 4, 8);
  EXPECT_EQ(1, gOtherAllocations);
  EXPECT_EQ(0, testhost::Allocations());
  // This block came from OtherAlloc's calloc, so it goes straight to free.
  free(pic);
  testhost::Install();
  pic = AllocPicMem(nullptr, 4, 4, 8);
  EXPECT_EQ(1, testhost::Allocations());
  testhost::Free(pic);
}

}  // namespace
