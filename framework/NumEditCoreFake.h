// The test double of the number field's logic: a field without a window.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/NumEditCore.h"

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
