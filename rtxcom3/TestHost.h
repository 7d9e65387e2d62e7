// A host for the library's tests: counting allocate/free callbacks handed over with
// InitComdll, so tests can check that every block the library gives back came from the
// host and that nothing is left behind.
#pragma once
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "rtxcom3/rtxcom3.h"

namespace testhost {

// Installs the counting callbacks (done once for every test program by an environment).
void Install();
void Reset();             // forgets counts; the live set must be empty
long Allocations();
long Frees();
long Live();              // blocks allocated and not yet freed
uint64_t LargestRequest();  // the largest size asked for since Reset
bool Owns(const void* block);
void Free(void* block);   // what a host does with a block the library gave it
// The next `n` allocations succeed, the ones after fail (-1: never fail).
void FailAfter(long n);
// Allocations throw std::bad_alloc, as a C++ host's operator new does (until Reset).
void ThrowOnAllocation();
long RangeCalls();
long PositionCalls();

// A test that makes pictures with AllocPicMem (one host block each) and gives them back
// when it ends.
class PictureTest : public ::testing::Test {
 protected:
  ~PictureTest() override;
  Colorpctldef* Make(int width, int height, int bitsAndFlags);
  // A 24-bit picture of a pattern that `seed` shifts, with a 1-bit mask when asked.
  Colorpctldef* Pattern(int width, int height, bool mask, int seed);

 private:
  std::vector<Colorpctldef*> made_;
};

}  // namespace testhost
