// The retouch build's number field: an emptied field gets a grace time, then its value back;
// quick commits and the slider's release.
#include <gtest/gtest.h>

#include <vector>

#include "framework/NumEditCoreFake.h"

namespace {

TEST(NumEditCore, EmptiedFieldGetsGraceThenValueBack) {
  FakeField f;
  f.core.SetValue(30);
  f.Type("");
  f.Advance(900);
  EXPECT_EQ("", f.text);
  EXPECT_TRUE(f.core.TimerRunning());
  f.Advance(2699);
  EXPECT_EQ("", f.text);
  f.Advance(1);
  EXPECT_EQ("30", f.text);
  EXPECT_TRUE(f.announced.empty());
  EXPECT_FALSE(f.core.Busy());
}

TEST(NumEditCore, TypingDuringGraceIsCommitted) {
  FakeField f;
  f.core.SetValue(30);
  f.Type("");
  f.Advance(900);
  f.Type("8");  // ignored while busy; read when the grace timer fires
  f.Advance(2700);
  EXPECT_EQ(std::vector<int>{8}, f.announced);
}

TEST(NumEditCore, QuickCommitWithoutDelayBit) {
  FakeField f;
  f.core.SetDelayedCommit(false);
  f.Type("4");
  f.Advance(10);
  EXPECT_EQ(std::vector<int>{4}, f.announced);
}

TEST(NumEditCore, SliderIsToldInsteadOfParent) {
  FakeField f;
  f.slider = true;
  f.Type("9");
  f.Advance(900);
  EXPECT_TRUE(f.announced.empty());
  EXPECT_EQ(std::vector<int>{9}, f.sliderReleased);
}

TEST(NumEditCore, InitialState) {
  FakeField f;
  EXPECT_EQ(17u, f.core.StateBits());
  EXPECT_EQ(2147483647, f.core.Maximum());
  EXPECT_EQ(0, f.core.Minimum());
}

}  // namespace
