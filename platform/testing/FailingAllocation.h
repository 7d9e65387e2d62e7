// Test support for code that must stay sound when an allocation fails half-way: a test
// program that links the suite_failing_allocation library has its global operator new
// replaced by one that can be told to throw std::bad_alloc on a chosen later call.
//
// The usual loop lets the first, second, third ... allocation of a routine fail until the
// routine runs through, checking after every failure that nothing was left behind:
//     for (long n = 0;; ++n) {
//       suitetest::FailAllocationAfter(n);
//       bool threw = false;
//       try { Routine(); } catch (const std::bad_alloc&) { threw = true; }
//       suitetest::StopFailingAllocations();
//       ... check ...
//       if (!threw) break;
//     }
#pragma once

namespace suitetest {

// The next `succeeding` allocations succeed and the one after throws std::bad_alloc (once).
void FailAllocationAfter(long succeeding);
// Ends any pending failure; allocations succeed again.
void StopFailingAllocations();

}  // namespace suitetest
