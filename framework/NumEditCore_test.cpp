/*
 * Types into a FakeField and moves its clock by hand, so a commit can be checked to the
 * millisecond without a window or real waiting. A commit shows up in announced, and its effect on
 * the field in text and Value().
 */
#include "framework/NumEditCore.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/NumEditCoreFake.h"

namespace {

// The first change starts the wait and later ones do not restart it: 300 + 300 + 299 = 899 ms stay
// silent, and one more commits the latest text, 123.
TEST(NumEditCore, CommitsOnce900msAfterFirstChange) {
  FakeField f;
  f.core.SetValue(5);
  f.Type("1");
  f.Advance(300);
  f.Type("12");
  f.Advance(300);
  f.Type("123");
  f.Advance(299);
  EXPECT_TRUE(f.announced.empty());
  f.Advance(1);
  ASSERT_EQ(1u, f.announced.size());
  EXPECT_EQ(123, f.announced[0]);
  EXPECT_EQ(123, f.core.Value());
  f.Advance(5000);
  EXPECT_EQ(1u, f.announced.size());
}

TEST(NumEditCore, SameValueCommitsNothing) {
  FakeField f;
  f.core.SetValue(42);
  f.Type("42");
  EXPECT_FALSE(f.core.TimerRunning());
  f.Advance(2000);
  EXPECT_TRUE(f.announced.empty());
}

// Without clamping, 250 stays in the field but is not announced.
TEST(NumEditCore, ClampOrLeaveOutOfRange) {
  struct Case { bool clamp; const char* typed; const char* shown; std::vector<int> announced; };
  const Case kCases[] = {
      {true, "250", "100", {100}},
      {false, "250", "250", {}},
      {true, "-7", "0", {0}},
      {false, "60", "60", {60}},
  };
  for (const Case& c : kCases) {
    FakeField f;
    f.core.SetRange(0, 100);
    f.core.SetValue(50);
    f.core.SetClamp(c.clamp);
    f.Type(c.typed);
    f.Advance(900);
    EXPECT_EQ(c.shown, f.text) << c.typed;
    EXPECT_EQ(c.announced, f.announced) << c.typed;
  }
}

TEST(NumEditCore, SetValueWhilePendingIsLost) {
  FakeField f;
  f.Type("7");
  f.core.SetValue(99);
  f.Advance(900);
  EXPECT_EQ(7, f.core.Value());
  EXPECT_EQ("7", f.text);
}

}  // namespace
