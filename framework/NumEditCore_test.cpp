#include "framework/NumEditCore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A field without a window: the text is a string, the timer a deadline on a clock the test
// moves forward, announcements are recorded.
class FakeField : public NumEditHost {
 public:
  FakeField() : core(*this) {}
  NumEditCore core;
  std::string text;
  long now = 0;
  long deadline = -1;
  std::vector<int> announced;
  std::vector<int> sliderReleased;
  bool slider = false;
  int writes = 0;

  std::string ReadText(int maxChars) override { return text.substr(0, maxChars); }
  void WriteText(const std::string& t) override {
    text = t;
    ++writes;
    core.OnTextChanged();  // a real edit reports its own text changes too
  }
  void ArmTimer(unsigned ms) override { deadline = now + (long)ms; }
  void KillTimer() override { deadline = -1; }
  std::string FormatValue(int v) override { return std::to_string(v); }
  int ParseValue(const std::string& t) override { return std::atoi(t.c_str()); }
  void ApplyValidatorRange(int, int) override {}
  bool HasSlider() override { return slider; }
  void MoveLinked(int) override {}
  void RangeLinked(int, int) override {}
  void SliderReleasedAt(int v) override { sliderReleased.push_back(v); }
  void AnnounceCommand(int v) override { announced.push_back(v); }

  void Type(const std::string& t) {
    text = t;
    core.OnTextChanged();
  }
  void Advance(long ms) {
    const long end = now + ms;
    while (deadline >= 0 && deadline <= end) {
      now = deadline;
      deadline = -1;
      core.OnTimer();
    }
    now = end;
  }
};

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

#ifndef FRAMEWORK_ALBUM_BUILD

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

#else

TEST(NumEditCore, AlbumEmptyDoesNothingAndReadsFourDigits) {
  FakeField f;
  f.core.SetValue(30);
  f.Type("");
  EXPECT_FALSE(f.core.TimerRunning());
  f.Type("123456");
  f.Advance(900);
  EXPECT_FALSE(f.core.Clamping());
  // The commit reads the whole text; only the change check looks at four characters.
  EXPECT_EQ(std::vector<int>{123456}, f.announced);
}

#endif

}  // namespace
